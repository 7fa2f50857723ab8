/*
 * A rate request returns shipping::EmptyAnswer() directly, computing no price here.
 */
#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::GetAllRates() { return shipping::EmptyAnswer(); }

}  // namespace zv::royalmail
