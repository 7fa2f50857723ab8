#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("ontrac", "GetAllRates"); }

}  // namespace zv::ontrac
