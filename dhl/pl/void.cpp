#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::VoidShipment() { return shipping::NotBuilt("dhl-pl", "VoidShipment"); }

}  // namespace zv::dhl::pl
