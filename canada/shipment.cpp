#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("canada", "SubmitShipment"); }

}  // namespace zv::canada
