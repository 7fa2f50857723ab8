/*
 * Answers a DPD rate call with the shared empty answer; it reads no parameters and starts no
 * exchange.
 */
#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::GetAllRates() { return shipping::EmptyAnswer(); }

}  // namespace zv::dpd
