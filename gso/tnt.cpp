/*
 * Answers time in transit with shipping::EmptyAnswer(), with no client made here.
 */
#include "gso/carrier.h"

namespace zv::gso {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::gso
