#pragma once
// The adapter of carrier key "canada".
#include "shipping/carrier.h"

namespace zv::canada {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::canada
