/*
 * Answers time in transit with a capability request built for the current moment and read by
 * ParseCapabilityAnswer.
 */
#include "dhl/carrier.h"
#include "dhl/express.h"

namespace zv::dhl {

shipping::OpResult Carrier::TimeInTransit() {
  shipping::Params& p = request_.Params;
  xml::Element request = BuildCapabilityRequest(p, Moment::Current());
  return Run(request, p.DebugMode, ParseCapabilityAnswer);
}

}  // namespace zv::dhl
