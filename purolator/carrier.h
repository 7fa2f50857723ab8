#pragma once
// The adapter of carrier key "purolator".
#include "shipping/carrier.h"

namespace zv::purolator {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::purolator
