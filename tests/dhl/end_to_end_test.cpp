// Every "dhl" action once from request JSON to response JSON through the
// loopback mock carrier, the bad answers, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "dhl/express.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/support/paths.h"
#include "transport/http.h"

namespace zv::dhl {
namespace {

using zv::test::Code;
using zv::test::Txns;

// The qualified call reaches the shared loader; written without "test::" it would find this
// function again and recurse.
std::string Fixture(const std::string& name) { return test::Fixture("dhl/fixtures/" + name); }

// gtest builds a new object of this class for each test, so queued answers, recorded requests and
// last_ from one test are not seen by the next.
class DhlEndToEnd : public ::testing::Test {
 protected:
  // Username, password and account number can also be set in the environment. Clearing them leaves
  // the request JSON as the source of what the tests look for, and clearing the proxy variables
  // keeps calls to the loopback mock from being routed elsewhere.
  void SetUp() override {
    for (const char* v : {"ZV_DHL_USERNAME", "ZV_DHL_PASSWORD", "ZV_DHL_ACCOUNT_NUMBER", "HTTPS_PROXY", "https_proxy",
                          "ALL_PROXY", "all_proxy"})
      env_.Unset(v);
  }

  // Goes through the same path for each action and leaves the response text in last_, which failed
  // checks print and CredentialCanary searches.
  rapidjson::Document Run(const std::string& action, const std::string& params) {
    return zv::test::RunAction("dhl", action, params, last_);
  }

  // Tests for debug_information first, because rapidjson asserts when operator[] is given a name
  // the object lacks. A result of 0 therefore covers both a response without debug output and one
  // whose transactions are not an array.
  static size_t TransactionCount(const rapidjson::Document& d) {
    if (!d["meta"].HasMember("debug_information")) return 0;
    const auto& t = Txns(d);
    return t.IsArray() ? t.Size() : 0;
  }

  // Members are built in this order and destroyed in reverse, so environment changes made through
  // env_ outlast the mock and its scope.
  mock::ScopedEnv env_;
  mock::MockCarrier mock_;
  // Built from mock_, so it must stay declared below it: the mock then exists before the carrier
  // is pointed at it and is still alive when this scope ends.
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "dhl");
  std::string last_;
};

TEST_F(DhlEndToEnd, Rates) {
  // The answer has to be queued before Run, since the action calls the mock while Run is still
  // executing.
  mock_.Enqueue(200, Fixture("rate_quote_two_products.xml"), {{"Content-Type", "text/xml"}});
  auto d = Run("GetAllRates", R"({"username":"site-1","password":"Secret-Pw1","account_number":"951","debug":true,
      "ship_code":"H3B1A1","ship_country":"CA","to_country":"BE","to_code":"1060","weight_unit":"LBS",
      "packages":[{"weight":1},{"weight":3}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& rates = d["data"]["rates"];
  ASSERT_EQ(rates.Size(), 2u);
  EXPECT_STREQ(rates[0]["desc"].GetString(), "EXPRESS WORLDWIDE");
  EXPECT_STREQ(rates[0]["service_code"].GetString(), "D");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 208.02);

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/XMLShippingServlet");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_FALSE(seen[0].HasHeader("SOAPAction"));
  const std::string& body = seen[0].Body;
  // rfind with position 0 can match only at the start, so a result of 0 means that the body begins
  // with this text. The same idiom is used for the other prefix checks.
  EXPECT_EQ(body.rfind("<p:DCTRequest xmlns:p=\"http://www.dhl.com\"><GetQuote><Request><ServiceHeader>", 0), 0u)
      << body;
  // On the wire the password is in clear; only the recorded copy checked further down is masked.
  EXPECT_NE(body.find("<SiteID>site-1</SiteID><Password>Secret-Pw1</Password>"), std::string::npos);
  // The two packages are summed into one quote: weights 1 and 3 give ShipmentWeight 4 with
  // NumberOfPieces 2, and the request's LBS becomes LB.
  EXPECT_NE(body.find("<WeightUnit>LB</WeightUnit><NumberOfPieces>2</NumberOfPieces><ShipmentWeight>4</ShipmentWeight>"),
            std::string::npos)
      << body;

  ASSERT_EQ(TransactionCount(d), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(t["url"].GetString(), mock_.URL("/XMLShippingServlet"));
  // The record carries 0 here although the mock answered 200, so the HTTP status cannot be read
  // back from the debug output.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_EQ(t["duration"].GetInt64(), 0);
  std::string recorded = t["request"].GetString();
  EXPECT_NE(recorded.find("<Password>****</Password>"), std::string::npos) << recorded;
  // Searches the whole record, so a second copy of the password outside the masked element would
  // fail too.
  EXPECT_EQ(recorded.find("Secret-Pw1"), std::string::npos);
  EXPECT_EQ(t["response"].GetString(), Fixture("rate_quote_two_products.xml"));
}

TEST_F(DhlEndToEnd, TimeInTransit) {
  const std::string answer =
      "<res:DCTResponse xmlns:res=\"http://www.dhl.com\"><GetCapabilityResponse><Response><ServiceHeader>"
      "<MessageTime>2017-04-07T18:01:07.123-05:00</MessageTime></ServiceHeader></Response><BkgDetails>"
      "<QtdShp><GlobalProductCode>N</GlobalProductCode><LocalProductCode>N</LocalProductCode>"
      "<LocalProductName>DOMESTIC EXPRESS</LocalProductName><DeliveryDate>2017-04-11</DeliveryDate>"
      "<DeliveryTime>PT23H59M</DeliveryTime></QtdShp>"
      "<QtdShp><LocalProductCode>G</LocalProductCode><LocalProductName>ECONOMY</LocalProductName>"
      "<DeliveryDate>2017-04-14</DeliveryDate><DeliveryTime>PT10H30M</DeliveryTime></QtdShp>"
      "</BkgDetails></GetCapabilityResponse></res:DCTResponse>";
  mock_.Enqueue(200, answer);
  // Gives no packages and no weight, which makes the request fall back to the ShipmentWeight of 5
  // checked at the end.
  auto d = Run("timeintransit", R"({"test":true,"pickup_date":"2017-04-07","ship_code":"10001","to_code":"90210"})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"]["services"];
  ASSERT_EQ(s.Size(), 2u);
  EXPECT_STREQ(s[0]["desc"].GetString(), "DOMESTIC EXPRESS");
  EXPECT_STREQ(s[0]["service_code"].GetString(), "N");
  EXPECT_FALSE(s[0]["is_guaranteed"].GetBool());
  // The delivery date and time are counted as UTC: 2017-04-11 00:00 is 1491868800, and 23 h 59 min
  // add 86340, giving 1491955140. The -05:00 of the answer's MessageTime is not applied.
  EXPECT_EQ(s[0]["eta"].GetInt64(), 1491955140);
  EXPECT_STREQ(s[0]["formatted_eta"].GetString(), "Tue April 11 by 11:59 pm");
  EXPECT_STREQ(s[1]["formatted_eta"].GetString(), "Fri April 14 by 10:30 am");
  const std::string body = mock_.Requests().at(0).Body;
  EXPECT_NE(body.find("<GetCapability>"), std::string::npos);
  EXPECT_NE(body.find("<Date>2017-04-07</Date>"), std::string::npos);
  EXPECT_NE(body.find("<ShipmentWeight>5</ShipmentWeight>"), std::string::npos) << body;
}

TEST_F(DhlEndToEnd, Shipment) {
  mock_.Enqueue(200, Fixture("ship_success.xml"));
  // Names a customs value but no currency; the Dutiable element checked below then states USD.
  auto d = Run("submitshipment", R"({"password":"pw","account_number":"123456789","service":"P",
      "ship_country":"US","to_country":"BE","customs_value":100,"to_name":"IBM","to_addr1":"9 Business Park"})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& data = d["data"];
  // The air waybill number serves both as tracking number and as shipment id.
  EXPECT_STREQ(data["tracking_number"].GetString(), "0057714403");
  EXPECT_STREQ(data["shipment_id"].GetString(), "0057714403");
  ASSERT_EQ(data["packages"].Size(), 1u);
  EXPECT_STREQ(data["packages"][0]["label_format"].GetString(), "PDF");
  EXPECT_EQ(std::string(data["packages"][0]["label"].GetString()).rfind("JVBERi0", 0), 0u);
  const std::string body = mock_.Requests().at(0).Body;
  EXPECT_EQ(body.rfind("<p:ShipmentRequest schemaVersion=\"1.0\" xmlns:p=\"http://www.dhl.com\">", 0), 0u) << body;
  EXPECT_NE(body.find("<Dutiable><DeclaredValue>100</DeclaredValue><DeclaredCurrency>USD</DeclaredCurrency>"
                      "</Dutiable>"),
            std::string::npos)
      << body;
}

// Each case damages one field of a good booking answer. The action must still return 200 with the
// waybill and label, and report the field as a single entry in errors, because failing the
// response would hide a shipment that exists.
TEST_F(DhlEndToEnd, BookingWithAnUnreadableFieldKeepsTheWaybill) {
  struct Case {
    const char* from;
    const char* to;
    // Text the error description must contain, so the entry tells which field could not be read.
    const char* field;
  } cases[] = {
      {"<MessageTime>2018-02-27T08:08:49+01:00</MessageTime>", "<MessageTime>27/02/2018 08:08</MessageTime>",
       "MessageTime"},
      {"<Weight>2.00</Weight>\n            <PackageType>", "<Weight>2.00 </Weight>\n            <PackageType>",
       "Weight"},
  };
  for (const auto& c : cases) {
    std::string answer = Fixture("ship_success.xml");
    // If the fixture no longer holds the text, find gives npos and replace throws
    // std::out_of_range, so a changed fixture fails the test instead of sending an undamaged
    // answer. The line break and spaces in the Weight case are part of the match and pick the
    // Weight that stands right before PackageType.
    answer.replace(answer.find(c.from), std::string(c.from).size(), c.to);
    mock_.Enqueue(200, answer);
    auto d = Run("submitshipment", R"({"debug":true})");
    ASSERT_EQ(Code(d), 200) << last_;
    const auto& data = d["data"];
    EXPECT_STREQ(data["tracking_number"].GetString(), "0057714403");
    ASSERT_EQ(data["packages"].Size(), 1u);
    EXPECT_EQ(std::string(data["packages"][0]["label"].GetString()).rfind("JVBERi0", 0), 0u);
    ASSERT_EQ(data["errors"].Size(), 1u);
    EXPECT_NE(std::string(data["errors"][0]["description"].GetString()).find(c.field), std::string::npos);
    EXPECT_EQ(TransactionCount(d), 1u);
  }
}

TEST_F(DhlEndToEnd, ShipmentErrorAnswer) {
  mock_.Enqueue(200, Fixture("ship_validate_error.xml"));
  // An error answer that can be read is a result, not a failure: the response code stays 200, the
  // carrier's condition goes into errors, and tracking_number is present but empty.
  auto d = Run("submitshipment", R"({"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "PLT006");
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "");
  EXPECT_EQ(TransactionCount(d), 1u);
}

// The answer's status reaches the booking's reader: a refusal answered
// with a 5xx status may have booked all the same.
TEST_F(DhlEndToEnd, ShipmentRefusalWithAServerStatus) {
  // The HTTP status is 503 while the body's own ConditionCode is 500. The code expected below is
  // the one from the body, which shows that the two are kept apart.
  mock_.Enqueue(503, "<res:ShipmentValidateErrorResponse xmlns:res=\"http://www.dhl.com\"><Response><Status>"
                     "<Condition><ConditionCode>500</ConditionCode><ConditionData>Service unavailable</ConditionData>"
                     "</Condition></Status></Response></res:ShipmentValidateErrorResponse>");
  auto d = Run("submitshipment", R"({"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "500");
  // The carrier's text comes first and the warning is appended to it, so the reason for the
  // refusal is not lost.
  EXPECT_EQ(std::string(d["data"]["errors"][0]["description"].GetString()),
            "Service unavailable" + std::string(transport::kMayHaveActed));
}

TEST_F(DhlEndToEnd, Track) {
  mock_.Enqueue(200, Fixture("track_three_awbs.xml"));
  // The fixture holds several air waybills and this is not its first one, so the shipment_id and
  // the single package below show that the requested number selects the entry.
  auto d = Run("track", R"({"tracking_number":"7740842550"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["shipment_id"].GetString(), "7740842550");
  ASSERT_EQ(d["data"]["packages"].Size(), 1u);
  EXPECT_STREQ(d["data"]["packages"][0]["activity"][0]["status_code"].GetString(), "PU");
  const std::string body = mock_.Requests().at(0).Body;
  EXPECT_NE(body.find("<AWBNumber>7740842550</AWBNumber><LevelOfDetails>ALL_CHECK_POINTS</LevelOfDetails>"),
            std::string::npos)
      << body;
}

TEST_F(DhlEndToEnd, CarrierErrorAnswerIsAnEntry) {
  mock_.Enqueue(200, Fixture("track_error_response.xml"));
  auto d = Run("track", R"({"tracking_number":"1","debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "111");
  EXPECT_STREQ(d["data"]["errors"][0]["type"].GetString(), "");
  EXPECT_EQ(TransactionCount(d), 1u);

  // The second answer is queued only after the first Run has used its own, so each action meets
  // the error answer meant for it.
  mock_.Enqueue(200, Fixture("rate_error_parsing.xml"));
  auto r = Run("getallrates", R"({"debug":true})");
  ASSERT_EQ(Code(r), 200) << last_;
  EXPECT_STREQ(r["data"]["errors"][0]["code"].GetString(), "111");
}

TEST_F(DhlEndToEnd, QuoteNoteWithSeveralConditions) {
  mock_.Enqueue(200,
                "<res:DCTResponse xmlns:res=\"http://www.dhl.com\"><GetQuoteResponse><Note><ActionStatus>Failure"
                "</ActionStatus><Condition><ConditionCode>420505</ConditionCode><ConditionData>The destination "
                "postal code is invalid</ConditionData></Condition><Condition><ConditionCode>410301</ConditionCode>"
                "<ConditionData>No product available</ConditionData></Condition></Note></GetQuoteResponse>"
                "</res:DCTResponse>");
  auto d = Run("getallrates", R"({"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& errors = d["data"]["errors"];
  // Both conditions of the one note become entries, in answer order; keeping just the last would
  // report "No product available" and lose the postal code as the cause.
  ASSERT_EQ(errors.Size(), 2u) << last_;
  EXPECT_STREQ(errors[0]["code"].GetString(), "420505");
  EXPECT_STREQ(errors[0]["description"].GetString(), "The destination postal code is invalid");
  EXPECT_STREQ(errors[1]["code"].GetString(), "410301");
}

// Crosses each unusable answer with four actions. Unlike a readable carrier error, which gives 200
// with entries, these give code 500 and null data, yet the exchange is still recorded so that the
// answer can be inspected.
TEST_F(DhlEndToEnd, BadAnswers) {
  struct Case {
    mock::Answer answer;
    const char* label;
  } cases[] = {
      {{.Status = 500, .Mode = mock::Fault::kEmptyBody}, "empty body"},
      {{.Status = 502, .Mode = mock::Fault::kHtmlError}, "html page"},
      {{.Status = 200, .Mode = mock::Fault::kGarbage}, "garbage"},
      {{.Status = 200, .Body = "<DCTResponse><GetQuoteResponse><BkgDetails><QtdShp><ShippingCharge>1"}, "truncated"},
      {{.Status = 200, .Body = "<DCTResponse><GetQuoteResponse><BkgDetails><QtdShp><ShippingCharge>n/a"
                               "</ShippingCharge></QtdShp></BkgDetails></GetQuoteResponse></DCTResponse>"},
       "bad number"},
      {{.Status = 500,
        .Headers = {{"Content-Type", "text/xml"}},
        .Body = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Internal Error</faultstring>"
                "</soapenv:Fault></soapenv:Body></soapenv:Envelope>"},
       "soap fault"},
  };
  for (auto& c : cases) {
    for (const char* action : {"getallrates", "timeintransit", "submitshipment", "track"}) {
      // Queued inside the inner loop because each action makes its own request and uses up one
      // answer.
      mock_.Enqueue(c.answer);
      auto d = Run(action, R"({"debug":true})");
      std::string what = std::string(c.label) + " / " + action;
      // The labels are turned into std::string because comparing two const char* would compare
      // addresses, not text.
      if (std::string(c.label) == "bad number" && std::string(action) != "getallrates") {
        // Only the quote answer's record holds that element: for the others
        // it is a well-formed answer without their elements.
        EXPECT_EQ(Code(d), 200) << what << last_;
        continue;
      }
      EXPECT_EQ(Code(d), 500) << what << last_;
      EXPECT_TRUE(d["data"].IsNull()) << what;
      // The answer did arrive, so it is recorded even though it could not be read; compare
      // TransportFailureRecordsNothing.
      EXPECT_EQ(TransactionCount(d), 1u) << what;
      // Only a booking's unreadable answer leaves its outcome unknown.
      EXPECT_EQ(zv::test::Message(d).ends_with(transport::kMayHaveActed), std::string(action) == "submitshipment")
          << what << ": " << zv::test::Message(d);
    }
  }
}

// A booking whose answer is cut off is recorded as far as it arrived, and
// its error says the carrier may have booked; one refused before sending
// does not.
TEST_F(DhlEndToEnd, BookingTransportFailures) {
  // Kept whole so that the recorded fragment can be compared with what the mock was given to send.
  const std::string booked = Fixture("ship_success.xml");
  mock_.Enqueue({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = booked,
                 .Mode = mock::Fault::kCloseMidBody});
  auto d = Run("submitshipment", R"({"debug":true})");
  EXPECT_EQ(Code(d), 500) << last_;
  EXPECT_TRUE(d["data"].IsNull());
  EXPECT_TRUE(zv::test::Message(d).ends_with(transport::kMayHaveActed)) << zv::test::Message(d);
  ASSERT_EQ(TransactionCount(d), 1u);
  const std::string partial = Txns(d)[0]["response"].GetString();
  // Needed beside the prefix check, which an empty string would also pass.
  EXPECT_FALSE(partial.empty());
  EXPECT_EQ(booked.rfind(partial, 0), 0u);

  // Declared inside the test, so it overrides the fixture's carrier address for the rest of this
  // body only. Both host variables point to a loopback port where no listener is expected, so the
  // connection is refused whichever host the action picks.
  mock::ScopedEnv unreachable("ZV_DHL_HOST", "https://127.0.0.1:1");
  unreachable.Set("ZV_DHL_TEST_HOST", "https://127.0.0.1:1");
  auto refused = Run("submitshipment", R"({"debug":true})");
  EXPECT_EQ(Code(refused), 500) << last_;
  // Looks for the warning anywhere in the message, not just at its end: nothing was sent, so the
  // carrier cannot have booked.
  EXPECT_EQ(zv::test::Message(refused).find(transport::kMayHaveActed), std::string::npos)
      << zv::test::Message(refused);
  EXPECT_EQ(TransactionCount(refused), 0u);
}

TEST_F(DhlEndToEnd, TransportFailureRecordsNothing) {
  // The connection closes before any byte of an answer. With nothing received there is no
  // transaction, whereas the cut-off booking answer above leaves one.
  mock_.Enqueue({.Status = 200, .Mode = mock::Fault::kCloseNoAnswer});
  auto d = Run("track", R"({"debug":true})");
  EXPECT_EQ(Code(d), 500) << last_;
  EXPECT_TRUE(d["data"].IsNull());
  EXPECT_EQ(TransactionCount(d), 0u);
}

TEST_F(DhlEndToEnd, StubbedActions) {
  // These actions succeed with null data without contacting the carrier. An unsupported one such
  // as accountinfo differs by returning code 500 and an error message.
  for (const char* action : {"voidshipment", "createpickup", "addressvalidate"}) {
    auto d = Run(action, "{}");
    EXPECT_EQ(Code(d), 200) << action << last_;
    EXPECT_TRUE(d["data"].IsNull()) << action;
  }
  auto d = Run("accountinfo", "{}");
  EXPECT_EQ(Code(d), 500);
  EXPECT_STREQ(d["meta"]["error_message"].GetString(), "Unsupported action");
  // Covers the four runs above together, so neither the stubs nor the unsupported action may send
  // a request.
  EXPECT_TRUE(mock_.Requests().empty());
}

// Sends one recognisable password through four actions and searches the places where it could
// leak: the response, the history entry with its transactions, and the log.
TEST_F(DhlEndToEnd, CredentialCanary) {
  const std::string pass = "CanaryPass9b2c";
  // Must be switched on before the first Run, or log lines written by the actions would escape the
  // check at the end.
  log::CaptureForTest(true);
  // The timeintransit row uses an error answer, so the masking is also tried where the carrier
  // reports a problem.
  const char* fixtures[][2] = {{"getallrates", "rate_quote_two_products.xml"},
                               {"timeintransit", "rate_error_parsing.xml"},
                               {"submitshipment", "ship_success.xml"},
                               {"track", "track_three_awbs.xml"}};
  for (const auto& f : fixtures) {
    mock_.Enqueue(200, Fixture(f[1]));
    // The password is spliced between two raw strings; the second one starts with the quote that
    // closes the password value.
    auto d = Run(f[0], R"({"username":"CanarySite","password":")" + pass + R"(","debug":true})");
    EXPECT_EQ(Code(d), 200) << f[0] << last_;
    EXPECT_EQ(last_.find(pass), std::string::npos) << f[0];
    // Reads only the newest entry, so it has to happen before the next Run adds another. The size
    // is asserted first because the checks index element 0.
    auto history = api::RecentHistory(1);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Request.find(pass), std::string::npos);
    EXPECT_EQ(history[0].Response.find(pass), std::string::npos);
    for (const auto& t : history[0].Transactions) EXPECT_EQ(t.Request.find(pass), std::string::npos);
  }
  // The password does reach the carrier.
  for (const auto& r : mock_.Requests()) EXPECT_NE(r.Body.find("<Password>" + pass + "</Password>"), std::string::npos);
  // Ends the capture only after the last action, so that the text holds the log of all four runs.
  std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(logged.find(pass), std::string::npos);
}

}  // namespace
}  // namespace zv::dhl

namespace zv::dhl {
namespace {

// Checks the address choice alone, without the mock. The variables are cleared first so that the
// built-in hosts show, then set to see them replaced.
TEST(DhlEndpoint, DebugModeChoosesTheTestHost) {
  mock::ScopedEnv env;
  env.Unset("ZV_DHL_HOST");
  env.Unset("ZV_DHL_TEST_HOST");
  EXPECT_EQ(EndpointAddress(false), "https://xmlpi-ea.dhl.com/XMLShippingServlet");
  EXPECT_EQ(EndpointAddress(true), "https://xmlpitest-ea.dhl.com/XMLShippingServlet");
  // The variable holds scheme, host and port; the servlet path is appended to it just as to the
  // built-in host. The two ports differ so that a swap of the hosts would be noticed.
  env.Set("ZV_DHL_HOST", "https://127.0.0.1:9001");
  env.Set("ZV_DHL_TEST_HOST", "https://127.0.0.1:9002");
  EXPECT_EQ(EndpointAddress(false), "https://127.0.0.1:9001/XMLShippingServlet");
  EXPECT_EQ(EndpointAddress(true), "https://127.0.0.1:9002/XMLShippingServlet");
}

}  // namespace
}  // namespace zv::dhl
