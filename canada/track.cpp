#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("canada", "Track"); }

}  // namespace zv::canada
