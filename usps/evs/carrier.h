#pragma once
// The adapter of carrier key "usps-evs".
#include "shipping/carrier.h"

namespace zv::usps::evs {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  // The international labels, chosen by SubmitShipment.
  shipping::OpResult SubmitEVSPMIShipment();
  shipping::OpResult SubmitEVSEMIShipment();
  shipping::OpResult SubmitEVSFCIShipment();

  shipping::Request request_;
};

}  // namespace zv::usps::evs
