/*
 * Stores the request its operations work from and answers those that need no carrier call: four
 * return the shared unsupported-action result, while GetSubscription returns an empty answer
 * instead.
 */
#include "dhl/globalmail/carrier.h"

namespace zv::dhl::globalmail {

void Carrier::New(const shipping::Request& request) { request_ = request; }

shipping::OpResult Carrier::AccountInfo() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::CreateManifest() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::FindLocations() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::GetSubscription() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PurchasePostage() { return shipping::UnsupportedAction(); }

}  // namespace zv::dhl::globalmail
