#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::CreateManifest() { return shipping::NotBuilt("stamps", "CreateManifest"); }

}  // namespace zv::stamps
