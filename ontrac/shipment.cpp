#include "helpers/helpers.h"
#include "ontrac/carrier.h"
#include "ontrac/ontrac.h"

namespace zv::ontrac {

shipping::OpResult Carrier::SubmitShipment() {
  const shipping::Params p = ShipmentDefaults(request_.Params, helpers::ZonedTime::Now().Date());
  shipping::OpResult result;
  if (auto missing = MissingCredentials(p)) {
    shipping::Shipment none;
    none.Errors.push_back(std::move(*missing));
    result.Response.Data = std::move(none);
    return result;
  }
  std::string body = BuildShipmentRequest(p).Compact();
  CallResult call = Call("POST", ResourceURL(p.DebugMode, p.AccountNumber, "shipments", p.Password), body);
  if (!call.ok()) {
    result.Err = call.Error;
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  std::string why;
  auto answer = ParseShipmentResponse(call.Body, p.ImageType, &why);
  if (!answer) {
    result.Err = why;
    return result;
  }
  result.Response.Data = std::move(*answer);
  return result;
}

}  // namespace zv::ontrac
