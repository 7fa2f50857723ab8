/*
 * Answers a transit time request with shipping::EmptyAnswer(), reading nothing from the request.
 */
#include "dhl/pl/carrier.h"

namespace zv::dhl::pl {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::pl
