#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("dhl-pl", "SubmitShipment"); }

}  // namespace zv::dhl::pl
