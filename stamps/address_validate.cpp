#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::ValidateAddress() { return shipping::NotBuilt("stamps", "ValidateAddress"); }

}  // namespace zv::stamps
