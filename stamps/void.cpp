// Voiding a label (CancelIndicium).
#include "stamps/carrier.h"
#include "transport/http.h"

namespace zv::stamps {

xml::Element BuildCancelIndiciumRequest(const shipping::Params& p, std::string_view integration_id) {
  xml::Element req = NewRequest("CancelIndicium", p, integration_id);
  req.Opt("StampsTxID", p.ShipmentID);
  return req;
}

std::optional<CancelIndiciumResponse> CancelIndiciumResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "CancelIndiciumResponse", error)) return std::nullopt;
  return CancelIndiciumResponse{};
}

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p);
  auto call = port.CancelIndicium(BuildCancelIndiciumRequest(p, IntegrationID()));
  shipping::OpResult r;
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (!call.ok()) {
    shipping::VoidShipment out;
    out.Errors.push_back(ErrorEntry(*call.Ex.ChangeError));
    r.Response.Data = std::move(out);
  } else if (call.Empty) {
    // Nothing came back: the label is not known to be voided, nor not to be.
    shipping::VoidShipment out;
    out.Errors.push_back(NotConfirmedEntry("void"));
    r.Response.Data = std::move(out);
  }
  return r;  // voided: no data
}

}  // namespace zv::stamps
