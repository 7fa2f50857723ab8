/*
 * Answers the shipment operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "dhl/de/carrier.h"

namespace zv::dhl::de {

shipping::OpResult Carrier::SubmitShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::de
