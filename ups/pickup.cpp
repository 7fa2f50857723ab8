#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::CancelPickup() { return shipping::NotBuilt("ups", "CancelPickup"); }
shipping::OpResult Carrier::CreatePickup() { return shipping::NotBuilt("ups", "CreatePickup"); }
shipping::OpResult Carrier::PickupRate() { return shipping::NotBuilt("ups", "PickupRate"); }
shipping::OpResult Carrier::PickupStatus() { return shipping::NotBuilt("ups", "PickupStatus"); }

}  // namespace zv::ups
