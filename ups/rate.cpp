#include "ups/carrier.h"

namespace zv::ups {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("ups", "GetAllRates"); }

}  // namespace zv::ups
