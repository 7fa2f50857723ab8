/*
 * Tracks one shipment, passing Run a parser that also knows which tracking number was asked for.
 */
#include "dhl/carrier.h"
#include "dhl/express.h"

namespace zv::dhl {

shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  xml::Element request = BuildTrackingRequest(p, Moment::Current());
  const std::string awb = p.TrackingNumber;
  // The lambda holds awb by reference, so it must not be called after Track returns.
  return Run(request, p.DebugMode,
             [&awb](const xml::Document& doc, shipping::List<shipping::Error> errors, std::string* error) {
               return ParseTrackingAnswer(doc, std::move(errors), awb, error);
             });
}

}  // namespace zv::dhl
