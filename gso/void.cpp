/*
 * Answers void requests with shipping::NotBuilt; no client is made here.
 */
#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("gso", "VoidShipment"); }

}  // namespace zv::gso
