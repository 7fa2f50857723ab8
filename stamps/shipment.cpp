#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("stamps", "SubmitShipment"); }

}  // namespace zv::stamps
