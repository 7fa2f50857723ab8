#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("dpd", "SubmitShipment"); }

}  // namespace zv::dpd
