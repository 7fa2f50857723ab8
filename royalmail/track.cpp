/*
 * Tracking returns shipping::EmptyAnswer() directly, reading nothing from the request here.
 */
#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::Track() { return shipping::EmptyAnswer(); }

}  // namespace zv::royalmail
