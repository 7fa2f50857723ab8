#pragma once
// The adapter of carrier key "dhl-pl".
#include "shipping/carrier.h"

namespace zv::dhl::pl {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dhl::pl
