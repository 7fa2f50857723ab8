#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::PurchasePostage() { return shipping::NotBuilt("stamps", "PurchasePostage"); }

}  // namespace zv::stamps
