#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("gso", "SubmitShipment"); }

}  // namespace zv::gso
