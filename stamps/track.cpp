#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("stamps", "Track"); }

}  // namespace zv::stamps
