#pragma once
// The adapter of carrier key "ontrac".
#include "shipping/carrier.h"

namespace zv::ontrac {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::ontrac
