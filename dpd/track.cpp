#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("dpd", "Track"); }

}  // namespace zv::dpd
