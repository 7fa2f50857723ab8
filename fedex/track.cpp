#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("fedex", "Track"); }

}  // namespace zv::fedex
