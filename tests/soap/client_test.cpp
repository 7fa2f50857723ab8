/*
 * Exercises the SOAP client without a network by testing the steps around the HTTP exchange
 * separately. Building an envelope and building a request are pure outputs compared with exact
 * strings, so attribute order, escaping and whitespace all count. Decoding is driven with
 * hand-filled HTTP responses, and the results are read from the returned error, the decoder
 * callback, the captured log lines and the last stored response. Profiles choose header style,
 * timeouts, proxy use, fault wording and logging, so most tests run one input against several
 * profiles. Tests that count log lines create the capture before the client call whose lines they
 * count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "soap/client.h"
#include "tests/soap/soap_support.h"

namespace zv::soap {
namespace {

using test::kEnv;
using test::LogCapture;

// Content is handed over as ready-made XML: it appears in the expected envelopes unescaped, and
// masking leaves it unchanged unless mask paths are set.
const std::string kBody = "<R xmlns=\"urn:r\"><A>1</A></R>";
// These strings are built at start-up in the order they are defined, so kBody must stay above
// kBodyPart. The opening tag and the body part enclose the header: kEnvOpen + header + kBodyPart
// is a complete document, because kBodyPart also closes the Envelope.
const std::string kEnvOpen = "<Envelope xmlns=\"" + kEnv + "\">";
const std::string kBodyPart = "<Body xmlns=\"" + kEnv + "\">" + kBody + "</Body></Envelope>";

// The three header values are user name, password and licence number, in that order. The ampersand
// in the password makes escaping visible: pa&ss must come out as pa&amp;ss.
SOAPClient UPSClient(const SOAPProfile& profile) {
  SOAPClient c("https://example.invalid/webservices/Rate", profile);
  c.soapHeader = {"user", "pa&ss", "KEY123"};
  return c;
}

// Six profiles must share one identical header, so a change made for one of them shows up here by
// profile name.
TEST(SoapEnvelope, UPSServicesWriteTheSecurityHeader) {
  const std::string want = kEnvOpen + "<Header xmlns=\"" + kEnv +
                           "\"><UPSSecurity xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0\">"
                           "<UsernameToken><Username>user</Username><Password>pa&amp;ss</Password></UsernameToken>"
                           "<ServiceAccessToken><AccessLicenseNumber>KEY123</AccessLicenseNumber>"
                           "</ServiceAccessToken></UPSSecurity></Header>" +
                           kBodyPart;
  for (const SOAPProfile* p : {&kUPS, &kUPSPickup, &kUPSFreight, &kUPSRating, &kUPSTnt, &kUPSTracking}) {
    EXPECT_EQ(UPSClient(*p).BuildEnvelope(kBody, false), want) << p->Name;
  }
  // Masking replaces the password and the licence number with four asterisks each, whatever their
  // length, and leaves the user name readable.
  const std::string masked = kEnvOpen + "<Header xmlns=\"" + kEnv +
                             "\"><UPSSecurity xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0\">"
                             "<UsernameToken><Username>user</Username><Password>****</Password></UsernameToken>"
                             "<ServiceAccessToken><AccessLicenseNumber>****</AccessLicenseNumber>"
                             "</ServiceAccessToken></UPSSecurity></Header>" +
                             kBodyPart;
  EXPECT_EQ(UPSClient(kUPS).BuildEnvelope(kBody, true), masked);
}

// An unset field drops its own element, while the records around it stay. Empty content still
// gives a Body with separate opening and closing tags, not a self-closed one.
TEST(SoapEnvelope, EmptyHeaderDataStillWritesTheHeaderRecords) {
  SOAPClient ups("https://x.invalid/", kUPS);
  EXPECT_EQ(ups.BuildEnvelope("", false),
            kEnvOpen + "<Header xmlns=\"" + kEnv +
                "\"><UPSSecurity xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0\"><UsernameToken>"
                "</UsernameToken><ServiceAccessToken></ServiceAccessToken></UPSSecurity></Header><Body xmlns=\"" +
                kEnv + "\"></Body></Envelope>");
  // Masking is on here, yet no asterisks appear: an empty password is left out before there is a
  // value to mask.
  SOAPClient gso("https://x.invalid/", kGSO);
  EXPECT_EQ(gso.BuildEnvelope("", true),
            kEnvOpen + "<Header><AuthenticationHeader xmlns=\"http://gso.com/GsoShipWS\"></AuthenticationHeader>"
                       "</Header><Body xmlns=\"" +
                kEnv + "\"></Body></Envelope>");
}

// These profiles write no Header element at all, not even an empty one. The masked form equals the
// plain one because there are no header secrets and no mask paths.
TEST(SoapEnvelope, HeaderlessServices) {
  const std::string want = kEnvOpen + kBodyPart;
  for (const SOAPProfile* p : {&kFedExAddress, &kFedExCloser, &kFedExLocate, &kFedExPickup, &kFedExRating,
                               &kFedExShip, &kFedExTransit, &kFedExTracking, &kDHLPoland, &kStamps}) {
    SOAPClient c("https://x.invalid/", *p);
    EXPECT_EQ(c.BuildEnvelope(kBody, false), want) << p->Name;
    EXPECT_EQ(c.BuildEnvelope(kBody, true), want) << p->Name;
  }
}

// This profile takes its credentials from Username and Password on the client, not from
// soapHeader. Its Header tag has no xmlns of its own but still belongs to the envelope namespace,
// which it inherits from the default declaration on Envelope.
TEST(SoapEnvelope, GSOAuthenticationHeader) {
  SOAPClient c("https://x.invalid/", kGSO);
  c.Username = "acct";
  c.Password = "s3<cret";
  const std::string head = kEnvOpen + "<Header><AuthenticationHeader xmlns=\"http://gso.com/GsoShipWS\">"
                                      "<UserName>acct</UserName><Password>";
  const std::string tail = "</Password></AuthenticationHeader></Header>" + kBodyPart;
  EXPECT_EQ(c.BuildEnvelope(kBody, false), head + "s3&lt;cret" + tail);
  EXPECT_EQ(c.BuildEnvelope(kBody, true), head + "****" + tail);
}

// No client field is set, so the four context values come from the client code itself. Each child
// repeats the namespace declaration of its parent, and the comparison depends on that repetition.
TEST(SoapEnvelope, PurolatorRequestContext) {
  SOAPClient c("https://x.invalid/", kPurolatorRating);
  const std::string ns = "http://purolator.com/pws/datatypes/v1";
  EXPECT_EQ(c.BuildEnvelope(kBody, false),
            kEnvOpen + "<Header xmlns=\"" + kEnv + "\"><RequestContext xmlns=\"" + ns + "\"><Version xmlns=\"" + ns +
                "\">1.4</Version><Language xmlns=\"" + ns + "\">en</Language><GroupID xmlns=\"" + ns +
                "\">xxx</GroupID><RequestReference xmlns=\"" + ns +
                "\">Rating Example</RequestReference></RequestContext></Header>" + kBodyPart);
}

// The indented layout starts at two spaces and adds four per level: Envelope 2, Header 6, Security
// 10, UsernameToken 14, Username 18. The Body content is inserted as it stands on one line, and no
// newline follows the closing Envelope tag.
TEST(SoapEnvelope, RoyalMailIndentedWithSecurityHeader) {
  SOAPClient c("https://x.invalid/", kRoyalMailShip);
  // The values are user name, password, nonce and creation time. Fixing the nonce and the time
  // keeps the digest repeatable; the password itself does not appear in the envelope, just the
  // digest.
  c.creds = Credentials{"api@example.comAPI", "secret", "abcdefghijKL", "2017-04-07T18:01:07Z"};
  // The path is written without a prefix and still matches v1:applicationId. It takes effect when
  // masking is requested, and the unmasked envelopes below keep the full number.
  c.MaskPaths = {"applicationId"};
  const std::string content =
      "<v2:createShipmentRequest><v2:integrationHeader><v1:identification><v1:applicationId>0123456789"
      "</v1:applicationId></v1:identification></v2:integrationHeader></v2:createShipmentRequest>";
  // Digest and application id are the two parts that differ between the three envelopes, so they
  // are the parameters and the rest is fixed text.
  auto want = [&](const std::string& digest, const std::string& app_id) {
    return "  <Envelope xmlns=\"" + kEnv +
           "\" xmlns:v2=\"http://www.royalmailgroup.com/api/ship/V2\""
           " xmlns:v1=\"http://www.royalmailgroup.com/integration/core/V1\""
           " xmlns:oas=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">\n"
           "      <Header xmlns=\"" +
           kEnv +
           "\">\n"
           "          <wsse:Security"
           " xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\""
           " xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">\n"
           "              <wsse:UsernameToken wsu:Id=\"" +
           std::string(kUsernameTokenId) +
           "\">\n"
           "                  <wsse:Username>api@example.comAPI</wsse:Username>\n"
           "                  <wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">" +
           digest +
           "</wsse:Password>\n"
           "                  <wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">abcdefghijKL</wsse:Nonce>\n"
           "                  <wsu:Created>2017-04-07T18:01:07Z</wsu:Created>\n"
           "              </wsse:UsernameToken>\n"
           "          </wsse:Security>\n"
           "      </Header>\n"
           "      <Body xmlns=\"" +
           kEnv +
           "\"><v2:createShipmentRequest><v2:integrationHeader><v1:identification><v1:applicationId>" + app_id +
           "</v1:applicationId></v1:identification></v2:integrationHeader></v2:createShipmentRequest></Body>\n"
           "  </Envelope>";
  };
  // A digest passed as the third argument is written as given, in place of one computed from the
  // credentials.
  EXPECT_EQ(c.BuildEnvelope(content, false, std::string("DIGEST")), want("DIGEST", "0123456789"));
  // Without that argument the builder computes the digest from creds, so it must match a direct
  // call on the same nonce and time.
  EXPECT_EQ(c.BuildEnvelope(content, false), want(c.creds.PasswordDigest(), "0123456789"));
  // Masking covers the digest in the header as well as the application id in the content.
  EXPECT_EQ(c.BuildEnvelope(content, true), want("****", "****"));
  // The token id is the 14-character prefix followed by 32 more characters, 46 in all.
  EXPECT_EQ(kUsernameTokenId.size(), std::string_view("UsernameToken-").size() + 32);
}

// Pins the settings in which profiles differ. Profiles are recognised by address, so kAllProfiles
// has to point at the named objects themselves and not at copies.
TEST(SoapProfiles, TableMatchesTheServices) {
  std::set<std::string_view> names;
  for (const SOAPProfile* p : kAllProfiles) {
    // The insert reports false for a name already in the set, which catches two profiles sharing a
    // name.
    EXPECT_TRUE(names.insert(p->Name).second) << p->Name;
    bool fifteen = p == &kUPS || p == &kStamps;
    EXPECT_EQ(p->ConnectTimeout.count(), fifteen ? 15 : 30) << p->Name;
    EXPECT_EQ(p->HonoursProxy, p == &kStamps) << p->Name;
    EXPECT_EQ(p->CertFile.empty(), p != &kRoyalMailShip) << p->Name;
    EXPECT_EQ(p->Indented, p == &kRoyalMailShip) << p->Name;
  }
  // Names are unique, so this is also the number of table entries; adding a profile means raising
  // it.
  EXPECT_EQ(names.size(), 19u);
  EXPECT_EQ(kRoyalMailShip.CertFile, "util/royalmail.p12");
  // These flags explain the log expectations in the decoding table. With no flags kUPS stays
  // silent on an empty answer, and kFedExShip reports an empty answer but not an empty Body.
  EXPECT_EQ(kUPS.Logs, 0u);
  EXPECT_EQ(kFedExShip.Logs, unsigned(kLogEmptyResponse));
  EXPECT_EQ(kPurolatorRating.Logs, unsigned(kLogEnvelope | kLogAnswer | kLogResponse | kLogEmpties));
  EXPECT_EQ(kRoyalMailShip.Logs, unsigned(kLogEnvelope | kLogResponse | kLogEmpties));
  EXPECT_EQ(kStamps.Logs, unsigned(kLogEmpties | kLogProxy));
}

// The request goes to the client's own URL, while the action passed in is copied unchanged into a
// header. The two are independent, as the different hosts here show.
TEST(SoapHttpRequest, HeadersTimeoutsAndProxy) {
  SOAPClient c("https://127.0.0.1:1/webservices/Rate", kUPSRating);
  transport::HttpRequest r = c.BuildHttpRequest("http://onlinetools.ups.com/webservices/RateBinding/v1.1", "<x/>");
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.URL, "https://127.0.0.1:1/webservices/Rate");
  EXPECT_EQ(r.Body, "<x/>");
  using H = std::vector<std::pair<std::string, std::string>>;
  // Headers are compared as an ordered list of pairs, so their sequence matters as well as their
  // values.
  EXPECT_EQ(r.Headers, (H{{"Content-Type", "text/xml; charset=\"utf-8\""},
                          {"SOAPAction", "http://onlinetools.ups.com/webservices/RateBinding/v1.1"},
                          {"User-Agent", "Zolverastone/0.1"}}));
  // The quotes around utf-8 are part of the value: 18 characters up to the equals sign plus 7 for
  // the quoted name make 25.
  EXPECT_EQ(r.Headers[0].second.size(), 25u);
  EXPECT_FALSE(r.KeepAlive);
  EXPECT_EQ(r.ConnectTimeout.count(), 30);
  EXPECT_EQ(r.Proxy, transport::ProxyMode::kNone);
  EXPECT_FALSE(r.Auth);

  // An empty action sends no SOAPAction header at all.
  r = c.BuildHttpRequest("", "<x/>");
  for (const auto& [k, v] : r.Headers) EXPECT_NE(k, "SOAPAction");

  SOAPClient ups("https://x.invalid/", kUPS);
  EXPECT_EQ(ups.BuildHttpRequest("a", "").ConnectTimeout.count(), 15);

  // Basic authentication is optional on the client and is passed on to the request when set; the
  // first request above had none.
  SOAPClient puro("https://x.invalid/", kPurolatorRating);
  puro.auth = transport::BasicAuth{"login", "pw"};
  auto pr = puro.BuildHttpRequest("a", "");
  ASSERT_TRUE(pr.Auth);
  EXPECT_EQ(pr.Auth->Login, "login");

  // A proxy is used by the Stamps client only.
  SOAPClient other("https://x.invalid/", kDHLPoland);
  other.proxyUrl = "proxy.local";
  other.proxyPort = 3128;
  EXPECT_EQ(other.BuildHttpRequest("", "").Proxy, transport::ProxyMode::kNone);

  // Port 0 is passed through as a real port and does not mean unset. An empty host means no proxy
  // and is not logged. A host with a space, or port 70000, which is above the 16-bit limit of
  // 65535, falls back to a direct connection and logs one line.
  struct Case {
    std::string host;
    // The 64-bit type lets a row hold a port outside the valid range.
    int64_t port;
    transport::ProxyMode mode;
    std::string url;
    bool logged;
  } cases[] = {
      {"proxy.local", 3128, transport::ProxyMode::kExplicit, "http://proxy.local:3128", false},
      {"proxy.local", 0, transport::ProxyMode::kExplicit, "http://proxy.local:0", false},
      {"", 3128, transport::ProxyMode::kNone, "", false},
      {"bad host", 1, transport::ProxyMode::kNone, "", true},
      {"proxy.local", 70000, transport::ProxyMode::kNone, "", true},
  };
  for (const auto& cs : cases) {
    // A new capture for each row keeps the line count from including earlier rows.
    LogCapture logs;
    SOAPClient s("https://x.invalid/", kStamps);
    s.proxyUrl = cs.host;
    s.proxyPort = cs.port;
    auto req = s.BuildHttpRequest("act", "");
    EXPECT_EQ(req.Proxy, cs.mode) << cs.host;
    EXPECT_EQ(req.ProxyURL, cs.url) << cs.host;
    EXPECT_EQ(req.ConnectTimeout.count(), 15);
    EXPECT_EQ(logs.Lines().size(), cs.logged ? 1u : 0u) << cs.host;
  }
}

// The inner text must be well-formed once wrapped. An empty string gives an existing but empty
// detail element, which is a different input from a default-constructed node.
xml::Node Detail(const std::string& inner) {
  auto d = xml::Document::Parse("<detail>" + inner + "</detail>");
  return d->Root();
}

// The colon and space rules always write their separator, so a missing description leaves "Bad: "
// or "Bad " with a trailing space. The desc element is found by local name, whatever its prefix.
TEST(SoapFaultText, Rules) {
  const std::string ups_ns = "http://www.ups.com/XMLSchema/XOLTWS/Error/v1.1";
  // The record carries no prefix or declaration, so its namespace comes from the element around
  // it: none inside err:Errors, urn:other inside the foreign Errors.
  auto err_detail = [](const std::string& d) {
    return "<ErrorDetail><Severity>Hard</Severity><PrimaryErrorCode><Code>1</Code><Description>" + d +
           "</Description></PrimaryErrorCode></ErrorDetail>";
  };
  // Two descriptions in one Errors element tell the rules apart: kFaultStringSpaceUPS keeps the
  // last and gives "Bad Second", while kUPSAllDescriptions joins both as "First, Second".
  const std::string two = "<err:Errors xmlns:err=\"" + ups_ns + "\">" + err_detail("First") + err_detail("Second") +
                          "</err:Errors>";
  const std::string other_ns = "<Errors xmlns=\"urn:other\">" + err_detail("Other") + "</Errors>";
  // The faultstring is "Bad" in each row. kUPSAllDescriptions gathers from every Errors element in
  // the expected namespace and skips the foreign one. kUPSFirstErrors stops at the first Errors
  // element and takes its last description, hence "Second" and not "Later".
  struct Case {
    FaultRule rule;
    std::string detail;
    std::string want;
  } cases[] = {
      {FaultRule::kFaultString, "<desc>d</desc>", "Bad"},
      {FaultRule::kFaultStringColonDesc, "<desc>the desc</desc>", "Bad: the desc"},
      {FaultRule::kFaultStringColonDesc, "", "Bad: "},
      {FaultRule::kFaultStringSpaceDesc, "<x:desc xmlns:x=\"u\">d</x:desc>", "Bad d"},
      {FaultRule::kFaultStringSpaceDesc, "", "Bad "},
      {FaultRule::kFaultStringSpaceUPS, two, "Bad Second"},
      {FaultRule::kFaultStringSpaceUPS, "", "Bad "},
      {FaultRule::kUPSAllDescriptions, two, "First, Second"},
      {FaultRule::kUPSAllDescriptions, two + other_ns + two, "First, Second, First, Second"},
      // Where the detail yields no text the faultstring stands in.
      {FaultRule::kUPSAllDescriptions, other_ns, "Bad"},
      {FaultRule::kUPSAllDescriptions, "", "Bad"},
      {FaultRule::kUPSAllDescriptions, "<err:Errors xmlns:err=\"" + ups_ns + "\">" + err_detail("") + "</err:Errors>",
       "Bad"},
      {FaultRule::kUPSFirstErrors, two + "<Errors>" + err_detail("Later") + "</Errors>", "Second"},
      {FaultRule::kUPSFirstErrors, "<desc>x</desc>", "Bad"},
      {FaultRule::kUPSFirstErrors, "<Errors><ErrorDetail/></Errors>", "Bad"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FaultText(c.rule, "Bad", Detail(c.detail)), c.want) << int(c.rule) << " " << c.detail;
  // A null node stands for a fault without a detail element and must act like an empty one.
  EXPECT_EQ(FaultText(FaultRule::kFaultStringSpaceDesc, "Bad", xml::Node()), "Bad ");
}

// Replays answers through DecodeAnswer, the half of Call after the exchange.
struct AnswerCase {
  std::string what;
  // Points at a profile constant, which is not owned; it decides the fault wording and which log
  // lines are expected.
  const SOAPProfile* profile;
  // Matters for an empty answer: 200 is success, 404 and 500 fail as "HTTP 404" and "HTTP 500".
  // With a body present the XML decides, so the 502 HTML page is reported as a wrong root element.
  int status;
  std::string body;
  std::string transport_error;
  // nullopt: success; "*": any message; "": an empty message; else its start.
  std::optional<std::string> want_error;
  // The decoder must run just when the Body holds an element that is not a fault.
  bool decoder_called;
  std::vector<std::string> want_logs;  // prefixes of the log lines, in order
};

// The envelope uses the prefix s, so unprefixed content stays outside the envelope namespace. The
// extra text goes straight into the opening tag and must begin with a space.
std::string Env(const std::string& body_inner, const std::string& extra = "") {
  return "<s:Envelope xmlns:s=\"" + kEnv + "\"" + extra + "><s:Body>" + body_inner + "</s:Body></s:Envelope>";
}

// Relies on the s prefix that Env declares, so it is usable inside that wrapper. The same fault
// reads "Invalid credentials: key rejected", "Invalid credentials key rejected" or plain "Invalid
// credentials", depending on the profile.
const std::string kFault =
    "<s:Fault><faultcode>s:Client</faultcode><faultstring>Invalid credentials</faultstring>"
    "<detail><desc>key rejected</desc></detail></s:Fault>";

TEST(SoapDecodeAnswer, Table) {
  // This text is 61 bytes long, and the logged Content size must equal that: it counts the raw XML
  // inside Body.
  const std::string reply = "<ns:Reply xmlns:ns=\"urn:r\"><ns:Value>42</ns:Value></ns:Reply>";
  // An empty, self-closed or absent Body is success without decoding, but a Body with just
  // whitespace or text fails because it has content and no element. Text after the closing
  // Envelope tag is ignored, as the "\n<junk" row shows.
  std::vector<AnswerCase> cases = {
      {"transport failure", &kUPSRating, 0, "", "Could not connect", "Could not connect", false, {}},
      {"empty answer 200 logs", &kUPSRating, 200, "", "", std::nullopt, false, {"empty response"}},
      {"empty answer 200 ups silent", &kUPS, 200, "", "", std::nullopt, false, {}},
      {"empty answer 500 fails", &kFedExRating, 500, "", "", "HTTP 500", false, {"empty response"}},
      {"empty answer 404 fails", &kUPS, 404, "", "", "HTTP 404", false, {}},
      {"empty Body", &kFedExRating, 200, Env(""), "", std::nullopt, false,
       {"empty response body envelope {Header:absent Body:{Fault:none Content:0 bytes}} body "}},
      {"self-closed Body", &kDHLPoland, 200, "<Envelope xmlns=\"" + kEnv + "\"><Body/></Envelope>", "", std::nullopt,
       false, {"empty response body envelope "}},
      {"no Body at all", &kStamps, 200, "<Envelope xmlns=\"" + kEnv + "\"></Envelope>", "", std::nullopt, false,
       {"empty response body envelope "}},
      {"empty Body fedex ship silent", &kFedExShip, 200, Env(""), "", std::nullopt, false, {}},
      {"whitespace Body fails", &kFedExRating, 200, Env("  \n "), "", "no element found", false, {}},
      {"text-only Body fails", &kFedExRating, 200, Env("hello"), "", "no element found", false, {}},
      {"html page", &kUPSRating, 502, "<html><body><h1>Bad gateway</h1></body></html>", "",
       "expected element type <Envelope> but have <html>", false, {}},
      {"unparsable html", &kUPSRating, 500, "<html><body><br></body></html>", "", "*", false, {}},
      {"garbage", &kUPSRating, 200, "\x01\x02garbage\xff", "", "*", false, {}},
      {"wrong envelope namespace", &kUPSRating, 200, "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"/>",
       "", "expected element type <Envelope> but have <Envelope>", false, {}},
      {"latin-1 declared", &kUPSRating, 200, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Env(reply), "",
       "unsupported character encoding \"ISO-8859-1\"", false, {}},
      {"fault with 500 fedex rating", &kFedExRating, 500, Env(kFault), "", "Invalid credentials: key rejected", false,
       {}},
      {"fault fedex ship", &kFedExShip, 500, Env(kFault), "", "Invalid credentials key rejected", false, {}},
      {"fault dhl", &kDHLPoland, 500, Env(kFault), "", "Invalid credentials", false, {}},
      {"fault ups without Errors gives the faultstring", &kUPS, 500, Env(kFault), "", "Invalid credentials", false,
       {}},
      {"fault ups tracking without Errors gives the faultstring", &kUPSTracking, 500, Env(kFault), "",
       "Invalid credentials", false, {}},
      {"reply decoded", &kFedExRating, 200, "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Env(reply) + "\n<junk",
       "", std::nullopt, true, {}},
      {"purolator logs answer and response", &kPurolatorRating, 200, Env(reply), "", std::nullopt, true,
       {"<s:Envelope", "response envelope {Header:absent Body:{Fault:none Content:" +
                           std::to_string(reply.size()) + " bytes}} body " + reply}},
      {"royal mail logs response before the fault", &kRoyalMailShip, 500, Env(kFault), "", "Invalid credentials",
       false, {"response envelope {Header:absent Body:{Fault:{Code:s:Client String:Invalid credentials}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    // A new client per row starts with an empty last response, which lets the check below compare
    // it with the body even when that body is empty.
    SOAPClient client("https://x.invalid/", *c.profile);
    transport::HttpResponse resp;
    resp.StatusCode = c.status;
    resp.Body = c.body;
    resp.Error = c.transport_error;
    bool called = false;
    std::string value;
    // The decoder receives the first element inside Body, and the error it returns becomes the
    // result of DecodeAnswer. Value is looked up without its prefix.
    auto err = client.DecodeAnswer(resp, [&](const xml::Node& content) -> std::optional<std::string> {
      called = true;
      value = content.Text("Value");
      return ExpectElement(content, "Reply", "urn:r");
    });
    if (c.want_error) {
      // A fatal check, because the message is read through err right after it; a failure here ends
      // the whole table.
      ASSERT_TRUE(err);
      if (*c.want_error == "*") {
        EXPECT_FALSE(err->Message.empty());  // the XML reader's own message
      } else if (c.want_error->empty()) {
        // Needs its own branch: a prefix comparison of length zero would accept whatever message
        // came back.
        EXPECT_EQ(err->Message, "");
      } else {
        EXPECT_EQ(err->Message.substr(0, c.want_error->size()), *c.want_error) << err->Message;
      }
    } else {
      // The streamed message is evaluated only when the check fails, so err is not dereferenced
      // when it is empty.
      EXPECT_FALSE(err) << err->Message;
    }
    EXPECT_EQ(called, c.decoder_called);
    if (called) {
      EXPECT_EQ(value, "42");
    }
    // LastResponse holds every answer that was not empty.
    EXPECT_EQ(client.LastResponse(), c.body);
    auto lines = logs.Lines();
    // Equal counts are required first, since the loop below indexes the expected prefixes by the
    // position of the actual lines.
    ASSERT_EQ(lines.size(), c.want_logs.size()) << (lines.empty() ? "" : lines[0]);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, c.want_logs[i].size()), c.want_logs[i]);
  }
}

// The content is read within the envelope: namespaces declared on the
// Envelope or the Body are in scope for it, and its own declarations win.
TEST(SoapDecodeAnswer, ContentSeesTheDeclarationsOfEnvelopeAndBody) {
  // One expected namespace serves both elements, so a declaration that reached Reply but not its
  // Value child would fail.
  struct Case {
    std::string what;
    std::string body;
    std::string want_ns;  // of the content's first element and of its Value child
  };
  // The rows move the declaration from Envelope to Body to the content itself; with urn:r outside
  // and urn:own on Reply, the result is urn:own. In the last row the leading comment is skipped
  // and the second element, ns:Extra, is not the one decoded.
  const std::vector<Case> cases = {
      {"prefix on the Envelope", Env("<ns:Reply><ns:Value>42</ns:Value></ns:Reply>", " xmlns:ns=\"urn:r\""), "urn:r"},
      {"prefix on the Body",
       "<s:Envelope xmlns:s=\"" + kEnv + "\"><s:Body xmlns:ns=\"urn:r\"><ns:Reply><ns:Value>42</ns:Value>"
       "</ns:Reply></s:Body></s:Envelope>",
       "urn:r"},
      {"default namespace on the Body",
       "<s:Envelope xmlns:s=\"" + kEnv + "\"><s:Body xmlns=\"urn:r\"><Reply><Value>42</Value></Reply></s:Body>"
       "</s:Envelope>",
       "urn:r"},
      {"the content's own declaration wins",
       Env("<ns:Reply xmlns:ns=\"urn:own\"><ns:Value>42</ns:Value></ns:Reply>", " xmlns:ns=\"urn:r\""), "urn:own"},
      {"text and comments before the first element",
       Env("\n <!-- rated --> <ns:Reply><ns:Value>42</ns:Value></ns:Reply><ns:Extra/>", " xmlns:ns=\"urn:r\""),
       "urn:r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOAPClient client("https://x.invalid/", kUPSRating);
    transport::HttpResponse resp;
    resp.StatusCode = 200;
    resp.Body = c.body;
    std::string name, ns, value_ns, value;
    // Values are copied into strings during the callback, so the checks afterwards do not depend
    // on the parsed nodes.
    auto err = client.DecodeAnswer(resp, [&](const xml::Node& content) -> std::optional<std::string> {
      name = content.LocalName();
      ns = content.NamespaceURI();
      value_ns = content.Child("Value").NamespaceURI();
      value = content.Text("Value");
      // Checking against the row's namespace turns a wrong scope into a returned error as well.
      return ExpectElement(content, "Reply", c.want_ns);
    });
    EXPECT_FALSE(err) << err->Message;
    EXPECT_EQ(name, "Reply");
    EXPECT_EQ(ns, c.want_ns);
    EXPECT_EQ(value_ns, c.want_ns);
    EXPECT_EQ(value, "42");
    EXPECT_EQ(client.LastResponse(), c.body);
  }
}

// One client and one response object go through three answers in turn, so the order matters: the
// last step depends on the second having stored its body.
TEST(SoapDecodeAnswer, FaultPartsAndDecoderErrors) {
  LogCapture logs;
  SOAPClient client("https://x.invalid/", kFedExPickup);
  transport::HttpResponse resp;
  resp.StatusCode = 500;
  resp.Body = Env("<s:Fault><faultcode>s:Server</faultcode><faultstring>Down</faultstring>"
                  "<faultactor>edge</faultactor></s:Fault>");
  // The decoder may be left out when no content is expected.
  auto err = client.DecodeAnswer(resp);
  ASSERT_TRUE(err);
  // This profile uses the colon rule, and with no detail in the fault the separator stays at the
  // end.
  EXPECT_EQ(err->Message, "Down: ");
  ASSERT_TRUE(err->Fault);
  EXPECT_EQ(err->Fault->Code, "s:Server");
  EXPECT_EQ(err->Fault->String, "Down");
  EXPECT_EQ(err->Fault->Actor, "edge");
  // The fault record carries the composed text too, equal to the message and distinct from the raw
  // faultstring "Down".
  EXPECT_EQ(err->Fault->Error, "Down: ");

  // A response record other than the expected one.
  resp.StatusCode = 200;
  resp.Body = Env("<Other xmlns=\"urn:r\"/>");
  // A mismatch found by the decoder comes back unchanged as the message, naming the wanted and the
  // actual element with their namespaces.
  err = client.DecodeAnswer(resp, [](const xml::Node& c) { return ExpectElement(c, "Reply", "urn:r"); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message, "expected element <Reply> in space urn:r but have <Other> in space urn:r");

  // An empty answer after a full one leaves LastResponse as it was.
  resp.Body.clear();
  // The status is still 200 from the step before, which is why the empty body counts as success
  // here.
  EXPECT_FALSE(client.DecodeAnswer(resp));
  EXPECT_EQ(client.LastResponse(), Env("<Other xmlns=\"urn:r\"/>"));
}

}  // namespace
}  // namespace zv::soap
