#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::TimeInTransit() { return shipping::NotBuilt("dhl", "TimeInTransit"); }

}  // namespace zv::dhl
