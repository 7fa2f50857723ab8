/*
 * Tracking returns shipping::EmptyAnswer() directly, reading nothing from the request here.
 */
#include "purolator/carrier.h"

namespace zv::purolator {

shipping::OpResult Carrier::Track() { return shipping::EmptyAnswer(); }

}  // namespace zv::purolator
