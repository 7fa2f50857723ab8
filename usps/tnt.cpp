/*
 * Builds four transit time requests from the same parameters and sends them one after another.
 * Each call receives the same response object, so the order of the calls is also the order in
 * which they can add to it.
 */
#include "usps/carrier.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

// Works for any record with UserID, OriginZip and DestinationZip members.
template <class Record>
Record StandardOf(const shipping::Params& p) {
  Record r;
  r.UserID = UserID(p);
  r.OriginZip = p.ShipCode;
  r.DestinationZip = p.ToCode;
  return r;
}

}  // namespace

domestic::StandardBRequest BuildStandardBRequest(const shipping::Params& p) {
  return StandardOf<domestic::StandardBRequest>(p);
}
domestic::PriorityMailRequest BuildPriorityMailRequest(const shipping::Params& p) {
  return StandardOf<domestic::PriorityMailRequest>(p);
}
domestic::FirstClassMailRequest BuildFirstClassMailRequest(const shipping::Params& p) {
  return StandardOf<domestic::FirstClassMailRequest>(p);
}
// Cannot use StandardOf: this record spells its members OriginZIP and DestinationZIP, and it also
// needs the pickup date.
domestic::ExpressMailCommitmentRequest BuildExpressMailCommitmentRequest(const shipping::Params& p) {
  domestic::ExpressMailCommitmentRequest r;
  r.UserID = UserID(p);
  r.OriginZIP = p.ShipCode;
  r.DestinationZIP = p.ToCode;
  r.Date = p.PickupDate;
  return r;
}

shipping::OpResult Carrier::TimeInTransit() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  // The four calls run in order, each whatever happened to the one before;
  // only the last one's failure is reported.
  (void)BuildStandardBRequest(p).Request(result.Response);
  (void)BuildPriorityMailRequest(p).Request(result.Response);
  (void)BuildFirstClassMailRequest(p).Request(result.Response);
  result.Err = BuildExpressMailCommitmentRequest(p).Request(result.Response);
  return result;
}

}  // namespace zv::usps
