/*
 * Answers the pickup operations with shipping::EmptyAnswer(), without reading request_ or posting
 * anything to the carrier.
 */
#include "usps/evs/carrier.h"

namespace zv::usps::evs {

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::CreatePickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::usps::evs
