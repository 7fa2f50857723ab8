#include "usps/evs/carrier.h"

namespace zv::usps::evs {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("usps-evs", "VoidShipment"); }

}  // namespace zv::usps::evs
