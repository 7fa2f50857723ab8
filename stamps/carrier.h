#pragma once
// The adapter of carrier key "stamps".
#include "shipping/carrier.h"

namespace zv::stamps {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::stamps
