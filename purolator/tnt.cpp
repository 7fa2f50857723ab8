/*
 * A time-in-transit query returns shipping::EmptyAnswer() directly, with no lookup here.
 */
#include "purolator/carrier.h"

namespace zv::purolator {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::purolator
