/*
 * Answers address validation with shipping::EmptyAnswer(), with no client or request made here.
 */
#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::gso
