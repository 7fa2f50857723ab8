/*
 * Answers the address validation operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "dhl/carrier.h"

namespace zv::dhl {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl
