// Voiding a shipment (Ship Service v17, DeleteShipment): every package of
// the shipment deleted in one call.
#include "fedex/carrier.h"
#include "fedex/service/ship/ship.h"

namespace zv::fedex {

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  const xml::Element req = ship::BuildDeleteShipmentRequest(p, helpers::ZonedTime::Now());
  auto call = CallService<ship::ShipmentReply>(kShipService, ship::kDeleteShipment, p, req);
  if (!call.Ex.ok()) return Failed<shipping::VoidShipment>(call.Ex);
  shipping::VoidShipment out;
  // Every notification, "SUCCESS" included: the caller tells a deletion
  // from a refusal by the entries' types.
  AppendNotificationErrors(out.Errors, call.Reply->Notifications, NotificationRule::kAllTrimmed);
  if (AnsweredNothing(*call.Reply)) out.Errors.push_back(AnsweredNothingEntry());
  return Answer(call.Ex, std::move(out));
}

}  // namespace zv::fedex
