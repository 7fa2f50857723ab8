#include "helpers/helpers.h"
#include "ontrac/carrier.h"
#include "ontrac/ontrac.h"
#include "transport/http.h"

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
  // A booking keeps the record of its exchange however it ended: a shipment
  // number that arrived in a cut-off answer survives there.
  result.Response.Transactions.push_back(call.Transaction);
  if (!call.ok()) {
    result.Err = transport::ChangeFailure(call.Error, call.RequestSent);
    return result;
  }
  std::string why;
  auto answer = ParseShipmentResponse(call.Body, p.ImageType, &why, call.Status, p.Packages.size());
  if (!answer) {
    result.Err = transport::MayHaveActed(why);
    return result;
  }
  result.Response.Data = std::move(*answer);
  return result;
}

}  // namespace zv::ontrac
