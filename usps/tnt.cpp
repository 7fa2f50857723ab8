#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::TimeInTransit() { return shipping::NotBuilt("usps", "TimeInTransit"); }

}  // namespace zv::usps
