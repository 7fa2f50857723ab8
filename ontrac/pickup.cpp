/*
 * Books an OnTrac pickup with one POST and gives the other pickup operations the shared empty
 * answer. The exchange is recorded before its outcome is judged, and both failure paths tell the
 * caller whether the carrier may have acted.
 */
#include "helpers/helpers.h"
#include "ontrac/carrier.h"
#include "ontrac/ontrac.h"
#include "transport/http.h"

namespace zv::ontrac {

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }

shipping::OpResult Carrier::CreatePickup() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  std::string body = BuildPickupRequest(p, helpers::ZonedTime::Now().Date()).Compact();
  CallResult call = Call("POST", ResourceURL(p.DebugMode, p.AccountNumber, "pickups", p.Password), body);
  // A booking keeps the record of its exchange however it ended.
  result.Response.Transactions.push_back(call.Transaction);
  if (!call.ok()) {
    // RequestSent separates a request that never reached an open connection from one the carrier
    // may have received.
    result.Err = transport::ChangeFailure(call.Error, call.RequestSent);
    return result;
  }
  std::string why;
  auto answer = ParsePickupResponse(call.Body, &why, call.Status);
  if (!answer) {
    // An unreadable answer does not prove that nothing was booked.
    result.Err = transport::MayHaveActed(why);
    return result;
  }
  result.Response.Data = std::move(*answer);
  return result;
}

shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::ontrac
