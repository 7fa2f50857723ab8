/*
 * Answers TimeInTransit with shipping::EmptyAnswer(), reading nothing from request_.
 */
#include "usps/evs/carrier.h"

namespace zv::usps::evs {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::usps::evs
