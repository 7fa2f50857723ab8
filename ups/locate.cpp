#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::FindLocations() { return shipping::NotBuilt("ups", "FindLocations"); }

}  // namespace zv::ups
