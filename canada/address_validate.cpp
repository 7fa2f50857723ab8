/*
 * Address validation returns the shared empty answer without building any request.
 */
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::canada
