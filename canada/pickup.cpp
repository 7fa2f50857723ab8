/*
 * Answers the four pickup operations with shipping::EmptyAnswer() and never looks at request_, so
 * the request's content changes nothing here.
 */
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::CreatePickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::canada
