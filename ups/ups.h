#pragma once
// What every UPS operation shares: hosts and endpoints by "debug_mode", the
// schema namespaces, the SOAP service table (endpoint path, SOAP action and
// client profile of each service), the security header, the customer
// context, the common Request element, the SOAP exchange that records one
// Transaction, the rule that turns a failed exchange into one error entry,
// and the access prefix of the XML services (Locator, QVEvents).
//
// An operation looks like this (ups/void.cpp is the smallest one):
//
//   auto call = CallService<VoidShipmentResponse>(kVoidService, params, BuildVoidRequest(params));
//   return MapAnswer(call, MapVoidResponse);  // pure mapping; a failed exchange
//                                             // or no reply is one error entry;
//                                             // one Transaction, code 200
//
// Builders (xml::Element trees) and answer records (static Decode) are pure,
// so golden requests and recorded answers can be tested without a network.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "soap/client.h"
#include "transport/http.h"
#include "xml/xml.h"

namespace zv::ups {

// --- hosts, endpoints and namespaces ---------------------------------------

// Public hosts; ZV_UPS_HOST and ZV_UPS_TEST_HOST replace them (transport::EndpointURL).
inline constexpr std::string_view kProductionHost = "onlinetools.ups.com";
inline constexpr std::string_view kTestHost = "wwwcie.ups.com";
// Host of the schema namespace URIs.
inline constexpr std::string_view kSchemaHost = "http://www.ups.com";

// Namespace paths of the carrier's published schemas.
inline constexpr std::string_view kCommonNS = "/XMLSchema/XOLTWS/Common/v1.0";
inline constexpr std::string_view kSecurityNS = "/XMLSchema/XOLTWS/UPSS/v1.0";
inline constexpr std::string_view kErrorNS = "/XMLSchema/XOLTWS/Error/v1.1";
inline constexpr std::string_view kXAVNS = "/XMLSchema/XOLTWS/xav/v1.0";
inline constexpr std::string_view kPickupNS = "/XMLSchema/XOLTWS/Pickup/v1.1";
inline constexpr std::string_view kRateNS = "/XMLSchema/XOLTWS/Rate/v1.1";
inline constexpr std::string_view kFreightRateNS = "/XMLSchema/XOLTWS/FreightRate/v1.0";
inline constexpr std::string_view kTnTNS = "/XMLSchema/XOLTWS/tnt/v1.0";
inline constexpr std::string_view kTrackNS = "/XMLSchema/XOLTWS/Track/v2.0";
inline constexpr std::string_view kShipNS = "/XMLSchema/XOLTWS/Ship/v1.0";
inline constexpr std::string_view kVoidNS = "/XMLSchema/XOLTWS/Void/v1.1";

// kSchemaHost + path: "http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1".
std::string Namespace(std::string_view path);

// "https://" + the production host (or the test host when debug_mode) + path,
// with the host settings applied.
std::string EndpointURL(std::string_view path, bool debug_mode);
// "http://" + the production host + path, whatever the endpoint.
std::string SOAPAction(std::string_view action_path);

// One SOAP service of the carrier.
struct SOAPService {
  std::string_view EndpointPath;  // "/webservices/Rate"
  std::string_view ActionPath;    // "/webservices/RateBinding/v1.1"
  const soap::SOAPProfile& Profile;
};

extern const SOAPService kXAVService;
extern const SOAPService kPickupService;
extern const SOAPService kRateService;
extern const SOAPService kFreightRateService;
extern const SOAPService kTnTService;
extern const SOAPService kTrackService;
extern const SOAPService kShipService;
extern const SOAPService kVoidService;

// --- customer context and the common Request element ------------------------

inline constexpr std::string_view kCustomerContextPrefix = "Zolverastone-";
inline constexpr int64_t kCustomerContextLetters = 35;
// kCustomerContextPrefix + letters.
std::string CustomerContext(std::string_view letters);
// A fresh context: the prefix and 35 letters from RandStr (48 characters).
std::string NewCustomerContext();
// Appends the carrier's common Request element (Common v1.0 namespace) to a
// request record and returns it; its children carry no declaration.
xml::Element& CommonRequest(xml::Element& request);

// --- the SOAP exchange -------------------------------------------------------

// Reads the answer's response element into the caller's record; an error
// text on failure, nullopt when fine (soap::Decoder).
using Decoder = std::function<std::optional<std::string>(const xml::Node& content)>;

// The outcome of one SOAP call.
struct Exchange {
  std::optional<std::string> Error;   // set when the call (or the decoding) failed
  // The failure left the carrier's action unknown: the request may have
  // reached it and nothing it answered refuses it plainly (see
  // soap::CallError::Unconfirmed).
  bool Unconfirmed = false;
  bool Decoded = false;               // the decoder ran on a response element
  int64_t Status = 0;                 // HTTP status of the answer (0 when none arrived)
  shipping::Transaction Transaction;  // always recorded

  bool ok() const { return !Error.has_value(); }
  // The failure's text as an operation that books or cancels reports it:
  // followed by transport::kMayHaveActed when Unconfirmed.
  std::string ChangeError() const;
};

// The security header of every UPS SOAP client: "username", "password", "key".
soap::UPSSecurity SecurityHeader(const shipping::Params& params);

// One SOAP exchange: a fresh client for the service's endpoint (test host
// exactly when debug_mode) with the security header, the request sent with
// the service's SOAP action, the answer handed to `decode`, and one
// Transaction: the client's masked last request, its last response, status
// 0, the endpoint URL and the duration of the call. `mask_paths` names body
// elements that carry credentials (masked in the recorded request).
Exchange CallSOAP(const SOAPService& service, const shipping::Params& params, const xml::Element& request,
                  const Decoder& decode, std::vector<std::string> mask_paths = {});

// The one entry a failed exchange becomes: empty code, the failure's text,
// the given type (empty for every operation but the shipment).
shipping::Error ErrorEntry(std::string description, std::string type = {});

// The description used when the carrier answered with no response record at
// all (an empty body, or an envelope with an empty Body).
inline constexpr std::string_view kEmptyAnswer = "empty response";
// What an answer with no response record at all says (shared with the
// other adapters; a cancellation follows it with transport::kMayHaveActed).
using transport::kAnsweredNothing;

// --- reading answers --------------------------------------------------------

// Leading and trailing blanks, tabs, line feeds and carriage returns removed.
std::string_view Trim(std::string_view s);

// The answer's root must be `local_name` in the service namespace `ns_path`;
// otherwise false with a message in *error.
bool CheckRoot(const xml::Node& root, std::string_view local_name, std::string_view ns_path, std::string* error);
// A decimal of an answer: absent or blank reads as 0, anything but a plain
// finite number ("NaN", "inf" and "infinity" included) is a failure
// (message in *error).
std::optional<double> ReadAmount(const xml::Node& n, std::string* error);
// Whether an amount is given: the element is present and its text is not
// blank. Prices and charges that are not given are said, never shown as 0.
bool HasNumberText(const xml::Node& n);
// A lenient reading: 0 when absent or unreadable (not finite included).
double ReadAmountOrZero(const xml::Node& n);
int64_t ReadIntegerOrZero(const xml::Node& n);
double ReadAmountOrZeroText(std::string_view text);
int64_t ReadIntegerOrZero(std::string_view text);

// --- the XML services --------------------------------------------------------

// <AccessRequest xml:lang="en-US"><AccessLicenseNumber>key</AccessLicenseNumber>
// <UserId>username</UserId><Password>password</Password></AccessRequest>,
// every element written even when empty.
std::string BuildAccessXML(const shipping::Params& params);
// The access prefix with the access licence number and password masked.
std::string MaskAccessXML(std::string_view text);

}  // namespace zv::ups

// --- records of the services kept in ups/ ------------------------------------

namespace zv::ups {

// XAVResponse (address validation v1.0), as far as the adapter reads it.
struct XAVCandidate {
  bool HasAddressKeyFormat = false;
  std::vector<std::string> AddressLines;  // AddressKeyFormat/AddressLine
  std::string PoliticalDivision2;         // city
  std::string PoliticalDivision1;         // state or province
  std::string PostcodePrimaryLow;
  std::string PostcodeExtendedLow;
  std::string CountryCode;
};

struct XAVResponse {
  bool ValidAddressIndicator = false;  // present, even empty
  std::string ClassificationCode;      // AddressClassification/Code
  std::vector<XAVCandidate> Candidates;

  static std::optional<XAVResponse> Decode(const xml::Node& root, std::string* error);
};

// VoidShipmentResponse (Void v1.1): SummaryResult/Status (an absent status
// reads as an empty code).
struct VoidShipmentResponse {
  std::string StatusCode;
  std::string StatusDescription;

  static std::optional<VoidShipmentResponse> Decode(const xml::Node& root, std::string* error);
};

}  // namespace zv::ups

namespace zv::ups {

// One SOAP exchange decoded into the answer record of type Answer (which has
// a static Decode(root, &error)). Answer stays empty when the carrier sent no
// response record (empty body, empty Body) or the exchange failed.
template <class Answer>
struct Outcome {
  Exchange Ex;
  std::optional<Answer> Reply;
};

template <class Answer>
Outcome<Answer> CallService(const SOAPService& service, const shipping::Params& params, const xml::Element& request) {
  Outcome<Answer> out;
  out.Ex = CallSOAP(service, params, request, [&](const xml::Node& content) -> std::optional<std::string> {
    std::string error;
    out.Reply = Answer::Decode(content, &error);
    if (!out.Reply) return error.empty() ? std::string("cannot read the answer") : error;
    return std::nullopt;
  });
  if (!out.Ex.ok()) out.Reply.reset();
  return out;
}

// The CarrierResponse of an operation: its one transaction and its record.
template <class Record>
shipping::OpResult Answer(const Exchange& ex, Record record) {
  shipping::OpResult r;
  r.Response.Transactions.push_back(ex.Transaction);
  r.Response.Data = std::move(record);
  return r;
}

// The usual end of an operation: the record mapped from the reply, or one
// error entry when the exchange failed or the carrier sent no response record.
template <class Reply, class Map>
shipping::OpResult MapAnswer(const Outcome<Reply>& call, Map map) {
  using Record = std::decay_t<decltype(map(*call.Reply))>;
  Record record;
  if (!call.Ex.ok())
    record.Errors.push_back(ErrorEntry(*call.Ex.Error));
  else if (!call.Reply)
    record.Errors.push_back(ErrorEntry(std::string(kEmptyAnswer)));
  else
    record = map(*call.Reply);
  return Answer(call.Ex, std::move(record));
}

// The end of an operation that books or cancels: as MapAnswer, but a failure
// that leaves the carrier's action unknown, and an answer without a response
// record, are followed by transport::kMayHaveActed. `type` is the type of
// the error entry.
template <class Reply, class Map>
shipping::OpResult MapChangeAnswer(const Outcome<Reply>& call, Map map, std::string type = {}) {
  using Record = std::decay_t<decltype(map(*call.Reply))>;
  Record record;
  if (!call.Ex.ok())
    record.Errors.push_back(ErrorEntry(call.Ex.ChangeError(), type));
  else if (!call.Reply)
    record.Errors.push_back(ErrorEntry(transport::MayHaveActed(kEmptyAnswer), type));
  else
    record = map(*call.Reply);
  return Answer(call.Ex, std::move(record));
}

}  // namespace zv::ups
