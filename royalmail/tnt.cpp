/*
 * A time-in-transit query returns shipping::EmptyAnswer() directly, with no lookup here.
 */
#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::royalmail
