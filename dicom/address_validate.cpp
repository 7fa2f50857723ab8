/*
 * Address validation makes no carrier call; it returns shipping::EmptyAnswer().
 */
#include "dicom/carrier.h"

namespace zv::dicom {

shipping::OpResult Carrier::ValidateAddress() { return shipping::EmptyAnswer(); }

}  // namespace zv::dicom
