#pragma once
// The adapter of carrier key "dpd".
#include "shipping/carrier.h"

namespace zv::dpd {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dpd
