// The "ontrac" actions from request JSON to response JSON through the
// loopback mock carrier, the bad answers, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "transport/mask.h"

namespace zv::ontrac {
namespace {

using zv::test::Code;
using zv::test::Txns;

// Fixture for the tests below. The test framework builds a new one for each test, so queued
// answers, the mock's request log and last_ start fresh, and the request counts asserted below
// include nothing from another test.
class OnTracEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Account values or proxies set in the developer's shell could change which credentials are
    // used or where requests go. The proxy names are cleared in both cases because environment
    // names are case-sensitive on Unix.
    for (const char* v : {"ZV_ONTRAC_USERNAME", "ZV_ONTRAC_PASSWORD", "ZV_ONTRAC_ACCOUNT_NUMBER", "HTTPS_PROXY",
                          "https_proxy", "ALL_PROXY", "all_proxy"})
      env_.Unset(v);
    // These two values turn up in the request paths that test mode is expected to build:
    // /V2/37/...?pw=testpass.
    env_.Set("ZV_ONTRAC_TEST_ACCOUNT", "37");
    env_.Set("ZV_ONTRAC_TEST_PASSWORD", "testpass");
  }

  rapidjson::Document Run(const std::string& action, const std::string& params) {
    return zv::test::RunAction("ontrac", action, params, last_);
  }
  // Returns the decoded value of the first query parameter with this exact name. For
  // "/a?x=1&pw=p%26w" and "pw", the scan starts at '?', skips x=1, stops at '&' and returns "p&w".
  static std::string QueryValue(const std::string& path, const std::string& name) {
    auto q = path.find('?');
    std::string key = name + "=";
    // The index rests on a separator ('?' or '&') and the name is compared just after it, so "pw"
    // cannot match the tail of a longer name. Without a '?' the index starts as npos and the loop
    // is skipped.
    for (size_t at = q; at != std::string::npos && at < path.size(); at = path.find('&', at + 1)) {
      if (path.compare(at + 1, key.size(), key) == 0) {
        size_t b = at + 1 + key.size(), e = path.find('&', b);
        std::string raw = path.substr(b, e == std::string::npos ? std::string::npos : e - b);
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
          // A decoded character is appended and not looked at again, so "%2B" gives a literal plus
          // while a bare '+' gives a space.
          if (raw[i] == '+') out += ' ';
          else if (raw[i] == '%' && i + 2 < raw.size()) {
            // The bound in the condition guarantees two characters after the '%'. They are read as
            // hex, so "%26" becomes '&'; stoi throws if they do not start with a hex digit, which
            // fails the test.
            out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own increment this steps over all three characters of the
            // escape.
            i += 2;
          } else out += raw[i];
        }
        return out;
      }
    }
    // A marker rather than "", so that a missing parameter can be told from one sent with an empty
    // value.
    return "<absent>";
  }

  mock::ScopedEnv env_;
  mock::MockCarrier mock_;
  // Declared after mock_ because it is initialised from it. Members are destroyed in reverse
  // order, so this one also goes before the mock it points to.
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "ontrac");
  std::string last_;
};

constexpr const char* kRateAnswer =
    "<OnTracRateResponse><Shipments><Shipment><Rates><Rate><BilledWeight>21</BilledWeight>"
    "<TotalCharge>14.75</TotalCharge><Service>C</Service><ExpectedDeliveryDate>20170410</ExpectedDeliveryDate>"
    "<TransitDays>2</TransitDays></Rate></Rates></Shipment></Shipments></OnTracRateResponse>";

TEST_F(OnTracEndToEnd, RatesWithSpecialPassword) {
  // The answer has to be queued before Run, which makes the request and reads the answer in one
  // call.
  mock_.Enqueue(200, kRateAnswer, {{"Content-Type", "text/xml"}});
  auto d = Run("getallrates",
               R"({"account_number":"41","password":"p&w% d=S3cr3t","ship_code":"90001","to_code":"94105","debug":true,)"
               R"("packages":[{"weight":20.2,"length":5,"width":7,"height":7}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& r = d["data"]["rates"][0];
  EXPECT_STREQ(r["desc"].GetString(), "Ground");
  EXPECT_DOUBLE_EQ(r["rate"].GetDouble(), 14.75);
  EXPECT_EQ(r["delivery_days"].GetInt(), 2);
  EXPECT_STREQ(r["est_delivery_time"].GetString(), "2017-04-10T00:00:00-00:00");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "GET");
  // rfind with position 0 is a "starts with" test. The account number is part of the path, and the
  // password is the first query parameter.
  EXPECT_EQ(seen[0].Path.rfind("/OnTracWebServices/OnTracServices.svc/V2/41/rates?pw=", 0), 0u) << seen[0].Path;
  // The password holds '&', '%', a space and '='. It comes back whole only if it was escaped: a
  // raw '&' would end the value after "p".
  EXPECT_EQ(QueryValue(seen[0].Path, "pw"), "p&w% d=S3cr3t");
  std::string packages = QueryValue(seen[0].Path, "packages");
  // The generated first field differs from the literal tail, so this checks the total length and
  // the next line the prefix. In the tail, weight 20.2 is written with two decimals as 20.20 and
  // the sides as 5X7X7.
  EXPECT_EQ(packages.size(), 48 + std::string(";90001;94105;false;0.00;false;0.00;20.20;5X7X7;;0;0").size()) << packages;
  EXPECT_EQ(packages.rfind("Zolverastone-", 0), 0u);
  // The recorded URL is the one requested, password masked.
  std::string url = Txns(d)[0]["url"].GetString();
  // Applying the mask to the URL the mock saw must give the recorded one, so nothing but the
  // password may differ. The next check looks for the stars themselves, because this equality
  // would also hold if masking changed nothing.
  EXPECT_EQ(url, transport::MaskQueryValue(mock_.URL(seen[0].Path), "pw"));
  EXPECT_NE(url.find("pw=****&packages=Zolverastone-"), std::string::npos) << url;
  EXPECT_STREQ(Txns(d)[0]["request"].GetString(), "");
}

// No answer is queued: the request is refused before the carrier is contacted, and the empty
// request log proves it.
TEST_F(OnTracEndToEnd, RatesWithoutPackagesSendNothing) {
  auto d = Run("getallrates", R"({"account_number":"41"})");
  EXPECT_EQ(Code(d), 500);
  EXPECT_TRUE(mock_.Requests().empty());
}

TEST_F(OnTracEndToEnd, BadAnswersAreErrorsWithTheTransaction) {
  mock::Answer html;
  html.Status = 500;
  html.Mode = mock::Fault::kHtmlError;
  html.Body = "<html><body><p>Oops<br></body></html>";
  mock::Answer empty;
  empty.Status = 503;
  empty.Mode = mock::Fault::kEmptyBody;
  mock::Answer cut;
  cut.Body = kRateAnswer;
  cut.Mode = mock::Fault::kCloseMidBody;
  // A complete exchange is recorded even when its body is empty or an error page. A rate answer
  // cut off mid-body leaves no transaction, unlike the cut bookings further down, which are
  // recorded with the part that arrived.
  struct Case {
    mock::Answer answer;
    size_t transactions;
  } cases[] = {{html, 1}, {empty, 1}, {cut, 0}};
  for (const auto& c : cases) {
    mock_.Enqueue(c.answer);
    auto d = Run("getallrates", R"({"debug":true,"packages":[{"weight":1}]})");
    EXPECT_EQ(Code(d), 500) << last_;
    EXPECT_TRUE(d["data"].IsNull());
    const auto& t = Txns(d);
    // When nothing was recorded the value may not be an array, and RapidJSON asserts if Size() is
    // called on anything else, so that case is read as 0.
    EXPECT_EQ(t.IsArray() ? t.Size() : 0u, c.transactions) << last_;
  }
}

// A well-formed error page, or an answer without rates or shipments and
// without the carrier's reason, is an entry: never a silent empty success.
TEST_F(OnTracEndToEnd, AnswersHoldingNothingAreEntries) {
  // The two booking actions expect the added advice to check before sending again, since repeating
  // a booking could make a second one. The rate cases end without it, because asking for rates
  // books nothing.
  struct Case {
    const char* action;
    const char* params;
    mock::Answer answer;
    const char* entry;
  } cases[] = {
      {"getallrates", R"({"debug":true,"packages":[{"weight":1}]})", zv::test::A(500, "", mock::Fault::kHtmlError),
       "the carrier's answer holds no rates (document element <html>)"},
      {"getallrates", R"({"debug":true,"packages":[{"weight":1}]})", zv::test::A(200, "<OnTracRateResponse/>"),
       "the carrier's answer holds no rates (document element <OnTracRateResponse>)"},
      {"submitshipment", R"({"debug":true,"debug_mode":true,"packages":[{"weight":1}]})",
       zv::test::A(500, "", mock::Fault::kHtmlError),
       "the carrier's answer holds no shipment (document element <html>); the carrier may have acted on it; check "
       "before sending again"},
      {"createpickup", R"({"debug":true,"account_number":"41"})",
       zv::test::A(200, "<OnTracPickupResponse><Tracking></Tracking><Error></Error></OnTracPickupResponse>"),
       "the carrier's answer holds no pickup number; the carrier may have acted on it; check before sending again"},
  };
  for (const auto& c : cases) {
    mock_.Enqueue(c.answer);
    auto d = Run(c.action, c.params);
    // This must stop the test on failure: a failed run can have a null "data", as
    // BadAnswersAreErrorsWithTheTransaction shows, and looking up "errors" in it would assert
    // inside RapidJSON.
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), c.entry);
    EXPECT_STREQ(d["data"]["errors"][0]["type"].GetString(), "Error");
    EXPECT_EQ(Txns(d).Size(), 1u);
  }
}

// A booking whose answer is cut off, empty or unreadable may have been made:
// the failure says so, and the exchange is recorded as far as it arrived.
// Refused before anything was sent, it keeps its own text.
TEST_F(OnTracEndToEnd, BookingsThatMayHaveBeenMadeSaySo) {
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  // The cut case expects exactly the first half of this text in the record, which is how much the
  // mock sends before it closes the connection.
  const std::string shipment =
      "<OnTracShipmentResponse><Shipments><Shipment><Tracking>D100</Tracking><Label>JVBERi0xLjQK</Label>"
      "</Shipment></Shipments></OnTracShipmentResponse>";
  const std::string pickup = "<OnTracPickupResponse><Tracking>P77</Tracking></OnTracPickupResponse>";
  struct Case {
    const char* name;
    const char* action;
    mock::Answer answer;
    std::string response;  // the recorded transaction's response
  } cases[] = {
      {"cut shipment", "submitshipment", zv::test::A(200, shipment, mock::Fault::kCloseMidBody),
       shipment.substr(0, shipment.size() / 2)},
      {"empty shipment answer", "submitshipment", zv::test::A(503, "", mock::Fault::kEmptyBody), ""},
      {"dropped shipment", "submitshipment", zv::test::A(200, "", mock::Fault::kCloseNoAnswer), ""},
      {"cut pickup", "createpickup", zv::test::A(200, pickup, mock::Fault::kCloseMidBody),
       pickup.substr(0, pickup.size() / 2)},
      {"pickup answer of another kind", "createpickup", zv::test::A(200, "<Other/>"), "<Other/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(c.answer);
    auto d = Run(c.action, R"({"debug":true,"debug_mode":true,"account_number":"41","password":"S3cr3t",)"
                           R"("packages":[{"weight":1}]})");
    EXPECT_EQ(Code(d), 500) << last_;
    std::string message = zv::test::Message(d);
    // The length comparison demands a cause in front of the advice; ends_with alone would accept a
    // message made of nothing but the advice.
    EXPECT_TRUE(message.size() > may_have_acted.size() && message.ends_with(may_have_acted)) << message;
    ASSERT_EQ(zv::test::TxnCount(d), 1u) << last_;
    EXPECT_EQ(std::string(Txns(d)[0]["response"].GetString()), c.response);
    EXPECT_NE(std::string(Txns(d)[0]["url"].GetString()).find("pw=****"), std::string::npos);
  }
  mock::ScopedEnv plain("ZV_ONTRAC_TEST_HOST", "http://127.0.0.1:" + std::to_string(mock_.Port()));
  auto d = Run("submitshipment", R"({"debug":true,"debug_mode":true,"packages":[{"weight":1}]})");
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(zv::test::Message(d).find("may have acted"), std::string::npos) << zv::test::Message(d);
  // One request for each of the five cases above, and none for the refused run.
  EXPECT_EQ(mock_.Requests().size(), 5u);
}

// The carrier's refusal of a booking answered with a 5xx status says nothing
// of whether the booking was made: its last text says the carrier may have
// acted. The same texts with a 2xx or 4xx status stay plain refusals.
TEST_F(OnTracEndToEnd, RefusalsWithA5xxStatusLeaveTheBookingOpen) {
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  // Holds a reason inside the shipment and another at the top. The top one is reported first, so
  // the shipment's "Bad zip" is the last text and the one that gets the advice on a 5xx status.
  const std::string shipment =
      "<OnTracShipmentResponse><Shipments><Shipment><Tracking/><Error>Bad zip</Error></Shipment></Shipments>"
      "<Error>Gateway timeout</Error></OnTracShipmentResponse>";
  const std::string pickup = "<OnTracPickupResponse><Tracking/><Error>Gateway timeout</Error></OnTracPickupResponse>";
  struct Case {
    const char* action;
    int status;
    std::vector<std::string> entries;
  } cases[] = {
      {"submitshipment", 504, {"Gateway timeout", "Bad zip" + may_have_acted}},
      {"submitshipment", 500, {"Gateway timeout", "Bad zip" + may_have_acted}},
      {"submitshipment", 400, {"Gateway timeout", "Bad zip"}},
      {"submitshipment", 200, {"Gateway timeout", "Bad zip"}},
      {"createpickup", 503, {"Gateway timeout" + may_have_acted}},
      {"createpickup", 404, {"Gateway timeout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.status));
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    mock_.Enqueue(c.status, c.action == std::string("createpickup") ? pickup : shipment);
    auto d = Run(c.action, R"({"debug":true,"debug_mode":true,"account_number":"41","password":"S3cr3t",)"
                           R"("packages":[{"weight":1}]})");
    // This is the code of our own response, which stays 200 whatever status the carrier used, here
    // even 504. The refusal is carried by the error entries.
    ASSERT_EQ(Code(d), 200) << last_;
    const auto& errors = d["data"]["errors"];
    ASSERT_EQ(errors.Size(), c.entries.size()) << last_;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(errors[i]["description"].GetString(), c.entries[i]);
      EXPECT_STREQ(errors[i]["type"].GetString(), "Error");
    }
  }
}

TEST_F(OnTracEndToEnd, PickupPostsTodayAndReadsTheAnswer) {
  mock_.Enqueue(200, "<OnTracPickupResponse><Tracking>P77</Tracking><Error/></OnTracPickupResponse>");
  // The pickup_date of 2001-01-01 is there to be ignored: the body below must carry today's date.
  // "test" selects the OnTracTestWebServices path, while the given account and password are still
  // used.
  auto d = Run("createpickup", R"({"account_number":"41","password":"S3cr3t","pickup_date":"2001-01-01","test":true,)"
                               R"("ready_time":"9:00","close_time":"17:00"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["pickup_id"].GetString(), "P77");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/OnTracTestWebServices/OnTracServices.svc/V2/41/pickups?pw=S3cr3t");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(seen[0].Body.rfind("<OnTracPickupRequest><Date>" + helpers::ZonedTime::Now().Date() + "</Date>", 0), 0u)
      << seen[0].Body;

  // A document with another root is rejected even though it contains a readable Tracking element.
  mock_.Enqueue(200, "<WrongRoot><Tracking>P77</Tracking></WrongRoot>");
  d = Run("createpickup", R"({"account_number":"41"})");
  EXPECT_EQ(Code(d), 500);
}

TEST_F(OnTracEndToEnd, ShipmentFallsBackToTestCredentialsInDebugMode) {
  mock_.Enqueue(200,
                "<OnTracShipmentResponse><Shipments><Shipment><Tracking>D100</Tracking><Label>JVBERi0xLjQK</Label>"
                "<TotalChrg>9.5</TotalChrg></Shipment></Shipments></OnTracShipmentResponse>");
  // No account, password, service or label type is given. The request must carry account 37 and
  // testpass from SetUp, service S, label type 1 and today's ship date.
  auto d = Run("submitshipment",
               R"({"debug":true,"debug_mode":true,"packages":[{"weight":3,"length":10,"width":8,"height":6}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "D100");
  EXPECT_DOUBLE_EQ(d["data"]["charges"].GetDouble(), 9.5);
  EXPECT_STREQ(d["data"]["packages"][0]["label_format"].GetString(), "application/pdf");
  EXPECT_STREQ(d["data"]["packages"][0]["label"].GetString(), "JVBERi0xLjQK");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/OnTracTestWebServices/OnTracServices.svc/V2/37/shipments?pw=testpass");
  EXPECT_NE(seen[0].Body.find("<Service>S</Service>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<LabelType>1</LabelType>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<ShipDate>" + helpers::ZonedTime::Now().Date() + "</ShipDate>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<DIM><Length>10</Length><Width>8</Width><Height>6</Height></DIM>"), std::string::npos);
  // The recorded request is the body exactly as the mock received it; the password travels in the
  // URL, where it is masked.
  EXPECT_EQ(std::string(Txns(d)[0]["request"].GetString()), seen[0].Body);
  EXPECT_NE(std::string(Txns(d)[0]["url"].GetString()).find("pw=****"), std::string::npos);
}

// Without debug_mode the test account is never used: a shipment or tracking
// request lacking the account number or the password sends nothing.
TEST_F(OnTracEndToEnd, ProductionNeedsItsOwnCredentials) {
  // SetUp has configured a test account, so these refusals show that it is not used as a
  // substitute. Having one of the two values is not enough either.
  struct Case {
    const char* action;
    const char* params;
  } cases[] = {
      {"submitshipment", R"({"packages":[{"weight":1}]})"},
      {"submitshipment", R"({"account_number":"41","packages":[{"weight":1}]})"},
      {"submitshipment", R"({"password":"S3cr3t","packages":[{"weight":1}]})"},
      {"track", R"({"tracking_number":"D1"})"},
      {"track", R"({"account_number":"41","tracking_number":"D1"})"},
  };
  for (const auto& c : cases) {
    auto d = Run(c.action, c.params);
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "OnTrac account number and password are required");
    // The mock's log grows over the whole test, so being empty here covers the earlier cases as
    // well.
    EXPECT_TRUE(mock_.Requests().empty()) << c.action << " " << c.params;
  }
  // With both, production is asked with them.
  mock_.Enqueue(200, "<OnTracShipmentResponse><Shipments><Shipment><Tracking>D2</Tracking><Label>JVBERi0xLjQK</Label>"
                     "</Shipment></Shipments></OnTracShipmentResponse>");
  auto d = Run("submitshipment", R"({"account_number":"41","password":"S3cr3t","packages":[{"weight":1}]})");
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "D2") << last_;
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].Path, "/OnTracWebServices/OnTracServices.svc/V2/41/shipments?pw=S3cr3t");
}

TEST_F(OnTracEndToEnd, TrackMapsTheAnswer) {
  mock_.Enqueue(200,
                "<OnTracTrackingResult><Shipments><Shipment><Tracking>D100</Tracking><Delivered>true</Delivered>"
                "<POD>DOCK</POD><Events><Event><Status>DL</Status><City>LOS ANGELES</City><EventTime>T1</EventTime>"
                "<Description>DELIVERED</Description></Event></Events></Shipment></Shipments>"
                "<Error/></OnTracTrackingResult>");
  // The tracking number contains a space to show its escaping: it must reach the carrier as
  // tn=D+100.
  auto d = Run("track", R"({"account_number":"41","password":"S3cr3t","tracking_number":"D 100"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["delivered_time"].GetString(), "T1");
  EXPECT_STREQ(d["data"]["packages"][0]["activity"][0]["location"]["city"].GetString(), "Los Angeles");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "GET");
  EXPECT_EQ(seen[0].Path,
            "/OnTracWebServices/OnTracServices.svc/V2/41/shipments?pw=S3cr3t&requestType=track&sigFormat=PNG&tn=D+100");

  mock_.Enqueue(200, "<OnTracTrackingResult><Error>Invalid tracking number</Error></OnTracTrackingResult>");
  d = Run("track", R"({"tracking_number":"X","test":true})");
  ASSERT_EQ(Code(d), 200);
  EXPECT_EQ(d["data"]["errors"].Size(), 1u);
  // Finding this text at exactly the length of the test prefix means it follows directly after it.
  // The production prefix is four characters shorter, so a request sent there would fail the
  // check.
  EXPECT_EQ(mock_.Requests().back().Path.find("/V2/37/shipments?pw=testpass&"),
            std::string("/OnTracTestWebServices/OnTracServices.svc").size());
}

TEST_F(OnTracEndToEnd, CredentialsNeverRecorded) {
  // Capturing starts before the first request and ends after the second, so the searched log text
  // covers both runs.
  log::CaptureForTest(true);
  mock_.Enqueue(200, kRateAnswer);
  auto d = Run("getallrates", R"({"password":"S3cr3t-OnTrac","debug":true,"packages":[{"weight":1}]})");
  mock_.Enqueue(200, "<R><Shipments><Shipment><Tracking>D</Tracking></Shipment></Shipments></R>");
  // Called directly instead of through Run, so that last_ still holds the first response when both
  // are searched. With no password given, this run uses testpass.
  std::string second = api::DoRequest(
      R"({"carrier":"ontrac","action":"submitshipment","params":{"debug":true,"debug_mode":true,"packages":[{"weight":1}]}})");
  std::string logs = zv::test::EndLogCapture();
  // A run that failed early might never have handled the password, and the searches below would
  // then pass without proving anything.
  ASSERT_EQ(Code(d), 200) << last_;
  for (const std::string& secret : {std::string("S3cr3t-OnTrac"), std::string("testpass")}) {
    EXPECT_EQ(last_.find(secret), std::string::npos);
    EXPECT_EQ(second.find(secret), std::string::npos) << second;
    EXPECT_EQ(logs.find(secret), std::string::npos);
    // Two entries, one for each of the two requests made above. Both secrets are searched for in
    // both, along with their transactions.
    for (const auto& h : api::RecentHistory(2)) {
      EXPECT_EQ(h.Request.find(secret), std::string::npos);
      EXPECT_EQ(h.Response.find(secret), std::string::npos);
      for (const auto& t : h.Transactions) {
        EXPECT_EQ(t.URL.find(secret), std::string::npos) << t.URL;
        EXPECT_EQ(t.Request.find(secret), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace zv::ontrac
