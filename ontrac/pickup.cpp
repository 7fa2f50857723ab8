#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::CreatePickup() { return shipping::NotBuilt("ontrac", "CreatePickup"); }
shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::ontrac
