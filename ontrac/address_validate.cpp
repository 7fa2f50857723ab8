/*
 * Answers address validation with shipping's empty answer, using no request data.
 */
#include "ontrac/carrier.h"

namespace zv::ontrac {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::ontrac
