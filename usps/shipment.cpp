#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("usps", "SubmitShipment"); }

}  // namespace zv::usps
