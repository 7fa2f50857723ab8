// Every Stamps action once end to end: request JSON -> DoRequest -> HTTPS mock
// carrier -> response JSON; downloads, bad answers, endpoints, proxy, masking.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <mutex>
#include <regex>
#include <set>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/base64.h"
#include "helpers/log.h"
#include "stamps/carrier.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/stamps/stamps_test_util.h"

namespace zv::stamps {
namespace {

using zv::test::Data;
using zv::test::Txns;
using zv::test::TxnCount;
using zv::test::Str;
using zv::test::XmlHeaders;
using zv::test::Exec;

using test::Answer;
using test::Envelope;
using test::kNS;
using test::RawFixture;
using test::ReplaceAll;
using test::V39Fixture;

constexpr const char* kUser = "stamps-user";
// The three canary values are unlike anything else in these tests, so a plain text search finds
// them wherever they turn up.
constexpr const char* kCanaryPassword = "CANARY-PW-5521";
constexpr const char* kCanaryID = "CANARY-ID-0b7e-4c1d-9f3a-77aa11bb22cc";
constexpr const char* kCanaryToken = "CANARY-AUTHENTICATOR-31f9";
// The length is given because the bytes are binary data. The texts behind the signature differ, so
// a test can tell which of the two labels it got.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "label-one";
const std::string kPng2 = std::string("\x89PNG\r\n\x1a\n", 8) + "label-two";
const std::string kPdf = "%PDF-1.4 scan form";

// Puts the request JSON together as text. params is a list of members without braces and without a
// leading comma: the comma is added here, and only when there is something to add. User name and
// password are part of every request made this way, so a test that needs them absent has to write
// its own JSON.
std::string Request(const std::string& action, const std::string& params) {
  return std::string(R"({"carrier":"stamps","action":")") + action + R"(","params":{"debug":true,"username":")" +
         kUser + R"(","password":")" + kCanaryPassword + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

// Points the stamps carrier at a mock server for the life of each test. Members are built in the
// order they stand and destroyed in reverse, so scope_, which is made from mock_, has to stay
// below it. A test queues one answer for each SOAP exchange it expects and then reads back what
// the mock saw.
class StampsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set(std::string(kIntegrationIDSetting), kCanaryID);
    // Downloads are served by path; SOAP answers come from the queue first.
    mock_.SetHandler([](const mock::RecordedRequest& r) -> mock::Answer {
      if (r.Path == "/label/1.png") return {.Status = 200, .Headers = {{"Content-Type", "image/png"}}, .Body = kPng};
      if (r.Path == "/label/2.png") return {.Status = 200, .Headers = {{"Content-Type", "image/png"}}, .Body = kPng2};
      if (r.Path == "/scan/1.pdf") return {.Status = 200, .Body = kPdf};
      // Every other path gets an HTML page with status 404. The tests use that for labels and
      // forms that are missing, and a SOAP request with no answer queued for it ends here too.
      return {.Status = 404, .Mode = mock::Fault::kHtmlError};
    });
  }
  // The recorded label answer with its URL pointing at the mock.
  std::string LabelAnswer(const std::string& urls) {
    // urls goes in as the text of one element; several addresses are separated by a blank.
    return ReplaceAll(V39Fixture("createindicium_success.xml"),
                      "https://swsim.testing.stamps.com/label/label.ashx/label-200.png", urls);
  }
  // The SOAP exchanges in the order they arrived. Downloads are GET requests and are left out, so
  // the size of this list counts calls to the service.
  std::vector<mock::RecordedRequest> Posts() {
    std::vector<mock::RecordedRequest> out;
    for (auto& r : mock_.Requests())
      if (r.Method == "POST") out.push_back(r);
    return out;
  }

  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "stamps");
  mock::ScopedEnv env_;
};

// Checks one SOAP request as the mock received it, with the real secrets in it: masking applies to
// the record, not to what is sent. The credentials have to follow the operation's opening tag
// directly, so the match would fail if anything came in between. The search for "Header" covers
// the whole body, so no parameter of a test may contain that word.
void ExpectSoapPost(const mock::RecordedRequest& r, const std::string& op) {
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Path, "/swsim/swsimv39.asmx");
  EXPECT_EQ(r.Header("SOAPAction"), kNS + "/" + op);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  // No SOAP header; the operation element declares the service namespace.
  EXPECT_EQ(r.Body.find("Header"), std::string::npos) << r.Body;
  EXPECT_NE(r.Body.find("<Body xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><" + op + " xmlns=\"" + kNS +
                        "\">" + test::CredentialsXML(kCanaryID, kUser, kCanaryPassword)),
            std::string::npos)
      << r.Body;
}

void ExpectMaskedTransaction(const rapidjson::Value& t, const std::string& url) {
  EXPECT_EQ(Str(t["url"]), url);
  // The record shows 0 whatever the HTTP status was: this is also used for exchanges answered with
  // 500 or 502.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  const std::string req = Str(t["request"]);
  // The user name stays readable; the id and the password are masked.
  EXPECT_NE(req.find("<IntegrationID>****</IntegrationID><Username>stamps-user</Username><Password>****</Password>"),
            std::string::npos)
      << req;
}

// One entry of type "Error" with that description.
void ExpectOneEntry(const rapidjson::Document& d, const std::string& description) {
  // An ASSERT here leaves only this function. The calling test goes on, so it must not rely on the
  // entry being there.
  ASSERT_TRUE(Data(d).IsObject());
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), description);
  EXPECT_EQ(Str(Data(d)["errors"][0]["code"]), "");
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
}

// One quote from request to response. The insured package makes the response price the insurance
// on top of the postage and list it in rate_detail. The same recorded answer gives another total
// when other add-ons are asked for, as LabelBuysTheAddOnsItWasQuoted shows.
TEST_F(StampsEndToEnd, GetAllRates) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  auto d = Exec(Request("getallrates", R"("ship_code":"90405","to_code":"90066",
      "packages":[{"weight":12,"length":3,"width":2,"height":1,"insured_value":100}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  const auto& rates = Data(d)["rates"];
  ASSERT_EQ(rates.Size(), 2u);
  EXPECT_EQ(Str(rates[0]["desc"]), "USPS Priority Mail");
  EXPECT_EQ(Str(rates[0]["service_code"]), "US-PM");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 14.77);  // 12.17 + insurance 2.6
  ASSERT_EQ(rates[0]["rate_detail"].Size(), 1u);
  EXPECT_EQ(Str(rates[0]["rate_detail"][0]["type"]), "US-A-INS");
  // "1-3" is a range and not a number of days, so the member is left out instead of holding a
  // guess.
  EXPECT_FALSE(rates[0].HasMember("delivery_days"));  // "1-3"
  EXPECT_TRUE(Data(d)["errors"].IsArray());
  EXPECT_EQ(Data(d)["errors"].Size(), 0u);

  auto seen = Posts();
  ASSERT_EQ(seen.size(), 1u);
  ExpectSoapPost(seen[0], "GetRates");
  // The request gives no ship date, so the date in the body can only be matched by its form.
  EXPECT_TRUE(std::regex_search(seen[0].Body,
                                std::regex("<Rate><FromZIPCode>90405</FromZIPCode><ToZIPCode>90066</ToZIPCode><ToCountry>"
                                           "US</ToCountry><WeightLb>12</WeightLb><PackageType>Package</PackageType>"
                                           "<Length>3</Length><Width>2</Width><Height>1</Height><ShipDate>"
                                           "\\d{4}-\\d{2}-\\d{2}</ShipDate><InsuredValue>100</InsuredValue></Rate>")))
      << seen[0].Body;
  ASSERT_EQ(Txns(d).Size(), 1u);
  ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
  // A quote carries a measured duration. Account lookups and scan forms record 0 instead, as their
  // tests check.
  EXPECT_GT(Txns(d)[0]["duration"].GetInt64(), 0);
  // Recorded as it came, the service's session token masked.
  EXPECT_EQ(Str(Txns(d)[0]["response"]),
            ReplaceAll(V39Fixture("getrates_success.xml"), "***authenticator***", "****"));
}

// The longest path: quote, label, then one download for each address in the label answer. The
// service asked for is the second rate of the quote, so taking the first one would show in the
// amount and the service type sent back.
TEST_F(StampsEndToEnd, SubmitShipmentBuysAndDownloadsTheLabels) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, LabelAnswer(mock_.URL("/label/1.png") + " " + mock_.URL("/label/2.png")), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("service":"US-XM","image_type":"pdf","to_name":"Bo",
      "to_code":"90066","packages":[{"weight":12,"signature_type":"DIRECT"}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  // The postage and the add-ons the answer prices with it: 10.36 + 1.85.
  EXPECT_DOUBLE_EQ(Data(d)["charges"].GetDouble(), 12.21);
  EXPECT_EQ(Str(Data(d)["tracking_number"]), "9101010521290895036903");
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "0dd49299-d89c-4997-b8ac-28db5542edc9");
  const auto& pkgs = Data(d)["packages"];
  ASSERT_EQ(pkgs.Size(), 1u);
  EXPECT_EQ(Str(pkgs[0]["tracking_number"]), "9101010521290895036903");
  // The format follows the image type of the request, "pdf" in any case of letters. It is not read
  // from the file: the mock sends PNG bytes here.
  EXPECT_EQ(Str(pkgs[0]["label_format"]), "Pdf");
  // The package's label is the first document; the documents list holds both, in the order of the
  // addresses.
  EXPECT_EQ(Str(pkgs[0]["label"]), helpers::EncodeBase64(kPng));
  ASSERT_EQ(pkgs[0]["documents"].Size(), 2u);
  EXPECT_EQ(Str(pkgs[0]["documents"][1]["media"]), helpers::EncodeBase64(kPng2));

  auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  ExpectSoapPost(posts[0], "GetRates");
  ExpectSoapPost(posts[1], "CreateIndicium");
  const std::string& body = posts[1].Body;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, std::regex("<IntegratorTxID>([^<]*)</IntegratorTxID>")));
  // The transaction id is made for the request and differs from run to run, so only its length and
  // its letters can be checked.
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[A-Za-z]{128}")));
  // The chosen rate goes back with the label's add-ons and the PDF layout.
  EXPECT_NE(body.find("<Amount>22.09</Amount><ServiceType>US-XM</ServiceType><PrintLayout>NormalRight</PrintLayout>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<AddOns><AddOnV6 xmlns=\"" + kNS + "\"><AddOnType>US-A-SC</AddOnType></AddOnV6></AddOns>"),
            std::string::npos);
  EXPECT_NE(body.find("<ImageType>Pdf</ImageType><PaperSize>Letter85x11</PaperSize>"), std::string::npos);
  // Without debug_mode the label is a real one, and the element for samples is absent.
  EXPECT_EQ(body.find("SampleOnly"), std::string::npos);

  // Two SOAP exchanges come first, then the two downloads.
  ASSERT_EQ(Txns(d).Size(), 4u);
  ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
  ExpectMaskedTransaction(Txns(d)[1], mock_.URL("/swsim/swsimv39.asmx"));
  // A set, because the downloads run together and may be recorded in either order.
  std::set<std::string> download_urls;
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(Str(Txns(d)[i]["request"]), "");
    EXPECT_GT(Txns(d)[i]["duration"].GetInt64(), 0);
    download_urls.insert(Str(Txns(d)[i]["url"]));
  }
  EXPECT_EQ(download_urls, (std::set<std::string>{mock_.URL("/label/1.png"), mock_.URL("/label/2.png")}));
}

// The recorded quote has no US-FC. The request ends with one entry and a single exchange, so no
// label was asked for.
TEST_F(StampsEndToEnd, SubmitShipmentWithoutTheServiceBuysNothing) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("service":"US-FC","packages":[{"weight":1}])"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), std::string(kRateNotAvailable));
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "");
  EXPECT_EQ(Txns(d).Size(), 1u);
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

// With no service given, the label is bought at US-PM, the first rate of the recorded quote. With
// no image type it is a PNG, which has no print layout.
TEST_F(StampsEndToEnd, DefaultServiceAndSampleLabel) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, LabelAnswer(mock_.URL("/label/1.png")), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("debug_mode":true,"packages":[{"weight":1}])"));
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  EXPECT_EQ(Str(Data(d)["packages"][0]["label_format"]), "Png");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[1].Body.find("<ServiceType>US-PM</ServiceType>"), std::string::npos);
  EXPECT_NE(posts[1].Body.find("<SampleOnly>true</SampleOnly><ImageType>Png</ImageType>"), std::string::npos);
  EXPECT_EQ(posts[1].Body.find("PrintLayout"), std::string::npos);
}

// A bought label that does not come back is reported, with the ids to void
// or fetch it; URLs outside the carrier's hosts are never fetched.
TEST_F(StampsEndToEnd, LabelsThatDoNotComeBackAreReported) {
  // Each row is one way a label that was bought does not arrive. "packages" is 1 only where at
  // least one address gave a file, and "entries" counts the errors. In the row with two addresses
  // the label that did arrive is kept beside the entry for the other.
  struct Case {
    const char* name;
    std::string urls;
    size_t packages;
    size_t entries;
    std::string entry;  // part of the first entry
  } cases[] = {
      {"not found", mock_.URL("/label/missing.png"), 0, 1, "label download failed: " + mock_.URL("/label/missing.png") + ": HTTP 404"},
      {"one of two", mock_.URL("/label/1.png") + " " + mock_.URL("/label/missing.png"), 1, 1, "HTTP 404"},
      {"plain http", "http://127.0.0.1:" + std::to_string(mock_.Port()) + "/label/1.png", 0, 1, "only https"},
      {"other host", mock_.LocalhostURL("/label/1.png"), 0, 1, "not one the labels are fetched from"},
      {"local file", "file:///etc/passwd", 0, 1, "only https"},
      {"no URL", "", 0, 1, "the answer holds no label URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the record of requests and the answer queue, so the rows do not see each other's
    // exchanges.
    mock_.Clear();
    mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
    mock_.Enqueue(200, LabelAnswer(c.urls), XmlHeaders());
    auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    // The postage was spent whether or not the file came, so charges and shipment id have to be in
    // every response: 10.36 + 1.85 = 12.21.
    EXPECT_DOUBLE_EQ(Data(d)["charges"].GetDouble(), 12.21);
    EXPECT_EQ(Str(Data(d)["shipment_id"]), "0dd49299-d89c-4997-b8ac-28db5542edc9");
    // Without a label the packages are null, which counts as 0 here.
    EXPECT_EQ(Data(d)["packages"].IsNull() ? 0u : Data(d)["packages"].Size(), c.packages);
    ASSERT_EQ(Data(d)["errors"].Size(), c.entries);
    EXPECT_NE(Str(Data(d)["errors"][0]["description"]).find(c.entry), std::string::npos)
        << Str(Data(d)["errors"][0]["description"]);
    EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
    // Quote and label make two, and each file that arrived adds one. A download that failed or was
    // refused is told in the errors and not as a transaction.
    EXPECT_EQ(Txns(d).Size(), 2u + c.packages);
    for (const auto& r : mock_.Requests()) EXPECT_NE(r.Path, "/etc/passwd");
  }
  // Only the allowed https URLs reached the mock: the two 404s and the one label.
}

// A label whose answer echoes a Rate value that does not read is still the
// label that was paid for: its ids, its download and the charges that read.
TEST_F(StampsEndToEnd, ABoughtLabelSurvivesAnUnreadableEchoedRate) {
  // Each row replaces a piece of the good label answer with one that does not parse as a number:
  // letters behind a digit, a trailing blank, a word. The first two leave the amounts readable, so
  // the charges stay 10.36 + 1.85 = 12.21. In the last the amount itself is lost, so the charges
  // are 0 and the warning says so.
  struct Case {
    const char* name;
    std::string from, to;
    double charges;
    std::string warning;
  } cases[] = {
      {"zone", "<DimWeighting>N</DimWeighting>", "<DimWeighting>N</DimWeighting><Zone>1a</Zone>", 12.21,
       "the answer's Rate does not read: cannot read \"1a\" as an integer in element <Zone>"},
      {"weight", "<WeightOz>192</WeightOz>", "<WeightOz>192.0 </WeightOz>", 12.21,
       "the answer's Rate does not read: cannot read \"192.0 \" as a number in element <WeightOz>"},
      {"amount", "<Amount>10.36</Amount>", "<Amount>infinity</Amount>", 0,
       "the answer's Rate does not read: cannot read \"infinity\" as a number in element <Amount>; charges shown as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
    const std::string label = LabelAnswer(mock_.URL("/label/1.png"));
    // ReplaceAll has nothing to change when the text is not there, and the row would then run on
    // the untouched answer.
    ASSERT_NE(label.find(c.from), std::string::npos);
    mock_.Enqueue(200, ReplaceAll(label, c.from, c.to), XmlHeaders());
    auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_EQ(Str(Data(d)["tracking_number"]), "9101010521290895036903");
    EXPECT_EQ(Str(Data(d)["shipment_id"]), "0dd49299-d89c-4997-b8ac-28db5542edc9");
    EXPECT_DOUBLE_EQ(Data(d)["charges"].GetDouble(), c.charges);
    ASSERT_EQ(Data(d)["packages"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["packages"][0]["label"]), helpers::EncodeBase64(kPng));
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), c.warning);
    // A warning and not an error: the label was bought and is in the response.
    EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Warning");
    // Quote, label and one download.
    EXPECT_EQ(Txns(d).Size(), 3u);
  }

  // The quote is read strictly as before: no label is bought on it.
  mock_.Clear();
  mock_.Enqueue(200, ReplaceAll(V39Fixture("getrates_success.xml"), "<Zone>1</Zone>", "<Zone>1a</Zone>"), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_NE(Str(Data(d)["errors"][0]["description"]).find("<Zone>"), std::string::npos);
  // Only the quote was sent. A rate that does not read stops the purchase before any money is
  // spent, unlike the same value echoed after it.
  EXPECT_EQ(Posts().size(), 1u);
}

// Customs quantities without a whole number of pieces are refused before
// anything is sent.
TEST_F(StampsEndToEnd, CustomsQuantityOutOfRangeSendsNothing) {
  // The values are spliced into the JSON as text, so the parser reads them as a client would send
  // them. The last is 2^63, the first whole number too large for a signed 64-bit integer.
  for (const char* quantity : {"-1", "1e19", "9223372036854775808"}) {
    SCOPED_TRACE(quantity);
    auto d = Exec(Request("submitshipment", std::string(R"("ship_country":"US","to_country":"CA",
        "customs":[{"customs_quantity":)") + quantity + "}],\"packages\":[{\"weight\":1}]"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "customs quantity out of range");
    // Null and not an empty list, since no exchange took place.
    EXPECT_TRUE(Txns(d).IsNull());
  }
  // The mock is not cleared between the rows, so this covers all three.
  EXPECT_TRUE(mock_.Requests().empty());
}

// The street goes out in lower case and comes back in capitals, which shows that the response
// takes the address from the answer and does not echo the request. The name was not given, so the
// default John Doe is sent.
TEST_F(StampsEndToEnd, ValidateAddress) {
  mock_.Enqueue(200, V39Fixture("cleanseaddress_success.xml"), XmlHeaders());
  auto d = Exec(Request("addressvalidate", R"("to_addr1":"12959 coral tree pl","to_code":"90066")"));
  EXPECT_EQ(Str(Data(d)["name"]), "John Doe");
  EXPECT_EQ(Str(Data(d)["addr1"]), "12959 CORAL TREE PL");
  EXPECT_EQ(Str(Data(d)["zipcode_addon"]), "7020");
  EXPECT_TRUE(Data(d)["match"].GetBool());
  EXPECT_TRUE(Data(d)["city_state_zip_match"].GetBool());
  EXPECT_FALSE(Data(d)["residential"].GetBool());
  EXPECT_EQ(Str(Data(d)["country"]), "US");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "CleanseAddress");
  EXPECT_NE(posts[0].Body.find("<Address><FullName>John Doe</FullName><Address1>12959 coral tree pl</Address1>"
                               "<ZIPCode>90066</ZIPCode></Address></CleanseAddress>"),
            std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 1u);
  EXPECT_GT(Txns(d)[0]["duration"].GetInt64(), 0);
}

// One package holds all the events of the answer. The middle one is checked, so a list cut short
// or turned into a single event would show.
TEST_F(StampsEndToEnd, Track) {
  mock_.Enqueue(200, V39Fixture("trackshipment_success.xml"), XmlHeaders());
  auto d = Exec(Request("track", R"("tracking_number":"9101010521290895036903")"));
  const auto& pkgs = Data(d)["packages"];
  ASSERT_EQ(pkgs.Size(), 1u);
  ASSERT_EQ(pkgs[0]["activity"].Size(), 3u);
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["description"]), "PROCESSED");
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["status_code"]), "Enroute");
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["location"]["country"]), "US");
  // The number asked for is not copied into the package; it stays empty.
  EXPECT_EQ(Str(pkgs[0]["tracking_number"]), "");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "TrackShipment");
  EXPECT_NE(posts[0].Body.find("</Credentials><TrackingNumber>9101010521290895036903</TrackingNumber></TrackShipment>"),
            std::string::npos);
}

// The answer holds no result beyond its own element, and that is enough: an operation's response
// of the right name confirms the void. Success has no data, so it comes back as null. An empty
// Body, by contrast, is reported as not confirmed, see EmptyAnswers.
TEST_F(StampsEndToEnd, VoidShipment) {
  mock_.Enqueue(200, Answer("CancelIndiciumResponse", "<Authenticator>a</Authenticator>"), XmlHeaders());
  auto d = Exec(Request("voidshipment", R"("shipment_id":"0dd49299-d89c-4997-b8ac-28db5542edc9")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(Data(d).IsNull());
  ASSERT_EQ(Txns(d).Size(), 1u);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "CancelIndicium");
  EXPECT_NE(posts[0].Body.find("<StampsTxID>0dd49299-d89c-4997-b8ac-28db5542edc9</StampsTxID></CancelIndicium>"),
            std::string::npos);
}

// The service answers with the form's id and an address, and the file is fetched from there. The
// shipment ids of the request do not reach the service.
TEST_F(StampsEndToEnd, CreateManifestDownloadsTheForm) {
  mock_.Enqueue(200, Answer("CreateScanFormResponse", "<ScanFormId>SF-1</ScanFormId><Url>" + mock_.URL("/scan/1.pdf") +
                                                          "</Url>"),
                XmlHeaders());
  auto d = Exec(Request("createmanifest", R"("ship_addr1":"1 Main","ship_code":"90405","ship_date":"2024-03-05",
      "shipment_ids":["a","b"])"));
  const auto& docs = Data(d)["documents"];
  ASSERT_EQ(docs.Size(), 1u);
  EXPECT_EQ(Str(docs[0]["code"]), "SF-1");
  EXPECT_EQ(Str(docs[0]["type"]), "application/pdf");
  EXPECT_EQ(Str(docs[0]["media"]), helpers::EncodeBase64(kPdf));
  EXPECT_EQ(Data(d)["errors"].Size(), 0u);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "CreateScanForm");
  EXPECT_NE(posts[0].Body.find("<FromAddress><Address1>1 Main</Address1><ZIPCode>90405</ZIPCode></FromAddress>"
                               "<ImageType>Pdf</ImageType><PrintInstructions>true</PrintInstructions><ShipDate>"
                               "2024-03-05</ShipDate></CreateScanForm>"),
            std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 2u);
  // The SOAP exchange of a scan form is recorded without a measured time, unlike that of a quote.
  EXPECT_EQ(Txns(d)[0]["duration"].GetInt64(), 0);
  EXPECT_EQ(Str(Txns(d)[1]["url"]), mock_.URL("/scan/1.pdf"));
  // A download is recorded with its content in Base64, the same text that is given as media.
  EXPECT_EQ(Str(Txns(d)[1]["response"]), helpers::EncodeBase64(kPdf));
}

// A SCAN form whose image does not come back still exists at the carrier:
// it is kept by its id, without media, beside the entry saying why.
TEST_F(StampsEndToEnd, ScanFormsThatDoNotComeBackKeepTheirId) {
  // The ending that entries carry when the carrier may have done what was asked although the
  // answer does not confirm it.
  const std::string may_have_acted(transport::kMayHaveActed);
  struct Case {
    const char* name;
    std::string inner;
    std::string entry;
    // With an id the form is known to exist, so the entry needs no doubt about what the service
    // did. Without one the doubt is spelled out and no document is given.
    const char* kept;  // the id of the document kept, nullptr for none
  } cases[] = {
      {"no Url", "<ScanFormId>SF123</ScanFormId>", "the answer holds no SCAN form URL", "SF123"},
      {"download not found", "<ScanFormId>SF123</ScanFormId><Url>" + mock_.URL("/scan/missing.pdf") + "</Url>",
       "SCAN form download failed: " + mock_.URL("/scan/missing.pdf") + ": HTTP 404", "SF123"},
      // Neither id nor image: nothing says a form was made.
      {"no id and no Url", "", "the answer holds no SCAN form URL" + may_have_acted, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(200, Answer("CreateScanFormResponse", c.inner), XmlHeaders());
    auto d = Exec(Request("createmanifest", R"("ship_code":"90405","ship_date":"2024-03-05")"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ExpectOneEntry(d, c.entry);
    const auto& docs = Data(d)["documents"];
    if (!c.kept) {
      EXPECT_TRUE(docs.IsNull());
    } else {
      ASSERT_EQ(docs.Size(), 1u);
      EXPECT_EQ(Str(docs[0]["code"]), c.kept);
      // With no file there is no type to state either, so the document has only its code.
      EXPECT_EQ(Str(docs[0]["type"]), "");
      EXPECT_EQ(Str(docs[0]["media"]), "");
    }
    EXPECT_EQ(Txns(d).Size(), 1u);  // a failed download records no exchange
    EXPECT_EQ(Posts().size(), 1u);
  }
}

// Only the fields that were given are sent. The last name is the second word of the contact name,
// so Smith does not appear.
TEST_F(StampsEndToEnd, CreatePickup) {
  mock_.Enqueue(200, Answer("CarrierPickupResponse", "<ConfirmationNumber>WTC1</ConfirmationNumber>"), XmlHeaders());
  auto d = Exec(Request("createpickup", R"("pickup_contact_name":"Ann Lee Smith","pickup_total_weight":12)"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_TRUE(Data(d).IsObject());
  EXPECT_EQ(Str(Data(d)["pickup_id"]), "WTC1");
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  ASSERT_EQ(Txns(d).Size(), 1u);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "CarrierPickup");
  EXPECT_NE(posts[0].Body.find("</Credentials><FirstName>Ann</FirstName><LastName>Lee</LastName>"
                               "<TotalWeightOfPackagesLbs>12</TotalWeightOfPackagesLbs></CarrierPickup>"),
            std::string::npos);

  // An answer without the confirmation number books nothing anyone can
  // name: not taken as done.
  for (const char* inner : {"", "<ConfirmationNumber></ConfirmationNumber>"}) {
    // An element that is missing and one that is empty are treated the same.
    SCOPED_TRACE(inner);
    mock_.Enqueue(200, Answer("CarrierPickupResponse", inner), XmlHeaders());
    d = Exec(Request("createpickup", R"("pickup_contact_name":"Ann")"));
    ExpectOneEntry(d, "the answer holds no pickup confirmation number" + std::string(transport::kMayHaveActed));
    EXPECT_EQ(Str(Data(d)["pickup_id"]), "");
  }
}

// The response gives the available postage only. The control total of the same answer is used by a
// purchase, which sends it back.
TEST_F(StampsEndToEnd, AccountInfo) {
  mock_.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  auto d = Exec(Request("accountinfo", ""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), 123.45);
  EXPECT_EQ(Data(d)["errors"].Size(), 0u);
  ASSERT_EQ(Txns(d).Size(), 1u);
  EXPECT_EQ(Txns(d)[0]["duration"].GetInt64(), 0);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "GetAccountInfo");
}

// A purchase is two exchanges: the account lookup, which gives the control total, then the
// purchase itself. The rows vary only the second answer. The status decides whether postage counts
// as bought; the balance is read apart from it, so one that cannot be read adds a warning and
// changes nothing else.
TEST_F(StampsEndToEnd, PurchasePostage) {
  const std::string may_have_acted(transport::kMayHaveActed);
  // Taken from the function that makes the entry, so the rows follow its wording.
  const std::string balance_unread = PurchaseBalanceNotRead().Description;
  auto purchase = [](const std::string& status, const std::string& rest) {
    return Answer("PurchasePostageResponse", "<PurchaseStatus>" + status + "</PurchaseStatus>" + rest);
  };
  const std::string unreadable = "<PostageBalance><AvailablePostage>x</AvailablePostage></PostageBalance>";
  struct Entry {
    std::string description, type;
    // Lets the two lists of entries be compared as a whole, order included: what became of the
    // purchase comes before the warning about the balance.
    bool operator==(const Entry&) const = default;
  };
  struct Case {
    const char* name;
    std::string answer;
    bool purchased;
    // 0 when no balance was read. The warning beside it is what tells a bought purchase of unknown
    // balance from an empty account.
    double available;
    std::vector<Entry> entries;
    // Last and with a default, so only the rows about other statuses have to name one. A 503 adds
    // the doubt to a rejection, a 400 does not.
    int status = 200;  // of the purchase answer
  } cases[] = {
      {"bought", purchase("Success", "<PostageBalance><AvailablePostage>148.95</AvailablePostage></PostageBalance>"),
       true, 148.95, {}},
      {"rejected with a reason",
       purchase("Rejected", "<PostageBalance><AvailablePostage>123.45</AvailablePostage></PostageBalance>"
                            "<RejectionReason>Control total mismatch</RejectionReason>"),
       false, 123.45, {{"Control total mismatch", "Error"}}},
      // No balance beside a refusal: nothing was bought to show it for.
      {"rejected without a reason", purchase("Rejected", ""), false, 0, {{"the purchase was rejected", "Error"}}},
      // A 5xx status says nothing of whether the purchase was made; a 4xx
      // refusal stays plain.
      {"rejected under a 5xx status",
       purchase("Rejected", "<PostageBalance><AvailablePostage>123.45</AvailablePostage></PostageBalance>"
                            "<RejectionReason>Control total mismatch</RejectionReason>"),
       false, 123.45, {{"Control total mismatch" + may_have_acted, "Error"}}, 503},
      {"a success with a reason under a 5xx status",
       purchase("Success", "<RejectionReason>Over limit</RejectionReason>"), false, 0,
       {{"Over limit" + may_have_acted, "Error"}}, 500},
      {"rejected under a 4xx status", purchase("Rejected", ""), false, 0, {{"the purchase was rejected", "Error"}},
       400},
      // Bought; the balance the answer does not give is not an empty account.
      {"status in another case", purchase("success", ""), true, 0, {{balance_unread, "Warning"}}},
      {"bought, the balance without its postage",
       purchase("Success", "<PostageBalance><ControlTotal>600</ControlTotal></PostageBalance>"), true, 0,
       {{balance_unread, "Warning"}}},
      // A balance that does not read loses nothing else of the answer.
      {"bought, the balance unreadable", purchase("Success", unreadable), true, 0, {{balance_unread, "Warning"}}},
      {"rejected, the balance unreadable", purchase("Rejected", unreadable + "<RejectionReason>Over limit</RejectionReason>"),
       false, 0, {{"Over limit", "Error"}, {balance_unread, "Warning"}}},
      {"pending, the balance unreadable", purchase("Pending", unreadable), false, 0,
       {{"the purchase status is Pending" + may_have_acted, "Error"}, {balance_unread, "Warning"}}},
      // Not done yet, so not bought, but it may still complete.
      {"pending", purchase("Pending", "<PostageBalance><AvailablePostage>123.45</AvailablePostage></PostageBalance>"),
       false, 123.45, {{"the purchase status is Pending" + may_have_acted, "Error"}}},
      {"processing with a reason", purchase("Processing", "<RejectionReason>Under review</RejectionReason>"), false, 0,
       {{"the purchase status is Processing: Under review" + may_have_acted, "Error"}}},
      {"no status", Answer("PurchasePostageResponse", "<PostageBalance><AvailablePostage>148.95</AvailablePostage>"
                                                      "</PostageBalance>"),
       false, 148.95, {{"the answer holds no purchase status" + may_have_acted, "Error"}}},
      {"empty Body is not a purchase", Envelope(""), false, 0,
       {{"empty response: the purchase was not confirmed" + may_have_acted, "Error"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    // The lookup is answered first and well in every row; the queue gives the answers in this
    // order.
    mock_.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
    mock_.Enqueue(c.status, c.answer, XmlHeaders());
    auto d = Exec(Request("purchasepostage", R"("amount":25.5)"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_EQ(Data(d)["postage_purchased"].GetBool(), c.purchased);
    EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), c.available);
    std::vector<Entry> entries;
    // Errors are null when there are none, and null cannot be walked through.
    if (!Data(d)["errors"].IsNull())
      for (const auto& e : Data(d)["errors"].GetArray()) {
        EXPECT_EQ(Str(e["code"]), "");
        entries.push_back({Str(e["description"]), Str(e["type"])});
      }
    EXPECT_EQ(entries, c.entries);
    // An empty list would also give no entries, so null is checked on its own.
    if (c.entries.empty()) {
      EXPECT_TRUE(Data(d)["errors"].IsNull());
    }
    ASSERT_EQ(Txns(d).Size(), 2u);
    // Only the purchase is timed; the lookup before it records 0.
    EXPECT_EQ(Txns(d)[0]["duration"].GetInt64(), 0);
    EXPECT_GT(Txns(d)[1]["duration"].GetInt64(), 0);
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    ExpectSoapPost(posts[0], "GetAccountInfo");
    ExpectSoapPost(posts[1], "PurchasePostage");
    // 543.21 is the control total of the recorded account answer. Finding it here shows that the
    // value came from the lookup, since the request did not give one.
    EXPECT_NE(posts[1].Body.find("</Credentials><PurchaseAmount>25.5</PurchaseAmount><ControlTotal>543.21"
                                 "</ControlTotal></PurchasePostage>"),
              std::string::npos);
  }
}

// No postage is bought unless the balance's control total was read, and no
// balance is reported unless its available postage was.
TEST_F(StampsEndToEnd, PurchaseNeedsTheBalance) {
  // An account answer with the given elements in its balance, so a row can leave one of the two
  // amounts out.
  auto balance = [](const std::string& inner) {
    return mock::Answer{.Status = 200, .Headers = XmlHeaders(),
                        .Body = Answer("GetAccountInfoResponse",
                                       "<AccountInfo><PostageBalance>" + inner + "</PostageBalance></AccountInfo>")};
  };
  // The two flags are independent, as the last two rows show. A purchase needs the control total
  // and can go without the available postage; a balance report is the other way round.
  struct Case {
    const char* name;
    mock::Answer answer;
    bool purchase_sent;
    bool balance_read;
  } cases[] = {
      {"no bytes", {.Status = 200, .Mode = mock::Fault::kEmptyBody}, false, false},
      {"empty Body", {.Status = 200, .Headers = XmlHeaders(), .Body = Envelope("")}, false, false},
      {"no balance",
       {.Status = 200, .Headers = XmlHeaders(), .Body = Answer("GetAccountInfoResponse", "<Authenticator>a</Authenticator>")},
       false, false},
      {"no control total", balance("<AvailablePostage>123.45</AvailablePostage>"), false, true},
      {"no available postage", balance("<ControlTotal>543.21</ControlTotal>"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(c.answer);
    // Queued even where no purchase may follow. A purchase sent by mistake would then succeed and
    // show up in the checks, instead of failing for lack of an answer.
    mock_.Enqueue(200, Answer("PurchasePostageResponse", "<PurchaseStatus>Success</PurchaseStatus>"), XmlHeaders());
    auto d = Exec(Request("purchasepostage", R"("amount":25.5)"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_EQ(Data(d)["postage_purchased"].GetBool(), c.purchase_sent);
    EXPECT_EQ(Txns(d).Size(), c.purchase_sent ? 2u : 1u);
    ASSERT_EQ(Posts().size(), c.purchase_sent ? 2u : 1u);
    ExpectSoapPost(Posts()[0], "GetAccountInfo");
    // The lookup was answered, but not with what the purchase needs. Nothing was bought, so the
    // entry has no doubt in it.
    if (!c.purchase_sent) ExpectOneEntry(d, "empty response: the account information was not read");

    // The same answer to the balance lookup alone.
    mock_.Clear();
    // Shows what the other action makes of it: without a control total the balance is still read
    // as 123.45, and without the available postage it is an error although the purchase above went
    // through.
    mock_.Enqueue(c.answer);
    d = Exec(Request("accountinfo", ""));
    if (c.balance_read) {
      EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), 123.45);
      EXPECT_EQ(Data(d)["errors"].Size(), 0u);
    } else {
      ExpectOneEntry(d, "empty response: the account information was not read");
    }
  }
}

// A label buys the add-ons its quote priced: the insurance the quote added
// for an insured package, and each add-on once.
TEST_F(StampsEndToEnd, LabelBuysTheAddOnsItWasQuoted) {
  // The add-ons are asked for in two ways: US-A-SC by name and again through the signature type,
  // the insurance only through the insured value.
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, LabelAnswer(mock_.URL("/label/1.png")), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("service":"US-PM","addons":["US-A-SC"],
      "packages":[{"weight":1,"insured_value":100,"signature_type":"DIRECT"}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[0].Body.find("<InsuredValue>100</InsuredValue>"), std::string::npos);
  const std::string& label = posts[1].Body;
  // US-A-SC stands first because the request named it, and the insurance follows. The signature
  // type asks for US-A-SC a second time and adds nothing.
  EXPECT_NE(label.find("<AddOns><AddOnV6 xmlns=\"" + kNS + "\"><AddOnType>US-A-SC</AddOnType></AddOnV6><AddOnV6 xmlns=\"" +
                       kNS + "\"><AddOnType>US-A-INS</AddOnType></AddOnV6></AddOns>"),
            std::string::npos)
      << label;

  // The quote of the same request prices each of them once.
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  d = Exec(Request("getallrates", R"("addons":["US-A-SC"],
      "packages":[{"weight":1,"insured_value":100,"signature_type":"DIRECT"}])"));
  const auto& pm = Data(d)["rates"][0];
  EXPECT_EQ(Str(pm["service_code"]), "US-PM");
  // The recorded answer is the one that gave 14.77 in GetAllRates. Here the signature was asked
  // for too, so its 2.35 is part of the sum.
  EXPECT_DOUBLE_EQ(pm["rate"].GetDouble(), 17.12);  // 12.17 + insurance 2.60 + signature 2.35
  EXPECT_EQ(pm["rate_detail"].Size(), 2u);
}

// A fault in the lookup ends the purchase. Its text is the entry, without any doubt added, because
// the lookup changes nothing at the carrier. The second request is never sent.
TEST_F(StampsEndToEnd, PurchaseStopsWhenTheAccountLookupFails) {
  mock_.Enqueue(500, RawFixture("fault_expired_authenticator.xml"), XmlHeaders());
  auto d = Exec(Request("purchasepostage", R"("amount":25.5)"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "Expired Authenticator. [0x002b0202]");
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
  EXPECT_FALSE(Data(d)["postage_purchased"].GetBool());
  EXPECT_EQ(Txns(d).Size(), 1u);
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

// Two kinds of "not offered": an action the dispatcher refuses with code 500, and actions that are
// accepted but give null data and code 200. Neither sends anything.
TEST_F(StampsEndToEnd, ActionsNotOffered) {
  auto d = Exec(Request("findlocations", ""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 500);
  EXPECT_EQ(Str(d["meta"]["error_message"]), "Unsupported action");
  for (const char* action : {"timeintransit", "pickuprate", "pickupstatus", "cancelpickup", "getsubscription"}) {
    SCOPED_TRACE(action);
    auto e = Exec(Request(action, ""));
    EXPECT_EQ(e["meta"]["code"].GetInt(), 200);
    EXPECT_TRUE(Data(e).IsNull());
  }
  EXPECT_TRUE(mock_.Requests().empty());
}

// Bad answers: each becomes one entry (code 200) with the operation's type.
TEST_F(StampsEndToEnd, BadAnswersBecomeOneEntry) {
  // "changes" is about the first exchange only, the one that gets the bad answer. So it is false
  // for submitshipment and purchasepostage, which begin with a quote and an account lookup. A
  // failed getallrates keeps no transaction, while the same failed quote inside submitshipment is
  // recorded.
  struct Action {
    const char* name;
    const char* type;
    size_t transactions;  // a failed quote keeps none
    bool changes;         // the first exchange books, buys or cancels
  } actions[] = {
      {"getallrates", "", 0, false},       {"submitshipment", "", 1, false}, {"addressvalidate", "", 1, false},
      {"track", "", 1, false},             {"voidshipment", "", 1, true},    {"createpickup", "", 1, true},
      {"createmanifest", "Error", 1, true}, {"accountinfo", "Error", 1, false}, {"purchasepostage", "Error", 1, false},
  };
  // "partial" means the description is only a piece of the entry, for texts that come from the
  // parser or the transport. Where it is also empty, the entry just has to say something. A fault
  // is the service's own refusal and leaves no doubt that nothing was done.
  struct Bad {
    const char* name;
    mock::Answer answer;
    std::string description;
    bool partial;
    bool plain_refusal;  // no doubt that nothing was done
  } bads[] = {
      {"expired authenticator fault", {.Status = 500, .Body = RawFixture("fault_expired_authenticator.xml")},
       "Expired Authenticator. [0x002b0202]", false, true},
      {"html error page", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true, false},
      {"empty body with an error status", {.Status = 503, .Mode = mock::Fault::kEmptyBody}, "HTTP 503", false, false},
      {"truncated", {.Status = 200, .Body = V39Fixture("getrates_success.xml"), .Mode = mock::Fault::kCloseMidBody},
       "", true, false},
      {"garbage", {.Status = 200, .Mode = mock::Fault::kGarbage}, "", true, false},
      {"other element", {.Status = 200, .Body = Answer("SomethingElse", "")}, "expected element <", true, false},
      {"older namespace", {.Status = 200, .Body = RawFixture("getrates_success.xml")}, "in space " + kNS, true, false},
  };
  for (const Action& a : actions) {
    for (const Bad& b : bads) {
      SCOPED_TRACE(std::string(a.name) + " / " + b.name);
      mock_.Clear();
      mock_.Enqueue(b.answer);
      // One set of parameters serves all actions: the amount for a purchase, the package for a
      // quote and a label.
      auto d = Exec(Request(a.name, R"("amount":5,"packages":[{"weight":1}])"));
      EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
      ASSERT_TRUE(Data(d).IsObject());
      const auto& errors = Data(d)["errors"];
      ASSERT_TRUE(errors.IsArray());
      ASSERT_EQ(errors.Size(), 1u);
      EXPECT_EQ(Str(errors[0]["code"]), "");
      EXPECT_EQ(Str(errors[0]["type"]), a.type);
      std::string desc = Str(errors[0]["description"]);
      // A change the carrier may have made says so; nothing else does.
      const std::string may_have_acted(transport::kMayHaveActed);
      const bool said = desc.ends_with(may_have_acted);
      // Both conditions are needed: a quote cut short has changed nothing, and a void answered
      // with a fault was plainly not made.
      EXPECT_EQ(said, a.changes && !b.plain_refusal) << desc;
      // The ending is taken off, so the rest can be compared with the same description for all
      // actions.
      if (said) desc.resize(desc.size() - may_have_acted.size());
      if (b.partial) {
        EXPECT_FALSE(desc.empty());
        EXPECT_NE(desc.find(b.description), std::string::npos) << desc;
      } else {
        EXPECT_EQ(desc, b.description);
      }
      // The count is 0 for a failed quote, so the first transaction is looked at only when there
      // is one.
      ASSERT_EQ(TxnCount(d), a.transactions);
      if (a.transactions) ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
      EXPECT_EQ(mock_.Requests().size(), 1u);  // nothing after the failed exchange
    }
  }
}

// What the carrier did not confirm is an entry: a void, a pickup or a balance
// is never taken as done (or as 0) on an empty answer, and an empty answer
// to a question is no "nothing found".
TEST_F(StampsEndToEnd, EmptyAnswers) {
  const std::string may_have_acted(transport::kMayHaveActed);
  // Like ExpectOneEntry but for an empty type, which is what tracking, address check and quote
  // give.
  auto entry = [](const rapidjson::Document& d, const std::string& description) {
    ASSERT_TRUE(Data(d).IsObject());
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), description);
    EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "");
  };
  // Each row checks its whole outcome, because the result that must stay empty has another name in
  // every action. The voids, pickups and scan forms carry the doubt; the questions do not, as
  // nothing could have changed.
  struct Case {
    const char* action;
    std::function<void(const rapidjson::Document&)> check;
  } cases[] = {
      {"accountinfo", [](const auto& d) { ExpectOneEntry(d, "empty response: the account information was not read"); }},
      {"voidshipment",
       [&](const auto& d) { ExpectOneEntry(d, "empty response: the void was not confirmed" + may_have_acted); }},
      {"createpickup",
       [&](const auto& d) { ExpectOneEntry(d, "empty response: the pickup was not confirmed" + may_have_acted); }},
      {"track",
       [&](const auto& d) {
         entry(d, "empty response: the tracking events were not read");
         EXPECT_TRUE(Data(d)["packages"].IsNull());
       }},
      {"addressvalidate",
       [&](const auto& d) {
         entry(d, "empty response: the address was not checked");
         EXPECT_EQ(Str(Data(d)["addr1"]), "");
       }},
      {"getallrates",
       [&](const auto& d) {
         entry(d, "empty response: the rates were not read");
         EXPECT_TRUE(Data(d)["rates"].IsNull());
       }},
      {"createmanifest",
       [&](const auto& d) {
         ExpectOneEntry(d, "empty response: the SCAN form was not confirmed" + may_have_acted);
         EXPECT_TRUE(Data(d)["documents"].IsNull());
       }},
  };
  for (const Case& c : cases) {
    // An answer of no bytes and a proper envelope with nothing in its Body have to end in the same
    // entry.
    for (bool empty_body_element : {false, true}) {
      SCOPED_TRACE(std::string(c.action) + (empty_body_element ? " / empty Body" : " / no bytes"));
      mock_.Clear();
      if (empty_body_element)
        mock_.Enqueue(200, Envelope(""), XmlHeaders());
      else
        mock_.Enqueue({.Status = 200, .Mode = mock::Fault::kEmptyBody});
      auto d = Exec(Request(c.action, ""));
      EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
      c.check(d);
      // A quote keeps its transaction here. The exchange itself went through with status 200; only
      // a quote that failed records none.
      EXPECT_EQ(Txns(d).Size(), 1u);
    }
  }
}

// Both halves of a label purchase with an empty answer. When the label answer is empty the postage
// may have been spent, and the entry says so. When the quote is empty no label was asked for, so
// the entry is only about the rates.
TEST_F(StampsEndToEnd, EmptyLabelAnswerIsReported) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, Envelope(""), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
  ExpectOneEntry(d, "empty response: the label was not confirmed" + std::string(transport::kMayHaveActed));
  EXPECT_TRUE(Data(d)["packages"].IsNull());
  EXPECT_EQ(Txns(d).Size(), 2u);

  // An empty quote buys nothing and says why.
  mock_.Clear();
  mock_.Enqueue(200, Envelope(""), XmlHeaders());
  d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "empty response: the rates were not read");
  EXPECT_EQ(Posts().size(), 1u);
}

// An answer that is the operation's own but holds none of its result is
// an entry too; an empty list in it is a plain "none".
TEST_F(StampsEndToEnd, AnswersThatHoldNoResult) {
  // The difference is between a missing list and an empty one. Without a Rates element the answer
  // cannot be taken as a reply; with an empty one there are no rates, which is a valid result. For
  // a label even that ends in an entry, since there is no rate to buy at.
  struct Case {
    const char* action;
    std::string answer;
    std::string entry;  // "" for a plain "none"
  } cases[] = {
      {"getallrates", Answer("GetRatesResponse", "<Authenticator>a</Authenticator>"), "the answer holds no rates"},
      {"getallrates", Answer("GetRatesResponse", "<Rates/>"), ""},
      {"submitshipment", Answer("GetRatesResponse", ""), "the answer holds no rates"},
      {"submitshipment", Answer("GetRatesResponse", "<Rates/>"), std::string(kRateNotAvailable)},
      {"track", Answer("TrackShipmentResponse", "<Authenticator>a</Authenticator>"), "the answer holds no tracking events"},
      {"track", Answer("TrackShipmentResponse", "<TrackingEvents/>"), ""},
      {"addressvalidate", Answer("CleanseAddressResponse", "<AddressMatch>false</AddressMatch>"),
       "the answer holds no address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.answer);
    mock_.Clear();
    mock_.Enqueue(200, c.answer, XmlHeaders());
    auto d = Exec(Request(c.action, R"("packages":[{"weight":1}])"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ASSERT_TRUE(Data(d).IsObject());
    EXPECT_EQ(Txns(d).Size(), 1u);
    if (c.entry.empty()) {
      // No errors may come as null or as an empty list, depending on the action.
      EXPECT_TRUE(Data(d)["errors"].IsNull() || Data(d)["errors"].Size() == 0u);
      continue;
    }
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), c.entry);
  }
}

// Every exchange that books, buys or cancels: when the request may have
// reached the service and nothing it answered confirms or plainly refuses
// it, the entry says the service may have acted. The part of an answer that
// arrived is recorded, its session token masked.
TEST_F(StampsEndToEnd, ChangesTheServiceMayHaveMadeAreSaid) {
  // The doubt has to appear for every answer but the fault, the one reply in this table that
  // plainly says no. This covers the changing exchange wherever it stands, also behind a quote or
  // a lookup.
  const std::string may_have_acted(transport::kMayHaveActed);
  struct Action {
    const char* name;
    // These are queued first and are good, so the bad answer meets the exchange that changes
    // something and not the one before it.
    std::vector<std::string> before;  // answers to the read-only exchanges first
    std::string response;             // the changing exchange's answer element
    const char* type;
  } actions[] = {
      {"submitshipment", {V39Fixture("getrates_success.xml")}, "CreateIndiciumResponse", "Error"},
      {"purchasepostage", {V39Fixture("getaccountinfo_success.xml")}, "PurchasePostageResponse", "Error"},
      {"voidshipment", {}, "CancelIndiciumResponse", ""},
      {"createpickup", {}, "CarrierPickupResponse", ""},
      {"createmanifest", {}, "CreateScanFormResponse", "Error"},
  };
  for (const Action& a : actions) {
    // A long answer whose first half holds the token: a cut keeps it.
    const std::string cut_answer =
        Answer(a.response, "<Authenticator>TOKEN-SECRET-7</Authenticator>" + std::string(400, ' '));
    // The cut answer is made for each action because its element has to be the one the action
    // expects. "said" tells whether the entry ends with the doubt.
    struct Bad {
      const char* name;
      mock::Answer answer;
      std::string description;  // exact, or a part of it
      bool said;
    } bads[] = {
        {"cut mid-body", {.Status = 200, .Headers = XmlHeaders(), .Body = cut_answer, .Mode = mock::Fault::kCloseMidBody},
         "", true},
        {"dropped", {.Mode = mock::Fault::kCloseNoAnswer}, "", true},
        {"unreadable", {.Status = 200, .Mode = mock::Fault::kGarbage}, "", true},
        {"error page", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true},
        {"empty with an error status", {.Status = 503, .Mode = mock::Fault::kEmptyBody}, "HTTP 503", true},
        {"another answer", {.Status = 200, .Body = Answer("SomethingElse", "")}, "expected element <", true},
        {"fault", {.Status = 500, .Body = RawFixture("fault_expired_authenticator.xml")},
         "Expired Authenticator. [0x002b0202]", false},
    };
    for (const Bad& b : bads) {
      SCOPED_TRACE(std::string(a.name) + " / " + b.name);
      mock_.Clear();
      for (const std::string& before : a.before) mock_.Enqueue(200, before, XmlHeaders());
      mock_.Enqueue(b.answer);
      // The parameters cover all five actions; each takes what it needs.
      auto d = Exec(Request(a.name, R"("amount":5,"shipment_id":"X","packages":[{"weight":1}])"));
      EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
      ASSERT_TRUE(Data(d).IsObject());
      ASSERT_EQ(Data(d)["errors"].Size(), 1u);
      EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), a.type);
      std::string desc = Str(Data(d)["errors"][0]["description"]);
      EXPECT_EQ(desc.ends_with(may_have_acted), b.said) << desc;
      // Taken off once, so the search below finds a second mention if there is one.
      if (b.said) desc.resize(desc.size() - may_have_acted.size());
      EXPECT_FALSE(desc.empty());
      EXPECT_NE(desc.find(b.description), std::string::npos) << desc;
      EXPECT_EQ(desc.find("may have acted"), std::string::npos) << desc;  // said once
      // Sent once, recorded once.
      EXPECT_EQ(Posts().size(), a.before.size() + 1);
      ASSERT_EQ(TxnCount(d), a.before.size() + 1);
      // The index of the changing exchange, which is recorded behind those that came before it.
      const std::string recorded = Str(Txns(d)[a.before.size()]["response"]);
      if (b.answer.Mode == mock::Fault::kCloseMidBody) {
        EXPECT_NE(recorded.find("<Authenticator>****</Authenticator>"), std::string::npos) << recorded;
        EXPECT_LT(recorded.size(), cut_answer.size());
      }
      // Checked for every row, also for those whose answer never held the token.
      EXPECT_EQ(recorded.find("TOKEN-SECRET"), std::string::npos) << recorded;
    }
  }
}

// Sets up its own mock and settings instead of the fixture, since it needs the two hosts to be
// different. Only the testing host leads to the mock.
TEST(StampsEndpoints, DebugModeSelectsTheTestHost) {
  mock::MockCarrier mock;
  // The variable above does not hide the namespace mock: a name in front of :: is looked up among
  // namespaces and types only.
  mock::ScopedEnv env;
  env.Set("ZV_CA_BUNDLE", mock.CAFile());
  env.Set("ZV_STAMPS_TEST_HOST", mock.BaseURL());
  // A request that goes to production by mistake fails to connect instead of being answered.
  env.Set("ZV_STAMPS_HOST", "https://127.0.0.1:1");  // nothing listens there
  env.Set(std::string(kIntegrationIDSetting), kCanaryID);

  mock.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  auto d = Exec(Request("accountinfo", R"("debug_mode":true)"));
  EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), 123.45);
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL("/swsim/swsimv39.asmx"));

  mock.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  // "test" picks the testing host just as "debug_mode" does.
  d = Exec(Request("accountinfo", R"("test":true)"));
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL("/swsim/swsimv39.asmx"));

  // Production is unreachable: one entry with the transport's text, one
  // transaction with an empty response (none for a quote).
  for (const char* action : {"accountinfo", "track", "getallrates", "voidshipment", "createpickup"}) {
    SCOPED_TRACE(action);
    d = Exec(Request(action, ""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    // The text comes from the transport and is not fixed here; it only has to be there.
    EXPECT_FALSE(Str(Data(d)["errors"][0]["description"]).empty());
    // Nothing was sent: no doubt about what the carrier did.
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]).find("may have acted"), std::string::npos);
    if (std::string(action) == "getallrates") {
      // A quote that failed records no exchange; the others record theirs with the address they
      // tried.
      EXPECT_TRUE(Txns(d).IsNull());
    } else {
      ASSERT_EQ(Txns(d).Size(), 1u);
      EXPECT_EQ(Str(Txns(d)[0]["url"]), "https://127.0.0.1:1/swsim/swsimv39.asmx");
      EXPECT_EQ(Str(Txns(d)[0]["response"]), "");
    }
  }
  // Only the two lookups in testing mode arrived.
  EXPECT_EQ(mock.Requests().size(), 2u);
  EXPECT_EQ(EndpointURL(false), "https://127.0.0.1:1/swsim/swsimv39.asmx");
  // With both settings gone, the addresses fall back to the built-in ones.
  env.Unset("ZV_STAMPS_HOST");
  env.Unset("ZV_STAMPS_TEST_HOST");
  EXPECT_EQ(EndpointURL(false), "https://swsim.stamps.com/swsim/swsimv39.asmx");
  EXPECT_EQ(EndpointURL(true), "https://swsim.testing.stamps.com/swsim/swsimv39.asmx");
}

// The proxy speaks plain HTTP and answers everything with 403, so the tunnel is never opened. What
// it was asked for shows where the request was meant to go, and the mock must see nothing.
TEST_F(StampsEndToEnd, ExchangesGoThroughTheGivenProxy) {
  mock::MockCarrier proxy(mock::MockCarrier::Options{.Tls = false});
  proxy.SetDefaultAnswer({.Status = 403});
  auto d = Exec(Request("track", R"("proxy_host":"127.0.0.1","proxy_port":)" + std::to_string(proxy.Port())));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  // At least one, not exactly one: the number of attempts is not what this test is about.
  ASSERT_GE(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");
  // CONNECT names host and port only; the path of the request would travel inside the tunnel.
  EXPECT_EQ(proxy.Requests()[0].Path, "127.0.0.1:" + std::to_string(mock_.Port()));
  EXPECT_TRUE(mock_.Requests().empty());
  // The proxy does not choose the endpoint.
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock_.URL("/swsim/swsimv39.asmx"));

  // Label downloads use the same proxy.
  proxy.Clear();
  shipping::Params p;
  p.ProxyHost = "127.0.0.1";
  p.ProxyPort = proxy.Port();
  // FetchMedia adds its transactions to a list the caller owns, with the caller's mutex, because
  // downloads run at the same time. Both have to outlive the call.
  shipping::List<shipping::Transaction> txns;
  std::mutex lock;
  MediaResult media = FetchMedia({mock_.URL("/label/1.png")}, p, txns, lock);
  EXPECT_TRUE(media.Texts.empty());
  ASSERT_EQ(media.Failures.size(), 1u);
  // The refused download left no transaction, so the list is still empty for the second call.
  EXPECT_TRUE(txns.empty());
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");

  // Without a proxy the same download succeeds.
  media = FetchMedia({mock_.URL("/label/1.png")}, shipping::Params{}, txns, lock);
  ASSERT_EQ(media.Texts.size(), 1u);
  EXPECT_EQ(media.Texts[0], helpers::EncodeBase64(kPng));
  // Exactly the one that succeeded.
  EXPECT_EQ(txns.size(), 1u);
}

// debug_mode alone picks the testing service (every call: a void, a pickup
// or a purchase there buys nothing); a proxy only routes.
TEST_F(StampsEndToEnd, DebugModeNotTheProxyPicksTheTestingService) {
  // Set on top of the fixture's values. Both hosts are the same mock with different path prefixes,
  // so the path tells which of the two was picked.
  mock::ScopedEnv hosts;
  hosts.Set("ZV_STAMPS_HOST", mock_.BaseURL() + "/production");
  hosts.Set("ZV_STAMPS_TEST_HOST", mock_.BaseURL() + "/testing");
  mock::MockCarrier proxy(mock::MockCarrier::Options{.Tls = false});
  proxy.SetDefaultAnswer({.Status = 403});
  const std::string via_proxy = R"("proxy_host":"127.0.0.1","proxy_port":)" + std::to_string(proxy.Port());
  // No answers are queued, so a direct request gets the 404 of the fixture's handler. That is
  // enough here: the rows are about where the first request goes and not about its result.
  struct Row {
    const char* action;
    std::string params;
    const char* prefix;
    bool proxied;
  } rows[] = {
      {"voidshipment", R"("shipment_id":"1")", "/production", false},
      {"voidshipment", R"("shipment_id":"1","debug_mode":true)", "/testing", false},
      {"createpickup", R"("test":true)", "/testing", false},
      {"purchasepostage", R"("amount":5,"debug_mode":true)", "/testing", false},
      {"voidshipment", R"("shipment_id":"1",)" + via_proxy, "/production", true},
      {"voidshipment", R"("shipment_id":"1","debug_mode":true,)" + via_proxy, "/testing", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.action) + " " + r.params);
    mock_.Clear();
    proxy.Clear();
    auto d = Exec(Request(r.action, r.params));
    ASSERT_GE(TxnCount(d), 1u);
    // The recorded address shows the choice of host in every row. For the proxied ones it is the
    // only place to see it, since a CONNECT does not carry the prefix.
    EXPECT_EQ(Str(Txns(d)[0]["url"]), mock_.URL(std::string(r.prefix) + "/swsim/swsimv39.asmx"));
    if (r.proxied) {
      EXPECT_TRUE(mock_.Requests().empty());
      ASSERT_GE(proxy.Requests().size(), 1u);
      EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");
    } else {
      ASSERT_GE(mock_.Requests().size(), 1u);
      EXPECT_EQ(mock_.Requests()[0].Path, std::string(r.prefix) + "/swsim/swsimv39.asmx");
    }
  }
}

// The fetch is called directly with more addresses than any label here has, one of them missing.
TEST_F(StampsEndToEnd, ManyDownloadsRunTogether) {
  std::vector<std::string> urls;
  // Even places get the second label and odd places the first, so a text at the wrong place would
  // show.
  for (int i = 0; i < 12; ++i) urls.push_back(mock_.URL(i % 2 ? "/label/1.png" : "/label/2.png"));
  urls.push_back(mock_.URL("/label/missing.png"));
  shipping::List<shipping::Transaction> txns;
  std::mutex lock;
  MediaResult media = FetchMedia(urls, shipping::Params{}, txns, lock);
  ASSERT_EQ(media.Texts.size(), 12u);
  // The texts come in the order of the addresses, whichever download ends first. The missing file
  // leaves no gap: it stands last and only appears among the failures.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(media.Texts[i], helpers::EncodeBase64(i % 2 ? kPng : kPng2));
  EXPECT_EQ(txns.size(), 12u);
  ASSERT_EQ(media.Failures.size(), 1u);
  EXPECT_NE(media.Failures[0].find("HTTP 404"), std::string::npos);
}

// Runs every action once and gathers all it leaves behind: the responses, the log and the history.
// None of the three canary values may be in there.
TEST_F(StampsEndToEnd, CanarySecretsNeverRecorded) {
  log::CaptureForTest(true);
  std::vector<std::string> outputs;
  // The answers are of different kinds on purpose for the test: good ones, an empty Body, a fault
  // and a page that is no SOAP at all, so the masking is tried on each of these paths. The list
  // must match the exchanges one to one.
  struct Step {
    const char* action;
    std::vector<std::string> answers;
  } steps[] = {
      {"getallrates", {ReplaceAll(V39Fixture("getrates_success.xml"), "***authenticator***", kCanaryToken)}},
      {"submitshipment",
       {V39Fixture("getrates_success.xml"),
        ReplaceAll(LabelAnswer(mock_.URL("/label/1.png")), "***authenticator***", kCanaryToken)}},
      {"addressvalidate", {Envelope("")}},
      {"track", {RawFixture("fault_expired_authenticator.xml")}},
      {"voidshipment", {Answer("CancelIndiciumResponse", std::string("<Authenticator>") + kCanaryToken + "</Authenticator>")}},
      {"createmanifest", {Answer("CreateScanFormResponse", "<Url>" + mock_.URL("/scan/1.pdf") + "</Url>")}},
      {"createpickup", {"<html><body>bad gateway</body></html>"}},
      {"accountinfo", {V39Fixture("getaccountinfo_success.xml")}},
      {"purchasepostage", {V39Fixture("getaccountinfo_success.xml"), Answer("PurchasePostageResponse", "")}},
  };
  size_t posts = 0;
  for (const Step& s : steps) {
    for (const std::string& a : s.answers) mock_.Enqueue(200, a, XmlHeaders());
    posts += s.answers.size();
    // The response is kept as raw text and not parsed, so a secret is found in any member.
    outputs.push_back(api::DoRequest(Request(s.action, R"("packages":[{"weight":1}],"amount":5)")));
  }
  const std::string logged = zv::test::EndLogCapture();

  // The carrier did get them.
  auto seen = Posts();
  // As many requests as answers were queued. One too few would leave an answer behind for the next
  // action and shift all that follow.
  ASSERT_EQ(seen.size(), posts);
  for (const auto& r : seen) {
    // First proves that the secrets were really sent; otherwise their absence below would mean
    // nothing.
    EXPECT_NE(r.Body.find(kCanaryPassword), std::string::npos);
    EXPECT_NE(r.Body.find(kCanaryID), std::string::npos);
  }
  std::string everything = logged;
  for (const auto& o : outputs) everything += o;
  // Asks for as many entries as there were steps, one for each request.
  everything += zv::test::HistoryText(api::RecentHistory(std::size(steps)));
  // The masked form has to be present. This shows that the requests were recorded at all and did
  // not pass the checks by being left out.
  EXPECT_NE(everything.find("<IntegrationID>****</IntegrationID>"), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryPassword), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryID), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryToken), std::string::npos);
  EXPECT_NE(everything.find("<Authenticator>****</Authenticator>"), std::string::npos);
}

// Written without the Request helper, which always adds a user name and a password. With neither
// of them nor the setting, the credentials hold just an empty id, and the request is still sent.
TEST_F(StampsEndToEnd, NoIntegrationIDSettingSendsAnEmptyOne) {
  env_.Unset(std::string(kIntegrationIDSetting));
  mock_.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  Exec(R"({"carrier":"stamps","action":"accountinfo","params":{}})");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].Body.find("<Credentials xmlns=\"" + kNS + "\"><IntegrationID></IntegrationID></Credentials>"),
            std::string::npos)
      << posts[0].Body;
}

}  // namespace
}  // namespace zv::stamps
