/*
 * Quotes rates in one exchange: build, encode, post, parse. The first failed step ends it with
 * result.Err set, and then no transaction is recorded, unlike a booking.
 */
#include "dicom/carrier.h"
#include "dicom/dicom.h"

namespace zv::dicom {

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  std::string why;
  auto body = Encode(BuildRateRequest(p), &why);
  if (!body) {
    result.Err = why;
    return result;
  }
  CallResult call = Post(OperationURL(p.DebugMode, "rate/estimate/shipment"), *body, p);
  if (!call.ok()) {
    result.Err = call.Error;
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  result.Response.Data = ParseRateResponse(call.Body);
  return result;
}

}  // namespace zv::dicom
