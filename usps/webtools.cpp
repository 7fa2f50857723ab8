/*
 * Sends one form-encoded request to the carrier and turns the answer into records, errors and
 * label packages. EndpointFor and EndpointAddress choose the address, Post makes the exchange and
 * records it with the masked document, and ParseAnswer sits beneath the other readers of the body.
 * For a label call, AddRefusals has to run before AddLabel, because AddLabel adds its own
 * unconfirmed entry only while the shipment holds no error. Nothing is kept between calls.
 */
#include "usps/webtools.h"

#include <cctype>

#include "helpers/helpers.h"
#include "shipping/env.h"
#include "transport/http.h"

namespace zv::usps {
namespace {

constexpr std::string_view kProductionURL = "https://production.shippingapis.com/ShippingAPI.dll";
constexpr std::string_view kSecureURL = "https://secure.shippingapis.com/ShippingAPI.dll";
constexpr std::string_view kStagingURL = "https://stg-secure.shippingapis.com/ShippingAPI.dll";

// The comparison is exact and case-sensitive, so "scan" would not match "SCAN" and would end up at
// the production endpoint.
bool IsOneOf(std::string_view api, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (api == n) return true;
  return false;
}

}  // namespace

Endpoint EndpointFor(std::string_view api, bool debug_mode) {
  if (IsOneOf(api, {"DeliveryConfirmationV4", "MerchandiseReturnV4", "PriorityMailIntlCertify",
                    "ExpressMailIntlCertify", "FirstClassMailIntlCertify"}))
    return Endpoint::kSecure;
  // This is the only group that looks at debug_mode: "SCAN" goes to kStaging with it and to
  // kSecure without it.
  if (IsOneOf(api, {"SCAN", "eVS", "eVSCancel"})) return debug_mode ? Endpoint::kStaging : Endpoint::kSecure;
  if (IsOneOf(api, {"eVSPriorityMailIntlCertify", "eVSExpressMailIntlCertify", "eVSFirstClassMailIntlCertify"}))
    return Endpoint::kStaging;
  return Endpoint::kProduction;
}

std::string EndpointAddress(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::kProduction:
      return transport::EndpointURL("usps", false, kProductionURL);
    case Endpoint::kSecure: {
      std::string own;
      // The value read here only decides which setting name EndpointURL is given. An empty value
      // counts as unset, so the secure calls then share the "usps" setting, still with kSecureURL
      // as the default.
      if (shipping::env::Lookup("ZV_USPS_SECURE_HOST", &own) && !own.empty())
        return transport::EndpointURL("usps-secure", false, kSecureURL);
      return transport::EndpointURL("usps", false, kSecureURL);
    }
    case Endpoint::kStaging:
      return transport::EndpointURL("usps", true, kStagingURL);
  }
  // The switch returns for each enumerator, so this line serves only a value outside the enum.
  return std::string(kProductionURL);
}

std::string UserID(const shipping::Params& p) { return p.Username.empty() ? "CHANGEME" : p.Username; }

// The document must be encoded because a raw "&" in it would end the XML field early: "&amp;" goes
// out as "%26amp%3B".
std::string FormBody(std::string_view api, std::string_view document) {
  return "API=" + FormEncode(api) + "&XML=" + FormEncode(document);
}

namespace {

// The APIs that only look something up: safe to send again.
bool IsReadOnlyAPI(std::string_view api) {
  // A lookup API missing from this list still works, but its request is marked as not replayable.
  // Never add one that books or cancels, since sending it twice could act twice.
  for (std::string_view read_only : {"Verify", "RateV4", "IntlRateV2", "TrackV2", "StandardB", "PriorityMail",
                                     "FirstClassMail", "ExpressMailCommitment"}) {
    if (api == read_only) return true;
  }
  return false;
}

}  // namespace

// The real document goes only into the HTTP body and the masked one only into the transaction;
// swapping them would record the user id and send the mask.
CallResult Post(const WireRequest& request, const std::string& url, bool timed) {
  transport::HttpRequest http;
  http.Method = "POST";
  http.URL = url;
  http.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  http.Body = FormBody(request.API, request.Document);
  http.Replayable = IsReadOnlyAPI(request.API);
  http.CarriesCredentials = true;  // the USERID in the document
  transport::HttpResponse answer = transport::Exchange(http);

  CallResult out;
  // Sent is copied before the failure check because ChangeError needs it precisely when the call
  // failed.
  out.Sent = answer.RequestSent;
  out.Status = answer.StatusCode;
  if (!answer.ok()) {
    out.Error = answer.Error;
    if (!answer.RequestSent) return out;  // nothing went out: nothing to record
  } else {
    // Body is filled only on success, so the readers never get a partial answer; what arrived of
    // one is kept in the transaction alone.
    out.Body = answer.Body;
  }
  // The answer carries no credential: the part of a failed one that arrived
  // is kept as it came.
  out.Transaction = transport::MakeTransaction(url, FormBody(request.API, request.MaskedDocument), answer);
  out.Transaction.StatusCode = 0;  // not recorded; only a refusal reads it (Status)
  if (!timed) out.Transaction.Duration = 0;
  return out;
}

std::string CallResult::ChangeError() const {
  if (ok()) return "";
  return transport::ChangeFailure(Error, Sent);
}

std::optional<xml::Document> ParseAnswer(std::string_view body, std::string* error) {
  std::string why;
  auto doc = xml::Document::Parse(body, &why);
  if (!doc) {
    if (error) *error = why.empty() ? "cannot read the answer" : why;
    return std::nullopt;
  }
  // Lower-casing the local name catches "HTML" and prefixed forms as well. Such a page can be
  // well-formed XML, so the parser alone would let it through.
  if (helpers::ToLower(doc->Root().LocalName()) == "html") {
    if (error) *error = "the answer is an HTML page, not a Web Tools document";
    return std::nullopt;
  }
  return doc;
}

USPSError ReadErrorElement(const xml::Node& n) { return {n.Text("Number"), n.Text("Description")}; }

// No value means the body could not be read. A readable answer without these children gives a
// record with two empty texts, so callers must test Number to know whether there was an error.
std::optional<USPSError> ReadUSPSError(std::string_view body, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  return ReadErrorElement(doc->Root());
}

shipping::Error InlineError(const USPSError& e) { return {e.Number, e.Description, ""}; }

std::string ForeignRoot(std::string_view got, std::string_view expected) {
  return "the answer's document element is <" + std::string(got) + ">, not <" + std::string(expected) + ">";
}

void AddErrors(std::string_view body, shipping::List<shipping::Error>& errors) {
  auto e = ReadUSPSError(body, nullptr);
  if (!e || e->Number.empty()) return;
  errors.push_back({e->Number, e->Description, "Error"});
}

std::optional<xml::Document> ParseAnswerAs(std::string_view body, std::string_view root, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  // The full name is compared, prefix and case included, unlike the local-name matching used for
  // child elements.
  std::string name = doc->Root().Name();
  if (name != root) {
    if (error) *error = ForeignRoot(name, root);
    return std::nullopt;
  }
  return doc;
}

void AddNestedErrors(std::string_view body, shipping::List<shipping::Error>& errors) {
  auto doc = ParseAnswer(body, nullptr);
  // A document that is itself an <Error> is left to AddErrors; reading it here too could report
  // errors twice.
  if (!doc || doc->Root().Name() == "Error") return;
  for (const xml::Node& n : doc->Root().Children("Error")) {
    USPSError e = ReadErrorElement(n);
    if (!e.Number.empty()) errors.push_back({e.Number, e.Description, "Error"});
  }
}

void AddRefusals(std::string_view body, int64_t status, shipping::List<shipping::Error>& errors) {
  // The caller's list may already hold entries. Comparing sizes makes sure only an entry added by
  // this call has its text changed: with two nested errors, the second one is passed through
  // RefusalFailure and the first stays as it came.
  const size_t before = errors.size();
  AddErrors(body, errors);
  AddNestedErrors(body, errors);
  if (errors.size() > before) errors.back().Description = transport::RefusalFailure(errors.back().Description, status);
}

shipping::Error ReadFailure(std::string message) { return {"", std::move(message), ""}; }

shipping::Error UnconfirmedFailure(std::string_view message) { return ReadFailure(transport::MayHaveActed(message)); }

std::string LabelMediaType(std::string_view image_type) {
  std::string lower = helpers::ToLower(image_type);
  if (lower == "tif" || lower == "tiff") return "image/tiff";
  return helpers::ConvertLabelTypeToMIME(image_type);
}

void AddLabel(const LabelAnswer& answer, std::string_view image_type, shipping::Shipment& into) {
  into.Charges = answer.Charges;
  into.TrackingNumber = answer.TrackingNumber;
  into.ShipmentId = answer.TrackingNumber;
  // Blanks go before the Base64 check, because a label wrapped over several lines would otherwise
  // be judged with its line breaks in it.
  std::string label;
  for (char c : answer.Label)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') label += c;
  if (answer.TrackingNumber.empty() && label.empty()) {
    // A refusal already in the list explains the empty answer, so the unconfirmed entry is added
    // only when nothing else does.
    if (into.Errors.empty())
      into.Errors.push_back(UnconfirmedFailure("the answer holds neither a tracking number nor a label"));
    return;
  }
  if (!answer.AbsentCharge.empty()) {
    // A sum with a part missing would pass for the full price, so it is reset and the entry tells
    // the reader why it is 0.
    into.Charges = 0;
    into.Errors.push_back(shipping::NoChargeEntry("the label", answer.AbsentCharge, "charges"));
  }
  shipping::ShipmentPackage pkg;
  pkg.TrackingNumber = answer.TrackingNumber;
  pkg.LabelFormat = LabelMediaType(image_type);
  if (label.empty()) {
    // Booked (the number says so) but nothing to print.
    into.Errors.push_back(ReadFailure(std::string(kNoLabel)));
  } else if (!helpers::IsBase64(label)) {
    // The package is still added below, so the tracking number survives: a number with a bad label
    // gives one package, an empty Label and one entry.
    into.Errors.push_back(ReadFailure("the label the carrier sent is not standard Base64; it was left out"));
    label.clear();
  }
  pkg.Label = std::move(label);
  into.Packages.push_back(std::move(pkg));
}

}  // namespace zv::usps
