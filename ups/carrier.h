#pragma once
// The adapter of carrier key "ups".
#include "shipping/carrier.h"

namespace zv::ups {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::ups
