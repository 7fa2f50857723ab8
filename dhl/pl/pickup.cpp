/*
 * Gives the four pickup operations the same reply, shipping::EmptyAnswer(), without reading the
 * request or keeping any state.
 */
#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::CreatePickup() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::pl
