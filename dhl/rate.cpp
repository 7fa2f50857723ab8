/*
 * Gets rates by building a quote request for the current moment and passing it to Run, with
 * ParseQuoteAnswer to read the answer.
 */
#include "dhl/carrier.h"
#include "dhl/express.h"

namespace zv::dhl {

shipping::OpResult Carrier::GetAllRates() {
  shipping::Params& p = request_.Params;
  xml::Element request = BuildQuoteRequest(p, Moment::Current());
  return Run(request, p.DebugMode, ParseQuoteAnswer);
}

}  // namespace zv::dhl
