#pragma once
// What every Canada Post operation shares: the two hosts, the media types
// and namespaces, the indented request documents, the document and tracking
// exchanges with basic authentication and their recorded Transactions, the
// carrier's <messages> documents, and the pure builders and readers of the
// rate, tracking and non-contract shipment documents.
//
// An operation is: build (pure) -> Post/GetTracking -> read messages and the
// answer (pure) -> the carrier-neutral record. The shipment operation then
// fetches the answer's links in parallel (FetchLinks) and assembles the
// Shipment (AssembleShipment, pure).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::canada {

// ---- hosts, namespaces, media types ----------------------------------------

// Public hosts; ZV_CANADA_HOST and ZV_CANADA_TEST_HOST replace them.
inline constexpr std::string_view kProductionURL = "https://soa-gw.canadapost.ca";
inline constexpr std::string_view kTestURL = "https://ct.soa-gw.canadapost.ca";

inline constexpr std::string_view kRateNS = "http://www.canadapost.ca/ws/ship/rate-v3";
inline constexpr std::string_view kNCShipmentNS = "http://www.canadapost.ca/ws/ncshipment";
inline constexpr std::string_view kRateMediaType = "application/vnd.cpc.ship.rate-v3+xml";
inline constexpr std::string_view kNCShipmentMediaType = "application/vnd.cpc.ncshipment+xml";

// "scheme://host[:port]" of the test host (test) or the production host.
std::string BaseURL(bool test);

// One path segment, percent-escaped: letters, digits and "-._~" stay.
std::string EscapePathSegment(std::string_view segment);

// A request document as sent: no declaration, each line begins with two
// blanks and every level of nesting adds four.
std::string RenderDocument(const xml::Element& root);

// ---- the exchanges -----------------------------------------------------------

struct Exchange {
  std::string Error;  // the transport's failure
  bool Sent = false;  // the request went out: the carrier may have read it
  std::string Body;
  int64_t Status = 0;
  // On a failure, the part of the answer that arrived.
  shipping::Transaction Transaction;
  bool ok() const { return Error.empty(); }
};

// POSTs a document with its media type as Accept and Content-Type,
// Accept-Language "en-CA" and basic authentication. The Transaction has the
// document, the body, the URL, the time to the answer's headers and status 0.
Exchange PostDocument(const std::string& url, std::string_view media_type, const std::string& document,
                      const shipping::Params& p);
// A plain GET with basic authentication; the Transaction keeps the status.
Exchange GetTracking(const std::string& url, const shipping::Params& p);

// The answer read as a <messages> document (root matched by local name):
// one entry per message (code, description, no type); nullopt when it is
// some other document or not XML.
std::optional<std::vector<shipping::Error>> ReadMessages(std::string_view body);
// Puts the messages of a body (if it is a messages document) into errors;
// true when it was one.
bool AddMessages(std::string_view body, shipping::List<shipping::Error>& errors);
// The entry for an answer that is neither a messages document nor the
// document expected (an HTML page, an empty body): the failure is said, so
// no such answer passes for an empty success.
shipping::Error UnreadableAnswer(std::string_view what, const Exchange& ex, const std::string& why);

// ---- rates -------------------------------------------------------------------

inline constexpr std::string_view kNoPackages = "canada post rates need at least one package";

// The mailing scenario of the first package (p.Packages must not be empty).
xml::Element BuildMailingScenario(const shipping::Params& p);
// The rates of a <price-quotes> answer, in order (currency CAD); nullopt
// with the reason when the body is not one (a "due" that is not a number
// makes the whole document unreadable). A quote without a "due" price is
// left out and named "service-name (service-code)" in `unpriced`.
std::optional<std::vector<shipping::Rate>> ReadPriceQuotes(std::string_view body, std::string* error,
                                                           std::vector<std::string>* unpriced = nullptr);

// ---- tracking ----------------------------------------------------------------

std::string TrackingURL(const shipping::Params& p);
// The TrackResponse of a <tracking-detail> answer for the tracking number;
// nullopt with the reason when the body is not one.
std::optional<shipping::TrackResponse> ReadTrackingDetail(std::string_view body, const std::string& tracking_number,
                                                          std::string* error);

// ---- non-contract shipments ----------------------------------------------------

// Step one of a shipment: the first package's weight and dimensions replace
// the request's own.
void ApplyFirstPackage(shipping::Params& p);
xml::Element BuildNonContractShipment(const shipping::Params& p);
std::string ShipmentURL(const shipping::Params& p);

// One link of a shipment answer and, once fetched, what it pointed to.
struct Link {
  std::string Rel, Href, MediaType;
  std::string Contents;
  int64_t Status = 0;  // HTTP status of the last answer (0: none yet)

  using Pause = std::function<void()>;
  // Up to retries + 1 GETs with Accept = the media type and basic
  // authentication; an empty body is followed by a pause and the next
  // attempt; a failure is logged and ends it. Nothing is reported.
  void Get(const std::string& username, const std::string& password, int retries, const Pause& pause);
  // Contents in standard Base64 ("" when empty).
  std::string EncodedContents() const;
  // True when the last answer had a status other than 2xx: an error page,
  // or a redirect the transport would not follow, is never a label.
  bool Refused() const { return Status != 0 && (Status < 200 || Status > 299); }
};

// A pause of one second, the carrier's own rhythm for artifacts not ready yet.
void OneSecond();
inline constexpr int kLinkRetries = 6;

struct NonContractShipmentInfo {
  std::string ShipmentId, TrackingPin;
  std::vector<Link> Links;
};
// The root must be <non-contract-shipment-info> in the ncshipment namespace.
std::optional<NonContractShipmentInfo> ReadNonContractShipmentInfo(std::string_view body, std::string* error);
// Where a receipt (root of any name) gives the card charge.
inline constexpr std::string_view kReceiptCharge = "cc-receipt-details/charge-amount";
// The card charge of a receipt; 0 when absent (*given then false); nullopt
// with the reason when unreadable.
std::optional<double> ReadReceiptCharge(std::string_view body, std::string* error, bool* given = nullptr);

// The entry of a shipment whose answer links no label.
inline constexpr std::string_view kNoLabelSent = shipping::kSentNoLabel;

// True when a link may be fetched with the account's credentials: https,
// and the same host and port as `base_url` (the host the shipment went to).
bool IsCarrierLink(std::string_view href, std::string_view base_url);

// At most this many links of one shipment are fetched at a time.
inline constexpr size_t kMaxParallelFetches = 8;

// Fetches every link but "self" that is a carrier link, in parallel (at most
// kMaxParallelFetches at a time), and waits for all; the result is in the
// order the fetches finished. Links that are not the carrier's are logged,
// not fetched, and listed in `skipped` when given.
std::vector<Link> FetchLinks(const std::vector<Link>& links, const shipping::Params& p, std::string_view base_url,
                             const Link::Pause& pause, std::vector<Link>* skipped = nullptr);

// The Shipment from the answer and the fetched links (walked in their
// order): shipment-type links add a Transaction, label links a package
// (not when the carrier's answer to the fetch was not a 2xx), receipts set
// the charges (not from a refused fetch; a receipt that could not be
// fetched or read adds an entry "the charge could not be read: ...", the
// link named by scheme, host and path only; a receipt without its charge,
// or an answer without a receipt link, adds shipping::NoChargeEntry, the
// charges shown as 0). An answer that links no label
// adds kNoLabelSent. A label link of the answer that gave no label adds an
// entry, so a created (and paid) shipment never loses
// its label without a word; so does every other link that was `skipped`
// by the host check.
shipping::Shipment AssembleShipment(const NonContractShipmentInfo& info, const std::vector<Link>& fetched,
                                    shipping::List<shipping::Error> messages,
                                    shipping::List<shipping::Transaction>& transactions,
                                    const std::vector<Link>& skipped = {});

}  // namespace zv::canada
