/*
 * Sends the service-standard requests through one shared path that renders the record, posts it
 * and records the transaction. Each Request returns nothing on success and the failure text
 * otherwise. A failed post leaves the caller's response untouched, and new data replaces whatever
 * it held before.
 */
#include "usps/service/domestic/standards.h"

#include "usps/webtools.h"

namespace zv::usps::domestic {
namespace {

xml::Element StandardXML(const char* root, const ServiceStandardRequest& r) {
  xml::Element e(root);
  e.Attr("USERID", r.UserID);
  e.Leaf("OriginZip", r.OriginZip);
  e.Leaf("DestinationZip", r.DestinationZip);
  return e;
}

// Posts, records the transaction untimed; the answer text or the failure.
template <class Record>
CallResult Send(const Record& r, shipping::CarrierResponse& into) {
  // The record type supplies the API name for both the rendering and the endpoint, so the two
  // cannot disagree. The first false is the debug flag, the last one turns timing off.
  CallResult call = Post(Render(Record::kAPI, r), EndpointAddress(EndpointFor(Record::kAPI, false)), false);
  if (call.ok()) into.Transactions.push_back(call.Transaction);
  return call;
}

// The answer body is not looked at, so success means only that the post went through.
template <class Record>
std::optional<std::string> PlainRequest(const Record& r, shipping::CarrierResponse& into) {
  CallResult call = Send(r, into);
  if (!call.ok()) return call.Error;
  into.Data = shipping::TimeInTransitResponse{};
  return std::nullopt;
}

}  // namespace

xml::Element StandardBRequest::ToXML() const { return StandardXML("StandardBRequest", *this); }
xml::Element PriorityMailRequest::ToXML() const { return StandardXML("PriorityMailRequest", *this); }
xml::Element FirstClassMailRequest::ToXML() const { return StandardXML("FirstClassMailRequest", *this); }

// Passing *this keeps the concrete type, from which the template takes kAPI; the shared base has
// none.
std::optional<std::string> StandardBRequest::Request(shipping::CarrierResponse& into) const {
  return PlainRequest(*this, into);
}
std::optional<std::string> PriorityMailRequest::Request(shipping::CarrierResponse& into) const {
  return PlainRequest(*this, into);
}
std::optional<std::string> FirstClassMailRequest::Request(shipping::CarrierResponse& into) const {
  return PlainRequest(*this, into);
}

// Has its own writer because XML names are case-sensitive: this request spells OriginZIP where
// StandardXML writes OriginZip, and it adds a Date.
xml::Element ExpressMailCommitmentRequest::ToXML() const {
  xml::Element e("ExpressMailCommitmentRequest");
  e.Attr("USERID", UserID);
  e.Leaf("OriginZIP", OriginZIP);
  e.Leaf("DestinationZIP", DestinationZIP);
  e.Leaf("Date", Date);
  return e;
}

std::optional<std::string> ExpressMailCommitmentRequest::Request(shipping::CarrierResponse& into) const {
  CallResult call = Send(*this, into);
  if (!call.ok()) return call.Error;
  std::string why;
  auto carrier_error = ReadUSPSError(call.Body, &why);
  // By now Send has recorded the transaction, so this failure leaves a new transaction beside the
  // old data.
  if (!carrier_error) return why;
  shipping::TimeInTransitResponse data;
  if (!carrier_error->Number.empty()) data.Errors.push_back(InlineError(*carrier_error));
  into.Data = std::move(data);
  return std::nullopt;
}

}  // namespace zv::usps::domestic
