#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::TimeInTransit() { return shipping::NotBuilt("fedex", "TimeInTransit"); }

}  // namespace zv::fedex
