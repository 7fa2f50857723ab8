// Calls through the loopback mock carrier: what goes on the wire, what is
// recorded, and how each kind of answer ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/base64.h"
#include "soap/client.h"
#include "tests/mock/mock_carrier.h"
#include "tests/soap/soap_support.h"

namespace zv::soap {
namespace {

using mock::Answer;
using mock::Fault;
using mock::MockCarrier;
using test::kEnv;
using test::LogCapture;

const std::string kRateNS = "http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1";
const std::string kAction = "http://onlinetools.ups.com/webservices/RateBinding/v1.1";

// Wraps content in a SOAP envelope. It declares the soapenv prefix alone, so the inner text must
// declare its own prefixes.
std::string Env(const std::string& inner) {
  return "<soapenv:Envelope xmlns:soapenv=\"" + kEnv + "\"><soapenv:Header/><soapenv:Body>" + inner +
         "</soapenv:Body></soapenv:Envelope>";
}

// Built at start-up from kRateNS, so that constant has to stay above it: within a file, such
// objects are initialised in order of definition.
const std::string kRateReply = Env("<rate:RateResponse xmlns:rate=\"" + kRateNS +
                                   "\"><rate:RatedShipment><rate:Total>12.5</rate:Total>"
                                   "</rate:RatedShipment></rate:RateResponse>");

// Holds both a general fault string and a carrier description in its detail. The rating profile
// reports the two joined by a space, the tracking profile just the description; the tests below
// rely on that difference.
const std::string kUPSFault = Env(
    "<soapenv:Fault><faultcode>Client</faultcode><faultstring>An exception has been raised as a result of client "
    "data.</faultstring><detail><err:Errors xmlns:err=\"http://www.ups.com/XMLSchema/XOLTWS/Error/v1.1\">"
    "<err:ErrorDetail><err:Severity>Authentication</err:Severity><err:PrimaryErrorCode><err:Code>250003"
    "</err:Code><err:Description>Invalid Access License number</err:Description></err:PrimaryErrorCode>"
    "</err:ErrorDetail></err:Errors></detail></soapenv:Fault>");

Answer Make(int status, Fault mode, std::string body = {}) {
  Answer a;
  a.Status = status;
  a.Mode = mode;
  a.Body = std::move(body);
  return a;
}

// Members are built from top to bottom and destroyed in reverse, so mock_ must stay first: scope_
// is made from it and has to end before it.
class SoapCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy set in the surrounding shell could send the calls somewhere other than the loopback
    // mock.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) env_.Unset(name);
  }

  // Both secrets contain the word Canary, so one search for it finds either of them in a record or
  // log line. The user name is not a secret and is expected to stay readable.
  SOAPClient RatingClient() {
    SOAPClient c(mock_.URL("/webservices/Rate"), kUPSRating);
    c.soapHeader = {"shipper", "Pw-Canary-7731", "AK-Canary-5521"};
    return c;
  }

  // Builds the same tree at each call. The tests depend on this: they send one copy and compare
  // the wire with an envelope made from another.
  xml::Element RateRequest() {
    xml::Element req("RateRequest", kRateNS);
    req.Child("Request", "http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0").Leaf("RequestOption", "Rate");
    return req;
  }

  MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "ups");
  mock::ScopedEnv env_;
};

// Follows one call all the way: the queued reply is parsed by the callback, then the request the
// mock received is compared with the client's own record of it. The second argument of
// BuildEnvelope selects the masked form.
TEST_F(SoapCallTest, SuccessSendsTheFullEnvelopeAndRecordsAMaskedOne) {
  LogCapture logs;
  mock_.Enqueue(200, kRateReply, {{"Content-Type", "text/xml"}});
  SOAPClient client = RatingClient();
  double total = 0;
  // The callback gets the element inside the SOAP body and returns a message to fail the call or
  // nullopt to accept it. The namespace is checked along with the name, so a RateResponse from
  // another schema is refused.
  auto err = client.Call(kAction, RateRequest(), [&](const xml::Node& content) -> std::optional<std::string> {
    if (auto e = ExpectElement(content, "RateResponse", kRateNS)) return e;
    std::string why;
    auto v = xml::ReadDecimal(content.Path("RatedShipment/Total"), &why);
    if (!v) return why;
    total = *v;
    return std::nullopt;
  });
  ASSERT_FALSE(err) << err->Message;
  EXPECT_EQ(total, 12.5);

  ASSERT_EQ(mock_.Requests().size(), 1u);
  const mock::RecordedRequest r = mock_.Requests()[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/webservices/Rate");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(r.Header("SOAPAction"), kAction);
  EXPECT_EQ(r.Header("User-Agent"), "Zolverastone/0.1");
  EXPECT_EQ(r.Header("Connection"), "close");
  EXPECT_FALSE(r.HasHeader("Authorization"));
  // The length counts bytes of the body as received, so it must be taken from the mock's record.
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.Body.size()));
  // The wire carries the credentials in full, the record does not.
  EXPECT_EQ(r.Body, client.BuildEnvelope(RateRequest().Compact(), false));
  EXPECT_NE(r.Body.find("Pw-Canary-7731"), std::string::npos);
  EXPECT_NE(r.Body.find("AK-Canary-5521"), std::string::npos);
  // The record must equal the sent envelope except for the masked values, which makes it usable
  // for support without the credentials.
  EXPECT_EQ(client.LastRequest(), client.BuildEnvelope(RateRequest().Compact(), true));
  EXPECT_NE(client.LastRequest().find("<Username>shipper</Username>"), std::string::npos);
  EXPECT_EQ(client.LastRequest().find("Canary"), std::string::npos);
  EXPECT_EQ(client.LastResponse(), kRateReply);
  for (const auto& line : logs.Lines()) EXPECT_EQ(line.find("Canary"), std::string::npos) << line;
}

// An empty action leaves the SOAPAction header out altogether instead of sending it empty. A null
// request still gives a complete envelope with an empty body, and this profile uses a default
// namespace where the mock's replies use a prefix.
TEST_F(SoapCallTest, EmptyActionAndNoRequestRecord) {
  mock_.Enqueue(200, Env("<x:Ok xmlns:x=\"urn:x\"/>"));
  SOAPClient client(mock_.URL("/svc"), kDHLPoland);
  auto err = client.Call("", nullptr);
  ASSERT_FALSE(err) << err->Message;
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_FALSE(mock_.Requests()[0].HasHeader("SOAPAction"));
  EXPECT_EQ(mock_.Requests()[0].Body, "<Envelope xmlns=\"" + kEnv + "\"><Body xmlns=\"" + kEnv + "\"></Body></Envelope>");
}

// None of these rows hands content to the callback. The empty body with status 200 still counts as
// success, so a caller that needs data cannot take the absence of an error as proof that its
// callback ran.
TEST_F(SoapCallTest, AnswersOfEveryKind) {
  // Expected outcome for one kind of answer. Just the fault row sets unconfirmed to false: a
  // parsed fault is the carrier's own refusal. The other failures leave open whether the request
  // was carried out, even the empty answer with status 500.
  struct Case {
    const char* what;
    Answer answer;
    std::optional<std::string> want;  // nullopt: success; "*": any failure
    bool response_recorded;           // LastResponse holds the body (or the part that arrived)
    bool logs_empty;
    bool unconfirmed = true;          // a failure that leaves the carrier's action unknown
  } cases[] = {
      {"fault with status 500", Make(500, Fault::kNone, kUPSFault),
       "An exception has been raised as a result of client data. Invalid Access License number", true, false, false},
      {"HTML error page", Make(503, Fault::kHtmlError), "*", true, false},
      {"empty body with 200", Make(200, Fault::kEmptyBody), std::nullopt, false, true},
      {"empty body with 500", Make(500, Fault::kEmptyBody), "HTTP 500", false, true},
      {"garbage", Make(200, Fault::kGarbage), "*", true, false},
      {"closed without answer", Make(200, Fault::kCloseNoAnswer), "*", false, false},
      {"closed mid-body", Make(200, Fault::kCloseMidBody, kRateReply), "*", true, false},
      {"not HTTP", Make(200, Fault::kNotHttp), "*", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture logs;
    mock_.Clear();
    mock_.Enqueue(c.answer);
    SOAPClient client = RatingClient();
    bool called = false;
    auto err = client.Call(kAction, RateRequest(), [&](const xml::Node&) -> std::optional<std::string> {
      called = true;
      return std::nullopt;
    });
    EXPECT_FALSE(called);
    if (c.want) {
      ASSERT_TRUE(err);
      if (*c.want != "*") {
        EXPECT_EQ(err->Message, *c.want);
      }
      EXPECT_FALSE(err->Message.empty());
      EXPECT_EQ(err->Unconfirmed, c.unconfirmed);
      // ChangeText is the message for calls that change something at the carrier. It adds the
      // warning that the carrier may have acted when the outcome is unconfirmed, and is the plain
      // message otherwise.
      EXPECT_EQ(err->ChangeText(), c.unconfirmed ? transport::MayHaveActed(err->Message) : err->Message);
    } else {
      EXPECT_FALSE(err) << err->Message;
    }
    // The request is recorded whatever the outcome.
    EXPECT_EQ(client.LastRequest(), client.BuildEnvelope(RateRequest().Compact(), true));
    EXPECT_EQ(client.LastResponse().empty(), !c.response_recorded) << client.LastResponse();
    if (c.answer.Mode == Fault::kCloseMidBody) {  // the first half of the answer, as it arrived
      // The comparison uses as many bytes as were recorded, because how much arrives before the
      // connection closes is not fixed. The next check makes sure that it was not the whole
      // answer.
      EXPECT_EQ(client.LastResponse(), c.answer.Body.substr(0, client.LastResponse().size()));
      EXPECT_LT(client.LastResponse().size(), c.answer.Body.size());
    }
    bool logged_empty = false;
    for (const auto& line : logs.Lines()) logged_empty |= line == "empty response";
    EXPECT_EQ(logged_empty, c.logs_empty);
  }
}

// A client used for a second call records that call's answer alone: an
// exchange that failed before any answer leaves no earlier answer behind.
TEST_F(SoapCallTest, AFailedCallRecordsNoEarlierAnswer) {
  SOAPClient client = RatingClient();
  mock_.Enqueue(Make(200, Fault::kNone, kRateReply));
  // The first call must leave a recorded answer, otherwise the empty record at the end would prove
  // nothing.
  ASSERT_FALSE(client.Call(kAction, RateRequest()));
  ASSERT_FALSE(client.LastResponse().empty());
  mock_.Enqueue(Make(200, Fault::kCloseNoAnswer));
  auto err = client.Call(kAction, RateRequest());
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->Unconfirmed);
  EXPECT_EQ(client.LastResponse(), "");
}

// The same fault that the rating client reports with two sentences comes out here as the
// description alone. The separate parts stay available beside the message, and the record keeps
// the answer unchanged.
TEST_F(SoapCallTest, FaultKeepsItsParts) {
  mock_.Enqueue(500, kUPSFault);
  SOAPClient client(mock_.URL("/webservices/Track"), kUPSTracking);
  auto err = client.Call("act", RateRequest());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message, "Invalid Access License number");
  ASSERT_TRUE(err->Fault);
  EXPECT_EQ(err->Fault->Code, "Client");
  EXPECT_TRUE(err->Fault->Detail);
  EXPECT_EQ(client.LastResponse(), kUPSFault);
}

// The credentials travel in the Authorization header as base64 of user, colon and password, not in
// the envelope. The log must hold three lines in a fixed order: the envelope, the raw answer and a
// summary of the parsed one.
TEST_F(SoapCallTest, PurolatorBasicAuthAndLogs) {
  LogCapture logs;
  mock_.Enqueue(200, Env("<r:Reply xmlns:r=\"urn:r\"/>"));
  SOAPClient client(mock_.URL("/EWS/V2/Estimating/EstimatingService.asmx"), kPurolatorRating);
  client.auth = transport::BasicAuth{"key", "Basic-Canary-99"};
  auto err = client.Call("http://purolator.com/pws/service/v2/GetQuickEstimate", nullptr);
  ASSERT_FALSE(err) << err->Message;
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].Header("Authorization"), "Basic " + helpers::EncodeBase64("key:Basic-Canary-99"));
  auto lines = logs.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], client.LastRequest());  // the envelope
  EXPECT_EQ(lines[1], client.LastResponse());  // the answer
  // The compared prefix is 18 characters long: 8 and 8 for the two words plus 2 spaces.
  EXPECT_EQ(lines[2].substr(0, 18), "response envelope ");
  for (const auto& line : lines) EXPECT_EQ(line.find("Canary"), std::string::npos);
}

// Here the credentials are part of the body, so the wire must show the password and the record
// four asterisks in its place. The answer has a SOAP body with nothing in it, which is accepted
// but logged with its own wording.
TEST_F(SoapCallTest, GSOPasswordMaskedInTheRecord) {
  mock_.Enqueue(200, Env(""));
  SOAPClient client(mock_.URL("/gsoshipws/gsoshipws.asmx"), kGSO);
  client.Username = "gso-user";
  client.Password = "GSO-Canary-1";
  LogCapture logs;
  ASSERT_FALSE(client.Call("http://gso.com/GsoShipWS/GetShippingRates", nullptr));
  EXPECT_NE(mock_.Requests()[0].Body.find("<Password>GSO-Canary-1</Password>"), std::string::npos);
  EXPECT_NE(client.LastRequest().find("<UserName>gso-user</UserName><Password>****</Password>"), std::string::npos);
  auto lines = logs.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 29), "empty response body envelope ");
  EXPECT_EQ(lines[0].back(), ' ');
}

// The endpoint uses https, so the client first asks the proxy for a tunnel with CONNECT and the
// mock's host and port. The proxy refuses with 403, which must fail the call without a direct
// attempt: the carrier sees no request.
TEST_F(SoapCallTest, StampsGoesThroughItsProxy) {
  MockCarrier proxy(MockCarrier::Options{.Tls = false});
  proxy.Enqueue(403, "no tunnels here");
  SOAPClient client(mock_.URL("/swsim/swsimv111.asmx"), kStamps);
  client.proxyUrl = "127.0.0.1";
  client.proxyPort = proxy.Port();
  EXPECT_TRUE(client.Call("http://stamps.com/xml/namespace/2021/01/swsim/SwsimV111/GetRates", nullptr));
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");
  EXPECT_EQ(proxy.Requests()[0].Path, "127.0.0.1:" + std::to_string(mock_.Port()));
  EXPECT_EQ(mock_.Requests().size(), 0u);

  // Without a proxy host the exchange is direct.
  mock_.Enqueue(200, Env("<s:R xmlns:s=\"urn:s\"/>"));
  SOAPClient direct(mock_.URL("/swsim/swsimv111.asmx"), kStamps);
  auto err = direct.Call("a", nullptr);
  ASSERT_FALSE(err) << err->Message;
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

// Every SOAP service carries credentials: none is sent over plain http.
TEST_F(SoapCallTest, PlainHttpEndpointIsRefusedBeforeSending) {
  MockCarrier plain(MockCarrier::Options{.Tls = false});
  // With an answer ready, a client that did send its request would succeed and fail the assertion
  // below. The refusal is therefore the client's own decision.
  plain.SetDefaultAnswer({200, {}, Env("<s:R xmlns:s=\"urn:s\"/>")});
  for (const SOAPProfile* profile : {&kUPSRating, &kStamps, &kPurolatorRating}) {
    SOAPClient client(plain.URL("/service"), *profile);
    client.soapHeader = {"shipper", "Pw-Canary-7731", "AK-Canary-5521"};
    auto err = client.Call("a", RateRequest());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Message, "refusing to send credentials to a non-HTTPS address");
  }
  // Counting connections is stricter than counting requests: the address must be refused before a
  // socket is opened.
  EXPECT_EQ(plain.ConnectionCount(), 0u);
}

// A stalled service gives up after the idle limit, as a transport failure.
TEST_F(SoapCallTest, StalledServiceFailsAfterTheIdleLimit) {
  // The limit is read in seconds, and the message repeats it. One second keeps the test short.
  env_.Set("ZV_CARRIER_IDLE_TIMEOUT", "1");
  mock_.Enqueue({200, {}, "", mock::Fault::kNoAnswer});
  SOAPClient client = RatingClient();
  auto err = client.Call("a", RateRequest());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message, "no answer from the carrier for 1 s");
  // No envelope arrived, so there is no fault to keep; this is how a caller tells a transport
  // failure from a carrier's refusal.
  EXPECT_FALSE(err->Fault);
  EXPECT_EQ(client.LastResponse(), "");
}

// Royal Mail: WS-Security digest and application id masked, client
// certificate read from util/royalmail.p12 in the working directory.
class SoapRoyalMailCallTest : public SoapCallTest {
 protected:
  // The certificate path is relative, so the test works from a directory of its own. The process
  // id in its name keeps test processes running side by side apart. The working directory belongs
  // to the whole process, so tests in this fixture cannot run on parallel threads.
  void SetUp() override {
    SoapCallTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("zv-rm-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "util");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before it is deleted. The old path must be restored first, or later
    // tests would run in a directory that no longer exists.
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    // The error code overload reports a failed delete there instead of throwing, so cleanup cannot
    // fail the test.
    std::filesystem::remove_all(dir_, ec);
  }
  // Turns a PEM pair into util/royalmail.p12 with the openssl command and returns false if that
  // fails, for example when the tool is not installed. Each output stream is a temporary that
  // closes at the end of its line, so both files are complete before the command reads them. The
  // password goes into the shell line unquoted and must not contain characters special to the
  // shell.
  bool MakeP12(const transport::ClientCert& cert, const std::string& password) {
    std::ofstream(dir_ / "c.pem") << cert.CertPEM;
    std::ofstream(dir_ / "k.pem") << cert.KeyPEM;
    std::string cmd = "cd '" + dir_.string() +
                      "' && openssl pkcs12 -export -in c.pem -inkey k.pem -out util/royalmail.p12 -passout pass:" +
                      password + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  SOAPClient Client() {
    SOAPClient c(mock_.URL("/shipping/onboarding"), kRoyalMailShip);
    c.creds = NewCredentials("api@example.comAPI", "RM-Canary-Secret");
    // Names an element whose text is masked in the record.
    c.MaskPaths = {"applicationId"};
    return c;
  }
  // Ready-made text for CallXML. It uses the v1 and v2 prefixes without declaring them, so the
  // envelope around it has to. The digits of the application id serve as the marker that the
  // masking checks search for.
  const std::string content_ =
      "<v2:createShipmentRequest><v2:integrationHeader><v1:identification><v1:applicationId>0099887766"
      "</v1:applicationId></v1:identification></v2:integrationHeader></v2:createShipmentRequest>";
  std::filesystem::path old_cwd_, dir_;
};

TEST_F(SoapRoyalMailCallTest, PresentsTheClientCertificateAndMasksTheRecord) {
  const std::string password = "P12-Canary-pass1";
  // The file and its password must be in place before the call. The mock is then told to demand a
  // client certificate, so an answer shows that one was presented.
  ASSERT_TRUE(MakeP12(mock_.IssueClientCert("zv-royalmail-client"), password));
  env_.Set("ZV_ROYALMAIL_CERT_PASSWORD", password);
  mock_.RequireClientCert(true);
  mock_.Enqueue(200, Env("<v2:createShipmentResponse xmlns:v2=\"http://www.royalmailgroup.com/api/ship/V2\"/>"));
  LogCapture logs;
  SOAPClient client = Client();
  auto err = client.CallXML("createShipment", content_);
  ASSERT_FALSE(err) << err->Message;
  ASSERT_EQ(mock_.Requests().size(), 1u);
  const mock::RecordedRequest r = mock_.Requests()[0];
  EXPECT_NE(r.ClientCertSubject.find("zv-royalmail-client"), std::string::npos) << r.ClientCertSubject;
  EXPECT_EQ(r.Body, client.BuildEnvelope(content_, false));
  EXPECT_NE(r.Body.find(client.creds.PasswordDigest()), std::string::npos);
  EXPECT_NE(r.Body.find("0099887766"), std::string::npos);
  // This profile's envelope starts with two spaces and ends without a newline; the exact bytes are
  // checked because the body is compared as a whole.
  EXPECT_TRUE(r.Body.starts_with("  <Envelope"));
  EXPECT_FALSE(r.Body.ends_with("\n"));
  EXPECT_EQ(client.LastRequest().find(client.creds.PasswordDigest()), std::string::npos);
  EXPECT_EQ(client.LastRequest().find("0099887766"), std::string::npos);
  // The nonce stays readable in the record; just the digest made with it is masked.
  EXPECT_NE(client.LastRequest().find(client.creds.Nonce), std::string::npos);
  // The envelope sent (masked, several text lines) and the response.
  std::string text = logs.Text();
  EXPECT_NE(text.find(client.LastRequest()), std::string::npos);
  EXPECT_NE(text.find(" response envelope {Header:present"), std::string::npos);
  EXPECT_EQ(text.find(client.creds.PasswordDigest()), std::string::npos);
  EXPECT_EQ(text.find("0099887766"), std::string::npos);
  EXPECT_EQ(text.find("Canary"), std::string::npos);
}

// Every call opens its own connection; the TLS session is resumed only with
// the same client certificate, never with another one or with none.
TEST_F(SoapRoyalMailCallTest, SessionsAreResumedOnlyWithTheSameClientCertificate) {
  // A separate mock with session resumption switched on, since the shared one is not set up for
  // it.
  MockCarrier rm(MockCarrier::Options{.RequireClientCert = true, .Resumption = true});
  rm.SetDefaultAnswer({200, {}, Env("<v2:createShipmentResponse xmlns:v2=\"http://www.royalmailgroup.com/api/ship/V2\"/>")});
  const std::string password = "P12-Resume-pass3";
  env_.Set("ZV_ROYALMAIL_CERT_PASSWORD", password);
  // A new client is made for each call, so a resumed session has to come from state kept outside
  // the client object.
  auto call = [&]() {
    SOAPClient c(rm.URL("/shipping/onboarding"), kRoyalMailShip);
    c.creds = NewCredentials("api@example.comAPI", "RM-Resume-Secret");
    return c.CallXML("createShipment", content_);
  };
  struct Step {
    const char* cert;  // common name in util/royalmail.p12, nullptr: no file
    bool answered;
    bool resumed;
  };
  // The last two steps show that a session is kept for each certificate: zv-rm-one resumes after
  // zv-rm-two was used in between, and the failed call without a certificate discards neither.
  const Step steps[] = {
      {"zv-rm-one", true, false},
      {"zv-rm-one", true, true},
      {"zv-rm-two", true, false},  // another certificate: full handshake
      {nullptr, false, false},     // none: the server's demand is not met by an old session
      {"zv-rm-two", true, true},
      {"zv-rm-one", true, true},
  };
  // Each certificate is issued once and reused, because a second one issued under the same name
  // would be a different certificate.
  const transport::ClientCert one = rm.IssueClientCert("zv-rm-one"), two = rm.IssueClientCert("zv-rm-two");
  size_t answered = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    // Removed at the start of each step, so the step without a certificate does not find the file
    // of the step before.
    std::filesystem::remove(dir_ / "util" / "royalmail.p12");
    if (step.cert) {
      ASSERT_TRUE(MakeP12(std::string_view(step.cert) == "zv-rm-one" ? one : two, password));
    }
    LogCapture quiet;
    auto err = call();
    EXPECT_EQ(!err, step.answered) << (err ? err->Message : "answered");
    if (!step.answered) continue;
    // The requests of earlier steps stay in the list, so its size must grow by one per answered
    // step. The counter is raised here, after the skip, which leaves the failed step out.
    ASSERT_EQ(rm.Requests().size(), ++answered);
    const mock::RecordedRequest r = rm.Requests().back();
    EXPECT_NE(r.ClientCertSubject.find(std::string("CN=") + step.cert), std::string::npos) << r.ClientCertSubject;
    EXPECT_EQ(r.Resumed, step.resumed);
    EXPECT_EQ(r.Header("Connection"), "close");
  }
  // All six steps connect, including the one that gets no answer, so the count is one more than
  // the five recorded requests.
  EXPECT_EQ(rm.ConnectionCount(), std::size(steps)) << "a connection of its own for every call";
}

// The password is set but no file was made, and the mock does not demand a certificate. The call
// then goes through without one and leaves a log line, which must come after the envelope.
TEST_F(SoapRoyalMailCallTest, MissingCertificateIsLoggedAndTheCallGoesOn) {
  env_.Set("ZV_ROYALMAIL_CERT_PASSWORD", "whatever-pass-16");
  mock_.Enqueue(200, Env(""));
  LogCapture logs;
  SOAPClient client = Client();
  EXPECT_FALSE(client.CallXML("createShipment", content_));
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].ClientCertSubject, "");
  std::string text = logs.Text();
  size_t envelope = text.find(client.LastRequest());
  size_t cert = text.find(" cannot find cert\n");
  ASSERT_NE(envelope, std::string::npos);
  ASSERT_NE(cert, std::string::npos);
  EXPECT_LT(envelope, cert);
}

// The file exists but cannot be opened with this password. The call still succeeds, as the mock
// does not insist on a certificate, and the log names the failed conversion.
TEST_F(SoapRoyalMailCallTest, WrongCertificatePasswordIsLogged) {
  ASSERT_TRUE(MakeP12(mock_.IssueClientCert("zv-royalmail-client"), "right-password-1"));
  env_.Set("ZV_ROYALMAIL_CERT_PASSWORD", "wrong-password-2");
  mock_.Enqueue(200, Env(""));
  LogCapture logs;
  SOAPClient client = Client();
  EXPECT_FALSE(client.CallXML("createShipment", content_));
  std::string text = logs.Text();
  EXPECT_NE(text.find(" PEM conversion failed\n"), std::string::npos);
  // Both passwords contain this text, so the search covers the right one as well as the wrong one.
  EXPECT_EQ(text.find("password-"), std::string::npos);
}

}  // namespace
}  // namespace zv::soap
