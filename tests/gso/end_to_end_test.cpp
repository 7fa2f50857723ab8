// The "gso" actions from request JSON to response JSON through the loopback
// mock carrier, the bad answers, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "transport/http.h"

namespace zv::gso {
namespace {

using zv::test::Code;
using zv::test::Txns;

// Used on both sides: in the answers the mock gives, and in the SOAPAction and
// AuthenticationHeader expected in what was sent.
constexpr const char* kNS = "http://gso.com/GsoShipWS";

// Puts the text into a SOAP 1.1 envelope without escaping it, so the caller must pass well-formed
// XML or nothing.
std::string Envelope(const std::string& body) {
  return R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)" + body +
         "</soap:Body></soap:Envelope>";
}
// Builds both wrapper names from the operation: "VoidShipment" gives VoidShipmentResponse around
// VoidShipmentResult. The operation must therefore be the one that the action under test calls.
std::string ResultAnswer(const std::string& op, const std::string& inner) {
  return Envelope("<" + op + "Response xmlns=\"" + kNS + "\"><" + op + "Result>" + inner + "</" + op + "Result></" + op +
                  "Response>");
}

// Gives each test its own mock carrier and points the "gso" actions at it. A test queues its
// answers first, then runs the action, then looks at the response and at what the mock received.
class GsoEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes away credentials set in the environment, so that a test depends only on those in its
    // request.
    for (const char* v : {"ZV_GSO_USERNAME", "ZV_GSO_PASSWORD", "ZV_GSO_ACCOUNT_NUMBER"}) env_.Unset(v);
  }
  // Also fills last_, which the tests print when a check fails.
  rapidjson::Document Run(const std::string& action, const std::string& params) {
    return zv::test::RunAction("gso", action, params, last_);
  }

  // The order of these members matters: scope_ is built from mock_, so mock_ must come first.
  // Destruction runs in reverse, so the redirection ends while the mock still exists.
  mock::ScopedEnv env_;
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "gso");
  std::string last_;
};

// JSON members without braces, as a test may add its own after them. The password is a text that
// occurs nowhere else, so finding it in a record or log proves a leak.
constexpr const char* kCreds = R"("username":"gso-user","password":"S3cr3t-Gso","account_number":"50123","debug":true)";

// Checks the password in two places: the body sent to the carrier must hold it in full, and the
// transaction returned to the caller must show asterisks instead.
TEST_F(GsoEndToEnd, RatesCarryTheHeaderAndMaskThePassword) {
  // Queued before the action runs, because the call inside Run needs an answer at once.
  mock_.Enqueue(200,
                ResultAnswer("GetShippingRatesAndTimes",
                             "<DeliveryServices><DeliveryService><ServiceCode>PDS</ServiceCode><ServiceDescription>"
                             "Priority</ServiceDescription><ShipmentCharges><TotalCharge>9.5</TotalCharge>"
                             "</ShipmentCharges></DeliveryService></DeliveryServices><Result><Code>0</Code></Result>"),
                {{"Content-Type", "text/xml"}});
  auto d = Run("getallrates", std::string("{") + kCreds + R"(,"ship_code":"90001","to_code":"94105","test":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  // Guards the index below, which must not be used on an empty array.
  ASSERT_EQ(d["data"]["rates"].Size(), 1u);
  EXPECT_DOUBLE_EQ(d["data"]["rates"][0]["rate"].GetDouble(), 9.5);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // One endpoint: debug mode changes nothing.
  EXPECT_EQ(seen[0].Path, "/gsoshipws1.0/gsoshipws.asmx");
  EXPECT_EQ(seen[0].Header("SOAPAction"), std::string(kNS) + "/GetShippingRatesAndTimes");
  EXPECT_NE(seen[0].Body.find(std::string("<AuthenticationHeader xmlns=\"") + kNS +
                              "\"><UserName>gso-user</UserName><Password>S3cr3t-Gso</Password></AuthenticationHeader>"),
            std::string::npos)
      << seen[0].Body;
  std::string recorded = Txns(d)[0]["request"].GetString();
  EXPECT_EQ(recorded.find("S3cr3t-Gso"), std::string::npos);
  EXPECT_NE(recorded.find("<UserName>gso-user</UserName><Password>****</Password>"), std::string::npos) << recorded;
  EXPECT_STREQ(Txns(d)[0]["url"].GetString(), mock_.URL("/gsoshipws1.0/gsoshipws.asmx").c_str());
  // Not the HTTP status: the mock answered with 200, and the transaction holds 0.
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
}

// Whatever the carrier answers, the action itself returns code 200 and reports the trouble as one
// entry in data, with the exchange beside it.
TEST_F(GsoEndToEnd, FaultIsAnEntryWithTheTransaction) {
  std::string fault = Envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Login failed</faultstring>"
                               "</soap:Fault>");
  mock_.Enqueue(500, fault);
  auto d = Run("getallrates", std::string("{") + kCreds + "}");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "Login failed");
  // The whole fault is kept, although only its faultstring becomes the description.
  EXPECT_STREQ(Txns(d)[0]["response"].GetString(), fault.c_str());

  // An empty body with status 200 is not a fault, so the entry has a text of its own. The single
  // transaction shows that the list starts anew with each run.
  mock_.Enqueue(200, "");
  d = Run("getallrates", std::string("{") + kCreds + "}");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "the carrier's answer holds no rates");
  EXPECT_EQ(Txns(d).Size(), 1u);

  mock::Answer html;
  html.Status = 502;
  html.Mode = mock::Fault::kHtmlError;
  mock::Answer cut;
  cut.Body = fault;
  cut.Mode = mock::Fault::kCloseMidBody;
  // One answer is an HTML error page and one breaks off in the middle. Neither may be taken for a
  // void, so the status stays empty.
  for (const mock::Answer& a : {html, cut}) {
    mock_.Enqueue(a);
    d = Run("voidshipment", std::string("{") + kCreds + R"(,"shipment_id":"S1"})");
    ASSERT_EQ(Code(d), 200) << last_;
    EXPECT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_STREQ(d["data"]["status"].GetString(), "");
    EXPECT_EQ(Txns(d).Size(), 1u);
  }
}

// Compares the number sent to the carrier with the number that comes back: the request holds a
// generated one, but the caller gets the carrier's GSO9.
TEST_F(GsoEndToEnd, ShipmentSendsAFreshTrackingNumber) {
  std::string answer = ResultAnswer("SubmitShipment",
                                    "<SubmitShipmentInfo><TrackingNumber>GSO9</TrackingNumber></SubmitShipmentInfo>"
                                    "<ShipmentCharges><TotalCharge>11</TotalCharge></ShipmentCharges>"
                                    "<Label><Thermal>^XA^XZ</Thermal></Label><Result><Code>0</Code></Result>");
  mock_.Enqueue(200, answer);
  mock_.Enqueue(200, answer);
  auto d = Run("submitshipment", std::string("{") + kCreds + R"(,"image_type":"zpl","packages":[{"weight":2}]})");
  // Sends nothing but the credentials, so its body shows the default weight of 5, where the first
  // request has 2.
  Run("submitshipment", std::string("{") + kCreds + "}");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "GSO9");
  EXPECT_STREQ(d["data"]["packages"][0]["label_format"].GetString(), "application/zpl");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  // Cuts out the text between the tags, where 16 is the length of the opening tag. With the
  // opening tag at 0 and the closing tag at 36, the length is 36 - 0 - 16 = 20. Without an opening
  // tag the result is empty, and the length check below fails.
  auto tracking = [](const std::string& body) {
    auto b = body.find("<TrackingNumber>"), e = body.find("</TrackingNumber>");
    return b == std::string::npos ? std::string() : body.substr(b + 16, e - b - 16);
  };
  EXPECT_EQ(tracking(seen[0].Body).size(), 20u);
  EXPECT_NE(tracking(seen[0].Body), tracking(seen[1].Body));
  EXPECT_NE(seen[0].Body.find("<Type>ZPL2_LONG_LABEL</Type>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<Weight>2</Weight>"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<Weight>5</Weight>"), std::string::npos);
}

// A shipment or void whose answer is cut off may have been made: the entry
// says so and the exchange keeps what arrived. Refused before anything was
// sent, the entry keeps the transport's own text.
TEST_F(GsoEndToEnd, ChangesThatMayHaveBeenMadeSaySo) {
  // Written out here, not taken from the transport code, so that a change to the wording the
  // caller sees is noticed.
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  const std::string shipped = ResultAnswer(
      "SubmitShipment", "<SubmitShipmentInfo><TrackingNumber>GSO9</TrackingNumber></SubmitShipmentInfo>"
                        "<Label><Thermal>^XA^XZ</Thermal></Label><Result><Code>0</Code></Result>");
  const std::string voided = ResultAnswer("VoidShipment", "<Result><Code>0</Code></Result>");
  struct Case {
    const char* action;
    std::string answer;
  } cases[] = {{"submitshipment", shipped}, {"voidshipment", voided}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    mock_.Enqueue(zv::test::A(200, c.answer, mock::Fault::kCloseMidBody));
    auto d = Run(c.action, std::string("{") + kCreds + R"(,"shipment_id":"GSO9"})");
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    std::string entry = d["data"]["errors"][0]["description"].GetString();
    // The entry must be longer than the ending: a reason has to stand before it.
    EXPECT_TRUE(entry.size() > may_have_acted.size() && entry.ends_with(may_have_acted)) << entry;
    ASSERT_EQ(Txns(d).Size(), 1u);
    // The mock closes the connection after half of the body, rounded down, and exactly that half
    // must be in the transaction.
    EXPECT_EQ(std::string(Txns(d)[0]["response"].GetString()), c.answer.substr(0, c.answer.size() / 2));
  }
  // Points the actions at a plain http address, which the transport refuses before it sends
  // anything. It stays set to the end of the test, so the loop above must run first.
  mock::ScopedEnv plain("ZV_GSO_HOST", "http://127.0.0.1:" + std::to_string(mock_.Port()));
  for (const Case& c : cases) {
    auto d = Run(c.action, std::string("{") + kCreds + R"(,"shipment_id":"GSO9"})");
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_EQ(std::string(d["data"]["errors"][0]["description"].GetString()).find("may have acted"),
              std::string::npos)
        << last_;
  }
  // One request for each action in the first loop. The refused calls never reached the mock.
  EXPECT_EQ(mock_.Requests().size(), 2u);
}

// A shipment or void the carrier refuses with a 5xx status may still have
// been made; the same refusal with a 4xx status is plain.
TEST_F(GsoEndToEnd, RefusalsWithA5xxStatusLeaveTheChangeOpen) {
  const std::string refusal = "<Result><Code>4</Code><Message>Try again later</Message></Result>";
  for (const char* action : {"submitshipment", "voidshipment"}) {
    // The answer must be named after the SOAP operation, not after the action.
    const std::string op = std::string(action) == "submitshipment" ? "SubmitShipment" : "VoidShipment";
    for (int status : {503, 400}) {
      SCOPED_TRACE(std::string(action) + " " + std::to_string(status));
      mock_.Enqueue(status, ResultAnswer(op, refusal));
      auto d = Run(action, std::string("{") + kCreds + R"(,"shipment_id":"GSO9"})");
      ASSERT_EQ(Code(d), 200) << last_;
      ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
      // The carrier's message is the same for both statuses. Only for 503 is the may-have-acted
      // text added to it.
      EXPECT_EQ(d["data"]["errors"][0]["description"].GetString(),
                status == 503 ? transport::MayHaveActed("Try again later") : std::string("Try again later"));
    }
  }
}

// The request carries the credentials, yet tracking must not pass them on: the header element is
// still sent, but with nothing inside.
TEST_F(GsoEndToEnd, TrackSendsNoCredentials) {
  mock_.Enqueue(200, ResultAnswer("TrackShipment", "<Result><Code>0</Code><Message/></Result>"));
  auto d = Run("track", std::string("{") + kCreds + R"(,"tracking_number":"GSO9"})");
  ASSERT_EQ(Code(d), 200) << last_;
  // The null check comes first because Empty() may be called only on an array.
  EXPECT_TRUE(d["data"]["errors"].IsNull() || d["data"]["errors"].Empty());
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Body.find("gso-user"), std::string::npos);
  EXPECT_EQ(seen[0].Body.find("S3cr3t-Gso"), std::string::npos);
  EXPECT_NE(seen[0].Body.find(std::string("<AuthenticationHeader xmlns=\"") + kNS + "\"></AuthenticationHeader>"),
            std::string::npos)
      << seen[0].Body;
  EXPECT_NE(seen[0].Body.find("<SearchType>TRACKINGNUM</SearchType><SearchValue>GSO9</SearchValue>"),
            std::string::npos);
}

// A void reports its result as the texts "Voided" and "1", and the shipment id of the request is
// sent as the TrackingNumber.
TEST_F(GsoEndToEnd, VoidAndTheStubRule) {
  mock_.Enqueue(200, ResultAnswer("VoidShipment", "<Result><Code>0</Code><Message/></Result>"));
  auto d = Run("voidshipment", std::string("{") + kCreds + R"(,"shipment_id":"GSO9"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["status"].GetString(), "Voided");
  EXPECT_STREQ(d["data"]["status_code"].GetString(), "1");
  EXPECT_NE(mock_.Requests()[0].Body.find("<TrackingNumber>GSO9</TrackingNumber>"), std::string::npos);
  // The two actions here need no answer from the mock: createpickup succeeds with null data, while
  // findlocations is answered with code 500.
  d = Run("createpickup", "{}");
  EXPECT_EQ(Code(d), 200);
  EXPECT_TRUE(d["data"].IsNull());
  d = Run("findlocations", "{}");
  EXPECT_EQ(Code(d), 500);
}

// Searches the log, the history and the recorded transactions for the password after two answers
// that hold no result.
TEST_F(GsoEndToEnd, CredentialsNeverRecorded) {
  // Must be on before the first action, or its log lines would be missed.
  log::CaptureForTest(true);
  mock_.Enqueue(200, Envelope(""));  // an empty Body is logged with the envelope
  mock_.Enqueue(200, "");
  auto d = Run("getallrates", std::string("{") + kCreds + "}");
  Run("voidshipment", std::string("{") + kCreds + "}");
  // Ends the capture before the first ASSERT, which could leave the test early.
  std::string logs = zv::test::EndLogCapture();
  ASSERT_EQ(Code(d), 200);
  EXPECT_EQ(logs.find("S3cr3t-Gso"), std::string::npos) << logs;
  // Two entries, one for each action run above.
  for (const auto& h : api::RecentHistory(2)) {
    EXPECT_EQ(h.Request.find("S3cr3t-Gso"), std::string::npos);
    EXPECT_EQ(h.Response.find("S3cr3t-Gso"), std::string::npos);
    for (const auto& t : h.Transactions) EXPECT_EQ(t.Request.find("S3cr3t-Gso"), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::gso
