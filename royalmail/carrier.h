#pragma once
// The adapter of carrier key "royalmail".
#include "shipping/carrier.h"

namespace zv::royalmail {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::royalmail
