/*
 * Answers the time-in-transit operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "dhl/de/carrier.h"

namespace zv::dhl::de {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::de
