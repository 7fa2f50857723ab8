#pragma once
// The adapter of carrier key "dicom".
#include "shipping/carrier.h"

namespace zv::dicom {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dicom
