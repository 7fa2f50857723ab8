/*
 * Answers the void operation with shipping::EmptyAnswer(), without reading request_.
 */
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::VoidShipment() { return shipping::EmptyAnswer(); }

}  // namespace zv::canada
