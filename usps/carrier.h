#pragma once
// The adapter of carrier key "usps".
#include "shipping/carrier.h"

namespace zv::usps {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::usps
