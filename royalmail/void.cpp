/*
 * Voiding a shipment returns shipping::EmptyAnswer() directly, building no request here.
 */
#include "royalmail/carrier.h"

namespace zv::royalmail {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::royalmail
