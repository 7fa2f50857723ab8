#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("canada", "GetAllRates"); }

}  // namespace zv::canada
