#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

CancelRequest BuildCancelRequest(const shipping::Params& p) { return {p.Username, p.ShipmentID}; }

shipping::VoidShipment MapCancelResponse(std::string_view body, int64_t status) {
  shipping::VoidShipment v;
  AddRefusals(body, status, v.Errors);
  std::string why;
  auto answer = ParseCancelResponse(body, &why);
  if (!answer) {
    // The carrier's own error says why; otherwise the reader does, and
    // whether the label was cancelled is unknown.
    if (v.Errors.empty()) v.Errors.push_back(UnconfirmedFailure(why));
    return v;
  }
  v.StatusCode = answer->Status;
  v.Status = answer->Reason;
  // Only a Status tells what became of the label; a blank one tells nothing.
  const bool blank = answer->Status.find_first_not_of(" \t\r\n") == std::string::npos;
  if (blank && v.Errors.empty()) v.Errors.push_back(UnconfirmedFailure(kNotConfirmed));
  return v;
}

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  std::string url = EVSEndpointAddress(EndpointFor("eVSCancel", p.DebugMode));
  CallResult call = Post(Render("eVSCancel", BuildCancelRequest(p)), url);
  shipping::OpResult result;
  if (!call.ok()) {
    // Recorded with the part of the answer that arrived: a cancellation
    // the carrier made may show there.
    if (call.Sent) result.Response.Transactions.push_back(call.Transaction);
    result.Err = call.ChangeError();
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  result.Response.Data = MapCancelResponse(call.Body, call.Status);
  return result;
}

}  // namespace zv::usps::evs
