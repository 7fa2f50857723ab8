#pragma once
// The adapter of carrier key "usps-evs".
#include "shipping/carrier.h"

namespace zv::usps::evs {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::usps::evs
