#include "fedex/carrier.h"

namespace zv::fedex {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("fedex", "SubmitShipment"); }

}  // namespace zv::fedex
