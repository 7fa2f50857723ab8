#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("gso", "Track"); }

}  // namespace zv::gso
