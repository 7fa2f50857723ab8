#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::ValidateAddress() { return shipping::NotBuilt("usps", "ValidateAddress"); }

}  // namespace zv::usps
