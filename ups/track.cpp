#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("ups", "Track"); }

}  // namespace zv::ups
