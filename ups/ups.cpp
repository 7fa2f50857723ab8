/*
 * Carries out the SOAP exchanges of the UPS operations and holds the small builders and readers
 * they share. An operation picks a service constant, and CallSOAP turns its paths into URL and
 * action, adds the security header, sends the request and passes the answer to the caller's
 * decoder. Failures come back as text inside the Exchange, next to the recorded transaction. The
 * number readers come in a strict form that reports bad text and lenient forms that yield 0. The
 * last two functions write and mask the access prefix of the XML services.
 */
#include "ups/ups.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "helpers/helpers.h"
#include "soap/profile.h"
#include "transport/http.h"

namespace zv::ups {

std::string Namespace(std::string_view path) { return std::string(kSchemaHost) + std::string(path); }

std::string EndpointURL(std::string_view path, bool debug_mode) {
  std::string def = "https://" + std::string(debug_mode ? kTestHost : kProductionHost) + std::string(path);
  return transport::EndpointURL("ups", debug_mode, def);
}

std::string SOAPAction(std::string_view action_path) {
  return "http://" + std::string(kProductionHost) + std::string(action_path);
}

// Each entry pairs the endpoint path, used by EndpointURL, with the action path, used by
// SOAPAction. The profile is held by reference, not copied, so it has to outlive the entry.
// Several services share soap::kUPS, and a change to that profile reaches all of them.
const SOAPService kXAVService{"/webservices/XAV", "/webservices/XAVBinding/v1.0", soap::kUPS};
const SOAPService kPickupService{"/webservices/Pickup", "/webservices/PickupBinding/v1.1", soap::kUPSPickup};
const SOAPService kRateService{"/webservices/Rate", "/webservices/RateBinding/v1.1", soap::kUPSRating};
const SOAPService kFreightRateService{"/webservices/FreightRate", "/webservices/FreightRateBinding/v1.0",
                                      soap::kUPSFreight};
const SOAPService kTnTService{"/webservices/TimeInTransit", "/webservices/TimeInTransitBinding/v1.0",
                              soap::kUPSTnt};
const SOAPService kTrackService{"/webservices/Track", "/webservices/TrackBinding/v2.0", soap::kUPSTracking};
const SOAPService kShipService{"/webservices/Ship", "/webservices/ShipBinding/v1.0", soap::kUPS};
const SOAPService kVoidService{"/webservices/Void", "/webservices/VoidBinding/v1.1", soap::kUPS};

std::string CustomerContext(std::string_view letters) { return std::string(kCustomerContextPrefix) + std::string(letters); }

std::string NewCustomerContext() { return CustomerContext(helpers::RandStr(kCustomerContextLetters)); }

// The returned reference is to the new child inside the caller's tree, so it must not be used
// after that tree is gone.
xml::Element& CommonRequest(xml::Element& request) { return request.Child("Request", Namespace(kCommonNS)); }

soap::UPSSecurity SecurityHeader(const shipping::Params& params) {
  return soap::UPSSecurity{params.Username, params.Password, params.Key};
}

Exchange CallSOAP(const SOAPService& service, const shipping::Params& params, const xml::Element& request,
                  const Decoder& decode, std::vector<std::string> mask_paths) {
  const std::string url = EndpointURL(service.EndpointPath, params.DebugMode);
  soap::SOAPClient client(url, service.Profile);
  client.soapHeader = SecurityHeader(params);
  // The mask paths have to be set before LastTransaction is read below, because the recorded
  // request is masked with them.
  client.MaskPaths = std::move(mask_paths);

  Exchange ex;
  // The lambda fills the local ex by reference and is meant to run only during client.Call. A
  // std::exception from the decoder is turned into an error text, so it reaches the caller the
  // same way as a returned failure.
  auto decoder = [&](const xml::Node& content) -> std::optional<std::string> {
    // Set before decoding starts, so it stays true even when the decoder then fails: it tells that
    // a response element arrived, not that it was readable.
    ex.Decoded = true;
    if (!decode) return std::nullopt;
    try {
      return decode(content);
    } catch (const std::exception& e) {
      return std::string("cannot read the answer: ") + e.what();
    }
  };
  // A steady clock keeps the duration right if the system time is changed during the call. Only
  // the call is timed, not the setup of the client.
  const auto start = std::chrono::steady_clock::now();
  std::optional<soap::CallError> err = client.Call(SOAPAction(service.ActionPath), request, decoder);
  const auto took = std::chrono::steady_clock::now() - start;

  // Transaction and status are taken before the error is looked at, so a failed call is recorded
  // as well.
  ex.Transaction = client.LastTransaction(std::chrono::duration_cast<std::chrono::nanoseconds>(took));
  ex.Status = client.LastStatus();
  if (err) {
    ex.Error = err->Message;
    ex.Unconfirmed = err->Unconfirmed;
  }
  return ex;
}

std::string Exchange::ChangeError() const {
  return transport::ChangeFailure(Error.value_or(std::string()), Unconfirmed);
}

shipping::Error ErrorEntry(std::string description, std::string type) {
  shipping::Error e;
  e.Description = std::move(description);
  e.Type = std::move(type);
  return e;
}

// ExpectElement returns a message on a mismatch and nothing on a match, hence the inverted test. A
// null `error` is allowed and drops the message.
bool CheckRoot(const xml::Node& root, std::string_view local_name, std::string_view ns_path, std::string* error) {
  auto e = soap::ExpectElement(root, local_name, Namespace(ns_path));
  if (!e) return true;
  if (error) *error = *e;
  return false;
}

// Returns a view into the caller's text and copies nothing, so that text must outlive the result.
// ReadAmount keeps its text in a named string for this reason.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<double> ReadAmount(const xml::Node& n, std::string* error) {
  if (!n.exists()) return 0.0;
  const std::string text = n.Text();
  std::string_view s = Trim(text);
  if (s.empty()) return 0.0;
  // from_chars takes a minus sign but no plus, so one leading plus is removed: "+5" reads as 5.
  // "+-5" keeps its plus and is refused, as is a lone "+".
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The pointer test demands that the whole text was used, so "12 kg" fails instead of reading as
  // 12, while "1.5e3" gives 1500. from_chars also accepts "inf" and "nan", which is why isfinite
  // is needed.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    if (error) *error = "cannot read \"" + text + "\" of <" + n.LocalName() + "> as a number";
    return std::nullopt;
  }
  return v;
}

bool HasNumberText(const xml::Node& n) { return n.exists() && !Trim(n.Text()).empty(); }

double ReadAmountOrZero(const xml::Node& n) { return ReadAmount(n, nullptr).value_or(0); }

// The explicit string_view selects the text overload below, which does the parsing.
int64_t ReadIntegerOrZero(const xml::Node& n) { return ReadIntegerOrZero(std::string_view(n.Text())); }

// Parses by the same rules as ReadAmount, but a failure and a true zero look alike; use ReadAmount
// where the difference matters.
double ReadAmountOrZeroText(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

// Whole numbers only: "12.0" stops at the point and gives 0, not 12. A value too large for int64_t
// also gives 0.
int64_t ReadIntegerOrZero(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  return v;
}

// The result holds the key and password in clear text; MaskAccessXML makes the form fit for
// recording.
std::string BuildAccessXML(const shipping::Params& params) {
  xml::Element access("AccessRequest");
  access.Attr("xml:lang", "en-US");
  access.Leaf("AccessLicenseNumber", params.Key);
  access.Leaf("UserId", params.Username);
  access.Leaf("Password", params.Password);
  return access.Compact();
}

// The second pass works on the output of the first, so both masks end up in the result. UserId is
// left readable.
std::string MaskAccessXML(std::string_view text) {
  std::string out = xml::MaskElement(text, "AccessRequest/AccessLicenseNumber");
  return xml::MaskElement(out, "AccessRequest/Password");
}

}  // namespace zv::ups
