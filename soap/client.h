#pragma once
// The one SOAP 1.1 client every SOAP-speaking adapter uses.
//
// One client per port operation: make it, fill the header data of its
// service, Call once, copy LastRequest()/LastResponse() into the Transaction,
// drop it. Example (a UPS rating port):
//
//   soap::SOAPClient client(url, soap::kUPSRating);
//   client.soapHeader = {p.Username, p.Password, p.Key};
//   xml::Element req("RateRequest", kRateNS);
//   req.Child("Request", kCommonNS).Leaf("RequestOption", "Shop");
//   RateResponse reply;
//   auto err = client.Call("http://onlinetools.ups.com/webservices/RateBinding/v1.1", req,
//                          [&](const xml::Node& content) -> std::optional<std::string> {
//                            if (auto e = soap::ExpectElement(content, "RateResponse", kRateNS)) return e;
//                            return ParseRateResponse(content, &reply);  // nullopt when fine
//                          });
//   txn.Request = client.LastRequest();   // credentials already masked
//   txn.Response = client.LastResponse();
//   if (err) { ... err->Message ...; err->Fault has the fault's parts when it was one }
//
// What Call does:
// - Writes the envelope (profile's header record, Body with the request as
//   compact XML, verbatim), sets LastRequest to a masked copy (UPS password
//   and access licence number, GSO password, WS-Security digest, and the
//   body elements named in MaskPaths) and sends the full text: POST,
//   Content-Type `text/xml; charset="utf-8"`, SOAPAction only when the
//   action is not empty (unquoted), User-Agent "Zolverastone/0.1", basic
//   authentication when `auth` is set, connection closed after the exchange,
//   the profile's connect time-out, no proxy (Stamps: "http://host:port"
//   when proxyUrl is set), the Royal Mail client certificate where the
//   profile has one.
// - Every service carries credentials, so a `url` that is not https is
//   refused before anything is sent.
// - Transport failures come back as they are, a carrier that goes silent
//   for the idle limit among them; LastResponse is then the part of the
//   answer that arrived (often none).
// - An answer of zero bytes: success with the decoder not called (logged
//   "empty response" where the profile logs it) when the HTTP status is 2xx
//   (or 0); with any other status a failure "HTTP <status>".
// - Otherwise LastResponse is the body; it must be a SOAP 1.1 Envelope
//   (UTF-8), else the decoding failure is returned. A Body without content
//   is a success with the decoder not called ("empty response body ...").
//   A Fault in the Body is returned with the profile's fault text. Else the
//   first element of the Body's content is handed to the decoder, read in
//   place in the parsed envelope (namespace prefixes declared on the
//   Envelope or the Body resolve); a content without element is a failure
//   ("no element found").
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "soap/profile.h"
#include "soap/wssecurity.h"
#include "transport/http.h"
#include "xml/xml.h"

namespace zv::soap {

// Header data of the UPS services.
struct UPSSecurity {
  std::string Username;
  std::string Password;             // masked in LastRequest and log lines
  std::string AccessLicenseNumber;  // masked in LastRequest and log lines
};

// A SOAP fault as decoded (children matched by local name in any namespace).
struct SOAPFault {
  std::string Code;    // faultcode
  std::string String;  // faultstring
  std::string Actor;   // faultactor
  xml::Node Detail;    // detail (empty node when absent)
  std::string Error;   // the error text by the profile's fault rule
};

// A failed Call: Message is the text the adapter reports.
struct CallError {
  std::string Message;
  std::optional<SOAPFault> Fault;  // set when the answer was a SOAP fault
  // The request may have reached the carrier and nothing it answered
  // refuses it plainly: a transport failure after sending, an empty answer
  // with a non-2xx status, an answer that does not read, or a decoder
  // failure. False for a SOAP fault and for failures before sending.
  bool Unconfirmed = false;
  // The text an operation that books, buys or cancels reports: Message,
  // followed by transport::kMayHaveActed when Unconfirmed.
  std::string ChangeText() const;
};

// Reads the Body's content into the caller's record; returns an error text
// on failure, nullopt when fine. `content` is the first element of the
// content, within the envelope's document (prefixes declared on the
// Envelope or the Body are in scope).
using Decoder = std::function<std::optional<std::string>(const xml::Node& content)>;

// Decoder helper: nullopt when n is the element local_name in namespace ns,
// else the error text "expected element <local_name> in space <ns> but have
// <name> in space <ns'>".
std::optional<std::string> ExpectElement(const xml::Node& n, std::string_view local_name, std::string_view ns);

class SOAPClient {
 public:
  SOAPClient(std::string url, const SOAPProfile& profile);

  // Settings the adapter fills (only those of its own service).
  std::string url;
  std::optional<transport::BasicAuth> auth;  // Purolator only
  UPSSecurity soapHeader;                    // UPS services
  std::string Username;                      // GSO AuthenticationHeader
  std::string Password;                      // GSO AuthenticationHeader (masked)
  Credentials creds;                         // Royal Mail WS-Security
  std::string proxyUrl;                      // Stamps: proxy host ("" = none)
  int64_t proxyPort = 0;                     // Stamps: proxy port
  // Paths of body elements whose values are masked in LastRequest and in
  // log lines (see xml::MaskElement), e.g. {"applicationId"} for Royal Mail
  // or {"UserCredential/Key", "UserCredential/Password"} for FedEx.
  std::vector<std::string> MaskPaths;

  // Sends the request element (written compact) as the Body's content.
  std::optional<CallError> Call(std::string_view action, const xml::Element& request, const Decoder& decode = {});
  // Sends ready-made XML text as the Body's content; "" writes an empty Body.
  std::optional<CallError> CallXML(std::string_view action, std::string content, const Decoder& decode = {});
  // No request record: the Body is written empty.
  std::optional<CallError> Call(std::string_view action, std::nullptr_t, const Decoder& decode = {}) {
    return CallXML(action, std::string(), decode);
  }

  // The envelope last written, credentials masked ("" before any call).
  const std::string& LastRequest() const { return last_request_; }
  // The last answer body that was not empty; after a failed exchange, the
  // part of its answer that arrived ("" when none did).
  const std::string& LastResponse() const { return last_response_; }
  // The HTTP status of the last call's answer (0 when the exchange failed,
  // a cut-off answer too).
  int64_t LastStatus() const { return last_status_; }
  // The last exchange as recorded: LastRequest, LastResponse, url, status 0
  // (not examined) and the time the call took.
  shipping::Transaction LastTransaction(std::chrono::nanoseconds took) const;
  const SOAPProfile& profile() const { return *profile_; }

  // The envelope for a Body content, as sent (masked = false) or as recorded
  // (masked = true). `digest` is the WS-Security password digest to write
  // (Royal Mail; computed from creds when not given). Pure: for golden tests.
  std::string BuildEnvelope(std::string_view content, bool masked,
                            const std::optional<std::string>& digest = std::nullopt) const;
  // The second half of Call: reads an HTTP answer (transport failure,
  // status, body) as Call does, setting LastResponse. For replaying recorded
  // answers through a client without a network.
  std::optional<CallError> DecodeAnswer(const transport::HttpResponse& resp, const Decoder& decode = {});
  // The HTTP request Call would send for an envelope (no certificate).
  transport::HttpRequest BuildHttpRequest(std::string_view action, std::string envelope) const;

 private:
  xml::Element BuildHeaderRecord(bool masked, const std::string& digest) const;
  std::string MaskBody(std::string text) const;
  std::string last_request_;
  std::string last_response_;
  int64_t last_status_ = 0;
  const SOAPProfile* profile_;
};

// The error text of a fault by a fault rule.
std::string FaultText(FaultRule rule, const std::string& fault_string, const xml::Node& detail);

// The proxy address of the Stamps client: "http://" + host + ":" + port.
// Empty with *error set when it cannot be parsed as a URL.
std::string ProxyAddress(std::string_view host, int64_t port, std::string* error);

}  // namespace zv::soap
