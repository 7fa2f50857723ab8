// The SOAP client: envelope, header records, exchange, fault decoding.
#include "soap/client.h"

#include <curl/curl.h>

#include <string>
#include <utility>

#include "helpers/log.h"
#include "shipping/env.h"
#include "soap/pkcs12.h"

namespace zv::soap {
namespace {

constexpr std::string_view kMask = "****";
constexpr std::string_view kUserAgent = "Zolverastone/0.1";
constexpr std::string_view kContentType = "text/xml; charset=\"utf-8\"";

// An empty secret stays empty even when masked, so the recorded copy still shows that it was not
// given.
std::string MaskedValue(const std::string& v, bool masked) { return masked && !v.empty() ? std::string(kMask) : v; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Short rendering of a decoded envelope for the log.
std::string RenderEnvelope(const xml::Node& envelope, const xml::Node& body, size_t content_bytes) {
  std::string out = "{Header:";
  out += envelope.Child("Header", kEnvelopeNS) ? "present" : "absent";
  out += " Body:{Fault:";
  xml::Node fault = body.Child("Fault", kEnvelopeNS);
  if (fault) {
    out += "{Code:" + fault.Text("faultcode") + " String:" + fault.Text("faultstring") + "}";
  } else {
    out += "none";
  }
  out += " Content:" + std::to_string(content_bytes) + " bytes}}";
  return out;
}

// Text of the last Description met at Errors/ErrorDetail/PrimaryErrorCode
// under the given Errors elements (a later one overwrites an earlier one).
std::string LastDescription(const std::vector<xml::Node>& errors_list) {
  std::string text;
  for (const xml::Node& errors : errors_list) {
    for (const xml::Node& detail : errors.Children("ErrorDetail")) {
      for (const xml::Node& code : detail.Children("PrimaryErrorCode")) {
        xml::Node d = code.Child("Description");
        // An empty Description still overwrites the text found so far; a missing one leaves it.
        if (d) text = d.Text();
      }
    }
  }
  return text;
}

}  // namespace

// No value means a match; otherwise the result is the error message, the same convention a decoder
// uses for its answer.
std::optional<std::string> ExpectElement(const xml::Node& n, std::string_view local_name, std::string_view ns) {
  if (n.exists() && n.LocalName() == local_name && n.NamespaceURI() == ns) return std::nullopt;
  return "expected element <" + std::string(local_name) + "> in space " + std::string(ns) + " but have <" +
         n.LocalName() + "> in space " + n.NamespaceURI();
}

std::string FaultText(FaultRule rule, const std::string& fault_string, const xml::Node& detail) {
  switch (rule) {
    case FaultRule::kFaultString:
      return fault_string;
    case FaultRule::kFaultStringColonDesc:
      // The separator is added whether or not desc has text: "Denied" with an empty desc becomes
      // "Denied: ".
      return fault_string + ": " + detail.Text("desc");
    case FaultRule::kFaultStringSpaceDesc:
      return fault_string + " " + detail.Text("desc");
    case FaultRule::kFaultStringSpaceUPS:
      return fault_string + " " + LastDescription(detail.Children("Errors"));
    case FaultRule::kUPSAllDescriptions: {
      // When the detail yields no text, the faultstring stands in, so that a
      // fault never reaches the caller without a description.
      std::string out;
      for (const xml::Node& errors : detail.Children("Errors")) {
        // Only this rule filters Errors by namespace; the other two that read them ask for the
        // element without checking it.
        if (errors.NamespaceURI() != ns::kUPSError) continue;
        for (const xml::Node& d : errors.Children("ErrorDetail")) {
          // An error detail without a primary error code adds nothing.
          std::vector<xml::Node> codes = d.Children("PrimaryErrorCode");
          if (codes.empty()) continue;
          if (!out.empty()) out += ", ";
          // The last primary code of a detail counts. Details "A" and "B" give "A, B"; an empty
          // first description adds no leading comma.
          out += codes.back().Text("Description");
        }
      }
      return out.empty() ? fault_string : out;
    }
    case FaultRule::kUPSFirstErrors: {
      // Later Errors elements are ignored; inside the first, the last Description wins.
      xml::Node first = detail.Child("Errors");
      std::string out = first ? LastDescription({first}) : std::string();
      return out.empty() ? fault_string : out;
    }
  }
  return fault_string;
}

// Has curl parse the address as a check and returns the text itself, not curl's normalised form.
// An empty result means failure, with the reason in error when that isn't null. Port 70000 is
// refused, being beyond 65535.
std::string ProxyAddress(std::string_view host, int64_t port, std::string* error) {
  std::string addr = "http://" + std::string(host) + ":" + std::to_string(port);
  CURLU* u = curl_url();
  CURLUcode rc = u ? curl_url_set(u, CURLUPART_URL, addr.c_str(), 0) : CURLUE_OUT_OF_MEMORY;
  if (u) curl_url_cleanup(u);
  if (rc != CURLUE_OK) {
    if (error) *error = "parse \"" + addr + "\": " + curl_url_strerror(rc);
    return "";
  }
  return addr;
}

// Keeps a pointer to the profile, not a copy, so the profile must outlive the client.
SOAPClient::SOAPClient(std::string url_, const SOAPProfile& profile) : url(std::move(url_)), profile_(&profile) {}

std::string CallError::ChangeText() const {
  return transport::ChangeFailure(Message, Unconfirmed);
}

shipping::Transaction SOAPClient::LastTransaction(std::chrono::nanoseconds took) const {
  shipping::Transaction t;
  t.Request = last_request_;
  t.Response = last_response_;
  t.StatusCode = 0;
  t.URL = url;
  t.Duration = took.count();
  return t;
}

// The profile selects both the record's shape and where its credentials come from: soapHeader, the
// client's own Username and Password, or creds. In the first two records masking replaces the
// password and the licence number but leaves the user name readable.
xml::Element SOAPClient::BuildHeaderRecord(bool masked, const std::string& digest) const {
  switch (profile_->Record) {
    case HeaderRecord::kUPSSecurity: {
      xml::Element sec("UPSSecurity", std::string(ns::kUPSSecurity));
      xml::Element& token = sec.Child("UsernameToken");
      token.Opt("Username", soapHeader.Username);
      token.Opt("Password", MaskedValue(soapHeader.Password, masked));
      sec.Child("ServiceAccessToken").Opt("AccessLicenseNumber", MaskedValue(soapHeader.AccessLicenseNumber, masked));
      return sec;
    }
    case HeaderRecord::kAuthenticationHeader: {
      xml::Element h("AuthenticationHeader", std::string(ns::kGSO));
      h.Opt("UserName", Username);
      h.Opt("Password", MaskedValue(Password, masked));
      return h;
    }
    case HeaderRecord::kRequestContext: {
      const std::string nsp(ns::kPurolatorDatatypes);
      xml::Element ctx("RequestContext", nsp);
      ctx.Child("Version", nsp).SetText("1.4");
      ctx.Child("Language", nsp).SetText("en");
      ctx.Child("GroupID", nsp).SetText("xxx");
      ctx.Child("RequestReference", nsp).SetText("Rating Example");
      return ctx;
    }
    case HeaderRecord::kWSSecurity:
      return SecurityHeader(creds, masked ? std::string(kMask) : digest);
    case HeaderRecord::kNone:
      break;
  }
  return xml::Element();
}

std::string SOAPClient::MaskBody(std::string text) const {
  for (const std::string& path : MaskPaths) text = xml::MaskElement(text, path);
  return text;
}

std::string SOAPClient::BuildEnvelope(std::string_view content, bool masked,
                                      const std::optional<std::string>& digest) const {
  std::string dig;
  // A digest is worked out only for the envelope that goes out; one handed in by the caller takes
  // precedence.
  if (profile_->Record == HeaderRecord::kWSSecurity && !masked) dig = digest ? *digest : creds.PasswordDigest();
  xml::Element env("Envelope", std::string(kEnvelopeNS));
  for (const NamespaceDecl& d : profile_->ExtraNamespaces)
    env.Attr("xmlns:" + std::string(d.Prefix), std::string(d.URI));
  // A form other than kNone writes a Header even when the profile has no record, leaving it empty;
  // outside kSOAPNamespace it is written with an empty namespace.
  if (profile_->Header != HeaderForm::kNone) {
    xml::Element& header =
        env.Child("Header", profile_->Header == HeaderForm::kSOAPNamespace ? std::string(kEnvelopeNS) : std::string());
    if (profile_->Record != HeaderRecord::kNone) header.Append(BuildHeaderRecord(masked, dig));
  }
  // The content goes in as XML text, not as a value to escape, so it must be well formed already.
  // Header secrets were masked above; MaskBody handles those in the content.
  env.Child("Body", std::string(kEnvelopeNS)).Raw(masked ? MaskBody(std::string(content)) : std::string(content));
  return profile_->Indented ? env.Indented(profile_->LinePrefix, profile_->IndentUnit) : env.Compact();
}

transport::HttpRequest SOAPClient::BuildHttpRequest(std::string_view action, std::string envelope) const {
  transport::HttpRequest req;
  req.Method = "POST";
  req.URL = url;
  req.Body = std::move(envelope);
  req.Auth = auth;
  req.Headers.emplace_back("Content-Type", std::string(kContentType));
  if (!action.empty()) req.Headers.emplace_back("SOAPAction", std::string(action));
  req.Headers.emplace_back("User-Agent", std::string(kUserAgent));
  req.ConnectTimeout = profile_->ConnectTimeout;
  req.KeepAlive = false;
  // Every SOAP service carries credentials (header record, body or basic
  // authentication): https only.
  req.CarriesCredentials = true;
  // The mode stays kNone unless the profile honours a proxy, one is set and its address parses. A
  // bad address doesn't fail the call; it is logged if the profile asks for that.
  req.Proxy = transport::ProxyMode::kNone;
  if (profile_->HonoursProxy && !proxyUrl.empty()) {
    std::string err;
    std::string addr = ProxyAddress(proxyUrl, proxyPort, &err);
    if (addr.empty()) {
      if (profile_->Logs & kLogProxy) log::Line(err);
    } else {
      req.Proxy = transport::ProxyMode::kExplicit;
      req.ProxyURL = addr;
    }
  }
  return req;
}

std::optional<CallError> SOAPClient::Call(std::string_view action, const xml::Element& request,
                                          const Decoder& decode) {
  return CallXML(action, request.Compact(), decode);
}

std::optional<CallError> SOAPClient::CallXML(std::string_view action, std::string content, const Decoder& decode) {
  const SOAPProfile& p = *profile_;
  // Header record, envelope as sent and as recorded.
  std::string envelope = BuildEnvelope(content, false);
  // A second build from the same content, with secrets masked; only this one is logged and kept,
  // while the other is moved into the request. It is stored before the exchange, so a failed call
  // still has its request on record.
  std::string recorded = BuildEnvelope(content, true);
  if (p.Logs & kLogEnvelope) log::Line(recorded);
  last_request_ = recorded;

  transport::HttpRequest req = BuildHttpRequest(action, std::move(envelope));
  // The certificate is loaded again for each call. CertPasswordSetting names an environment
  // setting, not the password itself; without it the password is empty.
  if (!p.CertFile.empty()) {
    std::string password;
    if (!p.CertPasswordSetting.empty()) password = shipping::env::Get(std::string(p.CertPasswordSetting));
    req.Cert = GetTLSConfigFromP12(std::string(p.CertFile), password).Cert;
  }

  return DecodeAnswer(transport::Exchange(req), decode);
}

// No value means success. Checks run from the outside in: transport, empty answer, XML and
// encoding, Envelope, Body, Fault and last the content given to decode; the first that settles the
// outcome ends the method.
std::optional<CallError> SOAPClient::DecodeAnswer(const transport::HttpResponse& resp, const Decoder& decode) {
  const SOAPProfile& p = *profile_;
  // Failures after the request went out leave the carrier's action
  // unknown; only a fault is a plain answer.
  auto unconfirmed = [](std::string message) { return CallError{std::move(message), std::nullopt, true}; };
  last_status_ = resp.ok() ? resp.StatusCode : 0;
  if (!resp.ok()) {
    last_response_ = resp.PartialBody;  // this exchange's, never an earlier answer
    // If the request was never sent the carrier can't have acted, so RequestSent alone decides
    // whether the outcome is unconfirmed.
    return CallError{resp.Error, std::nullopt, resp.RequestSent};
  }

  if (resp.Body.empty()) {
    if (p.Logs & kLogEmptyResponse) log::Line("empty response");
    // An empty 200 counts as success and decode is not run, whereas an empty 500 becomes "HTTP
    // 500".
    if (resp.StatusCode != 0 && (resp.StatusCode < 200 || resp.StatusCode > 299))
      return unconfirmed("HTTP " + std::to_string(resp.StatusCode));
    return std::nullopt;
  }

  // A status outside 2xx is not rejected here, since SOAP 1.1 sends its faults with status 500 and
  // their text is in the body.
  last_response_ = resp.Body;
  if (p.Logs & kLogAnswer) log::Line(MaskBody(last_response_));

  std::string err;
  auto doc = xml::Document::Parse(last_response_, &err);
  if (!doc) return unconfirmed(err);
  std::string enc = doc->DeclaredEncoding();
  if (!enc.empty() && !EqualsIgnoreCase(enc, "utf-8"))
    return unconfirmed("unsupported character encoding \"" + enc + "\"");
  xml::Node envelope_node = doc->Root();
  if (envelope_node.LocalName() != "Envelope" || envelope_node.NamespaceURI() != kEnvelopeNS)
    return unconfirmed("expected element type <Envelope> but have <" + envelope_node.LocalName() + ">");

  // The Body's content is read where it stands in the one parsed document,
  // so prefixes declared on the Envelope or the Body stay in scope.
  xml::Node body = envelope_node.Child("Body", kEnvelopeNS);
  // An empty Body is success as well, so a caller whose decode fills a result must expect it to
  // stay untouched.
  if (!body.HasInnerXML()) {
    if (p.Logs & kLogEmptyBody)
      log::Line("empty response body envelope " + RenderEnvelope(envelope_node, body, 0) + " body ");
    return std::nullopt;
  }
  if (p.Logs & kLogResponse) {
    std::string body_content = body.InnerXML();
    std::string rendered = RenderEnvelope(envelope_node, body, body_content.size());
    log::Line("response envelope " + rendered + " body " + MaskBody(std::move(body_content)));
  }

  // Tested before the first child is taken, because Fault is itself an element and would otherwise
  // reach decode as an answer.
  if (xml::Node fault = body.Child("Fault", kEnvelopeNS)) {
    SOAPFault f;
    f.Code = fault.Text("faultcode");
    f.String = fault.Text("faultstring");
    f.Actor = fault.Text("faultactor");
    f.Detail = fault.Child("detail");
    f.Error = FaultText(p.Fault, f.String, f.Detail);
    // Copied first, because the fault, with its Error, is moved into the same result.
    std::string message = f.Error;
    return CallError{std::move(message), std::move(f)};
  }

  // A Body holding only text or a comment gets this far and fails here.
  xml::Node content = body.FirstChildElement();
  if (!content) return unconfirmed("no element found");
  if (decode) {
    // The carrier has answered, so when decode can't read the reply its action may still have been
    // done, hence unconfirmed. With no decode set, any element is accepted.
    if (auto e = decode(content)) return unconfirmed(*e);
  }
  return std::nullopt;
}

}  // namespace zv::soap
