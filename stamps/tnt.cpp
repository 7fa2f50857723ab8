/*
 * Asking for transit times sends nothing and yields shipping::EmptyAnswer().
 */
#include "stamps/carrier.h"

namespace zv::stamps {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::stamps
