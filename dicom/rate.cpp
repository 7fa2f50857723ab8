#include "dicom/carrier.h"

namespace zv::dicom {

shipping::OpResult Carrier::GetAllRates() { return shipping::NotBuilt("dicom", "GetAllRates"); }

}  // namespace zv::dicom
