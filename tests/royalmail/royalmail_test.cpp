// Royal Mail: the cancel request (golden), the WS-Security envelope on the
// wire, the client certificate, and SubmitShipment end to end with its
// failures; credentials never recorded or logged.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "royalmail/carrier.h"
#include "soap/wssecurity.h"
#include "tests/mock/mock_carrier.h"
#include "transport/http.h"
#include "xml/xml.h"

namespace zv::royalmail {
namespace {

// Values shared by the settings, the recomputed digest and the searches for leaked secrets. The
// passwords are unusual texts, so finding one in a log or an answer can only mean that the setting
// itself got there.
constexpr const char* kUser = "shipping@example.co.ukAPI";
constexpr const char* kCanaryPassword = "CANARY-RM-PW-6620";
constexpr const char* kCanaryAppId = "0123456789";
constexpr const char* kCanaryCertPassword = "CANARY-RM-P12-5150";
// The namespace of the cancel answers and of the requests built by RequestElement. An answer
// element with the right name in another namespace is not accepted, as the Failures test shows.
constexpr const char* kShipNS = "http://www.royalmailgroup.com/api/ship/V2";

// Makes a time point from calendar fields taken as UTC, since sys_days counts from the system
// clock's epoch without a time zone. The result does not depend on the zone of the machine.
std::chrono::system_clock::time_point At(int y, unsigned m, unsigned d, int h, int min, int s) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min) + seconds(s);
}

// Covers which elements disappear when empty. Fields without a value are left out, but
// integrationHeader, identification and cancelShipments are written even for a request with
// nothing in it. In the last case the empty number between A1 and B2 gives no shipmentNumber
// element.
TEST(RoyalMailBuild, CancelRequestElements) {
  struct Case {
    ship::CancelShipmentRequest req;
    const char* want;
  } cases[] = {
      {BuildCancelRequest("1234567890", At(2024, 3, 5, 7, 8, 9)),
       "<v2:cancelShipmentRequest><v2:integrationHeader><v1:dateTime>2024-03-05T07:08:09</v1:dateTime>"
       "<v1:version>2</v1:version><v1:identification><v1:applicationId>1234567890</v1:applicationId>"
       "<v1:transactionId>730222611</v1:transactionId></v1:identification></v2:integrationHeader>"
       "<v2:cancelShipments></v2:cancelShipments></v2:cancelShipmentRequest>"},
      {ship::CancelShipmentRequest{},
       "<v2:cancelShipmentRequest><v2:integrationHeader><v1:identification></v1:identification>"
       "</v2:integrationHeader><v2:cancelShipments></v2:cancelShipments></v2:cancelShipmentRequest>"},
      {ship::CancelShipmentRequest{{"", "2", {"", "7"}}, {"A1", "", "B2"}},
       "<v2:cancelShipmentRequest><v2:integrationHeader><v1:version>2</v1:version><v1:identification>"
       "<v1:transactionId>7</v1:transactionId></v1:identification></v2:integrationHeader><v2:cancelShipments>"
       "<v2:shipmentNumber>A1</v2:shipmentNumber><v2:shipmentNumber>B2</v2:shipmentNumber></v2:cancelShipments>"
       "</v2:cancelShipmentRequest>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.req.ToElement().Compact(), c.want);
}

// Unlike the cancel request with its v1 and v2 prefixes, this element declares the service
// namespace as its default one.
TEST(RoyalMailBuild, OtherRequestsUseTheServiceNamespace) {
  EXPECT_EQ(ship::RequestElement("createShipmentRequest").Compact(),
            std::string("<createShipmentRequest xmlns=\"") + kShipNS + "\"></createShipmentRequest>");
}

TEST(RoyalMailBuild, Endpoints) {
  mock::ScopedEnv env;
  // A host set in the environment would replace the one expected here, so both settings are
  // removed first. The flag set to true selects the onboarding path.
  env.Unset("ZV_ROYALMAIL_HOST");
  env.Unset("ZV_ROYALMAIL_TEST_HOST");
  EXPECT_EQ(EndpointURL(true), "https://api.royalmail.net/shipping/onboarding");
  EXPECT_EQ(EndpointURL(false), "https://api.royalmail.net/shipping");
}

// --- end to end -------------------------------------------------------------

std::string Request(const std::string& params) {
  // Takes the inside of a JSON object without braces, such as "test":true, and appends it after
  // debug. An empty text adds no comma, which would make the JSON invalid. The debug flag is in
  // every request because the tests read the recorded transactions.
  return R"({"carrier":"royalmail","action":"submitshipment","params":{"debug":true)" +
         (params.empty() ? "" : "," + params) + "}}";
}

rapidjson::Document Exec(const std::string& request_json) {
  std::string out = api::DoRequest(request_json);
  rapidjson::Document d;
  d.Parse(out.c_str());
  // Not a fatal check, since those can only be used in functions that return void. The raw answer
  // is printed to show what failed to parse.
  EXPECT_FALSE(d.HasParseError()) << out;
  return d;
}

// Returns a reference into the document, so the document must stay alive while the result is used.
const rapidjson::Value& Txns(const rapidjson::Document& d) { return d["meta"]["debug_information"]["transactions"]; }
// Turns a value that is not a string into a marker, because calling GetString on it would trip an
// assertion in RapidJSON. A null where an empty text is expected then shows up as an ordinary
// mismatch.
std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a string>"; }

std::string Envelope(const std::string& body) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>" + body +
         "</soapenv:Body></soapenv:Envelope>";
}
// An answer that confirms the cancellation. The completedCancelInfo element is what counts: an
// answer with only the integrationHeader is reported as not confirmed.
std::string CancelAnswer() {
  return Envelope(std::string("<cancelShipmentResponse xmlns=\"") + kShipNS +
                  "\"><integrationHeader/><completedCancelInfo><status><status><statusCode><code>Cancelled</code>"
                  "</statusCode></status></status></completedCancelInfo></cancelShipmentResponse>");
}
// The text is placed in the XML without escaping, so it must not contain markup characters.
std::string FaultAnswer(const std::string& text) {
  return Envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>" + text +
                  "</faultstring></soapenv:Fault>");
}

// Runs requests through the public entry point against a local mock carrier, with credentials
// taken from settings and the log captured. GoogleTest creates a new object for each test, so
// queued answers and recorded requests do not pass from one test to the next.
class RoyalMailEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.Set("ZV_ROYALMAIL_API_USER", kUser);
    settings_.Set("ZV_ROYALMAIL_API_PASSWORD", kCanaryPassword);
    settings_.Set("ZV_ROYALMAIL_APPLICATION_ID", kCanaryAppId);
    settings_.Set("ZV_ROYALMAIL_CERT_PASSWORD", kCanaryCertPassword);
    log::CaptureForTest(true);
  }
  void TearDown() override { log::CaptureForTest(false); }
  mock::MockCarrier mock_;
  // Must be declared after mock_, which it is built from. Members are destroyed in reverse order,
  // so the redirection also ends before the mock does.
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "royalmail");
  mock::ScopedEnv settings_;
};

TEST_F(RoyalMailEndToEnd, SuccessfulCancelAnswer) {
  mock_.Enqueue(200, CancelAnswer(), {{"Content-Type", "text/xml"}});
  auto d = Exec(Request(R"("test":true)"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  // A confirmed cancellation has no data to return; null stands for success here, and the failure
  // tests expect an object with errors instead.
  EXPECT_TRUE(d["data"].IsNull());
  ASSERT_EQ(Txns(d).Size(), 1u);
  // The recorded transaction carries the request and the response, but its url is empty and its
  // status and duration are 0, even though the carrier answered with 200.
  EXPECT_EQ(Str(Txns(d)[0]["url"]), "");
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
  EXPECT_EQ(Txns(d)[0]["duration"].GetInt(), 0);
  EXPECT_EQ(Str(Txns(d)[0]["response"]), CancelAnswer());

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // The "test":true parameter leads to the onboarding path.
  EXPECT_EQ(seen[0].Path, "/shipping/onboarding");
  EXPECT_FALSE(seen[0].HasHeader("SOAPAction"));
  const std::string& wire = seen[0].Body;
  EXPECT_NE(wire.find("xmlns:v2=\"http://www.royalmailgroup.com/api/ship/V2\""), std::string::npos) << wire;
  EXPECT_NE(wire.find("xmlns:v1=\"http://www.royalmailgroup.com/integration/core/V1\""), std::string::npos);
  EXPECT_NE(wire.find(std::string("<v1:applicationId>") + kCanaryAppId + "</v1:applicationId>"), std::string::npos);
  EXPECT_NE(wire.find("<v2:cancelShipments></v2:cancelShipments>"), std::string::npos);
  // The element that would hold the numbers is sent empty, so no shipment number may appear
  // anywhere in the body.
  EXPECT_EQ(wire.find("shipmentNumber"), std::string::npos);
  // This time has no zone suffix, whereas the Created time of the security token, checked further
  // down, ends in Z.
  EXPECT_TRUE(std::regex_search(wire, std::regex("<v1:dateTime>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d</v1:dateTime>")));
  EXPECT_NE(wire.find("\n  "), std::string::npos);  // indented envelope

  // The digest on the wire is the one of the nonce and time it carries.
  std::string err;
  auto doc = xml::Document::Parse(wire, &err);
  ASSERT_TRUE(doc) << err;
  xml::Node token = doc->Root().Path("Header/Security/UsernameToken");
  EXPECT_EQ(token.Text("Username"), kUser);
  // Rebuilds the credentials from the known user and password together with the nonce and time
  // found in the request. Both change from call to call, so the digest cannot be a fixed text and
  // has to be computed again for the comparison.
  soap::Credentials c{kUser, kCanaryPassword, token.Text("Nonce"), token.Text("Created")};
  EXPECT_EQ(c.Nonce.size(), 12u);
  EXPECT_TRUE(std::regex_match(c.Time, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));
  EXPECT_EQ(token.Text("Password"), c.PasswordDigest());
  // The body that was sent holds the digest and the application id, but the recorded copy must
  // not: the digest is gone and the id is replaced by asterisks.
  EXPECT_EQ(Str(Txns(d)[0]["request"]).find(c.PasswordDigest()), std::string::npos);
  EXPECT_NE(Str(Txns(d)[0]["request"]).find("<v1:applicationId>****</v1:applicationId>"), std::string::npos);
}

// Request still sends debug as true here, so it is the absence of the test parameter that gives
// the production path.
TEST_F(RoyalMailEndToEnd, ProductionPathWithoutDebugMode) {
  mock_.Enqueue(200, CancelAnswer());
  Exec(Request(""));
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].Path, "/shipping");
}

// Sends one request with no parameters and one with a user, a receiver, a package and a shipment
// id, then expects the same body for both. The credentials come from the settings alone, and the
// shipment id is not passed on.
TEST_F(RoyalMailEndToEnd, RequestParametersChangeNothingOnTheWire) {
  mock_.Enqueue(200, CancelAnswer());
  mock_.Enqueue(200, CancelAnswer());
  Exec(Request(""));
  Exec(Request(R"("username":"someone","password":"other","to_name":"Ann","packages":[{"weight":3}],
      "shipment_id":"AB123")"));
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  // Blanks the values that differ between two calls: nonce, creation time, password digest and
  // dateTime. The first pattern keeps the element name and its attributes and drops the prefix and
  // the text, so <wsse:Nonce a="b">xyz< becomes <Nonce a="b"><. The transactionId is left alone,
  // so it must be equal in both requests.
  auto normalise = [](std::string s) {
    s = std::regex_replace(s, std::regex("<(oas:|wsse:)?(Nonce|Created|Password)([^>]*)>[^<]*<"), "<$2$3><");
    s = std::regex_replace(s, std::regex("<wsu:Created>[^<]*<"), "<wsu:Created><");
    return std::regex_replace(s, std::regex("<v1:dateTime>[^<]*<"), "<v1:dateTime><");
  };
  EXPECT_EQ(normalise(seen[0].Body), normalise(seen[1].Body));
  EXPECT_EQ(seen[1].Body.find("someone"), std::string::npos);
  EXPECT_EQ(seen[1].Body.find("AB123"), std::string::npos);
}

// Each way a call can fail must give one error entry, an overall code of 200 and one recorded
// transaction. The cases differ in whether the message warns that the cancellation may have been
// carried out, which it does unless the carrier answered with a fault.
TEST_F(RoyalMailEndToEnd, Failures) {
  struct Case {
    const char* name;
    mock::Answer answer;
    std::string error;  // "" = any non-empty text
    bool has_response;
    bool may_have_acted;  // nothing the carrier said refuses the cancellation
  } cases[] = {
      {"fault", {200, {}, FaultAnswer("Authentication failed")}, "Authentication failed", true, false},
      {"fault with 500", {500, {}, FaultAnswer("E1105: invalid shipment")}, "E1105: invalid shipment", true, false},
      {"other element", {200, {}, Envelope("<createShipmentResponse xmlns=\"" + std::string(kShipNS) + "\"/>")}, "", true,
       true},
      {"other namespace", {200, {}, Envelope("<cancelShipmentResponse xmlns=\"urn:x\"/>")}, "", true, true},
      {"html page", {503, {}, "", mock::Fault::kHtmlError}, "", true, true},
      {"not xml", {200, {}, "{\"error\":1}"}, "", true, true},
      {"truncated", {200, {}, CancelAnswer(), mock::Fault::kCloseMidBody}, "", true, true},
      {"no answer", {200, {}, "", mock::Fault::kCloseNoAnswer}, "", false, true},
  };
  for (auto& c : cases) {
    // The mock is shared by all cases of the loop, so each one starts from a cleared state with a
    // single queued answer.
    mock_.Clear();
    mock_.Enqueue(c.answer);
    auto d = Exec(Request(""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200) << c.name;
    ASSERT_TRUE(d["data"].IsObject()) << c.name;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << c.name;
    const std::string desc = Str(d["data"]["errors"][0]["description"]);
    if (c.error.empty()) {
      EXPECT_FALSE(desc.empty()) << c.name;
    } else {
      EXPECT_EQ(desc, c.error) << c.name;
    }
    // The warning is the end of the description, so it is tested as a suffix. For the two faults
    // the description equals the carrier's text and has no such ending.
    EXPECT_EQ(desc.ends_with(transport::kMayHaveActed), c.may_have_acted) << c.name << ": " << desc;
    EXPECT_EQ(Str(d["data"]["errors"][0]["type"]), "") << c.name;
    EXPECT_EQ(Str(d["data"]["errors"][0]["code"]), "") << c.name;
    EXPECT_EQ(Str(d["data"]["tracking_number"]), "") << c.name;
    ASSERT_EQ(Txns(d).Size(), 1u) << c.name;
    // The request is recorded even when the carrier never answered.
    EXPECT_FALSE(Str(Txns(d)[0]["request"]).empty()) << c.name;
    EXPECT_EQ(!Str(Txns(d)[0]["response"]).empty(), c.has_response) << c.name;
  }
}

// An empty answer confirms no cancellation: the request may still have
// been acted on.
TEST_F(RoyalMailEndToEnd, EmptyAnswers) {
  // Two kinds of nothing: a response without a body, and a proper envelope whose Body is empty.
  // Both must give the same message.
  for (const std::string& body : {std::string(), Envelope("")}) {
    mock_.Clear();
    mock_.Enqueue(200, body);
    auto d = Exec(Request(""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ASSERT_TRUE(d["data"].IsObject()) << body;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << body;
    EXPECT_EQ(Str(d["data"]["errors"][0]["description"]),
              transport::MayHaveActed(transport::kAnsweredNothing));
    EXPECT_EQ(Txns(d).Size(), 1u);
  }
}

// A decoded cancel answer: the footer's errors are the carrier's refusal,
// and an answer that neither completes nor refuses confirms nothing.
TEST_F(RoyalMailEndToEnd, CancelAnswerFooterAndConfirmation) {
  // The part that marks a cancellation as done, used with and without footer errors. The second
  // case shows that errors in the footer are reported even when this part is present.
  const std::string completed =
      "<completedCancelInfo><status><status><statusCode><code>Cancelled</code></statusCode></status></status>"
      "</completedCancelInfo>";
  const std::string e1105 =
      "<error><errorCode>E1105</errorCode><errorDescription>The shipment number is invalid</errorDescription></error>";
  struct Entry {
    std::string code, description;
  };
  struct Case {
    const char* name;
    std::string content;  // inside <cancelShipmentResponse>
    // Whether data is an object with errors; false means null, which is expected only for a
    // completed cancellation whose footer lists no error.
    bool data;
    std::vector<Entry> entries;
    int status = 200;
  } cases[] = {
      {"footer error", "<integrationHeader/><integrationFooter><errors>" + e1105 + "</errors></integrationFooter>", true,
       {{"E1105", "The shipment number is invalid"}}},
      {"two footer errors beside a completed cancellation",
       completed + "<integrationFooter><errors>" + e1105 +
           "<error><errorCode>E1001</errorCode><errorDescription>Other</errorDescription></error>"
           "</errors><warnings><warning><warningCode>W1</warningCode></warning></warnings></integrationFooter>",
       true, {{"E1105", "The shipment number is invalid"}, {"E1001", "Other"}}},
      // A 5xx status says nothing of whether the cancellation was made: the
      // last error says so; a 4xx status leaves the refusal plain.
      {"two footer errors under a 5xx status",
       "<integrationFooter><errors>" + e1105 +
           "<error><errorCode>E1001</errorCode><errorDescription>Other</errorDescription></error></errors>"
           "</integrationFooter>",
       true, {{"E1105", "The shipment number is invalid"}, {"E1001", "Other" + std::string(transport::kMayHaveActed)}},
       503},
      {"footer error under a 4xx status",
       "<integrationFooter><errors>" + e1105 + "</errors></integrationFooter>", true,
       {{"E1105", "The shipment number is invalid"}}, 400},
      {"neither under a 5xx status", "<integrationHeader/>", true,
       {{"", "the cancellation was not confirmed" + std::string(transport::kMayHaveActed)}}, 500},
      {"completed", completed + "<integrationFooter><errors/></integrationFooter>", false, {}},
      {"neither", "<integrationHeader/>", true,
       {{"", "the cancellation was not confirmed" + std::string(transport::kMayHaveActed)}}},
      {"empty errors only", "<integrationFooter><errors><error/></errors></integrationFooter>", true,
       {{"", "the cancellation was not confirmed" + std::string(transport::kMayHaveActed)}}},
  };
  for (const auto& c : cases) {
    // Names the case in each failure below, which saves adding the name to every check.
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(c.status, Envelope(std::string("<cancelShipmentResponse xmlns=\"") + kShipNS + "\">" + c.content +
                                "</cancelShipmentResponse>"));
    auto d = Exec(Request(""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_EQ(Txns(d).Size(), 1u);
    if (!c.data) {
      EXPECT_TRUE(d["data"].IsNull());
      continue;
    }
    ASSERT_TRUE(d["data"].IsObject());
    const auto& errors = d["data"]["errors"];
    // The exact count matters: it is what shows that neither a carrier warning nor an empty error
    // became an entry. It also guards the indexing in the loop.
    ASSERT_EQ(errors.Size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(Str(errors[i]["code"]), c.entries[i].code);
      EXPECT_EQ(Str(errors[i]["description"]), c.entries[i].description);
      EXPECT_EQ(Str(errors[i]["type"]), "");
    }
  }
}

TEST_F(RoyalMailEndToEnd, UnreachableHost) {
  // Replaces the mock's address for this test with a local port where no server is expected, so
  // the connection itself fails.
  mock::ScopedEnv host("ZV_ROYALMAIL_HOST", "https://127.0.0.1:1");
  auto d = Exec(Request(""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  // Nothing went out: nothing to check at the carrier.
  EXPECT_EQ(Str(d["data"]["errors"][0]["description"]).find(transport::kMayHaveActed), std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 1u);
  // The request text is recorded even though it was never delivered, with an empty response beside
  // it.
  EXPECT_NE(Str(Txns(d)[0]["request"]).find("cancelShipmentRequest"), std::string::npos);
  EXPECT_EQ(Str(Txns(d)[0]["response"]), "");
}

// Writes util/royalmail.p12 (certificate and key issued by the mock's CA)
// under a fresh working directory for the life of the object.
class CertDir {
 public:
  // The steps run in order: create the directory, convert the PEM texts to a PKCS12 file, then
  // move into the directory. The working directory belongs to the whole process, so only one such
  // object should exist at a time.
  CertDir(const transport::ClientCert& cert, const std::string& password) {
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("zv-rm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "util");
    // These buffers read straight from the PEM strings without copying them, so cert has to stay
    // alive until both have been parsed. It does, as everything is read within this constructor.
    BIO* cb = BIO_new_mem_buf(cert.CertPEM.data(), static_cast<int>(cert.CertPEM.size()));
    BIO* kb = BIO_new_mem_buf(cert.KeyPEM.data(), static_cast<int>(cert.KeyPEM.size()));
    X509* x = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    EVP_PKEY* k = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    // The null argument means that no further CA certificates are included, and the zeros select
    // OpenSSL's defaults for the encryption, the iteration counts and the key type. The password
    // given here is the one needed to open the file later.
    PKCS12* p12 = PKCS12_create(password.c_str(), "zv", k, x, nullptr, 0, 0, 0, 0, 0);
    // A constructor cannot use the fatal form of this check, because that form returns from the
    // function.
    EXPECT_NE(p12, nullptr);
    BIO* out = BIO_new_file((dir_ / "util" / "royalmail.p12").c_str(), "wb");
    i2d_PKCS12_bio(out, p12);
    // Closes the file and writes out what is still buffered, which has to happen before a request
    // reads it.
    BIO_free(out);
    PKCS12_free(p12);
    EVP_PKEY_free(k);
    X509_free(x);
    BIO_free(cb);
    BIO_free(kb);
    // The old directory is remembered before the change, as the destructor needs it to go back.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~CertDir() {
    // Leaves the directory before deleting it, so the process is never left in a working directory
    // that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, old_;
};

TEST_F(RoyalMailEndToEnd, PresentsTheClientCertificate) {
  // The file is protected with the same password that SetUp puts in the settings, so it can be
  // opened. The object is named to keep the directory in place until the test ends; a temporary
  // would be gone before the request is made.
  CertDir dir(mock_.IssueClientCert("royalmail-client"), kCanaryCertPassword);
  // Makes the mock insist on a certificate, so a request that arrives at all has presented one.
  // The subject then shows that it is the one issued here.
  mock_.RequireClientCert(true);
  mock_.Enqueue(200, CancelAnswer());
  auto d = Exec(Request(""));
  EXPECT_TRUE(d["data"].IsNull());
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_NE(mock_.Requests()[0].ClientCertSubject.find("royalmail-client"), std::string::npos);
}

TEST_F(RoyalMailEndToEnd, WrongCertificatePasswordGoesAheadWithout) {
  // The file exists but its password differs from the setting. The failed conversion is logged and
  // the request is sent without a certificate, which the mock accepts because this test does not
  // require one.
  CertDir dir(mock_.IssueClientCert("royalmail-client"), "another-password");
  mock_.Enqueue(200, CancelAnswer());
  auto d = Exec(Request(""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].ClientCertSubject, "");
  EXPECT_NE(log::CapturedForTest().find("PEM conversion failed"), std::string::npos);
}

// Covers a confirmed cancellation and a fault, since the two take different paths through the
// answer handling. Neither the returned JSON, the log nor the history may contain a secret.
TEST_F(RoyalMailEndToEnd, CredentialsNeverRecordedOrLogged) {
  mock_.Enqueue(200, CancelAnswer());
  mock_.Enqueue(200, FaultAnswer("no"));
  // Calls the entry point directly instead of through Exec, because the search needs the raw text
  // of the answers and not a parsed document.
  std::string out = api::DoRequest(Request(""));
  out += api::DoRequest(Request(""));
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  std::vector<std::string> secrets = {kCanaryPassword, kCanaryAppId, kCanaryCertPassword};
  for (const auto& r : seen) {
    auto doc = xml::Document::Parse(r.Body);
    ASSERT_TRUE(doc);
    // Each request has its own digest, so both are read from the bodies the mock received and
    // added to the texts to search for.
    secrets.push_back(doc->Root().Text("Header/Security/UsernameToken/Password"));  // the digests
  }
  const std::string logs = log::CapturedForTest();
  // With an empty log the searches below would pass without proving anything.
  EXPECT_FALSE(logs.empty());  // envelopes and answers are logged
  for (const auto& secret : secrets) {
    // An empty text is found at position 0 of any string, so it would make the checks below fail
    // for the wrong reason. The digests are the ones that could be empty, if the path to the
    // password element did not match.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    // Asks for up to five entries, which leaves room for the two requests made by this test.
    for (const auto& h : api::RecentHistory(5)) {
      EXPECT_EQ(h.Response.find(secret), std::string::npos) << secret;
      for (const auto& t : h.Transactions) EXPECT_EQ(t.Request.find(secret), std::string::npos) << secret;
    }
  }
}

// Actions without an implementation return null data, but with two different codes: some answer
// 200 as if there were nothing to report, the others 500. No parameters are given, so the result
// does not depend on credentials.
TEST(RoyalMailStubs, OtherActions) {
  struct Case {
    const char* action;
    int code;
  } cases[] = {{"getallrates", 200}, {"track", 200}, {"voidshipment", 200}, {"accountinfo", 500},
               {"createmanifest", 500}, {"findlocations", 500}, {"purchasepostage", 500}};
  for (const auto& c : cases) {
    auto d = Exec(std::string(R"({"carrier":"royalmail","action":")") + c.action + "\"}");
    EXPECT_EQ(d["meta"]["code"].GetInt(), c.code) << c.action;
    EXPECT_TRUE(d["data"].IsNull()) << c.action;
  }
}

// Goes through the actions of this carrier with credentials and a package supplied, and expects
// none of them to do any work. Unlike for Royal Mail, submitshipment is a stub here as well.
TEST(DhlGermany, EveryActionIsAStub) {
  struct Case {
    const char* action;
    int code;
  } cases[] = {{"getallrates", 200},   {"submitshipment", 200}, {"track", 200},        {"voidshipment", 200},
               {"addressvalidate", 200}, {"timeintransit", 200}, {"createpickup", 200}, {"cancelpickup", 200},
               {"pickuprate", 200},    {"pickupstatus", 200},   {"getsubscription", 200}, {"accountinfo", 500},
               {"createmanifest", 500}, {"findlocations", 500},  {"purchasepostage", 500}};
  mock::MockCarrier mock;
  // Kept in a variable so that the carrier stays pointed at the mock for the whole loop. Without
  // that, the count of requests at the end would say nothing.
  auto scope = mock::PointCarrier(mock, "dhl-de");
  for (const auto& c : cases) {
    auto d = Exec(std::string(R"({"carrier":"dhl-de","action":")") + c.action +
                  R"(","params":{"debug":true,"username":"u","password":"p","packages":[{"weight":1}]}})");
    EXPECT_EQ(d["meta"]["code"].GetInt(), c.code) << c.action;
    EXPECT_TRUE(d["data"].IsNull()) << c.action;
    // Only the actions answered with 500 explain themselves; for the ones with 200 the test checks
    // nothing beyond the code and the null data.
    if (c.code == 500) {
      EXPECT_EQ(Str(d["meta"]["error_message"]), "Unsupported action") << c.action;
    }
  }
  // The mock has no queued answers and must not have been called, which shows that the stubs reply
  // without contacting the carrier.
  EXPECT_EQ(mock.Requests().size(), 0u);
}

}  // namespace
}  // namespace zv::royalmail
