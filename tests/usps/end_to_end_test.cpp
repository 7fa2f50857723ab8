// Every "usps" action once from request JSON to response JSON through the
// loopback mock carrier, the bad answers of each, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/support/paths.h"
#include "transport/http.h"

namespace zv::usps {
namespace {

using zv::test::A;
using zv::test::FormDecode;
using zv::test::Code;
using zv::test::Txns;
using zv::test::TxnCount;

// Drives the USPS actions through the full request path against a local mock server and checks
// both ends: the JSON envelope that comes back and the form posts the mock received. A test first
// queues carrier answers or sets a default one, then calls Run, then reads the returned document,
// with the raw response text left in last_. ReadForm takes the posted or recorded bodies apart.
// Later tests cross a table of bad answers with a table of actions and search responses, history
// and logs for planted credentials.
std::string Fixture(const std::string& name) { return test::Fixture("usps/fixtures/" + name); }

// The two fields of a posted body, already form-decoded, so tests can compare plain XML text.
struct Form {
  std::string API, XML;
};

// Splits at the first ampersand, which works because ampersands inside the XML are encoded in the
// body. For "API=RateV4&XML=..." amp is 10, so the API name is the 6 characters from position 4
// and the XML starts at position 15. The checks are EXPECTs because a function returning a value
// cannot use ASSERT; without an ampersand the caller gets an empty Form.
Form ReadForm(const std::string& body) {
  Form f;
  size_t amp = body.find('&');
  EXPECT_EQ(body.rfind("API=", 0), 0u) << body;
  EXPECT_NE(amp, std::string::npos);
  if (amp == std::string::npos) return f;
  f.API = FormDecode(body.substr(4, amp - 4));
  EXPECT_EQ(body.compare(amp, 5, "&XML="), 0) << body;
  f.XML = FormDecode(body.substr(amp + 5));
  return f;
}

// Gives each test its own mock server and environment. A test that needs a second endpoint creates
// another MockCarrier and points a variable at it.
class UspsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings from the surrounding shell must not change these tests. A secure host set there
    // would draw the SCAN calls away from mock_, and a proxy could catch the loopback traffic.
    for (const char* v : {"ZV_USPS_SECURE_HOST", "ZV_USPS_USERNAME", "ZV_USPS_PASSWORD", "HTTPS_PROXY", "https_proxy",
                          "ALL_PROXY", "all_proxy"})
      env_.Unset(v);
  }

  // Runs a request; the envelope as a JSON document.
  rapidjson::Document Run(const std::string& action, const std::string& params) {
    // Overwrites last_ on each call, so failure messages and text searches refer to the latest
    // response only.
    return zv::test::RunAction("usps", action, params, last_);
  }

  mock::ScopedEnv env_;
  // Must be declared before scope_, whose initializer uses it. Members are destroyed in reverse
  // order, so the mock also outlives the setting that points at it.
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "usps");
  std::string last_;
};

// Follows one quote the whole way: parsed rates, the request as posted, and the recorded
// transaction. The transaction part needs "debug":true in the parameters.
TEST_F(UspsEndToEnd, DomesticRates) {
  mock_.Enqueue(200, Fixture("ratev4_recorded_success.xml"), {{"Content-Type", "text/xml"}});
  auto d = Run("getallrates", R"({"username":"user-1","ship_code":"27703","to_code":"32821","debug":true,
                                  "packages":[{"weight":0.25,"length":6,"width":4,"height":2,"insured_value":20}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& rates = d["data"]["rates"];
  ASSERT_EQ(rates.Size(), 20u);  // CLASSID 0 names two services here
  // A service code does not identify a single rate here, so both prices under code 0 are collected
  // in response order.
  std::vector<double> first_class;
  for (const auto& r : rates.GetArray())
    if (std::string(r["service_code"].GetString()) == "0") first_class.push_back(r["rate"].GetDouble());
  EXPECT_EQ(first_class, (std::vector<double>{3.9, 1.6}));
  // Without this flag the loop would pass silently if no rate had code 1.
  bool found = false;
  for (const auto& r : rates.GetArray()) {
    if (std::string(r["service_code"].GetString()) != "1") continue;
    found = true;
    EXPECT_STREQ(r["desc"].GetString(), "Priority Mail 2-Day");
    EXPECT_DOUBLE_EQ(r["rate"].GetDouble(), 8);
    EXPECT_STREQ(r["currency"].GetString(), "USD");
    // The two keys must be absent, not null or 0, even though the service name speaks of 2 days.
    EXPECT_FALSE(r.HasMember("guaranteed"));
    EXPECT_FALSE(r.HasMember("delivery_days"));
  }
  EXPECT_TRUE(found);

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/ShippingAPI.dll");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  Form f = ReadForm(seen[0].Body);
  EXPECT_EQ(f.API, "RateV4");
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
  EXPECT_EQ(f.XML.rfind("<RateV4Request USERID=\"user-1\"><Revision>2</Revision><Package ID=\"1\"><Service>ALL</Service>", 0),
            0u)
      << f.XML;
  // The insured value of 20 on the package is what brings this element in.
  EXPECT_NE(f.XML.find("<SpecialServices><SpecialService>100</SpecialService></SpecialServices>"), std::string::npos);

  ASSERT_EQ(TxnCount(d), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(t["url"].GetString(), mock_.URL("/ShippingAPI.dll"));
  // The transaction shows status 0 although the mock answered 200; the duration, in contrast, is
  // measured.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_GT(t["duration"].GetInt64(), 0);
  // The recorded request is still a complete form body, but its user id is masked. The copy the
  // mock received, checked above, holds the real one.
  Form recorded = ReadForm(t["request"].GetString());
  EXPECT_EQ(recorded.XML.rfind("<RateV4Request USERID=\"****\">", 0), 0u) << recorded.XML;
  EXPECT_EQ(t["response"].GetString(), Fixture("ratev4_recorded_success.xml"));
}

// Rates of several packages are added up per service, to the cent; a
// service not quoted for every package is no rate but an entry.
TEST_F(UspsEndToEnd, DomesticRatesOfSeveralPackages) {
  // The two services of class 0 come in opposite order in the second package, so they can be
  // paired neither by code alone nor by position. Letter gives 0.5 + 0.75 = 1.25 and Parcel 3.05 +
  // 2.56 = 5.61. Ground is quoted for package 1 only.
  mock_.Enqueue(200,
                "<RateV4Response><Package ID=\"1\">"
                "<Postage CLASSID=\"0\"><MailService>First-Class Mail Letter</MailService><Rate>0.5</Rate></Postage>"
                "<Postage CLASSID=\"0\"><MailService>First-Class Mail Parcel</MailService><Rate>3.05</Rate></Postage>"
                "<Postage CLASSID=\"4\"><MailService>Ground</MailService><Rate>9</Rate></Postage></Package>"
                "<Package ID=\"2\">"
                "<Postage CLASSID=\"0\"><MailService>First-Class Mail Parcel</MailService><Rate>2.56</Rate></Postage>"
                "<Postage CLASSID=\"0\"><MailService>First-Class Mail Letter</MailService><Rate>0.75</Rate></Postage>"
                "</Package></RateV4Response>");
  auto d = Run("getallrates", R"({"packages":[{"weight":1},{"weight":2}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& rates = d["data"]["rates"];
  ASSERT_EQ(rates.Size(), 2u) << last_;
  EXPECT_STREQ(rates[0]["desc"].GetString(), "First-Class Mail Letter");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 1.25);
  EXPECT_STREQ(rates[1]["desc"].GetString(), "First-Class Mail Parcel");
  EXPECT_STREQ(rates[1]["service_code"].GetString(), "0");
  // Checks the printed number, because EXPECT_DOUBLE_EQ would accept a sum that is off in its last
  // binary digits and prints as a long fraction.
  EXPECT_NE(last_.find("\"rate\": 5.61,"), std::string::npos) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_NE(std::string(d["data"]["errors"][0]["description"].GetString()).find("Ground"), std::string::npos);
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_NE(f.XML.find("<Package ID=\"2\"><Service>ALL</Service>"), std::string::npos) << f.XML;

  // An answer that quotes the first of the two packages prices neither.
  mock_.Enqueue(200,
                "<RateV4Response><Package ID=\"0\"><Postage CLASSID=\"1\"><MailService>Priority Mail</MailService>"
                "<Rate>3.05</Rate></Postage></Package></RateV4Response>");
  // Assigning d releases the previous document. The reference rates points into it and must not be
  // used from here on.
  d = Run("getallrates", R"({"packages":[{"weight":1},{"weight":2}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  // With no rate left the field is null, not an empty array. The entry about the whole answer
  // comes before the one about the single service.
  EXPECT_TRUE(d["data"]["rates"].IsNull()) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 2u) << last_;
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "the answer quotes 1 of the 2 packages sent");
  EXPECT_STREQ(d["data"]["errors"][1]["description"].GetString(),
               "Priority Mail (CLASSID 1) was quoted for 1 of 2 packages; it is left out");
}

// Negotiated quotes: the commercial price where the carrier gives one, the
// retail price for the services without one (never 0).
TEST_F(UspsEndToEnd, NegotiatedRatesKeepRetailPricesWithoutACommercialOne) {
  // The request asks for PRIORITY, but negotiated rates replace that with ONLINE, so the answer
  // can cover services without a commercial price.
  mock_.Enqueue(200, Fixture("ratev4_commercial_plus.xml"));
  auto d = Run("getallrates", R"({"negotiated_rates":true,"service":"PRIORITY","weight":1})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_NE(ReadForm(mock_.Requests().at(0).Body).XML.find("<Service>ONLINE</Service>"), std::string::npos);
  std::map<std::string, double> first;
  for (const auto& r : d["data"]["rates"].GetArray()) {
    // A price of 0 would mean that a missing commercial price had been taken at face value.
    EXPECT_GT(r["rate"].GetDouble(), 0) << r["desc"].GetString();
    // emplace keeps the first rate of a code and ignores later ones, so the checks below apply to
    // the first one listed.
    first.emplace(r["service_code"].GetString(), r["rate"].GetDouble());
  }
  // Should a code be missing, operator[] inserts 0 and the comparison fails, so no separate
  // presence check is needed.
  EXPECT_DOUBLE_EQ(first["3"], 30.00);  // commercial
  EXPECT_DOUBLE_EQ(first["6"], 2.69);   // Media Mail: retail
  EXPECT_DOUBLE_EQ(first["7"], 2.56);   // Library Mail: retail
}

// The country alone switches the action to the other API. The request has neither user id nor
// dimensions, so the defaults CHANGEME and 5 x 5 x 5 show up in the posted XML.
TEST_F(UspsEndToEnd, InternationalRates) {
  mock_.Enqueue(200, Fixture("intlratev2_retail.xml"));
  auto d = Run("getallrates", R"({"to_country":"CA","ship_code":"90210","weight":2})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["rates"].Size(), 5u);
  EXPECT_STREQ(d["data"]["rates"][3]["desc"].GetString(), "Priority Mail International");
  EXPECT_STREQ(d["data"]["rates"][3]["package_type"].GetString(), "Package");
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_EQ(f.API, "IntlRateV2");
  EXPECT_NE(f.XML.find("<IntlRateV2Request USERID=\"CHANGEME\">"), std::string::npos);
  EXPECT_NE(f.XML.find("<Country>Canada</Country>"), std::string::npos);
  EXPECT_NE(f.XML.find("<Width>5</Width><Length>5</Length><Height>5</Height>"), std::string::npos);

  // A service the carrier refuses for the package is an entry, not a rate of 0.
  mock_.Enqueue(200, Fixture("intlratev2_service_error.xml"));
  d = Run("getallrates", R"({"to_country":"CA","weight":1})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["rates"].Size(), 1u);
  EXPECT_STREQ(d["data"]["rates"][0]["service_code"].GetString(), "15");
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  // The carrier's own error number is passed on as a string.
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "50050");
}

// Several packages abroad: one rate per service at the sum of its prices,
// and a service quoted for only some packages is an entry.
TEST_F(UspsEndToEnd, InternationalRatesOfSeveralPackages) {
  // Service 2 is quoted for both packages, 34.20 + 41.10 = 75.30, while service 1 is quoted for
  // the first only. Its 58.35 must not appear as if it covered the shipment.
  mock_.Enqueue(200,
                "<IntlRateV2Response><Package ID=\"1\"><Service ID=\"2\"><Postage>34.20</Postage><MailType>Package"
                "</MailType><SvcDescription>Priority Mail International</SvcDescription></Service><Service ID=\"1\">"
                "<Postage>58.35</Postage><SvcDescription>Priority Mail Express International</SvcDescription>"
                "</Service></Package><Package ID=\"2\"><Service ID=\"2\"><Postage>41.10</Postage><MailType>Package"
                "</MailType><SvcDescription>Priority Mail International</SvcDescription></Service></Package>"
                "</IntlRateV2Response>");
  auto d = Run("getallrates", R"({"to_country":"CA","packages":[{"weight":2},{"weight":3}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["rates"].Size(), 1u) << last_;
  EXPECT_STREQ(d["data"]["rates"][0]["service_code"].GetString(), "2");
  // Looks at the text for the same reason as in the domestic test; the trailing zero of 75.30 is
  // not printed.
  EXPECT_NE(last_.find("\"rate\": 75.3,"), std::string::npos) << last_;
  EXPECT_STREQ(d["data"]["rates"][0]["package_type"].GetString(), "Package");
  ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(),
               "Priority Mail Express International (ID 1) was quoted for 1 of 2 packages; it is left out");
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_NE(f.XML.find("<Package ID=\"2\"><Pounds>3</Pounds>"), std::string::npos) << f.XML;

  // A well-formed answer that is no rate answer quotes nothing: an entry.
  for (const char* to : {"US", "CA"}) {
    // A tracking answer is valid XML with the wrong root. Both destinations are tried because each
    // has its own request and answer format.
    mock_.Enqueue(200, Fixture("track_delivered.xml"));
    d = Run("getallrates", std::string(R"({"to_country":")") + to + R"("})");
    ASSERT_EQ(Code(d), 200) << last_;
    EXPECT_TRUE(d["data"]["rates"].IsNull()) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    // The searched text stops after "not <", so one check fits both expected root names.
    EXPECT_NE(std::string(d["data"]["errors"][0]["description"].GetString()).find("<TrackResponse>, not <"),
              std::string::npos)
        << last_;
  }
}

// The carrier returns the street in capitals, and the result still counts as a match. The country
// is reported as US although the request gave none.
TEST_F(UspsEndToEnd, AddressValidation) {
  mock_.Enqueue(200, Fixture("verify_valid_recorded.xml"));
  auto d = Run("addressvalidate", R"({"to_addr1":"Suite 5","to_addr2":"405 E 42nd St","to_city":"New York",
                                      "to_state":"NY","to_code":"10017","debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& a = d["data"];
  EXPECT_STREQ(a["addr2"].GetString(), "405 E 42ND ST");
  EXPECT_STREQ(a["zipcode_addon"].GetString(), "3507");
  EXPECT_TRUE(a["match"].GetBool());
  EXPECT_TRUE(a["city_state_zip_match"].GetBool());
  EXPECT_STREQ(a["country"].GetString(), "US");
  EXPECT_TRUE(a["suggestions"].IsNull());
  EXPECT_EQ(TxnCount(d), 1u);
  // The API name is Verify, while the root element of the document sent is AddressValidateRequest.
  // The two names have to be kept apart.
  EXPECT_EQ(ReadForm(mock_.Requests().at(0).Body).API, "Verify");
}

// Here too the names differ: the API is TrackV2, the document a TrackFieldRequest. The delivery
// time is the carrier's wording kept as a string, not a converted timestamp.
TEST_F(UspsEndToEnd, Tracking) {
  mock_.Enqueue(200, Fixture("track_delivered.xml"));
  auto d = Run("track", R"({"tracking_number":"9102901000462189604217","debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& t = d["data"];
  EXPECT_STREQ(t["shipment_id"].GetString(), "9102901000462189604217");
  EXPECT_STREQ(t["delivered_time"].GetString(), "April 28, 2015 9:01 am");
  EXPECT_STREQ(t["service"]["code"].GetString(), "1");
  ASSERT_EQ(t["packages"].Size(), 1u);
  EXPECT_EQ(t["packages"][0]["activity"].Size(), 10u);
  EXPECT_EQ(TxnCount(d), 1u);
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_EQ(f.API, "TrackV2");
  EXPECT_NE(f.XML.find("<TrackID ID=\"9102901000462189604217\"></TrackID>"), std::string::npos);

  // An answer that tracks nothing keeps its one, empty package, and says so.
  mock_.Enqueue(200, "<TrackResponse/>");
  d = Run("track", R"({"tracking_number":"9102901000462189604217"})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["packages"].Size(), 1u) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "the answer holds no tracking information");
}

// An answer that stops decoding part-way keeps what was read before, and the
// reader's message is an entry.
TEST_F(UspsEndToEnd, TrackingAnswerThatFailsToDecode) {
  // The service type code x1 is not a number. The ID, city and service name stand before it in the
  // answer, which is why they survive.
  mock_.Enqueue(200,
                "<TrackResponse><TrackInfo ID=\"9400\"><Service>Priority Mail</Service><DestinationCity>AUSTIN"
                "</DestinationCity><ServiceTypeCode>x1</ServiceTypeCode><TrackSummary><Event>Delivered</Event>"
                "</TrackSummary></TrackInfo></TrackResponse>");
  auto d = Run("track", R"({"tracking_number":"9400"})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& t = d["data"];
  EXPECT_STREQ(t["shipment_id"].GetString(), "9400");
  EXPECT_STREQ(t["destination"]["city"].GetString(), "AUSTIN");
  EXPECT_STREQ(t["service"]["description"].GetString(), "Priority Mail");
  ASSERT_EQ(t["errors"].Size(), 1u) << last_;
  // The entry has no code, because the message comes from decoding and not from a carrier error
  // document.
  EXPECT_STREQ(t["errors"][0]["code"].GetString(), "");
  EXPECT_NE(std::string(t["errors"][0]["description"].GetString()).find("x1"), std::string::npos) << last_;
}

// One short answer serves all four transit calls, although its root element belongs to the first
// of them.
const char* kStandardAnswer =
    "<StandardBResponse><OriginZip>90210</OriginZip><DestinationZip>10017</DestinationZip><Days>3</Days>"
    "</StandardBResponse>";

// One action becomes four posts, and the caller gets a single result. The order matters to the
// tests below, since the outcome of the last call decides the error reported.
TEST_F(UspsEndToEnd, ServiceCommitmentsMakeFourCallsInOrder) {
  for (int i = 0; i < 4; ++i) mock_.Enqueue(200, kStandardAnswer);
  auto d = Run("timeintransit", R"({"ship_code":"90210","to_code":"10017","debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_TRUE(d["data"]["errors"].IsNull());
  EXPECT_TRUE(d["data"]["services"].IsNull());
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 4u);
  const char* apis[] = {"StandardB", "PriorityMail", "FirstClassMail", "ExpressMailCommitment"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadForm(seen[i].Body).API, apis[i]);
  // No pickup date was given, so the Express Mail request carries an empty Date, not a missing
  // one.
  EXPECT_NE(ReadForm(seen[3].Body).XML.find("<Date></Date>"), std::string::npos);
  ASSERT_EQ(TxnCount(d), 4u);
  for (int i = 0; i < 4; ++i) {
    // Transactions of this action have duration 0, unlike those of the rate and SCAN calls, which
    // must be above 0.
    EXPECT_EQ(Txns(d)[i]["duration"].GetInt64(), 0);
    EXPECT_EQ(ReadForm(Txns(d)[i]["request"].GetString()).API, apis[i]);
  }

  // A carrier error in the last answer is an entry.
  mock_.Clear();
  // Three good answers come first so that the carrier error falls on the fourth call.
  for (int i = 0; i < 3; ++i) mock_.Enqueue(200, kStandardAnswer);
  mock_.Enqueue(200, Fixture("error_authorization_failure.xml"));
  d = Run("timeintransit", R"({"ship_code":"90210","to_code":"10017"})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "80040B1A");
}

TEST_F(UspsEndToEnd, ServiceCommitmentsReportOnlyTheLastCallsFailure) {
  // The first call fails: three transactions, no error.
  mock_.Enqueue(A(200, "", mock::Fault::kCloseNoAnswer));
  for (int i = 0; i < 3; ++i) mock_.Enqueue(200, kStandardAnswer);
  auto d = Run("timeintransit", R"({"debug":true})");
  EXPECT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(TxnCount(d), 3u);
  EXPECT_TRUE(d["data"].IsObject());

  // The last answer is not XML: its error, four transactions, the data of the third call.
  mock_.Clear();
  for (int i = 0; i < 3; ++i) mock_.Enqueue(200, kStandardAnswer);
  // Here an answer did arrive and only its parsing fails, so the exchange is recorded, giving four
  // transactions in place of three.
  mock_.Enqueue(200, "<ExpressMailCommitmentResponse><Broken");
  d = Run("timeintransit", R"({"debug":true})");
  EXPECT_EQ(Code(d), 500) << last_;
  EXPECT_EQ(TxnCount(d), 4u);
  EXPECT_TRUE(d["data"].IsObject());
}

TEST_F(UspsEndToEnd, ScanFormProductionAndStaging) {
  // The same answer is used for three endpoints, so the runs differ only in where the request
  // goes.
  const std::string answer =
      "<SCANResponse><SCANFormNumber>9475711201080301170035</SCANFormNumber><SCANFormImage>JVBERi0xLjQK</SCANFormImage>"
      "</SCANResponse>";
  mock_.Enqueue(200, answer);
  auto d = Run("createmanifest", R"({"username":"scan-user","shipper":"ACME","ship_addr1":"1 Main","ship_addr2":"Dock 4",
                                     "shipment_ids":["A1","B2","C3"],"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["documents"].Size(), 1u);
  EXPECT_STREQ(d["data"]["documents"][0]["code"].GetString(), "9475711201080301170035");
  // The image text is handed on unchanged, still encoded. The form number serves as the document's
  // code, and the type stays empty.
  EXPECT_STREQ(d["data"]["documents"][0]["media"].GetString(), "JVBERi0xLjQK");
  EXPECT_STREQ(d["data"]["documents"][0]["type"].GetString(), "");
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_EQ(f.API, "SCAN");
  EXPECT_NE(f.XML.find("<SCANRequest USERID=\"scan-user\"><Option><Form>5630</Form></Option><FromName>ACME</FromName>"
                       "<FromFirm></FromFirm><FromAddress1>Dock 4</FromAddress1><FromAddress2>1 Main</FromAddress2>"),
            std::string::npos)
      << f.XML;
  EXPECT_NE(f.XML.find("<PackageDetail><PkgBarcode>A1</PkgBarcode></PackageDetail><PackageDetail><PkgBarcode>B2"),
            std::string::npos);
  ASSERT_EQ(TxnCount(d), 1u);
  EXPECT_GT(Txns(d)[0]["duration"].GetInt64(), 0);

  // debug_mode posts to the staging endpoint.
  mock::MockCarrier staging;
  // Takes effect only for requests with debug_mode. It stays set until the test ends, so the last
  // run below also shows that it does not affect a normal request.
  mock::ScopedEnv to_staging("ZV_USPS_TEST_HOST", staging.BaseURL());
  staging.Enqueue(200, answer);
  d = Run("createmanifest", R"({"debug_mode":true,"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(staging.Requests().size(), 1u);
  // Still 1 from the first run: the staging request did not reach the production host as well.
  EXPECT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(Txns(d)[0]["url"].GetString(), staging.URL("/ShippingAPI.dll"));
  // Without a username the SCAN request sends an empty user id, where the other actions fall back
  // to CHANGEME.
  EXPECT_NE(ReadForm(staging.Requests().at(0).Body).XML.find("<SCANRequest USERID=\"\">"), std::string::npos);

  // The secure endpoint's own setting wins over the production host.
  mock::MockCarrier secure;
  // SetUp removed this variable, which is why the first run went to mock_. Now that it is set, the
  // same kind of request goes to the secure server.
  mock::ScopedEnv to_secure("ZV_USPS_SECURE_HOST", secure.BaseURL());
  secure.Enqueue(200, answer);
  d = Run("createmanifest", R"({})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(secure.Requests().size(), 1u);
}

// A SCAN request can create a form at the carrier, so the caller has to learn whether repeating it
// could make a second one. The table below separates plain refusals from answers that leave this
// open.
TEST_F(UspsEndToEnd, ScanFormErrors) {
  // A carrier error with a description: an entry, no document.
  mock_.Enqueue(200, Fixture("error_authorization_failure.xml"));
  auto d = Run("createmanifest", "{}");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_TRUE(d["data"]["documents"].IsNull());
  // No form without a reason: a carrier error without a description, a
  // document that is not a SCAN answer, or a SCAN answer without an image is
  // an entry too. Where the answer does not show that a form was made, the
  // entry says the carrier may have made one.
  struct Case {
    const char* name;
    const char* answer;
    const char* code;
    const char* description;  // part of it
    // Whether the description must end with the may-have-acted notice. A carrier error says no and
    // a form number answers the question by itself, so both are false; a foreign document or an
    // empty SCAN answer is true.
    bool acted;
    const char* number;  // the form number kept, or null for no document
  } cases[] = {
      {"error without a description", "<Error><Number>1</Number><Description></Description></Error>", "1",
       "without a description", false, nullptr},
      {"error without anything", "<Error/>", "", "without a description", false, nullptr},
      {"another document", "<RateV4Response><Package ID=\"1\"/></RateV4Response>", "",
       "<RateV4Response>, not <SCANResponse>", true, nullptr},
      {"a form number without an image: the number is kept",
       "<SCANResponse><SCANFormNumber>9475</SCANFormNumber><SCANFormImage></SCANFormImage></SCANResponse>", "",
       "the answer holds no SCAN form image", false, "9475"},
      {"an empty SCAN answer", "<SCANResponse/>", "", "the answer holds no SCAN form image", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(200, c.answer);
    d = Run("createmanifest", "{}");
    EXPECT_EQ(Code(d), 200) << last_;
    if (c.number) {
      // The form number has to reach the caller even without an image, as it identifies a form
      // that exists.
      ASSERT_EQ(d["data"]["documents"].Size(), 1u) << last_;
      EXPECT_STREQ(d["data"]["documents"][0]["code"].GetString(), c.number);
      EXPECT_STREQ(d["data"]["documents"][0]["media"].GetString(), "");
    } else {
      EXPECT_TRUE(d["data"]["documents"].IsNull()) << last_;
    }
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), c.code);
    std::string text = d["data"]["errors"][0]["description"].GetString();
    EXPECT_NE(text.find(c.description), std::string::npos) << last_;
    // Compares with the flag in both directions, so a notice that appears where it does not belong
    // fails too.
    EXPECT_EQ(text.ends_with(transport::kMayHaveActed), c.acted) << text;
  }
}

// The bad answers, for every action.
struct BadCase {
  // One kind of bad answer, used as the mock's default so that each call of an action receives it.
  const char* name;
  mock::Answer answer;
};

// The expected outcome of one action for one bad answer. data tells whether the envelope holds a
// data object, which can be the case with code 500 as well. The errors count is compared only when
// data is true.
struct Expect {
  int code;
  bool data;
  size_t transactions;
  size_t errors;  // entries in data.errors
  // The error message (code 500) or the last entry says the carrier may
  // have acted on the request: only for the SCAN form, which makes one
  // (also when it is refused with a 5xx status).
  bool acted = false;
};

// The order is tied to the columns of kActions. A case added here without a matching column leaves
// zeroed expectations, and code 0 then fails the test. An error document counts as a carrier
// answer even with status 504, so it gives code 200 and an entry.
const BadCase kBad[] = {
    {"empty answer with an error status", A(500, "", mock::Fault::kEmptyBody)},
    {"HTML error page", A(503, "", mock::Fault::kHtmlError)},
    {"truncated answer", A(200, "<RateV4Response><Package ID=\"1\"><Postage CLASSID=\"1\"><Rate>1")},
    {"no answer at all", A(200, "", mock::Fault::kCloseNoAnswer)},
    {"Web Tools error document",
     A(200, "<?xml version=\"1.0\"?><Error><Number>-2147219040</Number><Description>Invalid XML"
            "</Description><Source>x</Source></Error>")},
    {"answer cut off mid-body",
     A(200, "<SCANResponse><SCANFormNumber>9475711201080301170035</SCANFormNumber></SCANResponse>",
       mock::Fault::kCloseMidBody)},
    {"Web Tools error document with a gateway's status",
     A(504, "<Error><Number>-2147219040</Number><Description>Gateway timeout</Description></Error>")},
};

// Transaction counts differ by action even for one bad answer. For the truncated one, getallrates
// and track expect 0, addressvalidate and createmanifest 1, and timeintransit 4, because an
// unreadable answer still ends each of its exchanges.
struct ActionRow {
  const char* action;
  Expect expect[std::size(kBad)];  // in the order of kBad
};

// The read-only actions record no transaction of a failed exchange; the
// SCAN form, which the carrier may have made, records it.
const ActionRow kActions[] = {
    {"getallrates",
     {{500, false, 0, 0}, {500, false, 0, 0}, {500, false, 0, 0}, {500, false, 0, 0}, {200, true, 1, 1},
      {500, false, 0, 0}, {200, true, 1, 1}}},
    {"addressvalidate",
     {{500, false, 1, 0}, {500, false, 1, 0}, {500, false, 1, 0}, {500, false, 0, 0}, {200, true, 1, 1},
      {500, false, 0, 0}, {200, true, 1, 1}}},
    {"track",
     {{500, false, 0, 0}, {500, false, 0, 0}, {500, false, 0, 0}, {500, false, 0, 0}, {200, true, 1, 1},
      {500, false, 0, 0}, {200, true, 1, 1}}},
    {"timeintransit",
     {{500, true, 4, 0}, {500, true, 4, 0}, {500, true, 4, 0}, {500, false, 0, 0}, {200, true, 4, 1},
      {500, false, 0, 0}, {200, true, 4, 1}}},
    {"createmanifest",
     {{500, true, 1, 0, true}, {500, true, 1, 0, true}, {500, true, 1, 0, true}, {500, true, 1, 0, true},
      {200, true, 1, 1}, {500, true, 1, 0, true}, {200, true, 1, 1, true}}},
};

// Runs each action against each bad answer. The trace names the pair, since the assertions are
// shared by all combinations.
TEST_F(UspsEndToEnd, BadAnswersBecomeErrorsOrEntries) {
  for (const auto& row : kActions) {
    for (size_t i = 0; i < std::size(kBad); ++i) {
      SCOPED_TRACE(std::string(row.action) + ": " + kBad[i].name);
      mock_.Clear();
      // A default answer is used in place of a queued one because the number of requests differs:
      // timeintransit makes four, the others one.
      mock_.SetDefaultAnswer(kBad[i].answer);
      // One parameter set serves all actions, with debug on so that the transactions can be
      // counted.
      auto d = Run(row.action, R"({"to_code":"10017","tracking_number":"X","debug":true})");
      const Expect& e = row.expect[i];
      EXPECT_EQ(Code(d), e.code) << last_;
      if (e.code == 500) {
        // Must be fatal, because the next line calls GetString, which rapidjson allows only on a
        // string.
        ASSERT_TRUE(d["meta"]["error_message"].IsString());
        EXPECT_EQ(std::string(d["meta"]["error_message"].GetString()).ends_with(transport::kMayHaveActed), e.acted)
            << last_;
      }
      EXPECT_EQ(d["data"].IsObject(), e.data) << last_;
      EXPECT_EQ(TxnCount(d), e.transactions) << last_;
      if (e.data) {
        const auto& errs = d["data"]["errors"];
        // The errors field is null when there are no entries, and that counts as 0. The check is
        // fatal because the last entry is indexed next.
        ASSERT_EQ(errs.IsArray() ? errs.Size() : 0, e.errors) << last_;
        if (e.errors > 0) {
          EXPECT_EQ(std::string(errs[e.errors - 1]["description"].GetString()).ends_with(transport::kMayHaveActed),
                    e.acted)
              << last_;
        }
      }
    }
  }
  mock_.SetDefaultAnswer(A(404, ""));
}

// Callers get the usual structure even when the carrier refuses. A refused track still has one
// package with an empty number, the origin country US and service code "0", while rates is null
// and match is false.
TEST_F(UspsEndToEnd, ErrorDocumentShapesPerAction) {
  mock_.SetDefaultAnswer(A(200, Fixture("error_authorization_failure.xml")));
  auto rates = Run("getallrates", "{}");
  EXPECT_STREQ(rates["data"]["errors"][0]["code"].GetString(), "80040B1A");
  EXPECT_TRUE(rates["data"]["rates"].IsNull());
  auto addr = Run("addressvalidate", "{}");
  EXPECT_FALSE(addr["data"]["match"].GetBool());
  auto track = Run("track", "{}");
  EXPECT_STREQ(track["data"]["shipment_id"].GetString(), "");
  EXPECT_STREQ(track["data"]["origin"]["country"].GetString(), "US");
  EXPECT_STREQ(track["data"]["service"]["code"].GetString(), "0");
  ASSERT_EQ(track["data"]["packages"].Size(), 1u);
  EXPECT_STREQ(track["data"]["packages"][0]["tracking_number"].GetString(), "");
  mock_.SetDefaultAnswer(A(404, ""));
}

TEST_F(UspsEndToEnd, CredentialCanary) {
  // Made-up values that would not turn up in a fixture by chance, so a hit in a search means that
  // the credential itself got through.
  const std::string user = "CanaryUser7f3a";
  const std::string pass = "CanaryPass9b2c";
  // Capture has to start before the first request, or log lines of the early steps would escape
  // the search at the end.
  log::CaptureForTest(true);
  std::vector<std::string> answers;
  struct Step {
    const char* action;
    std::string answer;
  };
  // getallrates appears twice because domestic and international quotes use different request
  // documents, and each needs its user id masked.
  const Step steps[] = {
      {"getallrates", Fixture("ratev4_recorded_success.xml")},
      {"getallrates", Fixture("intlratev2_retail.xml")},
      {"addressvalidate", Fixture("verify_valid_recorded.xml")},
      {"track", Fixture("track_delivered.xml")},
      {"timeintransit", kStandardAnswer},
      {"createmanifest", "<SCANResponse><SCANFormNumber>1</SCANFormNumber></SCANResponse>"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.action);
    mock_.Clear();
    mock_.SetDefaultAnswer(A(200, s.answer));
    // Picks the destination from the answer's text, so that an international answer meets an
    // international request.
    std::string country = s.answer.find("IntlRateV2") != std::string::npos ? "CA" : "US";
    auto d = Run(s.action, R"({"username":")" + user + R"(","password":")" + pass + R"(","to_country":")" + country +
                               R"(","debug":true})");
    EXPECT_EQ(Code(d), 200) << last_;
    // Guarantees that the loop over transactions below has something to look at; with none it
    // would pass without checking.
    EXPECT_GE(TxnCount(d), 1u);
    // The user id travels to the carrier (the password is no part of these calls)...
    auto seen = mock_.Requests();
    ASSERT_FALSE(seen.empty());
    // Proves that the user id really went out. Without this, the searches below would also succeed
    // if the id had been dropped on the way.
    EXPECT_NE(ReadForm(seen[0].Body).XML.find("USERID=\"" + user + "\""), std::string::npos);
    for (const auto& r : seen) EXPECT_EQ(r.Body.find(pass), std::string::npos);
    // ...but is in no response, transaction or history record.
    EXPECT_EQ(last_.find(user), std::string::npos) << last_;
    EXPECT_EQ(last_.find(pass), std::string::npos);
    // Fetches just the latest record, which belongs to the run made in this step.
    auto history = api::RecentHistory(1);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Response.find(user), std::string::npos);
    EXPECT_EQ(history[0].Request.find(pass), std::string::npos);
    // The user id is searched for in both the request text and the URL of each transaction.
    for (const auto& t : history[0].Transactions) {
      EXPECT_EQ(t.Request.find(user), std::string::npos);
      EXPECT_EQ(t.URL.find(user), std::string::npos);
      EXPECT_EQ(t.Request.find(pass), std::string::npos);
    }
  }
  // Ends the capture and returns the text collected over all steps, so one search covers them
  // together.
  std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(logged.find(user), std::string::npos);
  EXPECT_EQ(logged.find(pass), std::string::npos);
  mock_.SetDefaultAnswer(A(404, ""));
}

// The history's copy of the request text is masked by the engine
// (api::MaskRequestText), "username" (the USPS user id) included.
TEST_F(UspsEndToEnd, CredentialCanaryHistoryRequestText) {
  // Covers what the test above leaves out: there the stored request text is searched for the
  // password only, here for the user id as well. The username is part of the incoming JSON, so
  // masking the carrier's XML alone would not hide it.
  const std::string user = "CanaryUser4d1e";
  mock_.Enqueue(200, Fixture("track_delivered.xml"));
  auto d = Run("track", R"({"username":")" + user + R"(","password":"CanaryPass5e2f"})");
  EXPECT_EQ(Code(d), 200) << last_;
  auto history = api::RecentHistory(1);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Request.find("CanaryPass5e2f"), std::string::npos);
  EXPECT_EQ(history[0].Request.find(user), std::string::npos);
}

}  // namespace
}  // namespace zv::usps
