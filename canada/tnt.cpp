/*
 * Answers the time-in-transit operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::canada
