#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::CreateManifest() { return shipping::NotBuilt("usps", "CreateManifest"); }

}  // namespace zv::usps
