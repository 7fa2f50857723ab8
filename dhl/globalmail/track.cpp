#include "dhl/globalmail/carrier.h"

namespace zv::dhl::globalmail {

shipping::OpResult Carrier::Track() { return shipping::NotBuilt("dhl-globalmail", "Track"); }

}  // namespace zv::dhl::globalmail
