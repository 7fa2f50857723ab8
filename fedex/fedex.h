#pragma once
// What every FedEx operation shares: the eight web services (endpoint path,
// namespace, version and SOAP client profile of each), hosts by
// "debug_mode", the request header (WebAuthenticationDetail, ClientDetail,
// TransactionDetail, Version), the SOAP exchange that records one
// Transaction with the body credentials masked, the rule that turns reply
// notifications into Error entries, the failed-exchange answer, the request
// defaults of rating and tracking, and the service tables several
// operations use.
//
// An operation looks like this (fedex/tnt.cpp is one of the smallest):
//
//   xml::Element req = NewRequest(kTransitService, "ServiceAvailabilityRequest", params);
//   req.Child("Origin").Opt("PostalCode", params.ShipCode) ...;
//   auto call = CallService<transit::ServiceAvailabilityReply>(kTransitService, "ServiceAvailability",
//                                                              params, req);
//   if (!call.Ex.ok()) return Failed<shipping::TimeInTransitResponse>(call.Ex);  // code 500 + entry
//   shipping::TimeInTransitResponse out;
//   AppendNotificationErrors(out.Errors, call.Reply->Notifications, NotificationRule::kDefault);
//   ... map the reply ...
//   return Answer(call.Ex, std::move(out));
//
// Wire form of a request: the root element declares the service namespace
// as its default namespace and every element below it inherits it (no
// element below the root carries a declaration of its own). Elements are
// written in the order they are appended; use Opt() for the elements the
// carrier's schema lets us leave out when empty, zero or false, and Leaf()
// or Child() for the ones always written.
//
// Builders (xml::Element trees, clock and randomness passed in) and the
// reply records (static Decode) are pure, so golden requests and recorded
// answers can be tested without a network.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "helpers/helpers.h"
#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "soap/client.h"
#include "soap/profile.h"
#include "xml/xml.h"

namespace zv::fedex {

// --- hosts ---------------------------------------------------------------------

// Public web-service hosts; ZV_FEDEX_HOST and ZV_FEDEX_TEST_HOST replace
// scheme, host and port (transport::EndpointURL).
inline constexpr std::string_view kProductionHost = "ws.fedex.com";
inline constexpr std::string_view kTestHost = "wsbeta.fedex.com";
// Host of the schema namespaces (and of the SOAP actions).
inline constexpr std::string_view kNamespaceHost = "fedex.com";

// --- the web services ------------------------------------------------------------

// One FedEx web service (one directory under fedex/service/).
struct Service {
  std::string_view Package;        // "rating"
  std::string_view EndpointPath;   // "/web-services/rate"
  std::string_view NamespacePath;  // "/ws/rate/v18"
  std::string_view ServiceId;      // Version/ServiceId: "crs"
  int Major = 0;                   // Version/Major, Intermediate, Minor
  int Intermediate = 0;
  int Minor = 0;
  const soap::SOAPProfile& Profile;  // soap::kFedExRating and so on
};

extern const Service kAddressService;  // aval 4.0.0, /web-services/addressvalidation
extern const Service kLocateService;   // locs 5.0.0, /web-services/locs
extern const Service kCloseService;    // clos 5.0.0, /web-services/close
extern const Service kPickupService;   // disp 13.0.0, /web-services/pickup
extern const Service kRateService;     // crs 18.0.0, /web-services/rate
extern const Service kShipService;     // ship 17.0.0, /web-services/ship
extern const Service kTransitService;  // vacs 4.0.0, /web-services/ValidationAvailabilityAndCommitment
extern const Service kTrackService;    // trck 10.0.0, /web-services/track

// "http://fedex.com/ws/rate/v18".
std::string Namespace(const Service& service);
// "https://" + production host (test host when debug_mode) + ":443" + the
// endpoint path, with the host settings applied.
std::string EndpointURL(const Service& service, bool debug_mode);
// The namespace, "/" and the operation with a lower-case first letter:
// SOAPAction(kRateService, "GetRates") = "http://fedex.com/ws/rate/v18/getRates".
std::string SOAPAction(const Service& service, std::string_view operation);

// --- the request header ------------------------------------------------------------

// What a request adds to the common header (everything empty/false by default).
struct HeaderOptions {
  // WebAuthenticationDetail/UserCredential written even when key and password
  // are empty (the track service).
  bool AlwaysWriteCredential = false;
  std::string MeterInstance;  // ClientDetail/MeterInstance (locations, pickup)
  std::string Region;         // ClientDetail/Region ("CA" for locations)
  // ClientDetail/Localization: written when LanguageCode or LocaleCode is set.
  std::string LanguageCode;   // "EN" (pickup)
  std::string LocaleCode;     // "us" (pickup)
  // TransactionDetail/CustomerTransactionId: TransactionDetail is written
  // only when this is set (pickup: CustomerTransactionId(RandStr letters)).
  std::string CustomerTransactionId;
};

// A request root `root_name` in the service namespace, opened with
// WebAuthenticationDetail (UserCredential Key "key", Password "password";
// left out when both are empty unless AlwaysWriteCredential), ClientDetail
// (AccountNumber "account_number", MeterNumber "meter_number", then
// MeterInstance, Region, Localization as given; always written),
// TransactionDetail (only with a CustomerTransactionId) and Version
// (ServiceId, Major, Intermediate, Minor of the service; always written).
// Append the operation's own elements to the result.
xml::Element NewRequest(const Service& service, std::string root_name, const shipping::Params& params,
                        const HeaderOptions& options = {});

inline constexpr std::string_view kCustomerTransactionPrefix = "Zolverastone-";
inline constexpr int64_t kCustomerTransactionLetters = 19;
// kCustomerTransactionPrefix + letters (32 characters with 19 letters).
std::string CustomerTransactionId(std::string_view letters);
// A fresh one: the prefix and 19 letters of RandStr.
std::string NewCustomerTransactionId();

// Body elements whose values are masked in recorded requests.
inline const std::vector<std::string>& CredentialMaskPaths() {
  static const std::vector<std::string> paths = {"UserCredential/Key", "UserCredential/Password"};
  return paths;
}

// --- small writers shared by the builders ---------------------------------------------

// Appends two StreetLines elements, both always written (an empty one empty).
void StreetLines(xml::Element& address, std::string_view line1, std::string_view line2);
// Appends City, StateOrProvinceCode, PostalCode, CountryCode, each left out when empty.
void PlaceTail(xml::Element& address, std::string_view city, std::string_view state, std::string_view code,
               std::string_view country);
// Appends a Money record `name` with Currency (left out when empty) and
// Amount (left out when 0 unless always_amount). Returns the record.
xml::Element& Money(xml::Element& parent, std::string name, std::string_view currency, double amount,
                    bool always_amount = false);

// RFC 3339 with the zone offset, fractional seconds only when not zero:
// "2017-04-07T10:00:00-05:00", "2017-04-07T15:00:00.25Z".
std::string FormatTimestamp(const helpers::ZonedTime& t);
// Reads "2017-04-07T10:00:00-05:00" (also "Z", fractional seconds allowed).
std::optional<helpers::ZonedTime> ParseTimestamp(std::string_view text);
// Reads "2017-04-07" as midnight UTC of that day.
std::optional<helpers::ZonedTime> ParseDate(std::string_view text);
// The local calendar date of t plus `days` days, as YYYY-MM-DD.
std::string DatePlusDays(const helpers::ZonedTime& t, int64_t days);

// --- the request defaults of rating and tracking -----------------------------------

// "weight_unit" empty or "LBS" -> "LB"; a "tracking_id_type" is copied into
// "reference_type"; an empty "reference_type" -> "TRACKING_NUMBER_OR_DOORTAG";
// a "reference_number" is copied into "tracking_number".
void ApplyRequestDefaults(shipping::Params& params);

// --- tables shared by several operations (defined in rate.cpp) -----------------------------

// "FEDEX_GROUND" -> "FedEx Ground®" and so on; "Unknown service code" otherwise.
std::string ServiceDescription(std::string_view service_code);
// "75" -> "CLASS_0775", "925" -> "CLASS_0925", "50" -> "CLASS_050" ...; other values unchanged.
std::string FreightClassCode(std::string_view freight_class);
// "ONE_DAY" -> 1 ... "TWENTY_DAYS" -> 20; 0 for any other text.
int64_t TransitDays(std::string_view word);

// --- notifications ---------------------------------------------------------------------

struct NotificationParameter {
  std::string Id, Value;
};

// Notification of every FedEx reply (and of the track reply's TrackDetails).
struct Notification {
  std::string Severity, Source, Code, Message, LocalizedMessage;
  std::vector<NotificationParameter> MessageParameters;

  static Notification Decode(const xml::Node& n);
};

// Every child `name` ("Notifications", or "Notification" in TrackDetails) of a reply element.
std::vector<Notification> ReadNotifications(const xml::Node& reply, std::string_view name = "Notifications");

// How notifications become Error entries (Code, Description = Message, Type = Severity).
enum class NotificationRule {
  kDefault,         // every severity but exactly "SUCCESS"; message trimmed
  kAsReceived,      // every severity but exactly "SUCCESS"; message as received (tracking)
  kAllTrimmed,      // every notification, "SUCCESS" included; message trimmed (void, SmartPost close)
  kAllAsReceived,   // every notification, "SUCCESS" included; message as received (locations)
};
void AppendNotificationErrors(json::List<shipping::Error>& errors, const std::vector<Notification>& notes,
                              NotificationRule rule);

// Leading and trailing blanks, tabs, line feeds and carriage returns removed.
std::string Trim(std::string_view text);

// --- reading replies ---------------------------------------------------------------------

// The reply root must be `local_name` in the service's namespace; otherwise
// false with the message in *error.
bool CheckReply(const xml::Node& root, std::string_view local_name, const Service& service, std::string* error);
// Numbers of a reply: absent or empty read as 0; anything but a plain,
// finite number (NaN and infinities included) fails (message in *error).
std::optional<double> ReadAmount(const xml::Node& n, std::string* error);
// The element is there and holds more than blanks: an empty or blank amount
// is no amount, as an absent one.
bool HasNumberText(const xml::Node& n);
std::optional<int64_t> ReadCount(const xml::Node& n, std::string* error);
// true/false (also 1/0); absent or empty read as false; other text fails.
std::optional<bool> ReadFlag(const xml::Node& n, std::string* error);

// --- the SOAP exchange ---------------------------------------------------------------------

// The outcome of one SOAP call.
struct Exchange {
  std::optional<std::string> Error;   // set when the call (or decoding) failed
  // The failed request may have reached the carrier and nothing it answered
  // refuses it plainly (soap::CallError::Unconfirmed).
  bool Unconfirmed = false;
  int64_t Status = 0;                 // HTTP status of the answer (0 when none arrived)
  shipping::Transaction Transaction;  // always recorded

  bool ok() const { return !Error.has_value(); }
  // The failure text of an operation that books, buys or cancels: Error,
  // followed by transport::kMayHaveActed when Unconfirmed.
  std::string ChangeText() const;
};

// One exchange: a fresh client for the service (no SOAP header, the
// service's profile, test host exactly when debug_mode), the request sent
// with SOAPAction(service, operation), the reply content handed to `decode`
// (not called when the answer or its Body is empty), and one Transaction:
// the client's last request with UserCredential Key and Password masked,
// its last response, status 0, the endpoint URL and the duration of the call.
Exchange CallSOAP(const Service& service, std::string_view operation, const shipping::Params& params,
                  const xml::Element& request, const soap::Decoder& decode);

// The one entry a failed exchange becomes: empty code and type.
shipping::Error ErrorEntry(std::string description);

// An answer that holds nothing (no bytes, an envelope with an empty Body, or
// a reply with neither a severity nor a notification) confirms nothing: it
// becomes this entry, never a silent success; an operation that books or
// cancels follows it with transport::kMayHaveActed (UnconfirmedEntry).
using transport::kAnsweredNothing;  // one text for every adapter
template <class Reply>
bool AnsweredNothing(const Reply& reply) {
  return Trim(reply.HighestSeverity).empty() && reply.Notifications.empty();
}
inline shipping::Error AnsweredNothingEntry() { return ErrorEntry(std::string(kAnsweredNothing)); }

// An entry of an operation that books, buys or cancels whose answer leaves
// the outcome unknown: the text followed by transport::kMayHaveActed.
inline shipping::Error UnconfirmedEntry(std::string_view text) { return ErrorEntry(transport::MayHaveActed(text)); }

// "ERROR" or "FAILURE" (blanks around ignored): the carrier refuses.
bool IsRefusal(std::string_view severity);
// Some notification refuses (its severity is ERROR or FAILURE).
bool AnyRefusal(const std::vector<Notification>& notes);
// A reply whose highest severity refuses and that holds no notification
// that refuses (none at all, or only warnings, notes and successes): the
// entry naming the severity. nullopt otherwise.
std::optional<shipping::Error> UnexplainedRefusal(std::string_view highest_severity,
                                                  const std::vector<Notification>& notes);

// A refusal read from a reply answered with a 5xx status (a gateway's
// time-out, an internal error) says nothing of whether the change was made:
// for an operation that books or cancels, the last entry at or after `from`
// that refuses (a notification of severity ERROR or FAILURE, else the
// entry of a refusing severity without a reason) is followed by
// transport::kMayHaveActed. Any other status leaves the entries as they are.
void OpenRefusalUnderStatus(json::List<shipping::Error>& errors, size_t from, std::string_view highest_severity,
                            const std::vector<Notification>& notes, int64_t status);
template <class Reply>
void OpenRefusalUnderStatus(json::List<shipping::Error>& errors, size_t from, const Reply& reply, int64_t status) {
  OpenRefusalUnderStatus(errors, from, reply.HighestSeverity, reply.Notifications, status);
}

// The entry of a read-only operation whose answer found nothing and gave no
// entry (an empty answer, a reply with foreign content only, a bare
// severity): never a silent "nothing found". Names a refusing severity.
template <class Reply>
shipping::Error NothingFoundEntry(const Reply& reply) {
  if (auto refused = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications)) return *refused;
  return AnsweredNothingEntry();
}

// The entries of a reply to an operation that changes something and brings
// nothing back but its notifications (a void, a SmartPost close): the
// notifications, "answered nothing" (followed by transport::kMayHaveActed)
// for a reply that holds none, and the severity of a refusal that says no
// reason.
template <class Reply>
void AppendChangeReplyEntries(json::List<shipping::Error>& errors, const Reply& reply) {
  AppendNotificationErrors(errors, reply.Notifications, NotificationRule::kAllTrimmed);
  if (AnsweredNothing(reply)) errors.push_back(UnconfirmedEntry(kAnsweredNothing));
  if (auto refused = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications))
    errors.push_back(std::move(*refused));
}

// One SOAP exchange decoded into the reply record Reply (which has a static
// Decode(root, &error)). An empty answer, or an envelope with an empty Body,
// gives a default (empty) Reply; each operation then says that the answer
// held nothing (an entry), never a silent "nothing found" or "done".
template <class R>
struct Outcome {
  Exchange Ex;
  std::optional<R> Reply;  // set exactly when Ex.ok()
};

template <class R>
Outcome<R> CallService(const Service& service, std::string_view operation, const shipping::Params& params,
                       const xml::Element& request) {
  Outcome<R> out;
  out.Ex = CallSOAP(service, operation, params, request, [&](const xml::Node& content) -> std::optional<std::string> {
    std::string error;
    out.Reply = R::Decode(content, &error);
    if (!out.Reply) return error.empty() ? std::string("cannot read the answer") : error;
    return std::nullopt;
  });
  if (!out.Ex.ok())
    out.Reply.reset();
  else if (!out.Reply)
    out.Reply.emplace();
  return out;
}

// The answer of an operation: its transaction(s) and its record, no error.
template <class Record>
shipping::OpResult Answer(const Exchange& ex, Record record) {
  shipping::OpResult r;
  r.Response.Transactions.push_back(ex.Transaction);
  r.Response.Data = std::move(record);
  return r;
}

// The answer of an operation that books or cancels: Answer, with a refusal
// under a 5xx status followed by transport::kMayHaveActed
// (OpenRefusalUnderStatus).
template <class R, class Record>
shipping::OpResult ChangeAnswer(const Outcome<R>& call, Record record) {
  OpenRefusalUnderStatus(record.Errors, 0, *call.Reply, call.Ex.Status);
  return Answer(call.Ex, std::move(record));
}

// The answer of a failed exchange: the record (what the operation filled so
// far) with one more entry holding the failure text, the transaction, and
// the same text as the returned error (the envelope answers code 500).
template <class Record>
shipping::OpResult FailedWith(const Exchange& ex, const std::string& text, Record record = {}) {
  record.Errors.push_back(ErrorEntry(text));
  shipping::OpResult r;
  r.Response.Transactions.push_back(ex.Transaction);
  r.Response.Data = std::move(record);
  r.Err = text;
  return r;
}
template <class Record>
shipping::OpResult Failed(const Exchange& ex, Record record = {}) {
  return FailedWith(ex, ex.Error.value_or(std::string()), std::move(record));
}
// The same for an operation that books, buys or cancels: the text is
// ex.ChangeText(), so a request that may have reached the carrier says so.
template <class Record>
shipping::OpResult FailedChange(const Exchange& ex, Record record = {}) {
  return FailedWith(ex, ex.ChangeText(), std::move(record));
}

}  // namespace zv::fedex
