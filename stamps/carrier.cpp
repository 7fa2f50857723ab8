/*
 * Keeps the request that later operations read from request_, and gives two operations shared
 * ready-made answers.
 */
#include "stamps/carrier.h"

namespace zv::stamps {

void Carrier::New(const shipping::Request& request) { request_ = request; }

shipping::OpResult Carrier::FindLocations() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::GetSubscription() { return shipping::EmptyAnswer(); }

}  // namespace zv::stamps
