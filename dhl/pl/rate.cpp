/*
 * Answers a rate request with shipping::EmptyAnswer(), reading nothing from the request.
 */
#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::GetAllRates() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::pl
