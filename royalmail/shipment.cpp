#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("royalmail", "SubmitShipment"); }

}  // namespace zv::royalmail
