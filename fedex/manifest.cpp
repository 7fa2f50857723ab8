#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::CreateManifest() { return shipping::NotBuilt("fedex", "CreateManifest"); }

}  // namespace zv::fedex
