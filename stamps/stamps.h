#pragma once
// The Stamps postage service (SWSIM, version 39 of its interface): hosts and
// endpoint, the service namespace, the operation table of the port, the
// Credentials record every request carries, the answer records the adapter
// reads, the SOAP exchange that records one Transaction, and the downloads
// of label and SCAN-form images.
//
// An operation looks like this (stamps/track.cpp is one of the smallest):
//
//   SwsimV39Soap port(params);
//   auto call = port.TrackShipment(BuildTrackShipmentRequest(params, IntegrationID()));
//   response.Transactions.push_back(call.Ex.Transaction);
//   if (!call.ok()) ... one error entry with call.Ex.Error ...
//   else ... map *call.Reply (an empty record when the carrier sent none) ...
//
// Builders (xml::Element trees) and answer records (static Decode) are pure;
// the clock, the integration id and the integrator transaction id are
// passed in, so golden requests and recorded answers test without a network.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "soap/client.h"
#include "xml/xml.h"

namespace zv::stamps {

// --- hosts, endpoint, namespace, settings ------------------------------------

// Public hosts; ZV_STAMPS_HOST and ZV_STAMPS_TEST_HOST replace them
// (transport::EndpointURL).
inline constexpr std::string_view kProductionHost = "swsim.stamps.com";
inline constexpr std::string_view kTestHost = "swsim.testing.stamps.com";
inline constexpr std::string_view kEndpointPath = "/swsim/swsimv39.asmx";
// Every request and answer element belongs to this namespace.
inline constexpr std::string_view kNamespace = "http://stamps.com/xml/namespace/2014/09/swsim/swsimv39";

// The integration id the service issued to this gateway's operator (a GUID).
// Read from the environment for every request; there is no built-in value.
inline constexpr std::string_view kIntegrationIDSetting = "ZV_STAMPS_INTEGRATION_ID";
// Hosts label and SCAN-form images may be downloaded from, besides the host
// (and port) of the SOAP endpoint itself: a comma-separated list of host
// names, each allowing itself and its subdomains on the default https port,
// or "host:port" for exactly that host and port.
inline constexpr std::string_view kMediaHostsSetting = "ZV_STAMPS_MEDIA_HOSTS";
inline constexpr std::string_view kDefaultMediaHosts = "stamps.com";

// "https://" + production host (test host when debug_mode) + endpoint path,
// with the host settings applied.
std::string EndpointURL(bool debug_mode);
// The SOAP action of an operation: namespace + "/" + operation name.
std::string SOAPAction(std::string_view operation);
// The integration id setting ("" when not set).
std::string IntegrationID();

// Paths of the request elements masked in recorded requests and log lines.
const std::vector<std::string>& MaskPaths();
// An answer text as it is recorded: the session token the service hands
// out (every Authenticator element) masked, also in an answer cut off
// inside it.
std::string MaskAnswer(std::string text);

// The image-type name the service expects: "azpl" -> "AZpl", "bzpl" ->
// "BZpl", "encryptedpngurl" -> "EncryptedPngUrl", "printoncepdf" ->
// "PrintOncePdf" (any case), otherwise the lower-cased text with its first
// letter upper-cased ("PDF" -> "Pdf").
std::string ProperCaseImageType(std::string_view image_type);

// --- the port ----------------------------------------------------------------

// The operations of the port in the order the service declares them; the
// adapter calls nine of them.
inline constexpr std::string_view kOperations[] = {
    "SetCodeWords",        "EnumCodeWordTypes",
    "RegisterAccount",     "CleanseAddress",
    "GetShipmentList",     "GetShipmentListByToken",
    "CreateIndicium",      "CreateUnfundedIndicium",
    "CreateScanForm",      "CreateEnvelopeIndicium",
    "CreateNetStampsIndicia", "CreateMailingLabelIndicia",
    "GetRates",            "ChangePlan",
    "GetURL",              "RecoverUsername",
    "GetSupportedCountries", "ChangePassword",
    "PriceOrder",          "PlaceOrder",
    "GetNetStampsImages",  "GetChangePlanStatus",
    "PurchasePostage",     "ResubmitPurchase",
    "CarrierPickup",       "EnumNetStampsLayouts",
    "EnumCostCodes",       "AuthenticateWithTransferAuthenticator",
    "CancelIndicium",      "StartPasswordReset",
    "FinishPasswordReset", "GetCodewordQuestions",
    "VoidUnfundedIndicium", "FundUnfundedIndicium",
    "AuthenticateUser",    "GetAccountInfo",
    "GetPurchaseStatus",   "TrackShipment",
};

// --- wire records -------------------------------------------------------------

// The Credentials record (own namespace declaration): IntegrationID always,
// Username and Password when not empty.
xml::Element BuildCredentials(const shipping::Params& params, std::string_view integration_id);
// The request element of an operation (own namespace declaration) holding
// a fresh Credentials record.
xml::Element NewRequest(std::string_view operation, const shipping::Params& params, std::string_view integration_id);

class AnswerReader;

// Add-on of a rate (AddOnV6).
struct AddOnV6 {
  double Amount = 0;
  std::string AddOnType;
  std::vector<std::vector<std::string>> RequiresAllOf;  // RequiresOneOf > AddOnTypeV6
  std::vector<std::string> ProhibitedWithAnyOf;         // AddOnTypeV6
  std::string MissingData;

  static std::optional<AddOnV6> Decode(const xml::Node& n, std::string* error);
  // Every element read into the record, each failure noted in `r`.
  static AddOnV6 Read(const xml::Node& n, AnswerReader& r);
};

// A rate (RateV14): read from GetRates answers and sent back in CreateIndicium.
struct RateV14 {
  std::string FromZIPCode, ToZIPCode, ToCountry;
  double Amount = 0, MaxAmount = 0;
  bool HasAmount = false;  // the answer gave an Amount (the rate's price)
  std::string ServiceType, PrintLayout, DeliverDays;
  double WeightLb = 0, WeightOz = 0;
  std::string PackageType;
  std::vector<std::vector<std::string>> RequiresAllOf;
  int64_t Length = 0, Width = 0, Height = 0;
  std::string ShipDate, DeliveryDate;
  double InsuredValue = 0, RegisteredValue = 0, CODValue = 0, DeclaredValue = 0;
  bool NonMachinable = false, RectangularShaped = false;
  std::string Prohibitions, Restrictions, Observations, Regulations, GEMNotes, MaxDimensions, DimWeighting;
  std::vector<AddOnV6> AddOns;
  int64_t EffectiveWeightInOunces = 0;
  bool IsIntraBMC = false;
  int64_t Zone = 0, RateCategory = 0;
  std::string ToState;
  bool CubicPricing = false;

  static std::optional<RateV14> Decode(const xml::Node& n, std::string* error);
  // Every element read into the record (add-ons included), each failure
  // noted in `r`.
  static RateV14 Read(const xml::Node& n, AnswerReader& r);
  // <Rate> with the children in schema order, empty, zero and false values
  // left out; AddOns always written (AddOnV6 entries declare the namespace).
  xml::Element ToXML() const;
};

struct GetRatesResponse {
  std::vector<RateV14> Rates;  // Rates > Rate
  bool HasRates = false;       // the answer carried a Rates list (perhaps empty)
  static std::optional<GetRatesResponse> Decode(const xml::Node& root, std::string* error);
};

// The answer of a label purchase. The label is paid for once this answer
// is sent, so only the root is checked strictly: the Rate the service
// echoes is read leniently, each value of it that does not read noted in
// RateUnread and the answer kept.
struct CreateIndiciumResponse {
  std::string TrackingNumber;
  double RateAmount = 0;  // Rate > Amount (0 when it does not read)
  // The label's charges: Rate > Amount plus the Amount of every add-on in
  // Rate > AddOns that has one, rounded to cents; 0 unless ChargesRead.
  double Charges = 0;
  bool ChargesRead = false;  // Rate > Amount was given and every amount summed read
  bool HasCharge = false;    // the answer gave Rate > Amount
  // Why each unreadable value of the echoed Rate did not read, in answer
  // order; ChargeUnread holds those among them that are amounts summed.
  std::vector<std::string> RateUnread, ChargeUnread;
  std::string StampsTxID;
  std::string URL;  // image URLs separated by single blanks
  static std::optional<CreateIndiciumResponse> Decode(const xml::Node& root, std::string* error);
};

struct CleanseAddressResponse {
  std::string Address1, Address2, Address3, City, State, ZIPCode, ZIPCodeAddOn;
  bool AddressMatch = false;
  bool CityStateZipOK = false;
  std::string ResidentialDeliveryIndicator;
  bool HasAddress = false;  // the answer carried an Address
  static std::optional<CleanseAddressResponse> Decode(const xml::Node& root, std::string* error);
};

struct TrackingEvent {
  std::string Timestamp, Event, TrackingEventType, City, State, Zip, Country;
};

struct TrackShipmentResponse {
  std::vector<TrackingEvent> Events;  // TrackingEvents > TrackingEvent
  bool HasEvents = false;              // the answer carried a TrackingEvents list (perhaps empty)
  static std::optional<TrackShipmentResponse> Decode(const xml::Node& root, std::string* error);
};

struct CancelIndiciumResponse {
  static std::optional<CancelIndiciumResponse> Decode(const xml::Node& root, std::string* error);
};

struct CreateScanFormResponse {
  std::string ScanFormId;
  std::string Url;
  static std::optional<CreateScanFormResponse> Decode(const xml::Node& root, std::string* error);
};

struct CarrierPickupResponse {
  std::string ConfirmationNumber;
  static std::optional<CarrierPickupResponse> Decode(const xml::Node& root, std::string* error);
};

struct GetAccountInfoResponse {
  double AvailablePostage = 0;  // AccountInfo > PostageBalance > AvailablePostage
  double ControlTotal = 0;      // AccountInfo > PostageBalance > ControlTotal
  bool HasBalance = false;      // the answer carried AccountInfo > PostageBalance
  bool HasAvailablePostage = false;  // ... and in it AvailablePostage
  bool HasControlTotal = false;      // ... and in it ControlTotal
  static std::optional<GetAccountInfoResponse> Decode(const xml::Node& root, std::string* error);
};

// The answer of a purchase. Postage may have been bought once it is sent,
// so the balance is read on its own: one that does not read leaves the
// rest of the answer standing.
struct PurchasePostageResponse {
  double AvailablePostage = 0;       // PostageBalance > AvailablePostage; 0 unless BalanceRead
  bool HasAvailablePostage = false;  // the answer gave it
  bool BalanceRead = false;          // ... and it read as a number
  std::string PurchaseStatus;
  std::string RejectionReason;
  static std::optional<PurchasePostageResponse> Decode(const xml::Node& root, std::string* error);
};

// --- reading answers ------------------------------------------------------------

// Strict reading of typed answer values: the first failure is kept (its
// message in `error`, every failure in `failures`), later reads still
// return defaults. A number that is not finite (NaN, inf, infinity) does
// not read.
class AnswerReader {
 public:
  std::string Text(const xml::Node& n, std::string_view path) const { return n.Text(path); }
  double Decimal(const xml::Node& n, std::string_view path);
  int64_t Integer(const xml::Node& n, std::string_view path);
  bool Bool(const xml::Node& n, std::string_view path);
  void Fail(std::string message);
  bool ok() const { return error.empty(); }
  std::string error;
  std::vector<std::string> failures;
};

// The answer's root must be `local_name` in the service namespace.
bool CheckRoot(const xml::Node& root, std::string_view local_name, std::string* error);

// --- the SOAP exchange ---------------------------------------------------------

// One SOAP exchange and its record.
struct Exchange {
  std::optional<std::string> Error;   // set when the call (or the decoding) failed
  // With Error: the text an operation that books, buys or cancels reports
  // (soap::CallError::ChangeText: Error, followed by the shared "may have
  // acted" text when the request may have reached the service and nothing
  // it answered refuses it plainly).
  std::optional<std::string> ChangeError;
  int64_t Status = 0;                 // HTTP status of the answer (0 when none arrived)
  shipping::Transaction Transaction;  // always made; the operation decides whether to keep it
  bool ok() const { return !Error.has_value(); }
};

template <class Answer>
struct Outcome {
  Exchange Ex;
  // The decoded answer; an empty record when the carrier sent no response
  // element (empty body or empty Body). Empty when the exchange failed.
  std::optional<Answer> Reply;
  bool Empty = false;  // the carrier sent no response element
  bool ok() const { return Ex.ok(); }
};

// Sends one request of an operation: a fresh SOAP client (kStamps profile)
// for the endpoint chosen by debug_mode, through the proxy "proxy_host" /
// "proxy_port" when a host is given; the answer's root checked against the
// operation's response element and handed to `decode`; one Transaction with
// the masked request, the response as far as it arrived (MaskAnswer),
// status 0, the URL and the duration (measured when `measure`, else 0).
using Decoder = std::function<std::optional<std::string>(const xml::Node& content)>;
Exchange CallSOAP(const shipping::Params& params, std::string_view operation, const xml::Element& request,
                  const Decoder& decode, bool measure, bool* decoded);

// The port: one method per operation the adapter uses. Each makes its own
// client, so a transaction never holds the answer of an earlier exchange.
class SwsimV39Soap {
 public:
  explicit SwsimV39Soap(const shipping::Params& params, bool measure = true) : params_(params), measure_(measure) {}

  Outcome<CleanseAddressResponse> CleanseAddress(const xml::Element& req) { return Invoke<CleanseAddressResponse>("CleanseAddress", req); }
  Outcome<CreateIndiciumResponse> CreateIndicium(const xml::Element& req) { return Invoke<CreateIndiciumResponse>("CreateIndicium", req); }
  Outcome<CreateScanFormResponse> CreateScanForm(const xml::Element& req) { return Invoke<CreateScanFormResponse>("CreateScanForm", req); }
  Outcome<GetRatesResponse> GetRates(const xml::Element& req) { return Invoke<GetRatesResponse>("GetRates", req); }
  Outcome<PurchasePostageResponse> PurchasePostage(const xml::Element& req) { return Invoke<PurchasePostageResponse>("PurchasePostage", req); }
  Outcome<CarrierPickupResponse> CarrierPickup(const xml::Element& req) { return Invoke<CarrierPickupResponse>("CarrierPickup", req); }
  Outcome<CancelIndiciumResponse> CancelIndicium(const xml::Element& req) { return Invoke<CancelIndiciumResponse>("CancelIndicium", req); }
  Outcome<GetAccountInfoResponse> GetAccountInfo(const xml::Element& req) { return Invoke<GetAccountInfoResponse>("GetAccountInfo", req); }
  Outcome<TrackShipmentResponse> TrackShipment(const xml::Element& req) { return Invoke<TrackShipmentResponse>("TrackShipment", req); }

 private:
  template <class Answer>
  Outcome<Answer> Invoke(std::string_view operation, const xml::Element& req) {
    Outcome<Answer> out;
    bool decoded = false;
    out.Ex = CallSOAP(params_, operation, req,
                      [&](const xml::Node& content) -> std::optional<std::string> {
                        std::string error;
                        out.Reply = Answer::Decode(content, &error);
                        if (!out.Reply) return error.empty() ? std::string("cannot read the answer") : error;
                        return std::nullopt;
                      },
                      measure_, &decoded);
    if (!out.Ex.ok()) {
      out.Reply.reset();
    } else if (!decoded) {
      out.Reply = Answer{};
      out.Empty = true;
    }
    return out;
  }
  const shipping::Params& params_;
  bool measure_;
};

// The one entry a failure becomes: empty code.
shipping::Error ErrorEntry(std::string description, std::string type = {});
// The entry of a change (label, purchase, void, pickup) the service answered
// with nothing: "empty response: the <what> was not confirmed", followed by
// transport::kMayHaveActed. Type "Error".
shipping::Error NotConfirmedEntry(std::string_view what);

// --- label and form downloads --------------------------------------------------

// Why a URL of an answer may not be fetched, or nullopt when it may: only
// https URLs without user information whose host is the endpoint's own host
// and port, or one of the media hosts (kMediaHostsSetting), are fetched.
std::optional<std::string> CheckMediaURL(std::string_view url, std::string_view endpoint_url,
                                         std::string_view media_hosts);

struct MediaResult {
  std::vector<std::string> Texts;     // Base64 of each downloaded body, in the order of the URLs
  std::vector<std::string> Failures;  // "<url>: <why>" for each download that failed
};

// Downloads every URL concurrently (one task per URL, all waited for). Each
// successful download appends a Transaction {empty request, the Base64 text,
// status 0, the URL, the duration} to `transactions` under `lock`. A download
// fails when the URL is not allowed (CheckMediaURL), the proxy address
// cannot be parsed, the exchange fails, or the answer's status is not 2xx or
// its body is empty. Downloads go through "proxy_host":"proxy_port" when both
// are set, else through the process's proxy settings; TLS is verified.
MediaResult FetchMedia(const std::vector<std::string>& urls, const shipping::Params& params,
                       shipping::List<shipping::Transaction>& transactions, std::mutex& lock);

}  // namespace zv::stamps
