// Courier pickups (Pickup Service v13): booking and cancellation. The quote
// and status actions have no service here and answer empty.
#include "fedex/service/pickup/pickup.h"

#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::CreatePickup() {
  pickup::ApplyPickupDefaults(request_.Params, helpers::ZonedTime::Now());
  const shipping::Params& p = request_.Params;
  const xml::Element req = pickup::BuildCreatePickupRequest(p, NewCustomerTransactionId());
  auto call = CallService<pickup::CreatePickupReply>(kPickupService, pickup::kCreatePickup, p, req);
  if (!call.Ex.ok()) return FailedChange<shipping::PickupCreateResponse>(call.Ex);
  return ChangeAnswer(call, pickup::MapCreatePickupReply(*call.Reply));
}

shipping::OpResult Carrier::CancelPickup() {
  const shipping::Params& p = request_.Params;
  const xml::Element req = pickup::BuildCancelPickupRequest(p, NewCustomerTransactionId());
  auto call = CallService<pickup::CancelPickupReply>(kPickupService, pickup::kCancelPickup, p, req);
  call.Ex.Transaction.Duration = 0;  // the cancellation is not timed
  if (!call.Ex.ok()) return FailedChange<shipping::PickupCancelResponse>(call.Ex);
  return ChangeAnswer(call, pickup::MapCancelPickupReply(*call.Reply));
}

shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::fedex
