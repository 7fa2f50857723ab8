#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::AccountInfo() { return shipping::NotBuilt("stamps", "AccountInfo"); }

}  // namespace zv::stamps
