#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::ValidateAddress() { return shipping::NotBuilt("fedex", "ValidateAddress"); }

}  // namespace zv::fedex
