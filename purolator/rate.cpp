#include "purolator/carrier.h"

namespace zv::purolator {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("purolator", "GetAllRates"); }

}  // namespace zv::purolator
