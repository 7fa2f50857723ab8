/*
 * Tracking makes no carrier call; the operation returns shipping::EmptyAnswer().
 */
#include "dicom/carrier.h"

namespace zv::dicom {

shipping::OpResult Carrier::Track() { return shipping::EmptyAnswer(); }

}  // namespace zv::dicom
