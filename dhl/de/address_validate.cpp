/*
 * Answers the address validation operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "dhl/de/carrier.h"

namespace zv::dhl::de {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::de
