/*
 * Time in transit makes no carrier call; it returns shipping::EmptyAnswer().
 */
#include "dicom/carrier.h"

namespace zv::dicom {

shipping::OpResult Carrier::TimeInTransit() { return shipping::EmptyAnswer(); }

}  // namespace zv::dicom
