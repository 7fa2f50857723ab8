/*
 * Voiding makes no OnTrac exchange and returns the shared empty answer.
 */
#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::ontrac
