#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::ValidateAddress() { return shipping::NotBuilt("ups", "ValidateAddress"); }

}  // namespace zv::ups
