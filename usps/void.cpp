/*
 * Voiding makes no call here; it simply returns an empty answer.
 */
#include "usps/carrier.h"

namespace zv::usps {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::usps
