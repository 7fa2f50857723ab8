#include "dhl/globalmail/carrier.h"

namespace zv::dhl::globalmail {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("dhl-globalmail", "SubmitShipment"); }

}  // namespace zv::dhl::globalmail
