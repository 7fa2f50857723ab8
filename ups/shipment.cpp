// Booking a shipment with labels and international forms (Ship v1.0).
#include "ups/carrier.h"
#include "ups/service/ship/ship.h"

namespace zv::ups {

shipping::OpResult Carrier::SubmitShipment() {
  const ship::Prepared shipment = ship::PrepareShipment(request_.Params);
  auto call = CallService<ship::ShipmentResponse>(kShipService, shipment.Params,
                                                  ship::BuildShipmentRequest(shipment, NewCustomerContext()));
  return MapChangeAnswer(
      call, [&](const ship::ShipmentResponse& reply) { return ship::MapShipmentResponse(reply, shipment); }, "Error");
}

}  // namespace zv::ups
