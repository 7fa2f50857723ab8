#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("ups", "VoidShipment"); }

}  // namespace zv::ups
