#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("stamps", "GetAllRates"); }

}  // namespace zv::stamps
