#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("dhl", "GetAllRates"); }

}  // namespace zv::dhl
