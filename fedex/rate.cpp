#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("fedex", "GetAllRates"); }

}  // namespace zv::fedex
