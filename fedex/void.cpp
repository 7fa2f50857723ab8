#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("fedex", "VoidShipment"); }

}  // namespace zv::fedex
