#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::FindLocations() { return shipping::NotBuilt("fedex", "FindLocations"); }

}  // namespace zv::fedex
