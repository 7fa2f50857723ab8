#include "dicom/carrier.h"
#include "dicom/dicom.h"
#include "transport/http.h"

namespace zv::dicom {

shipping::OpResult Carrier::SubmitShipment() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  auto request = BuildShipmentRequest(p);
  if (!request) {
    result.Err = "a Dicom shipment needs at least one package";
    return result;
  }
  std::string why;
  auto body = Encode(*request, &why);
  if (!body) {
    result.Err = why;
    return result;
  }
  CallResult call = Post(OperationURL(p.DebugMode, "shipping/shipment"), *body, p);
  // A booking keeps the record of its exchange however it ended: a shipment
  // id that arrived in a cut-off answer survives there.
  result.Response.Transactions.push_back(call.Transaction);
  if (!call.ok()) {
    result.Err = transport::ChangeFailure(call.Error, call.RequestSent);
    return result;
  }
  result.Response.Data = ParseShipmentResponse(call.Body, call.StatusCode);
  return result;
}

}  // namespace zv::dicom
