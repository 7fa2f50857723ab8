/*
 * Answers a DPD time-in-transit call with the shared empty answer; no parameter is read and no
 * exchange starts.
 */
#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::dpd
