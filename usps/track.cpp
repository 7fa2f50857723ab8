#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("usps", "Track"); }

}  // namespace zv::usps
