#pragma once
// The adapter of carrier key "dhl-de".
#include "shipping/carrier.h"

namespace zv::dhl::de {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dhl::de
