#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("ontrac", "Track"); }

}  // namespace zv::ontrac
