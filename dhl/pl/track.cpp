#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("dhl-pl", "Track"); }

}  // namespace zv::dhl::pl
