#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("stamps", "VoidShipment"); }

}  // namespace zv::stamps
