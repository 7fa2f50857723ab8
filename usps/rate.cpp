#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("usps", "GetAllRates"); }

}  // namespace zv::usps
