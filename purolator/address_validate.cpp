/*
 * Address validation makes no Purolator exchange and returns the shared empty answer.
 */
#include "purolator/carrier.h"

namespace zv::purolator {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::purolator
