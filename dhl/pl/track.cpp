// Tracking: getTrackAndTraceInfo.
#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

xml::Element BuildTrackReq(const shipping::Params& p, const std::string& service_url) {
  // The namespace is the endpoint address, not kServiceNS as in the other requests, so it changes
  // with the debug mode.
  xml::Element req("getTrackAndTraceInfo", service_url);
  dhlpl::AuthData{p.Username, p.Password}.AppendTo(req);
  // ShipmentID wins when both are given; TrackingNumber is used only when it is empty.
  req.Opt("shipmentId", p.ShipmentID.empty() ? p.TrackingNumber : p.ShipmentID);
  return req;
}

shipping::TrackResponse MapTrack(const dhlpl::GetTrackAndTraceInfoResponse& answer) {
  shipping::TrackResponse r;
  r.ShipmentId = answer.shipmentId;
  shipping::TrackingPackage pkg;
  for (const auto& ev : answer.events) {
    shipping::Activity a;
    a.Description = ev.description;
    a.Time = ev.timestamp;
    a.StatusCode = ev.status;
    pkg.Activity.push_back(std::move(a));
  }
  // All events go into one package, which is added even when there are none. It then has no
  // tracking number, while r.ShipmentId is still filled.
  if (!answer.events.empty()) pkg.TrackingNumber = answer.shipmentId;
  r.Packages.push_back(std::move(pkg));
  return r;
}

shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  shipping::OpResult out;
  shipping::TrackResponse track;
  auto answer = CallPort(p, &dhlpl::DHL24WebapiPort::GetTrackAndTraceInfo, BuildTrackReq(p, EndpointURL(p.DebugMode)),
                         &out.Response.Transactions, &track.Errors);
  // Replaces track.Errors too, which loses nothing: CallPort adds an error only when it returns
  // nullopt.
  if (answer) track = MapTrack(*answer);
  out.Response.Data = std::move(track);
  return out;
}

}  // namespace zv::dhl::pl
