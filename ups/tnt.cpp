#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::TimeInTransit() { return shipping::NotBuilt("ups", "TimeInTransit"); }

}  // namespace zv::ups
