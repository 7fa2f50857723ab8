#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("gso", "GetAllRates"); }

}  // namespace zv::gso
