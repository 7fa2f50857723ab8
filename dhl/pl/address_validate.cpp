/*
 * Answers address validation with shipping::EmptyAnswer(), reading nothing from the request.
 */
#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::pl
