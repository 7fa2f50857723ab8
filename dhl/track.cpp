#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("dhl", "Track"); }

}  // namespace zv::dhl
