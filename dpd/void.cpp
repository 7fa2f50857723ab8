/*
 * Answers a DPD void call with the shared empty answer; no exchange starts, so nothing is
 * cancelled at the carrier.
 */
#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::dpd
