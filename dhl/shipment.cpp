#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("dhl", "SubmitShipment"); }

}  // namespace zv::dhl
