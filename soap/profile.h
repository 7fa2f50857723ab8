#pragma once
// The fixed settings of the SOAP client for each carrier service: one
// constant per service, none changed at run time.
#include <chrono>
#include <span>
#include <string_view>

namespace zv::soap {

// SOAP 1.1 envelope namespace.
inline constexpr std::string_view kEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";

// How the text of a SOAP fault's error is composed.
enum class FaultRule {
  kFaultString,           // the faultstring alone
  kFaultStringColonDesc,  // faultstring ": " detail/desc
  kFaultStringSpaceDesc,  // faultstring " " detail/desc
  kFaultStringSpaceUPS,   // faultstring " " the last detail/Errors/ErrorDetail/PrimaryErrorCode/Description
  kUPSAllDescriptions,    // every Errors (UPS error namespace v1.1) / ErrorDetail / PrimaryErrorCode /
                          // Description, joined by ", "; no faultstring
  kUPSFirstErrors,        // the first Errors' last ErrorDetail / PrimaryErrorCode / Description; no faultstring
};

// Where the header record goes.
enum class HeaderForm {
  kNone,           // no Header element
  kSOAPNamespace,  // <Header xmlns="http://schemas.xmlsoap.org/soap/envelope/">
  kPlain,          // <Header> without a declaration of its own
};

// Which header record the client writes from its header data.
enum class HeaderRecord {
  kNone,
  kUPSSecurity,           // from SOAPClient::soapHeader
  kAuthenticationHeader,  // from SOAPClient::Username / Password (GSO)
  kRequestContext,        // fixed values (Purolator)
  kWSSecurity,            // from SOAPClient::creds, digest computed per call (Royal Mail)
};

// Log lines a profile writes (a bit set).
enum LogLine : unsigned {
  kLogEmptyResponse = 1u << 0,  // "empty response" (answer of zero bytes)
  kLogEmptyBody = 1u << 1,      // "empty response body envelope <...> body " (Body without content)
  kLogEnvelope = 1u << 2,       // the envelope sent (masked)
  kLogAnswer = 1u << 3,         // the answer's body text
  kLogResponse = 1u << 4,       // "response envelope <...> body <content>"
  kLogProxy = 1u << 5,          // an unparsable proxy address
};

struct NamespaceDecl {
  std::string_view Prefix;
  std::string_view URI;
};

struct SOAPProfile {
  std::string_view Name;  // "ups", "ups/rating", "fedex/ship", ...
  std::chrono::seconds ConnectTimeout{30};
  HeaderForm Header = HeaderForm::kNone;
  HeaderRecord Record = HeaderRecord::kNone;
  FaultRule Fault = FaultRule::kFaultString;
  unsigned Logs = 0;
  // Extra xmlns:<prefix> declarations on the Envelope, in this order.
  std::span<const NamespaceDecl> ExtraNamespaces{};
  // Indented envelope layout: line prefix and indent unit.
  bool Indented = false;
  std::string_view LinePrefix{};
  std::string_view IndentUnit{};
  // Client certificate: a PKCS#12 file (relative to the working directory)
  // and the environment variable that holds its password. Empty: none.
  std::string_view CertFile{};
  std::string_view CertPasswordSetting{};
  // Honours SOAPClient::proxyUrl / proxyPort.
  bool HonoursProxy = false;
};

namespace ns {
inline constexpr std::string_view kUPSSecurity = "http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0";
inline constexpr std::string_view kUPSError = "http://www.ups.com/XMLSchema/XOLTWS/Error/v1.1";
inline constexpr std::string_view kGSO = "http://gso.com/GsoShipWS";
inline constexpr std::string_view kPurolatorDatatypes = "http://purolator.com/pws/datatypes/v1";
inline constexpr std::string_view kRoyalMailShipV2 = "http://www.royalmailgroup.com/api/ship/V2";
inline constexpr std::string_view kRoyalMailCoreV1 = "http://www.royalmailgroup.com/integration/core/V1";
inline constexpr std::string_view kWSSESecext =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr std::string_view kWSSEUtility =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
}  // namespace ns

inline constexpr NamespaceDecl kRoyalMailNamespaces[] = {
    {"v2", ns::kRoyalMailShipV2},
    {"v1", ns::kRoyalMailCoreV1},
    {"oas", ns::kWSSESecext},
};

inline constexpr unsigned kLogEmpties = kLogEmptyResponse | kLogEmptyBody;

// UPS address validation (XAV), Ship and Void.
inline constexpr SOAPProfile kUPS{.Name = "ups",
                                  .ConnectTimeout = std::chrono::seconds(15),
                                  .Header = HeaderForm::kSOAPNamespace,
                                  .Record = HeaderRecord::kUPSSecurity,
                                  .Fault = FaultRule::kUPSFirstErrors,
                                  .Logs = 0};
inline constexpr SOAPProfile kUPSPickup{.Name = "ups/pickup",
                                        .Header = HeaderForm::kSOAPNamespace,
                                        .Record = HeaderRecord::kUPSSecurity,
                                        .Fault = FaultRule::kFaultStringSpaceUPS,
                                        .Logs = kLogEmpties};
inline constexpr SOAPProfile kUPSFreight{.Name = "ups/freight",
                                         .Header = HeaderForm::kSOAPNamespace,
                                         .Record = HeaderRecord::kUPSSecurity,
                                         .Fault = FaultRule::kFaultStringSpaceUPS,
                                         .Logs = kLogEmpties};
inline constexpr SOAPProfile kUPSRating{.Name = "ups/rating",
                                        .Header = HeaderForm::kSOAPNamespace,
                                        .Record = HeaderRecord::kUPSSecurity,
                                        .Fault = FaultRule::kFaultStringSpaceUPS,
                                        .Logs = kLogEmpties};
inline constexpr SOAPProfile kUPSTnt{.Name = "ups/tnt",
                                     .Header = HeaderForm::kSOAPNamespace,
                                     .Record = HeaderRecord::kUPSSecurity,
                                     .Fault = FaultRule::kFaultStringSpaceUPS,
                                     .Logs = kLogEmpties};
inline constexpr SOAPProfile kUPSTracking{.Name = "ups/tracking",
                                          .Header = HeaderForm::kSOAPNamespace,
                                          .Record = HeaderRecord::kUPSSecurity,
                                          .Fault = FaultRule::kUPSAllDescriptions,
                                          .Logs = kLogEmpties};

inline constexpr SOAPProfile kFedExAddress{
    .Name = "fedex/address", .Fault = FaultRule::kFaultString, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExCloser{
    .Name = "fedex/closer", .Fault = FaultRule::kFaultString, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExLocate{
    .Name = "fedex/locate", .Fault = FaultRule::kFaultString, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExPickup{
    .Name = "fedex/pickup", .Fault = FaultRule::kFaultStringColonDesc, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExRating{
    .Name = "fedex/rating", .Fault = FaultRule::kFaultStringColonDesc, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExShip{
    .Name = "fedex/ship", .Fault = FaultRule::kFaultStringSpaceDesc, .Logs = kLogEmptyResponse};
inline constexpr SOAPProfile kFedExTransit{
    .Name = "fedex/transit", .Fault = FaultRule::kFaultStringSpaceDesc, .Logs = kLogEmpties};
inline constexpr SOAPProfile kFedExTracking{
    .Name = "fedex/tracking", .Fault = FaultRule::kFaultStringSpaceDesc, .Logs = kLogEmpties};

// DHL Poland (DHL24 web API).
inline constexpr SOAPProfile kDHLPoland{.Name = "dhl/dhlpl", .Fault = FaultRule::kFaultString, .Logs = kLogEmpties};

inline constexpr SOAPProfile kGSO{.Name = "gso/gsows",
                                  .Header = HeaderForm::kPlain,
                                  .Record = HeaderRecord::kAuthenticationHeader,
                                  .Fault = FaultRule::kFaultString,
                                  .Logs = kLogEmpties};

// Purolator estimating service; its adapter gives basic authentication.
inline constexpr SOAPProfile kPurolatorRating{
    .Name = "purolator/rating",
    .Header = HeaderForm::kSOAPNamespace,
    .Record = HeaderRecord::kRequestContext,
    .Fault = FaultRule::kFaultString,
    .Logs = kLogEnvelope | kLogAnswer | kLogResponse | kLogEmpties};

inline constexpr std::string_view kRoyalMailCertFile = "util/royalmail.p12";
inline constexpr std::string_view kRoyalMailCertPasswordSetting = "ZV_ROYALMAIL_CERT_PASSWORD";

inline constexpr SOAPProfile kRoyalMailShip{.Name = "royalmail/ship",
                                            .Header = HeaderForm::kSOAPNamespace,
                                            .Record = HeaderRecord::kWSSecurity,
                                            .Fault = FaultRule::kFaultString,
                                            .Logs = kLogEnvelope | kLogResponse | kLogEmpties,
                                            .ExtraNamespaces = kRoyalMailNamespaces,
                                            .Indented = true,
                                            .LinePrefix = "  ",
                                            .IndentUnit = "    ",
                                            .CertFile = kRoyalMailCertFile,
                                            .CertPasswordSetting = kRoyalMailCertPasswordSetting};

inline constexpr SOAPProfile kStamps{.Name = "stamps",
                                     .ConnectTimeout = std::chrono::seconds(15),
                                     .Fault = FaultRule::kFaultString,
                                     .Logs = kLogEmpties | kLogProxy,
                                     .HonoursProxy = true};

// Every profile, for tables and tests.
inline constexpr const SOAPProfile* kAllProfiles[] = {
    &kUPS,          &kUPSPickup,     &kUPSFreight,   &kUPSRating,    &kUPSTnt,          &kUPSTracking,
    &kFedExAddress, &kFedExCloser,   &kFedExLocate,  &kFedExPickup,  &kFedExRating,     &kFedExShip,
    &kFedExTransit, &kFedExTracking, &kDHLPoland,    &kGSO,          &kPurolatorRating, &kRoyalMailShip,
    &kStamps,
};

}  // namespace zv::soap
