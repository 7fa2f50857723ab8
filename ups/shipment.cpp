#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("ups", "SubmitShipment"); }

}  // namespace zv::ups
