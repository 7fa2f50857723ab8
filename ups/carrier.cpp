/*
 * Stores the request that the adapter's operations work on, answers three operations as
 * unsupported and forwards the access prefix to the free builder.
 */
#include "ups/carrier.h"

namespace zv::ups {

void Carrier::New(const shipping::Request& request) { request_ = request; }

shipping::OpResult Carrier::AccountInfo() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::CreateManifest() { return shipping::UnsupportedAction(); }
shipping::OpResult Carrier::PurchasePostage() { return shipping::UnsupportedAction(); }

// Unqualified, the name would find this member itself.
std::string Carrier::BuildAccessXML() const { return ups::BuildAccessXML(request_.Params); }

}  // namespace zv::ups
