// Drop-off locations near the shipper (Locator XML service).
#include "ups/carrier.h"
#include "ups/service/locate/locate.h"
#include "ups/service/locate/xml_service.h"

namespace zv::ups {

namespace {

// The answer holds one of the parts of a Locator answer.
bool LooksLikeLocatorAnswer(std::string_view body) {
  auto doc = xml::Document::Parse(body);
  if (!doc) return false;
  const xml::Node root = doc->Root();
  return root.LocalName() == "LocatorResponse" || root.Child("Response") || root.Child("SearchResults");
}

}  // namespace

shipping::OpResult Carrier::FindLocations() {
  const shipping::Params& p = request_.Params;
  xmlservice::Outcome ex = xmlservice::Post(xmlservice::kLocatorPath, p,
                                            locate::BuildLocatorRequest(p, NewCustomerContext()),
                                            xmlservice::Replay::kAllowed);
  shipping::OpResult r;
  if (ex.Error) {
    r.Err = *ex.Error;
    return r;
  }
  r.Response.Transactions.push_back(ex.Transaction);

  std::string why;
  std::optional<locate::LocatorResponse> answer = locate::LocatorResponse::Parse(ex.Body, &why);
  shipping::Locations record;
  if (!answer)
    record.Errors.push_back(ErrorEntry(xmlservice::UnreadableAnswer("Locator", ex, why)));
  else if (!xmlservice::IsSuccessStatus(ex.HTTPStatus) && answer->Errors.empty() && answer->Locations.empty() &&
           !LooksLikeLocatorAnswer(ex.Body))
    // An error page of the host that happens to be well-formed XML.
    record.Errors.push_back(ErrorEntry(xmlservice::UnreadableAnswer("Locator", ex, "not a Locator answer")));
  else
    record = locate::MapLocatorResponse(*answer);
  r.Response.Data = std::move(record);
  return r;
}

}  // namespace zv::ups
