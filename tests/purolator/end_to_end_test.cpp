// "purolator" getallrates from request JSON to response JSON through the
// loopback mock carrier: the endpoints, the wire request, the bad answers and
// the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/support/paths.h"

namespace zv::purolator {
namespace {

using zv::test::A;
using zv::test::Code;
using zv::test::Txns;

// The development mock and the production mock are both checked for this one path, so only the
// host tells the two runs apart.
constexpr const char* kPath = "/EWS/V1/Estimating/EstimatingService.asmx";

// Each test gets two loopback carriers. A request should reach exactly one of them or neither, so
// most tests check both the mock that was used and the one that had to stay silent.
class PurolatorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values for these names in the developer's own environment must not mix with the credentials
    // that the tests pass in params.
    for (const char* v : {"ZV_PUROLATOR_USERNAME", "ZV_PUROLATOR_PASSWORD", "ZV_PUROLATOR_ACCOUNT_NUMBER"})
      env_.Unset(v);
    // Production answers from a mock of its own, so the host chosen shows.
    env_.Set("ZV_PUROLATOR_HOST", production_.BaseURL());
  }

  // Leaves the raw answer text in last_ as well as returning it parsed; the failure messages print
  // that text and the canary test searches it.
  rapidjson::Document Run(const std::string& params) {
    return zv::test::RunAction("purolator", "getallrates", params, last_);
  }

  // Declaration order matters: scope_ is built from test_, so test_ has to exist first. Members
  // are destroyed in reverse, so env_ and scope_ end while the mocks they point at are still
  // alive.
  mock::MockCarrier test_;
  mock::MockCarrier production_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(test_, "purolator");
  mock::ScopedEnv env_;
  std::string last_;
};

// Deliberately left without its closing brace, so it is not valid JSON until WithDebugMode()
// completes it. "debug" asks for the transaction record that Txns() reads and is separate from
// "test", which chooses the host.
const char* kParams = R"({"username":"pw-user","password":"pw-pass","account_number":"9999999999",
  "service":"PurolatorExpress","weight_unit":"lb","pickup_type":"DropOff","shipper":"Acme",
  "ship_addr1":"100 Main St","ship_city":"Toronto","ship_state":"ON","ship_country":"CA","ship_code":"M5V3L9",
  "to_name":"Jane","to_addr1":"2 Granville St","to_city":"Vancouver","to_state":"BC","to_country":"CA",
  "to_code":"V6C1T2","packages":[{"weight":2.5}],"debug":true)";

// With true the text ends in ,"test":true} and with false in a bare }.
std::string WithDebugMode(bool on) { return std::string(kParams) + (on ? R"(,"test":true})" : "}"); }

TEST_F(PurolatorEndToEnd, FullEstimateOnTheDevelopmentHost) {
  test_.Enqueue(200, test::Fixture("purolator/fixtures/estimate_full.xml"), {{"Content-Type", "text/xml"}});
  auto d = Run(WithDebugMode(true));
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& rates = d["data"]["rates"];
  ASSERT_EQ(rates.Size(), 5u);
  EXPECT_STREQ(rates[0]["service_code"].GetString(), "PurolatorExpress9AM");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 108.16);
  EXPECT_STREQ(rates[0]["currency"].GetString(), "CAD");
  EXPECT_EQ(rates[3]["delivery_days"].GetInt(), 4);
  EXPECT_TRUE(d["data"]["errors"].IsNull());

  ASSERT_EQ(test_.Requests().size(), 1u);
  EXPECT_TRUE(production_.Requests().empty());
  // A copy, so the checks below do not depend on what Requests() returns staying alive.
  const auto seen = test_.Requests()[0];
  EXPECT_EQ(seen.Method, "POST");
  EXPECT_EQ(seen.Path, kPath);
  EXPECT_EQ(seen.Header("SOAPAction"), "http://purolator.com/pws/service/v1/GetFullEstimate");
  EXPECT_EQ(seen.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(seen.Header("Authorization"), "Basic " + helpers::EncodeBase64("pw-user:pw-pass"));
  EXPECT_NE(seen.Body.find("RequestContext"), std::string::npos) << seen.Body;
  // kParams names no shipping date, so the current day is expected.
  EXPECT_NE(seen.Body.find("<ShipmentDate>" + helpers::ZonedTime::Now().Date() + "</ShipmentDate>"),
            std::string::npos);
  // One package of 2.5 with weight_unit "lb" gives this total.
  EXPECT_NE(seen.Body.find("<TotalWeight><Value>2.5</Value><WeightUnit>lb</WeightUnit></TotalWeight>"),
            std::string::npos);

  ASSERT_EQ(Txns(d).Size(), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(t["url"].GetString(), test_.URL(kPath));
  // The mock answered 200, yet 0 is expected here: this field does not carry the HTTP status of
  // the exchange.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_EQ(t["request"].GetString(), seen.Body);
  EXPECT_EQ(t["response"].GetString(), test::Fixture("purolator/fixtures/estimate_full.xml"));
}

// Without "test" in the params the same request must go to the host set in ZV_PUROLATOR_HOST.
TEST_F(PurolatorEndToEnd, ProductionHostWithoutDebugMode) {
  production_.Enqueue(200, test::Fixture("purolator/fixtures/estimate_full.xml"));
  auto d = Run(WithDebugMode(false));
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(production_.Requests().size(), 1u);
  EXPECT_EQ(production_.Requests()[0].Path, kPath);
  EXPECT_TRUE(test_.Requests().empty());
  EXPECT_EQ(Txns(d)[0]["url"].GetString(), production_.URL(kPath));
}

TEST_F(PurolatorEndToEnd, BadAnswersAreOneEntryAndTheError) {
  const std::string fault =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
      "<faultcode>s:Client</faultcode><faultstring>The user is not authorised</faultstring></s:Fault>"
      "</s:Body></s:Envelope>";
  struct Case {
    const char* name;
    mock::Answer answer;
    std::string message;   // exact error message, or "" for any
    bool response_recorded;  // the body (or the part of it that arrived) reached the transaction
  };
  // A fault reports its faultstring, and an empty body falls back to the HTTP status, as in "HTTP
  // 503". The truncated answer has status 200 and must still fail, with the part that arrived kept
  // in the transaction.
  const Case cases[] = {
      {"SOAP fault", A(500, fault), "The user is not authorised", true},
      {"HTML error page", A(502, "", mock::Fault::kHtmlError), "", true},
      {"empty body with an error status", A(503, "", mock::Fault::kEmptyBody), "HTTP 503", false},
      {"truncated answer", A(200, test::Fixture("purolator/fixtures/estimate_full.xml"), mock::Fault::kCloseMidBody),
       "", true},
      {"no answer at all", A(200, "", mock::Fault::kNotHttp), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one mock, so each starts from a cleared one.
    test_.Clear();
    test_.Enqueue(c.answer);
    auto d = Run(WithDebugMode(true));
    ASSERT_EQ(Code(d), 500) << last_;
    const std::string message = d["meta"]["error_message"].GetString();
    if (!c.message.empty()) {
      EXPECT_EQ(message, c.message);
    }
    // Also covers the cases whose exact message is left open: some message must be given.
    EXPECT_FALSE(message.empty());
    // After a failed exchange, data is still an object, with null rates and a single error
    // repeating the message.
    ASSERT_TRUE(d["data"].IsObject()) << last_;
    EXPECT_TRUE(d["data"]["rates"].IsNull());
    ASSERT_EQ(d["data"]["errors"].Size(), 1u);
    EXPECT_EQ(d["data"]["errors"][0]["description"].GetString(), message);
    EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "");
    ASSERT_EQ(Txns(d).Size(), 1u);
    const auto& t = Txns(d)[0];
    EXPECT_NE(std::string(t["request"].GetString()).find("GetFullEstimateRequest"), std::string::npos);
    // Both sides are booleans: the recorded response must be empty exactly when response_recorded
    // is false.
    EXPECT_EQ(std::string(t["response"].GetString()).empty(), !c.response_recorded);
  }
}

// The missing package is noticed before anything is sent, so data itself is null here, unlike
// after a bad carrier answer.
TEST_F(PurolatorEndToEnd, NoPackageSendsNothing) {
  auto d = Run(R"({"username":"u","password":"p","debug":true})");
  EXPECT_EQ(Code(d), 500);
  EXPECT_STREQ(d["meta"]["error_message"].GetString(), "purolator rates need at least one package");
  EXPECT_TRUE(d["data"].IsNull());
  EXPECT_TRUE(test_.Requests().empty());
  EXPECT_TRUE(production_.Requests().empty());
}

// Three actions answer 200 without contacting the carrier; the other four are refused with
// "Unsupported action".
TEST_F(PurolatorEndToEnd, OtherActionsFollowTheStubRule) {
  struct Case {
    const char* action;
    int code;
  };
  for (const Case& c : {Case{"track", 200}, Case{"submitshipment", 200}, Case{"voidshipment", 200},
                        Case{"accountinfo", 500}, Case{"createmanifest", 500}, Case{"findlocations", 500},
                        Case{"purchasepostage", 500}}) {
    last_ = api::DoRequest(std::string(R"({"carrier":"purolator","action":")") + c.action + R"(","params":{}})");
    rapidjson::Document d;
    d.Parse(last_.c_str());
    EXPECT_EQ(d["meta"]["code"].GetInt(), c.code) << c.action << " " << last_;
    if (c.code == 500) {
      EXPECT_STREQ(d["meta"]["error_message"].GetString(), "Unsupported action");
    }
  }
  EXPECT_TRUE(test_.Requests().empty());
}

TEST_F(PurolatorEndToEnd, CredentialCanary) {
  const std::string user = "CanaryPuroUser31";
  const std::string pass = "CanaryPuroPass77";
  // Capture has to start before the first request, or its log lines would escape the search below.
  log::CaptureForTest(true);
  test_.Enqueue(200, test::Fixture("purolator/fixtures/estimate_full.xml"));
  // The second answer is a fault, so the error path is searched for the credentials as well as the
  // successful one.
  test_.Enqueue(500,
                "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>"
                "s:Client</faultcode><faultstring>denied</faultstring></s:Fault></s:Body></s:Envelope>");
  std::string outputs;
  for (int i = 0; i < 2; ++i) {
    auto d = Run(R"({"username":")" + user + R"(","password":")" + pass +
                 R"(","packages":[{"weight":1}],"debug":true,"test":true})");
    // Shows that the debug transaction is present, so the search of outputs covers it.
    EXPECT_EQ(Txns(d).Size(), 1u);
    outputs += last_;
  }
  // The credentials travel to the carrier, as basic authentication only...
  ASSERT_EQ(test_.Requests().size(), 2u);
  EXPECT_EQ(test_.Requests()[0].Header("Authorization"), "Basic " + helpers::EncodeBase64(user + ":" + pass));
  // ...and show nowhere else.
  const std::string logs = zv::test::EndLogCapture();
  // An empty capture would let the searches below pass without proving anything.
  EXPECT_FALSE(logs.empty());
  // Two entries, to match the two runs above.
  const std::string history = zv::test::HistoryText(api::RecentHistory(2));
  for (const std::string& secret : {user, pass}) {
    EXPECT_EQ(outputs.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    EXPECT_EQ(history.find(secret), std::string::npos) << secret;
    // The body is what the transaction records as its request, so the credentials must stay in the
    // header.
    EXPECT_EQ(test_.Requests()[0].Body.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace zv::purolator
