#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::CancelPickup() { return shipping::NotBuilt("fedex", "CancelPickup"); }
shipping::OpResult Carrier::CreatePickup() { return shipping::NotBuilt("fedex", "CreatePickup"); }
shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::fedex
