#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

CancelRequest BuildCancelRequest(const shipping::Params& p) { return {p.Username, p.ShipmentID}; }

shipping::VoidShipment MapCancelResponse(std::string_view body) {
  shipping::VoidShipment v;
  AddCErrors(body, v);
  std::string why;
  auto answer = ParseCancelResponse(body, &why);
  if (!answer) {
    // The carrier's own error says why; otherwise the reader does.
    if (v.Errors.empty()) v.Errors.push_back(ReadFailure(why));
    return v;
  }
  v.StatusCode = answer->Status;
  v.Status = answer->Reason;
  return v;
}

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  std::string url = EVSEndpointAddress(EndpointFor("eVSCancel", p.DebugMode));
  CallResult call = Post(Render("eVSCancel", BuildCancelRequest(p)), url);
  if (!call.ok()) return shipping::OpResult{{}, call.Error};
  shipping::OpResult result;
  result.Response.Transactions.push_back(call.Transaction);
  result.Response.Data = MapCancelResponse(call.Body);
  return result;
}

}  // namespace zv::usps::evs
