// Voiding a shipment (Ship Service v17, DeleteShipment): every package of
// the shipment deleted in one call.
#include "fedex/carrier.h"
#include "fedex/service/ship/ship.h"

namespace zv::fedex {

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  const xml::Element req = ship::BuildDeleteShipmentRequest(p, helpers::ZonedTime::Now());
  auto call = CallService<ship::ShipmentReply>(kShipService, ship::kDeleteShipment, p, req);
  if (!call.Ex.ok()) return FailedChange<shipping::VoidShipment>(call.Ex);
  return ChangeAnswer(call, ship::MapShipmentReply(*call.Reply));
}

}  // namespace zv::fedex
