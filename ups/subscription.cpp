#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::GetSubscription() { return shipping::NotBuilt("ups", "GetSubscription"); }

}  // namespace zv::ups
