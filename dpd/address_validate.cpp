/*
 * Address validation makes no carrier call; it returns shipping::EmptyAnswer().
 */
#include "dpd/carrier.h"

namespace zv::dpd {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::dpd
