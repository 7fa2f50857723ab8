/*
 * Submitting a shipment returns shipping::EmptyAnswer() directly, building no request here.
 */
#include "purolator/carrier.h"

namespace zv::purolator {

shipping::OpResult Carrier::SubmitShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::purolator
