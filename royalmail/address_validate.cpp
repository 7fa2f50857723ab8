/*
 * Address validation returns shipping::EmptyAnswer() directly, checking no address field here.
 */
#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::royalmail
