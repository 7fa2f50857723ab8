// Booking a shipment with labels and international forms (Ship v1.0).
#include "ups/carrier.h"
#include "ups/service/ship/ship.h"

namespace zv::ups {

shipping::OpResult Carrier::SubmitShipment() {
  const ship::Prepared shipment = ship::PrepareShipment(request_.Params);
  auto call = CallService<ship::ShipmentResponse>(kShipService, shipment.Params,
                                                  ship::BuildShipmentRequest(shipment, NewCustomerContext()));
  shipping::Shipment record;
  if (!call.Ex.ok())
    record.Errors.push_back(ErrorEntry(*call.Ex.Error, "Error"));
  else if (!call.Reply)
    record.Errors.push_back(ErrorEntry(std::string(kEmptyAnswer), "Error"));
  else
    record = ship::MapShipmentResponse(*call.Reply, shipment);
  return Answer(call.Ex, std::move(record));
}

}  // namespace zv::ups
