#include "usps/evs/carrier.h"

namespace zv::usps::evs {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("usps-evs", "SubmitShipment"); }

}  // namespace zv::usps::evs
