#pragma once
// The adapter of carrier key "dhl".
#include "shipping/carrier.h"

namespace zv::dhl {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dhl
