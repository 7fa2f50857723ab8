#include "dicom/carrier.h"

namespace zv::dicom {

shipping::OpResult Carrier::SubmitShipment() { return shipping::NotBuilt("dicom", "SubmitShipment"); }

}  // namespace zv::dicom
