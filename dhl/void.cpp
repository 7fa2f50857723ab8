/*
 * Voiding makes no carrier call; the operation returns shipping::EmptyAnswer().
 */
#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl
