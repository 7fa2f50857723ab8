#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("ontrac", "SubmitShipment"); }

}  // namespace zv::ontrac
