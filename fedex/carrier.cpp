/*
 * Stores the request the operations read and answers three actions with fixed results, without any
 * exchange with the carrier.
 */
#include "fedex/carrier.h"

namespace zv::fedex {

void Carrier::New(const shipping::Request& request) { request_ = request; }

shipping::OpResult Carrier::AccountInfo() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::GetSubscription() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PurchasePostage() { return shipping::UnsupportedAction(); }

}  // namespace zv::fedex
