#pragma once
// The adapter of carrier key "fedex".
#include "shipping/carrier.h"

namespace zv::fedex {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::fedex
