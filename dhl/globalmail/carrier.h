#pragma once
// The adapter of carrier key "dhl-globalmail".
#include "shipping/carrier.h"

namespace zv::dhl::globalmail {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dhl::globalmail
