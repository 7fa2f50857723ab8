// Tracking (TrackShipment).
#include "stamps/carrier.h"

namespace zv::stamps {

// Opt adds the tracking number to the common request made by NewRequest; p is read and left
// unchanged.
xml::Element BuildTrackShipmentRequest(const shipping::Params& p, std::string_view integration_id) {
  xml::Element req = NewRequest("TrackShipment", p, integration_id);
  req.Opt("TrackingNumber", p.TrackingNumber);
  return req;
}

// Yields nullopt, with the reason in error, when the root is not the expected one or a flag does
// not read as a switch.
std::optional<TrackShipmentResponse> TrackShipmentResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "TrackShipmentResponse", error)) return std::nullopt;
  AnswerReader r;
  TrackShipmentResponse out;
  // Records that the list element exists, not that it holds anything: an empty list gives true
  // with no Events, and Track then maps it instead of reporting an error.
  out.HasEvents = root.Child("TrackingEvents").exists();
  for (const xml::Node& e : root.Child("TrackingEvents").Children("TrackingEvent")) {
    TrackingEvent ev;
    ev.Timestamp = e.Text("Timestamp");
    ev.Event = e.Text("Event");
    ev.TrackingEventType = e.Text("TrackingEventType");
    ev.City = e.Text("City");
    ev.State = e.Text("State");
    ev.Zip = e.Text("Zip");
    ev.Country = e.Text("Country");
    r.Bool(e, "AuthorizedAgent");  // not kept, but it must be a switch
    out.Events.push_back(std::move(ev));
  }
  // Checked once after the loop, so one bad flag discards the whole answer, good events included.
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return out;
}

// Puts the events, in the order received, into a single package, which is added even when there
// are none.
shipping::TrackResponse MapTrackShipment(const TrackShipmentResponse& answer) {
  shipping::TrackResponse out;
  shipping::TrackingPackage pkg;
  pkg.Activity.MakePresent();
  for (const TrackingEvent& e : answer.Events) {
    shipping::Activity a;
    a.Description = e.Event;
    a.Location.City = e.City;
    a.Location.State = e.State;
    a.Location.PostalCode = e.Zip;
    // An event without a country counts as domestic: empty becomes US, while CA stays CA.
    a.Location.Country = e.Country.empty() ? std::string("US") : e.Country;
    a.Time = e.Timestamp;
    a.StatusCode = e.TrackingEventType;
    pkg.Activity.push_back(std::move(a));
  }
  out.Packages.push_back(std::move(pkg));
  return out;
}

shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p);
  auto call = port.TrackShipment(BuildTrackShipmentRequest(p, IntegrationID()));
  shipping::OpResult r;
  // Recorded before the outcome is looked at, so the failure returns below carry the exchange too.
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (!call.ok()) {
    shipping::TrackResponse out;
    out.Errors.push_back(ErrorEntry(*call.Ex.Error));
    r.Response.Data = std::move(out);
    return r;
  }
  // An answer without events is no "no events".
  if (call.Empty || !call.Reply->HasEvents) {
    shipping::TrackResponse out;
    out.Errors.push_back(ErrorEntry(std::string(call.Empty ? kNoEventsRead : kAnswerHoldsNoEvents)));
    r.Response.Data = std::move(out);
    return r;
  }
  r.Response.Data = MapTrackShipment(*call.Reply);
  return r;
}

}  // namespace zv::stamps
