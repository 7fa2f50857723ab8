// Every "canada" action once from request JSON to response JSON through the
// loopback mock carrier, the hosts each goes to, the bad answers of each,
// the link fetches of a shipment, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "canada/canadapost.h"
#include "helpers/base64.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/support/paths.h"
#include "transport/http.h"

namespace zv::canada {
namespace {

using zv::test::A;
using zv::test::Code;
using zv::test::Txns;
using zv::test::TxnCount;

// Test names pass a bare file name: "rate_price_quotes.xml" is read as
// "canada/fixtures/rate_price_quotes.xml".
std::string Fixture(const std::string& name) { return test::Fixture("canada/fixtures/" + name); }

// Builds the expected Authorization value the way HTTP basic authentication defines it: user and
// password are joined with a colon before encoding, so "u" and "p" give "Basic dTpw".
std::string Basic(const std::string& user, const std::string& pass) {
  return "Basic " + helpers::EncodeBase64(user + ":" + pass);
}

// Holds bytes above 0x7f on purpose, so a label that was treated as text on its way into base64
// and back would no longer compare equal. It has no zero byte, which would cut the string short
// when it is built from the literal.
const std::string kPDF = std::string("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\n%%EOF\n");

// Gives each test two loopback carriers, one in the place of the test host and one in the place of
// the production host. A request sent to the wrong one is therefore recorded instead of leaving
// the machine, and a test can assert that the other carrier saw nothing.
class CanadaEndToEnd : public ::testing::Test {
 protected:
  // Account variables set on the machine that runs the tests must not mix with the credentials in
  // the request JSON, so they are removed before each test. The production host is pointed at its
  // own mock here, while the test host is handled by scope_.
  void SetUp() override {
    for (const char* v : {"ZV_CANADA_USERNAME", "ZV_CANADA_PASSWORD", "ZV_CANADA_ACCOUNT_NUMBER"}) env_.Unset(v);
    env_.Set("ZV_CANADA_HOST", production_.BaseURL());
  }

  // Leaves the raw response text in last_ for failure messages. Each call overwrites it, so a test
  // that needs the text of several runs has to copy it after each one.
  rapidjson::Document Run(const std::string& action, const std::string& params) {
    return zv::test::RunAction("canada", action, params, last_);
  }

  mock::MockCarrier test_;
  mock::MockCarrier production_;
  // Its initializer uses test_, so it must stay declared after it. Members are destroyed in
  // reverse order, which also means that scope_ and env_ go away before the carriers they refer
  // to.
  mock::ScopedCarrier scope_ = mock::PointCarrier(test_, "canada");
  mock::ScopedEnv env_;
  std::string last_;
};

// The closing brace of the object is left off so that a test can append more members; a caller has
// to add at least "}" to get valid JSON.
const char* kRateParams =
    R"({"username":"cp-user","password":"cp-pass","account_number":"1234567","ship_code":"K1A0B1",
        "to_code":"H2X1Y4","to_country":"CA","debug":true,"debug_mode":true,
        "packages":[{"weight":2.5,"length":10,"width":5,"height":3,"insured_value":150.5}])";

TEST_F(CanadaEndToEnd, Rates) {
  // The answer is labelled rate-v4 although the request asks for rate-v3. The rates are still
  // expected to be read, so the version in the answer's Content-Type does not decide whether it is
  // accepted.
  test_.Enqueue(200, Fixture("rate_price_quotes.xml"), {{"Content-Type", "application/vnd.cpc.ship.rate-v4+xml"}});
  auto d = Run("getallrates", std::string(kRateParams) + "}");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& rates = d["data"]["rates"];
  ASSERT_EQ(rates.Size(), 4u);
  EXPECT_STREQ(rates[0]["service_code"].GetString(), "DOM.EP");
  EXPECT_STREQ(rates[0]["desc"].GetString(), "Expedited Parcel");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 10.21);
  EXPECT_STREQ(rates[0]["currency"].GetString(), "CAD");
  EXPECT_STREQ(rates[0]["est_delivery_time"].GetString(), "2011-10-24");
  // Without errors the member is null, not an empty array; calling Size() on it would trip
  // rapidjson's type assertion.
  EXPECT_TRUE(d["data"]["errors"].IsNull());

  // ASSERT rather than EXPECT, because the next line indexes the first request and must not run on
  // an empty list.
  ASSERT_EQ(test_.Requests().size(), 1u);
  const auto seen = test_.Requests()[0];
  EXPECT_EQ(seen.Method, "POST");
  EXPECT_EQ(seen.Path, "/rs/ship/price");
  EXPECT_EQ(seen.Header("Accept"), "application/vnd.cpc.ship.rate-v3+xml");
  EXPECT_EQ(seen.Header("Content-Type"), "application/vnd.cpc.ship.rate-v3+xml");
  EXPECT_EQ(seen.Header("Accept-Language"), "en-CA");
  EXPECT_EQ(seen.Header("Authorization"), Basic("cp-user", "cp-pass"));
  // rfind with position 0 can only match at the very start, so this is a prefix test. It pins that
  // the body opens with the indented root element, with no XML declaration before it.
  EXPECT_EQ(seen.Body.rfind("  <mailing-scenario xmlns=\"http://www.canadapost.ca/ws/ship/rate-v3\">\n", 0), 0u);
  // The newlines and the indentation are part of the comparison, so a change in the layout of the
  // body fails here as well as a change in how 2.5 is printed.
  EXPECT_NE(seen.Body.find("\n          <weight>2.5</weight>\n"), std::string::npos) << seen.Body;
  EXPECT_NE(seen.Body.find("<postal-code>H2X1Y4</postal-code>"), std::string::npos);

  ASSERT_EQ(TxnCount(d), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(t["url"].GetString(), test_.URL("/rs/ship/price"));
  // A rate transaction is recorded with status 0 even though the carrier answered 200. Tracking
  // differs: its transactions carry the real HTTP status.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_EQ(t["request"].GetString(), seen.Body);
  EXPECT_EQ(t["response"].GetString(), Fixture("rate_price_quotes.xml"));
}

// Rates, shipments and tracking go to the production host unless
// debug_mode (or test) is set; a shipment's links are fetched only from the
// host the shipment went to. The two hosts carry different path prefixes.
TEST_F(CanadaEndToEnd, EveryOperationFollowsDebugMode) {
  // Replaces the production address from SetUp for the length of this test. With "/live" and "/ct"
  // in the base addresses, the recorded paths also show that a path in the configured host is kept
  // in front of the operation's own path.
  mock::ScopedEnv hosts("ZV_CANADA_HOST", production_.BaseURL() + "/live");
  hosts.Set("ZV_CANADA_TEST_HOST", test_.BaseURL() + "/ct");
  // One routing situation: host is the carrier that must get the traffic, other the one that must
  // get none. switch_ is pasted into the middle of a JSON object, so a switch that is not empty
  // ends with a comma.
  struct Case {
    const char* name;
    const char* switch_;  // the request's routing switch, if any
    mock::MockCarrier* host;
    mock::MockCarrier* other;
    const char* prefix;
  };
  const Case cases[] = {{"production", "", &production_, &test_, "/live"},
                        {"debug_mode", R"("debug_mode":true,)", &test_, &production_, "/ct"},
                        {"test", R"("test":true,)", &test_, &production_, "/ct"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both carriers are reset, since the checks at the end of the loop count requests from zero
    // for each case.
    for (auto* m : {&test_, &production_}) m->Clear();
    // The shipment's links: one on the host it went to, one on the other.
    const std::string info =
        "<non-contract-shipment-info xmlns=\"http://www.canadapost.ca/ws/ncshipment\"><shipment-id>77</shipment-id>"
        "<tracking-pin>P77</tracking-pin><links><link rel=\"label\" href=\"" +
        c.host->URL(std::string(c.prefix) + "/ers/label") +
        "\" media-type=\"application/pdf\"/><link rel=\"receipt\" href=\"" + c.other->URL("/rs/receipt") +
        "\" media-type=\"application/vnd.cpc.ncshipment+xml\"/></links></non-contract-shipment-info>";
    // The paths are matched by their ending or a part of them, so the same handler serves "/live"
    // and "/ct". Whether the prefix was right is checked afterwards against the recorded paths,
    // not here.
    c.host->SetHandler([&](const mock::RecordedRequest& r) -> mock::Answer {
      if (r.Path.ends_with("/rs/ship/price")) return A(200, Fixture("rate_price_quotes.xml"));
      if (r.Path.ends_with("/ncshipment")) return A(200, info);
      if (r.Path.ends_with("/ers/label")) return A(200, kPDF);
      if (r.Path.find("/vis/track/") != std::string::npos) return A(200, Fixture("track_delivered.xml"));
      return A(404, "");
    });
    // An unfinished object that each action completes. For the production case the rates request
    // becomes {"username":"u","password":"p","account_number":"9","packages":[{"weight":1}]}.
    const std::string creds = std::string(R"({"username":"u","password":"p","account_number":"9",)") + c.switch_;
    auto rates = Run("getallrates", creds + R"("packages":[{"weight":1}]})");
    EXPECT_EQ(rates["data"]["rates"].Size(), 4u) << last_;
    auto ship = Run("submitshipment", creds + R"("service":"DOM.EP"})");
    EXPECT_STREQ(ship["data"]["tracking_number"].GetString(), "P77") << last_;
    ASSERT_TRUE(ship["data"]["packages"].IsArray()) << last_;
    // The label link lies on the shipment's own host, so it is fetched and yields the one package.
    EXPECT_EQ(ship["data"]["packages"].Size(), 1u);
    ASSERT_EQ(ship["data"]["errors"].Size(), 1u) << last_;  // the receipt on the other host
    EXPECT_NE(std::string(ship["data"]["errors"][0]["description"].GetString()).find("receipt link"),
              std::string::npos);
    auto track = Run("track", creds + R"("tracking_number":"1"})");
    // The fixture is the same one that TrackingHostByDebugMode uses with a different number, so
    // the "1" here shows that shipment_id repeats the tracking number asked for.
    EXPECT_STREQ(track["data"]["shipment_id"].GetString(), "1") << last_;

    std::vector<std::string> paths;
    for (const auto& r : c.host->Requests()) paths.push_back(r.Path);
    // Rates, shipment, label and tracking make four. A fifth path would mean that something beyond
    // the label was fetched for the shipment.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], std::string(c.prefix) + "/rs/ship/price");
    EXPECT_EQ(paths[1], std::string(c.prefix) + "/rs/9/ncshipment");
    EXPECT_EQ(paths[2], std::string(c.prefix) + "/ers/label");
    EXPECT_EQ(paths[3], std::string(c.prefix) + "/vis/track/pin/1/detail");
    // Covers both ways of going wrong: an operation sent to the wrong host, and the receipt link
    // fetched although it points away from the shipment's host.
    EXPECT_TRUE(c.other->Requests().empty());
  }
}

TEST_F(CanadaEndToEnd, RateAnswers) {
  // Separates two kinds of failure. A complete answer that holds no rates is still a 200 response
  // with an entry in errors and one transaction, while an exchange that breaks off or is not HTTP
  // gives a 500 response with null data and no transaction.
  struct Case {
    const char* name;
    mock::Answer answer;
    int code;
    size_t rates;
    std::string first_code;         // of the first entry ("" when no entry)
    std::string first_description;  // a part of its description
    size_t transactions;
  };
  const Case cases[] = {
      {"carrier messages with 401", A(401, Fixture("rate_error_aa004.xml")), 200, 0, "AA004",
       "You cannot mail on behalf", 1},
      {"HTML error page", A(502, "", mock::Fault::kHtmlError), 200, 0, "", "(HTTP 502) is not a price-quotes", 1},
      {"empty body with an error status", A(500, "", mock::Fault::kEmptyBody), 200, 0, "", "empty answer", 1},
      {"truncated answer", A(200, Fixture("rate_price_quotes.xml"), mock::Fault::kCloseMidBody), 500, 0, "", "", 0},
      {"no answer", A(200, "", mock::Fault::kNotHttp), 500, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_.Clear();
    test_.Enqueue(c.answer);
    auto d = Run("getallrates", std::string(kRateParams) + "}");
    ASSERT_EQ(Code(d), c.code) << last_;
    EXPECT_EQ(TxnCount(d), c.transactions);
    // For a failed exchange data is null, so the checks below, which index into it, must be
    // skipped.
    if (c.code == 500) {
      EXPECT_TRUE(d["data"].IsNull());
      continue;
    }
    EXPECT_TRUE(d["data"]["rates"].IsNull());
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    // Only an entry taken from a carrier message brings a code, such as AA004 here. For an HTML
    // page or an empty body the entry has a description and an empty code.
    EXPECT_EQ(d["data"]["errors"][0]["code"].GetString(), c.first_code);
    EXPECT_NE(std::string(d["data"]["errors"][0]["description"].GetString()).find(c.first_description),
              std::string::npos)
        << last_;
    // Stays 0 here too, although the carrier answered with 401, 502 and 500. The status of an
    // unreadable answer shows up in the description instead, as in "(HTTP 502)".
    EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
  }
}

TEST_F(CanadaEndToEnd, RatesWithoutPackageSendNothing) {
  auto d = Run("getallrates", R"({"username":"u","password":"p","debug":true})");
  EXPECT_EQ(Code(d), 500);
  // The request is refused as a whole, so the reason stands in meta and not in an errors list
  // under data.
  EXPECT_STREQ(d["meta"]["error_message"].GetString(), "canada post rates need at least one package");
  EXPECT_TRUE(d["data"].IsNull());
  EXPECT_TRUE(test_.Requests().empty());
}

TEST_F(CanadaEndToEnd, TrackingHostByDebugMode) {
  struct Case {
    bool debug_mode;
    mock::MockCarrier* host;
    mock::MockCarrier* other;
  };
  // "debug" is true in both cases and only "debug_mode" changes, which shows that the former has
  // no say in the choice of host.
  for (const Case& c : {Case{true, &test_, &production_}, Case{false, &production_, &test_}}) {
    SCOPED_TRACE(c.debug_mode);
    test_.Clear();
    production_.Clear();
    c.host->Enqueue(200, Fixture("track_delivered.xml"));
    auto d = Run("track", std::string(R"({"username":"cp-user","password":"cp-pass","debug":true,)") +
                              R"("tracking_number":"1371134583769923","debug_mode":)" +
                              (c.debug_mode ? "true}" : "false}"));
    ASSERT_EQ(Code(d), 200) << last_;
    const auto& t = d["data"];
    EXPECT_STREQ(t["shipment_id"].GetString(), "1371134583769923");
    EXPECT_STREQ(t["destination"]["postal_code"].GetString(), "G1K4M7");
    EXPECT_STREQ(t["service"]["description"].GetString(), "Xpresspost");
    EXPECT_STREQ(t["reference_numbers"][0]["value"].GetString(), "955-0398");
    ASSERT_EQ(t["packages"].Size(), 1u);
    // The ASSERTs on the sizes guard the indexing that follows; rapidjson asserts on an index past
    // the end of an array.
    ASSERT_EQ(t["packages"][0]["activity"].Size(), 10u);
    EXPECT_STREQ(t["packages"][0]["activity"][0]["status_code"].GetString(), "1496");
    EXPECT_STREQ(t["packages"][0]["activity"][0]["time"].GetString(), "2011-02-03 11:59:59 EST");

    ASSERT_EQ(c.host->Requests().size(), 1u);
    EXPECT_TRUE(c.other->Requests().empty());
    const auto seen = c.host->Requests()[0];
    EXPECT_EQ(seen.Method, "GET");
    EXPECT_EQ(seen.Path, "/vis/track/pin/1371134583769923/detail");
    EXPECT_EQ(seen.Header("Authorization"), Basic("cp-user", "cp-pass"));
    // A tracking request is a GET without a body, so it must not announce a content type. It also
    // leaves out the Accept-Language header that rates and shipments send.
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
    EXPECT_FALSE(seen.HasHeader("Accept-Language"));
    EXPECT_TRUE(seen.Body.empty());
    ASSERT_EQ(TxnCount(d), 1u);
    EXPECT_EQ(Txns(d)[0]["url"].GetString(), c.host->URL("/vis/track/pin/1371134583769923/detail"));
    // Unlike the rate transactions, this one records the status the carrier sent.
    EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 200);
    // The request text is an empty string and not null, since GetString() needs a string value.
    EXPECT_STREQ(Txns(d)[0]["request"].GetString(), "");
  }
}

TEST_F(CanadaEndToEnd, TrackingAnswers) {
  // Follows the same split as the rate cases: a complete answer gives 200 with one error entry, a
  // truncated one gives 500 with null data.
  struct Case {
    const char* name;
    mock::Answer answer;
    int code;
    std::string first_code;
    std::string first_description;
  };
  const Case cases[] = {
      {"no pin history", A(404, Fixture("track_no_pin_history.xml")), 200, "004", "No Pin History"},
      {"authentication failure", A(401, Fixture("track_auth_error.xml")), 200, "E002", "AAA Authentication Failure"},
      {"HTML page", A(503, "", mock::Fault::kHtmlError), 200, "", "(HTTP 503) is not a tracking-detail"},
      {"truncated", A(200, Fixture("track_delivered.xml"), mock::Fault::kCloseMidBody), 500, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_.Clear();
    test_.Enqueue(c.answer);
    auto d = Run("track", R"({"tracking_number":"1/2","debug_mode":true,"debug":true})");
    ASSERT_EQ(Code(d), c.code) << last_;
    // The slash in the number "1/2" has to be sent as %2F. Left as it is, it would add a path
    // segment and ask for a different resource. at(0) throws when no request was recorded, where
    // plain indexing would be undefined behaviour.
    EXPECT_EQ(test_.Requests().at(0).Path, "/vis/track/pin/1%2F2/detail");
    if (c.code == 500) {
      EXPECT_TRUE(d["data"].IsNull());
      // A tracking answer that was cut off leaves no transaction behind. A shipment in the same
      // situation does keep one, as ShipmentAnswers checks.
      EXPECT_EQ(TxnCount(d), 0u);
      continue;
    }
    EXPECT_TRUE(d["data"]["packages"].IsNull());
    ASSERT_EQ(d["data"]["errors"].Size(), 1u);
    EXPECT_EQ(d["data"]["errors"][0]["code"].GetString(), c.first_code);
    EXPECT_NE(std::string(d["data"]["errors"][0]["description"].GetString()).find(c.first_description),
              std::string::npos)
        << last_;
    ASSERT_EQ(TxnCount(d), 1u);
    // The recorded status must be the one of the case, for example 404 for "no pin history", even
    // when the answer became an error entry.
    EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), c.answer.Status);
  }
}

// The recorded shipment answer with its links moved to the mock (and two
// links added that must not be fetched: another host name of the same
// server, and plain http).
std::string ShipmentAnswer(const mock::MockCarrier& m) {
  std::string body = Fixture("ncshipment_info.xml");
  const std::string host = "https://ct.soa-gw.canadapost.ca";
  // Each pass replaces the first match and searches again from the start. The loop ends because
  // the mock's address does not contain the name being replaced.
  for (size_t at; (at = body.find(host)) != std::string::npos;) body.replace(at, host.size(), m.BaseURL());
  const std::string extra = "<link rel=\"label\" href=\"" + m.LocalhostURL("/elsewhere/label") +
                            "\" media-type=\"application/pdf\"/><link rel=\"details\" href=\"http://127.0.0.1:" +
                            std::to_string(m.Port()) + "/plain\" media-type=\"application/vnd.cpc.ncshipment+xml\"/>";
  // The two extra links go in just before the closing tag, behind the recorded ones, the label
  // before the details link. The order of the error entries is checked against this. If the
  // fixture had no "</links>", insert would throw std::out_of_range instead of leaving the links
  // out silently.
  body.insert(body.find("</links>"), extra);
  return body;
}

// Two values are chosen to tell similar handling apart. The top-level weight is 9 while the
// package weighs 1.5, so the body shows which one is used; the account number starts with zeros,
// which would be lost if it were ever handled as a number.
const char* kShipmentParams =
    R"({"username":"cp-user","password":"cp-pass","account_number":"0001234567","service":"DOM.EP",
        "shipper":"Acme","ship_phone":"613-555-0100","ship_addr1":"1 Wellington St","ship_city":"Ottawa",
        "ship_state":"ON","ship_code":"K1A0B1","to_name":"Jane","to_addr1":"10 Main St","to_city":"Montreal",
        "to_state":"QC","to_code":"H2X1Y4","to_country":"CA","weight":9,"debug":true,"debug_mode":true,
        "packages":[{"weight":1.5,"length":20,"width":10,"height":5}]})";

TEST_F(CanadaEndToEnd, ShipmentFetchesTheCarriersLinks) {
  const std::string answer = ShipmentAnswer(test_);
  const std::string receipt = Fixture("ncshipment_receipt.xml");
  // Only the expected paths get an answer; anything else is a 404. The handler matches the leading
  // zeros of the account number exactly, so a shortened number would make the whole shipment fail.
  test_.SetHandler([&](const mock::RecordedRequest& r) -> mock::Answer {
    if (r.Method == "POST" && r.Path == "/rs/0001234567/ncshipment") return A(200, answer);
    if (r.Path.ends_with("/details")) return A(200, "<non-contract-shipment-details/>");
    if (r.Path.ends_with("/receipt")) return A(200, receipt);
    if (r.Path == "/ers/artifact/c70da5ed5a0d2c32/20238/0") return A(200, kPDF);
    return A(404, "");
  });
  auto d = Run("submitshipment", kShipmentParams);
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"];
  EXPECT_STREQ(s["tracking_number"].GetString(), "11111118901234");
  EXPECT_STREQ(s["shipment_id"].GetString(), "406951321983787352");
  EXPECT_DOUBLE_EQ(s["charges"].GetDouble(), 21.99);
  ASSERT_EQ(s["packages"].Size(), 1u);
  EXPECT_STREQ(s["packages"][0]["tracking_number"].GetString(), "11111118901234");
  EXPECT_STREQ(s["packages"][0]["label_format"].GetString(), "application/pdf");
  // A label that is not valid base64 decodes to nothing and is then compared as an empty string,
  // so it fails the check instead of crashing the test.
  EXPECT_EQ(helpers::DecodeBase64(s["packages"][0]["label"].GetString()).value_or(""), kPDF);
  // The label link of the other host and the details link over plain http
  // were not fetched, and that is said.
  ASSERT_EQ(s["errors"].Size(), 2u) << last_;
  EXPECT_NE(std::string(s["errors"][0]["description"].GetString()).find("/elsewhere/label"), std::string::npos);
  EXPECT_EQ(std::string(s["errors"][1]["description"].GetString()),
            "the details link of shipment 406951321983787352 was not fetched: http://127.0.0.1:" +
                std::to_string(test_.Port()) + "/plain is not the carrier's host over https");

  auto seen = test_.Requests();
  ASSERT_EQ(seen.size(), 4u);  // the shipment, details, receipt, label; not self, not the others
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/vnd.cpc.ncshipment+xml");
  EXPECT_EQ(seen[0].Header("Accept"), "application/vnd.cpc.ncshipment+xml");
  EXPECT_EQ(seen[0].Header("Accept-Language"), "en-CA");
  EXPECT_NE(seen[0].Body.find("<weight>1.5</weight>"), std::string::npos) << seen[0].Body;
  EXPECT_NE(seen[0].Body.find("<show-packing-instructions>true</show-packing-instructions>"), std::string::npos);
  // Starts at 1 because the first request is the shipment POST. The fetches run in parallel and
  // may arrive in any order, so these checks are written to hold for each of them wherever it
  // stands.
  for (size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].Path);
    EXPECT_EQ(seen[i].Method, "GET");
    EXPECT_EQ(seen[i].Header("Authorization"), Basic("cp-user", "cp-pass"));
    EXPECT_FALSE(seen[i].HasHeader("Accept-Language"));
    EXPECT_FALSE(seen[i].Path.ends_with("406951321983787352"));  // self
    EXPECT_NE(seen[i].Path, "/elsewhere/label");
    EXPECT_NE(seen[i].Path, "/plain");
    const std::string accept = seen[i].Header("Accept");
    // Each fetch asks for the media type named in its own link. Only the label lives under
    // "/ers/", so only it expects application/pdf.
    EXPECT_EQ(accept, seen[i].Path.rfind("/ers/", 0) == 0 ? "application/pdf" : "application/vnd.cpc.ncshipment+xml");
  }

  // The shipment, then details and receipt (shipment media type) in the order they finished.
  ASSERT_EQ(TxnCount(d), 3u);
  // Four requests but three transactions: the label fetch is not recorded as one.
  const auto& t = Txns(d);
  EXPECT_EQ(t[0]["url"].GetString(), test_.URL("/rs/0001234567/ncshipment"));
  EXPECT_EQ(t[0]["status_code"].GetInt(), 0);
  EXPECT_EQ(t[0]["request"].GetString(), seen[0].Body);
  for (int i = 1; i < 3; ++i) {
    EXPECT_STREQ(t[i]["request"].GetString(), "");
    EXPECT_EQ(t[i]["duration"].GetInt64(), 0);
    std::string url = t[i]["url"].GetString();
    // Details and receipt may finish either way round, so both endings are accepted at both
    // positions.
    EXPECT_TRUE(url.ends_with("/details") || url.ends_with("/receipt")) << url;
  }
}

TEST_F(CanadaEndToEnd, ShipmentAnswers) {
  // A shipment request can take effect at the carrier even when its answer is useless, so each
  // case also states whether the caller must be warned of that.
  struct Case {
    const char* name;
    mock::Answer answer;
    int code;
    std::string first_code;
    std::string description;
    bool may_have_acted;  // the carrier refused nothing plainly
  };
  // The first two cases send the same messages and differ only in status. With 400 the carrier
  // plainly refused, so no warning follows; with 503 the outcome is open, so it does. An answer
  // with status 200 that names no shipment leaves the outcome open as well.
  const Case cases[] = {
      {"carrier messages", A(400, Fixture("rate_error_aa004.xml")), 200, "AA004", "You cannot mail", false},
      {"carrier messages with a 5xx status", A(503, Fixture("rate_error_aa004.xml")), 200, "AA004",
       "You cannot mail on behalf of the requested customer.; the carrier may have acted", true},
      {"a contract shipment answer", A(200, Fixture("shipment_info_contract.xml")), 200, "",
       "not a non-contract-shipment-info", true},
      {"HTML page", A(500, "", mock::Fault::kHtmlError), 200, "", "(HTTP 500)", true},
      {"empty answer", A(200, "", mock::Fault::kEmptyBody), 200, "", "empty answer", true},
      {"no shipment id or pin",
       A(200, "<non-contract-shipment-info xmlns=\"" + std::string(kNCShipmentNS) + "\"/>"), 200, "",
       "holds no shipment id or tracking pin", true},
      {"no answer", A(200, "", mock::Fault::kNotHttp), 500, "", "", true},
      {"cut off", A(200, Fixture("ncshipment_info.xml"), mock::Fault::kCloseMidBody), 500, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_.Clear();
    test_.Enqueue(c.answer);
    auto d = Run("submitshipment", kShipmentParams);
    ASSERT_EQ(Code(d), c.code) << last_;
    // One request also means that the POST was not repeated after a failure, which could create a
    // second shipment.
    EXPECT_EQ(test_.Requests().size(), 1u);  // no link was fetched
    EXPECT_EQ(TxnCount(d), 1u);  // a failed exchange too, with what arrived
    if (c.code == 500) {
      EXPECT_TRUE(d["data"].IsNull());
      // There is no errors list when data is null, so the warning has to end the error message of
      // the response itself.
      EXPECT_TRUE(zv::test::Message(d).ends_with(transport::kMayHaveActed)) << last_;
      continue;
    }
    EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "");
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_EQ(d["data"]["errors"][0]["code"].GetString(), c.first_code);
    const std::string entry = d["data"]["errors"][0]["description"].GetString();
    EXPECT_NE(entry.find(c.description), std::string::npos) << last_;
    // Compares two booleans, so it fails both when a needed warning is missing and when a plain
    // refusal carries one.
    EXPECT_EQ(entry.ends_with(transport::kMayHaveActed), c.may_have_acted) << entry;
  }
  // Several messages with a 5xx status: the text follows the last of them.
  test_.Clear();
  test_.Enqueue(A(502, "<messages xmlns=\"http://www.canadapost.ca/ws/messages\"><message><code>1</code>"
                       "<description>first</description></message><message><code>2</code>"
                       "<description>second</description></message></messages>"));
  auto two = Run("submitshipment", kShipmentParams);
  ASSERT_EQ(two["data"]["errors"].Size(), 2u) << last_;
  EXPECT_STREQ(two["data"]["errors"][0]["description"].GetString(), "first");
  // Only the last entry is extended; the first must read exactly "first", with no warning added to
  // it.
  EXPECT_EQ(two["data"]["errors"][1]["description"].GetString(), transport::MayHaveActed("second"));
  // The part of a cut-off answer that arrived is kept in the transaction.
  test_.Clear();
  test_.Enqueue(A(200, Fixture("ncshipment_info.xml"), mock::Fault::kCloseMidBody));
  auto d = Run("submitshipment", kShipmentParams);
  ASSERT_EQ(TxnCount(d), 1u);
  const std::string partial = zv::test::Txns(d)[0]["response"].GetString();
  // An empty string is a prefix of everything, so without this check the next one would pass even
  // if nothing had been kept.
  EXPECT_FALSE(partial.empty());
  // True only if the kept text is an exact beginning of the fixture, which rules out altered or
  // reordered bytes.
  EXPECT_EQ(Fixture("ncshipment_info.xml").rfind(partial, 0), 0u);
}

// A label link answered with anything but a 2xx (an error page, a redirect
// the transport does not follow) is no label: the shipment says its label
// could not be fetched, and no page passes for a PDF.
TEST_F(CanadaEndToEnd, ALabelLinkNotAnsweredWithItsLabel) {
  const std::string answer = Fixture("ncshipment_info.xml");
  std::string body = answer;
  const std::string host = "https://ct.soa-gw.canadapost.ca";
  // Moves the links to the mock as ShipmentAnswer does but adds none, so the label is the only
  // link that can go wrong and exactly one error entry is expected below.
  for (size_t at; (at = body.find(host)) != std::string::npos;) body.replace(at, host.size(), test_.BaseURL());
  struct Case {
    const char* name;
    mock::Answer label;
  };
  // The redirect has a body and a Location of its own. If either were taken for the label, a
  // package would appear in the response.
  mock::Answer redirect = A(302, "<html><body>Moved <a href=\"http://elsewhere.example/l.pdf\">here</a></body></html>");
  redirect.Headers = {{"Location", "http://elsewhere.example/l.pdf"}, {"Content-Type", "text/html"}};
  const Case cases[] = {{"redirect not followed", redirect}, {"not found page", A(404, "", mock::Fault::kHtmlError)},
                        {"server error", A(503, "busy")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_.Clear();
    // The receipt and the other links get good answers, so the label's answer is the only
    // difference between the cases.
    test_.SetHandler([&](const mock::RecordedRequest& r) -> mock::Answer {
      if (r.Method == "POST") return A(200, body);
      if (r.Path == "/ers/artifact/c70da5ed5a0d2c32/20238/0") return c.label;
      if (r.Path.ends_with("/receipt")) return A(200, Fixture("ncshipment_receipt.xml"));
      return A(200, "<non-contract-shipment-details/>");
    });
    auto d = Run("submitshipment", kShipmentParams);
    ASSERT_EQ(Code(d), 200) << last_;
    const auto& s = d["data"];
    // The shipment exists at the carrier whatever happens to its label, so its tracking number
    // must still reach the caller.
    EXPECT_STREQ(s["tracking_number"].GetString(), "11111118901234");
    EXPECT_TRUE(s["packages"].IsNull() || s["packages"].Empty()) << last_;
    ASSERT_EQ(s["errors"].Size(), 1u) << last_;
    EXPECT_NE(std::string(s["errors"][0]["description"].GetString()).find("was created but its label could not be fetched"),
              std::string::npos);
  }
}

// However many links a shipment answer holds, at most kMaxParallelFetches
// are fetched at a time, and every one is fetched.
TEST_F(CanadaEndToEnd, LinkFetchesAreBounded) {
  // Has to be greater than kMaxParallelFetches, or the limit would never be put to the test.
  constexpr size_t kLinks = 12;
  std::mutex mu;
  std::condition_variable cv;
  // The mock may run the handler for several requests at once, so these counters are only changed
  // while mu is held. most keeps the highest value that in_flight reached.
  size_t in_flight = 0, most = 0, arrived = 0;
  // Stays true once set. in_flight drops again as soon as the first answers leave, so a waiting
  // handler that looked at the counter itself could miss the moment and sit out the timeout.
  bool full = false;  // the limit was reached once
  test_.SetHandler([&](const mock::RecordedRequest&) -> mock::Answer {
    std::unique_lock lock(mu);
    ++arrived;
    most = std::max(most, ++in_flight);
    if (in_flight == kMaxParallelFetches) full = true;
    cv.notify_all();
    // Hold the first answers until as many fetches as allowed are in
    // flight, so a further one could only come beside them by breaking the
    // limit. The timeout is a safety net for a broken fetcher only.
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return full || arrived == kLinks; });
    // wait_for gives up the lock while it waits, which lets further requests in, and holds it
    // again on return, so this decrement is still guarded.
    --in_flight;
    return A(200, "artifact");
  });
  std::vector<Link> links;
  for (size_t i = 0; i < kLinks; ++i)
    links.push_back({"artifact", test_.URL("/a/" + std::to_string(i)), "application/pdf", {}});
  // The last argument is the pause between attempts, empty here so that no fetch would sleep.
  auto fetched = FetchLinks(links, shipping::Params{}, test_.BaseURL(), [] {});
  EXPECT_EQ(fetched.size(), kLinks);
  EXPECT_EQ(test_.Requests().size(), kLinks);
  EXPECT_LE(most, kMaxParallelFetches);
  // Without a lower bound, a fetcher that took one link after the other would pass the limit check
  // with most at 1.
  EXPECT_GE(most, 2u);  // they do run in parallel
}

TEST_F(CanadaEndToEnd, LinkRetriesOnEmptyBodies) {
  // A pause follows each empty answer, including the last one. Four empty answers mean 5 attempts
  // and 4 pauses; a link that never fills gives up after 7 attempts with 7 pauses.
  struct Case {
    const char* name;
    int empties;     // empty answers before the PDF (7 or more: never a PDF)
    size_t attempts;
    int pauses;
    bool filled;
  };
  for (const Case& c : {Case{"ready at once", 0, 1, 0, true}, Case{"four empty answers first", 4, 5, 4, true},
                        Case{"never ready", 9, 7, 7, false}}) {
    SCOPED_TRACE(c.name);
    test_.Clear();
    for (int i = 0; i < c.empties; ++i) test_.Enqueue(A(200, "", mock::Fault::kEmptyBody));
    // In the last case nine empty answers are queued and seven are used, so a PDF behind them
    // would never be reached.
    if (c.empties < 7) test_.Enqueue(A(200, kPDF));
    Link link{"label", test_.URL("/artifact/1"), "application/pdf", {}};
    int pauses = 0;
    // The pause is a counter in place of a real wait, so the test can count the pauses without
    // spending the time.
    link.Get("cp-user", "cp-pass", kLinkRetries, [&] { ++pauses; });
    EXPECT_EQ(test_.Requests().size(), c.attempts);
    EXPECT_EQ(pauses, c.pauses);
    // Giving up is not reported by Get here; what shows it is that Contents stays empty.
    EXPECT_EQ(link.Contents, c.filled ? kPDF : "");
  }

  // A transport failure ends the fetch after one attempt, with one log line.
  test_.Clear();
  test_.Enqueue(A(200, "", mock::Fault::kNotHttp));
  log::CaptureForTest(true);
  Link link{"label", test_.URL("/artifact/2"), "application/pdf", {}};
  int pauses = 0;
  link.Get("cp-user", "cp-pass", kLinkRetries, [&] { ++pauses; });
  const std::string logs = zv::test::EndLogCapture();
  // Only an empty body is worth another attempt. A broken exchange is not tried again, so there is
  // one request and no pause.
  EXPECT_EQ(test_.Requests().size(), 1u);
  EXPECT_EQ(pauses, 0);
  EXPECT_TRUE(link.Contents.empty());
  EXPECT_NE(logs.find("canada: fetching " + test_.URL("/artifact/2") + " failed"), std::string::npos) << logs;
}

TEST_F(CanadaEndToEnd, FetchedLinksFollowCompletionOrder) {
  // The slow link comes first, then as many fast links as may be fetched at
  // a time. The last fast link is only asked for once a fetch has finished,
  // and the slow one is answered only after that request: so a fast link
  // has finished before the slow one, whatever the machine's pace.
  const std::string last = "/fast/" + std::to_string(kMaxParallelFetches);
  std::mutex mu;
  std::condition_variable cv;
  bool last_asked = false;
  test_.SetHandler([&](const mock::RecordedRequest& r) -> mock::Answer {
    std::unique_lock lock(mu);
    if (r.Path == "/slow") {
      // The timeout is a safety net for a broken fetcher only.
      cv.wait_for(lock, std::chrono::seconds(30), [&] { return last_asked; });
      return A(200, "slow");
    }
    // Set under the lock and before notify_all, so the slow handler cannot miss it: it either sees
    // the flag when it first looks or is woken afterwards.
    if (r.Path == last) last_asked = true;
    cv.notify_all();
    return A(200, "fast");
  });
  shipping::Params p;
  // The "self" link sits between the others so that leaving it out must not disturb the links
  // behind it.
  std::vector<Link> links = {{"details", test_.URL("/slow"), "text/plain", {}},
                             {"self", test_.URL("/self"), "text/plain", {}}};
  for (size_t i = 1; i <= kMaxParallelFetches; ++i)
    links.push_back({"receipt", test_.URL("/fast/" + std::to_string(i)), "text/plain", {}});
  auto fetched = FetchLinks(links, p, test_.BaseURL(), [] {});
  ASSERT_EQ(fetched.size(), kMaxParallelFetches + 1);
  EXPECT_EQ(fetched[0].Contents, "fast");
  // Starts at 0, the one position the slow link must not have. If its answer were missing from the
  // result, the value would stay 0 and the check below would fail.
  size_t slow = 0;
  for (size_t i = 0; i < fetched.size(); ++i)
    if (fetched[i].Contents == "slow") slow = i;
  EXPECT_GT(slow, 0u);  // after a fast one
  EXPECT_EQ(test_.Requests().size(), kMaxParallelFetches + 1);  // self is never fetched
}

TEST_F(CanadaEndToEnd, OtherActionsFollowTheStubRule) {
  struct Case {
    const char* action;
    int code;
  };
  // The actions fall into two groups. The first four answer 200 and the last four 500, and in both
  // groups data is null.
  for (const Case& c : {Case{"voidshipment", 200}, Case{"addressvalidate", 200}, Case{"timeintransit", 200},
                        Case{"createpickup", 200}, Case{"accountinfo", 500}, Case{"createmanifest", 500},
                        Case{"findlocations", 500}, Case{"purchasepostage", 500}}) {
    auto d = Run(c.action, "{}");
    EXPECT_EQ(Code(d), c.code) << c.action << " " << last_;
    EXPECT_TRUE(d["data"].IsNull()) << c.action;
  }
  EXPECT_TRUE(test_.Requests().empty());
}

TEST_F(CanadaEndToEnd, CredentialCanary) {
  // Distinctive made-up values, so that a match in the outputs, logs or history can only come from
  // the credentials and not from ordinary text.
  const std::string user = "CanaryCanadaUser5";
  const std::string pass = "CanaryCanadaPass8";
  const std::string answer = ShipmentAnswer(test_);
  // The order of the tests matters: rates are a POST too and must be picked out before the general
  // POST branch. Tracking, the receipt and the label are answered badly on purpose, because error
  // paths are where request details tend to end up in messages.
  test_.SetHandler([&](const mock::RecordedRequest& r) -> mock::Answer {
    if (r.Path == "/rs/ship/price") return A(200, Fixture("rate_price_quotes.xml"));
    if (r.Path.rfind("/vis/track/", 0) == 0) return A(401, Fixture("track_auth_error.xml"));
    if (r.Method == "POST") return A(200, answer);
    if (r.Path.ends_with("/receipt")) return A(200, "not a receipt");
    if (r.Path.rfind("/ers/", 0) == 0) return A(200, "", mock::Fault::kNotHttp);
    return A(200, "<details/>");
  });
  log::CaptureForTest(true);
  const std::string creds = R"("username":")" + user + R"(","password":")" + pass + R"(",)";
  std::string outputs;
  Run("getallrates", "{" + creds + R"("packages":[{"weight":1}],"debug_mode":true,"debug":true})");
  outputs += last_;
  Run("track", "{" + creds + R"("tracking_number":"1","debug_mode":true,"debug":true})");
  outputs += last_;
  auto d = Run("submitshipment", "{" + creds + R"("account_number":"1","debug_mode":true,"debug":true})");
  outputs += last_;
  EXPECT_EQ(Code(d), 200) << last_;
  const std::string logs = zv::test::EndLogCapture();
  // These two checks prove that the failure paths did write to the log. Without them, an empty log
  // would pass the search for secrets below.
  EXPECT_NE(logs.find("not fetched"), std::string::npos) << logs;
  EXPECT_NE(logs.find("cannot read the receipt"), std::string::npos) << logs;

  // Sent to the carrier as basic authentication...
  for (const auto& r : test_.Requests()) EXPECT_EQ(r.Header("Authorization"), Basic(user, pass)) << r.Path;
  // ...and nowhere else.
  const std::string history = zv::test::HistoryText(api::RecentHistory(3));
  // The encoded pair is searched for as well, since base64 is no protection: anyone who reads it
  // can decode the user and password.
  for (const std::string& secret : {user, pass, helpers::EncodeBase64(user + ":" + pass)}) {
    EXPECT_EQ(outputs.find(secret), std::string::npos) << secret;
    EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    EXPECT_EQ(history.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace zv::canada
