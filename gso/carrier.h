#pragma once
// The adapter of carrier key "gso".
#include "shipping/carrier.h"

namespace zv::gso {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::gso
