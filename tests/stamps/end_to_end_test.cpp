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
constexpr const char* kCanaryPassword = "CANARY-PW-5521";
constexpr const char* kCanaryID = "CANARY-ID-0b7e-4c1d-9f3a-77aa11bb22cc";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "label-one";
const std::string kPng2 = std::string("\x89PNG\r\n\x1a\n", 8) + "label-two";
const std::string kPdf = "%PDF-1.4 scan form";

std::string Request(const std::string& action, const std::string& params) {
  return std::string(R"({"carrier":"stamps","action":")") + action + R"(","params":{"debug":true,"username":")" +
         kUser + R"(","password":")" + kCanaryPassword + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

class StampsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set(std::string(kIntegrationIDSetting), kCanaryID);
    // Downloads are served by path; SOAP answers come from the queue first.
    mock_.SetHandler([](const mock::RecordedRequest& r) -> mock::Answer {
      if (r.Path == "/label/1.png") return {.Status = 200, .Headers = {{"Content-Type", "image/png"}}, .Body = kPng};
      if (r.Path == "/label/2.png") return {.Status = 200, .Headers = {{"Content-Type", "image/png"}}, .Body = kPng2};
      if (r.Path == "/scan/1.pdf") return {.Status = 200, .Body = kPdf};
      return {.Status = 404, .Mode = mock::Fault::kHtmlError};
    });
  }
  // The recorded label answer with its URL pointing at the mock.
  std::string LabelAnswer(const std::string& urls) {
    return ReplaceAll(V39Fixture("createindicium_success.xml"),
                      "https://swsim.testing.stamps.com/label/label.ashx/label-200.png", urls);
  }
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
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  const std::string req = Str(t["request"]);
  EXPECT_NE(req.find("<IntegrationID>****</IntegrationID><Username>stamps-user</Username><Password>****</Password>"),
            std::string::npos)
      << req;
}

// One entry of type "Error" with that description.
void ExpectOneEntry(const rapidjson::Document& d, const std::string& description) {
  ASSERT_TRUE(Data(d).IsObject());
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), description);
  EXPECT_EQ(Str(Data(d)["errors"][0]["code"]), "");
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
}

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
  EXPECT_FALSE(rates[0].HasMember("delivery_days"));  // "1-3"
  EXPECT_TRUE(Data(d)["errors"].IsArray());
  EXPECT_EQ(Data(d)["errors"].Size(), 0u);

  auto seen = Posts();
  ASSERT_EQ(seen.size(), 1u);
  ExpectSoapPost(seen[0], "GetRates");
  EXPECT_TRUE(std::regex_search(seen[0].Body,
                                std::regex("<Rate><FromZIPCode>90405</FromZIPCode><ToZIPCode>90066</ToZIPCode><ToCountry>"
                                           "US</ToCountry><WeightLb>12</WeightLb><PackageType>Package</PackageType>"
                                           "<Length>3</Length><Width>2</Width><Height>1</Height><ShipDate>"
                                           "\\d{4}-\\d{2}-\\d{2}</ShipDate><InsuredValue>100</InsuredValue></Rate>")))
      << seen[0].Body;
  ASSERT_EQ(Txns(d).Size(), 1u);
  ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
  EXPECT_GT(Txns(d)[0]["duration"].GetInt64(), 0);
  EXPECT_EQ(Str(Txns(d)[0]["response"]), V39Fixture("getrates_success.xml"));
}

TEST_F(StampsEndToEnd, SubmitShipmentBuysAndDownloadsTheLabels) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, LabelAnswer(mock_.URL("/label/1.png") + " " + mock_.URL("/label/2.png")), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("service":"US-XM","image_type":"pdf","to_name":"Bo",
      "to_code":"90066","packages":[{"weight":12,"signature_type":"DIRECT"}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  EXPECT_DOUBLE_EQ(Data(d)["charges"].GetDouble(), 10.36);
  EXPECT_EQ(Str(Data(d)["tracking_number"]), "9101010521290895036903");
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "0dd49299-d89c-4997-b8ac-28db5542edc9");
  const auto& pkgs = Data(d)["packages"];
  ASSERT_EQ(pkgs.Size(), 1u);
  EXPECT_EQ(Str(pkgs[0]["tracking_number"]), "9101010521290895036903");
  EXPECT_EQ(Str(pkgs[0]["label_format"]), "Pdf");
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
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("[A-Za-z]{128}")));
  // The chosen rate goes back with the label's add-ons and the PDF layout.
  EXPECT_NE(body.find("<Amount>22.09</Amount><ServiceType>US-XM</ServiceType><PrintLayout>NormalRight</PrintLayout>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<AddOns><AddOnV6 xmlns=\"" + kNS + "\"><AddOnType>US-A-SC</AddOnType></AddOnV6></AddOns>"),
            std::string::npos);
  EXPECT_NE(body.find("<ImageType>Pdf</ImageType><PaperSize>Letter85x11</PaperSize>"), std::string::npos);
  EXPECT_EQ(body.find("SampleOnly"), std::string::npos);

  ASSERT_EQ(Txns(d).Size(), 4u);
  ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
  ExpectMaskedTransaction(Txns(d)[1], mock_.URL("/swsim/swsimv39.asmx"));
  std::set<std::string> download_urls;
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(Str(Txns(d)[i]["request"]), "");
    EXPECT_GT(Txns(d)[i]["duration"].GetInt64(), 0);
    download_urls.insert(Str(Txns(d)[i]["url"]));
  }
  EXPECT_EQ(download_urls, (std::set<std::string>{mock_.URL("/label/1.png"), mock_.URL("/label/2.png")}));
}

TEST_F(StampsEndToEnd, SubmitShipmentWithoutTheServiceBuysNothing) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("service":"US-FC","packages":[{"weight":1}])"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), std::string(kRateNotAvailable));
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "");
  EXPECT_EQ(Txns(d).Size(), 1u);
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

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
    mock_.Clear();
    mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
    mock_.Enqueue(200, LabelAnswer(c.urls), XmlHeaders());
    auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_DOUBLE_EQ(Data(d)["charges"].GetDouble(), 10.36);
    EXPECT_EQ(Str(Data(d)["shipment_id"]), "0dd49299-d89c-4997-b8ac-28db5542edc9");
    EXPECT_EQ(Data(d)["packages"].IsNull() ? 0u : Data(d)["packages"].Size(), c.packages);
    ASSERT_EQ(Data(d)["errors"].Size(), c.entries);
    EXPECT_NE(Str(Data(d)["errors"][0]["description"]).find(c.entry), std::string::npos)
        << Str(Data(d)["errors"][0]["description"]);
    EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
    EXPECT_EQ(Txns(d).Size(), 2u + c.packages);
    for (const auto& r : mock_.Requests()) EXPECT_NE(r.Path, "/etc/passwd");
  }
  // Only the allowed https URLs reached the mock: the two 404s and the one label.
}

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

TEST_F(StampsEndToEnd, Track) {
  mock_.Enqueue(200, V39Fixture("trackshipment_success.xml"), XmlHeaders());
  auto d = Exec(Request("track", R"("tracking_number":"9101010521290895036903")"));
  const auto& pkgs = Data(d)["packages"];
  ASSERT_EQ(pkgs.Size(), 1u);
  ASSERT_EQ(pkgs[0]["activity"].Size(), 3u);
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["description"]), "PROCESSED");
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["status_code"]), "Enroute");
  EXPECT_EQ(Str(pkgs[0]["activity"][1]["location"]["country"]), "US");
  EXPECT_EQ(Str(pkgs[0]["tracking_number"]), "");
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "TrackShipment");
  EXPECT_NE(posts[0].Body.find("</Credentials><TrackingNumber>9101010521290895036903</TrackingNumber></TrackShipment>"),
            std::string::npos);
}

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
  EXPECT_EQ(Txns(d)[0]["duration"].GetInt64(), 0);
  EXPECT_EQ(Str(Txns(d)[1]["url"]), mock_.URL("/scan/1.pdf"));
  EXPECT_EQ(Str(Txns(d)[1]["response"]), helpers::EncodeBase64(kPdf));
}

TEST_F(StampsEndToEnd, CreatePickup) {
  mock_.Enqueue(200, Answer("CarrierPickupResponse", "<ConfirmationNumber>WTC1</ConfirmationNumber>"), XmlHeaders());
  auto d = Exec(Request("createpickup", R"("pickup_contact_name":"Ann Lee Smith","pickup_total_weight":12)"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(Data(d).IsNull());
  ASSERT_EQ(Txns(d).Size(), 1u);
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  ExpectSoapPost(posts[0], "CarrierPickup");
  EXPECT_NE(posts[0].Body.find("</Credentials><FirstName>Ann</FirstName><LastName>Lee</LastName>"
                               "<TotalWeightOfPackagesLbs>12</TotalWeightOfPackagesLbs></CarrierPickup>"),
            std::string::npos);
}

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

TEST_F(StampsEndToEnd, PurchasePostage) {
  struct Case {
    const char* name;
    std::string answer;
    bool purchased;
    double available;
    std::string entry;
  } cases[] = {
      {"bought", Answer("PurchasePostageResponse", "<PurchaseStatus>Success</PurchaseStatus><PostageBalance>"
                                                   "<AvailablePostage>148.95</AvailablePostage></PostageBalance>"),
       true, 148.95, ""},
      {"rejected with a reason",
       Answer("PurchasePostageResponse", "<PurchaseStatus>Rejected</PurchaseStatus><PostageBalance><AvailablePostage>"
                                         "123.45</AvailablePostage></PostageBalance><RejectionReason>Control total "
                                         "mismatch</RejectionReason>"),
       false, 123.45, "Control total mismatch"},
      {"rejected without a reason", Answer("PurchasePostageResponse", "<PurchaseStatus>Rejected</PurchaseStatus>"),
       false, 0, "the purchase was rejected"},
      {"empty Body is not a purchase", Envelope(""), false, 0, "empty response: the purchase was not confirmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
    mock_.Enqueue(200, c.answer, XmlHeaders());
    auto d = Exec(Request("purchasepostage", R"("amount":25.5)"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    EXPECT_EQ(Data(d)["postage_purchased"].GetBool(), c.purchased);
    EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), c.available);
    if (c.entry.empty()) {
      EXPECT_TRUE(Data(d)["errors"].IsNull());
    } else {
      ASSERT_EQ(Data(d)["errors"].Size(), 1u);
      EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), c.entry);
      EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Error");
    }
    ASSERT_EQ(Txns(d).Size(), 2u);
    EXPECT_EQ(Txns(d)[0]["duration"].GetInt64(), 0);
    EXPECT_GT(Txns(d)[1]["duration"].GetInt64(), 0);
    auto posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    ExpectSoapPost(posts[0], "GetAccountInfo");
    ExpectSoapPost(posts[1], "PurchasePostage");
    EXPECT_NE(posts[1].Body.find("</Credentials><PurchaseAmount>25.5</PurchaseAmount><ControlTotal>543.21"
                                 "</ControlTotal></PurchasePostage>"),
              std::string::npos);
  }
}

// No postage is bought unless the balance (and its control total) was read.
TEST_F(StampsEndToEnd, PurchaseNeedsTheBalance) {
  const mock::Answer no_balance[] = {
      {.Status = 200, .Mode = mock::Fault::kEmptyBody},
      {.Status = 200, .Headers = XmlHeaders(), .Body = Envelope("")},
      {.Status = 200, .Headers = XmlHeaders(), .Body = Answer("GetAccountInfoResponse", "<Authenticator>a</Authenticator>")},
  };
  for (const mock::Answer& a : no_balance) {
    SCOPED_TRACE(a.Body);
    mock_.Clear();
    mock_.Enqueue(a);
    auto d = Exec(Request("purchasepostage", R"("amount":25.5)"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ExpectOneEntry(d, "empty response: the account information was not read");
    EXPECT_FALSE(Data(d)["postage_purchased"].GetBool());
    EXPECT_EQ(Txns(d).Size(), 1u);
    ASSERT_EQ(Posts().size(), 1u);
    ExpectSoapPost(Posts()[0], "GetAccountInfo");

    // The same answer to the balance lookup alone is no balance of 0.
    mock_.Enqueue(a);
    d = Exec(Request("accountinfo", ""));
    ExpectOneEntry(d, "empty response: the account information was not read");
  }
}

// A label buys the add-ons its quote priced: the insurance the quote added
// for an insured package, and each add-on once.
TEST_F(StampsEndToEnd, LabelBuysTheAddOnsItWasQuoted) {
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
  EXPECT_DOUBLE_EQ(pm["rate"].GetDouble(), 17.12);  // 12.17 + insurance 2.60 + signature 2.35
  EXPECT_EQ(pm["rate_detail"].Size(), 2u);
}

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
  struct Action {
    const char* name;
    const char* type;
    size_t transactions;  // a failed quote keeps none
  } actions[] = {
      {"getallrates", "", 0},      {"submitshipment", "", 1}, {"addressvalidate", "", 1}, {"track", "", 1},
      {"voidshipment", "", 1},     {"createpickup", "", 1},   {"createmanifest", "Error", 1},
      {"accountinfo", "Error", 1}, {"purchasepostage", "Error", 1},
  };
  struct Bad {
    const char* name;
    mock::Answer answer;
    std::string description;
    bool partial;
  } bads[] = {
      {"expired authenticator fault", {.Status = 500, .Body = RawFixture("fault_expired_authenticator.xml")},
       "Expired Authenticator. [0x002b0202]", false},
      {"html error page", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true},
      {"empty body with an error status", {.Status = 503, .Mode = mock::Fault::kEmptyBody}, "HTTP 503", false},
      {"truncated", {.Status = 200, .Body = V39Fixture("getrates_success.xml"), .Mode = mock::Fault::kCloseMidBody},
       "", true},
      {"garbage", {.Status = 200, .Mode = mock::Fault::kGarbage}, "", true},
      {"other element", {.Status = 200, .Body = Answer("SomethingElse", "")}, "expected element <", true},
      {"older namespace", {.Status = 200, .Body = RawFixture("getrates_success.xml")}, "in space " + kNS, true},
  };
  for (const Action& a : actions) {
    for (const Bad& b : bads) {
      SCOPED_TRACE(std::string(a.name) + " / " + b.name);
      mock_.Clear();
      mock_.Enqueue(b.answer);
      auto d = Exec(Request(a.name, R"("amount":5,"packages":[{"weight":1}])"));
      EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
      ASSERT_TRUE(Data(d).IsObject());
      const auto& errors = Data(d)["errors"];
      ASSERT_TRUE(errors.IsArray());
      ASSERT_EQ(errors.Size(), 1u);
      EXPECT_EQ(Str(errors[0]["code"]), "");
      EXPECT_EQ(Str(errors[0]["type"]), a.type);
      const std::string desc = Str(errors[0]["description"]);
      if (b.partial) {
        EXPECT_FALSE(desc.empty());
        EXPECT_NE(desc.find(b.description), std::string::npos) << desc;
      } else {
        EXPECT_EQ(desc, b.description);
      }
      ASSERT_EQ(TxnCount(d), a.transactions);
      if (a.transactions) ExpectMaskedTransaction(Txns(d)[0], mock_.URL("/swsim/swsimv39.asmx"));
      EXPECT_EQ(mock_.Requests().size(), 1u);  // nothing after the failed exchange
    }
  }
}

// What the carrier did not confirm is an entry: a void, a pickup or a balance
// is never taken as done (or as 0) on an empty answer.
TEST_F(StampsEndToEnd, EmptyAnswers) {
  struct Case {
    const char* action;
    std::function<void(const rapidjson::Document&)> check;
  } cases[] = {
      {"accountinfo", [](const auto& d) { ExpectOneEntry(d, "empty response: the account information was not read"); }},
      {"voidshipment", [](const auto& d) { ExpectOneEntry(d, "empty response: the void was not confirmed"); }},
      {"createpickup", [](const auto& d) { ExpectOneEntry(d, "empty response: the pickup was not confirmed"); }},
      {"track", [](const auto& d) { EXPECT_EQ(Data(d)["packages"][0]["activity"].Size(), 0u); }},
      {"addressvalidate",
       [](const auto& d) {
         EXPECT_EQ(Str(Data(d)["name"]), "John Doe");
         EXPECT_EQ(Str(Data(d)["addr1"]), "");
         EXPECT_FALSE(Data(d)["match"].GetBool());
         EXPECT_EQ(Str(Data(d)["country"]), "US");
       }},
      {"getallrates", [](const auto& d) { EXPECT_EQ(Data(d)["rates"].Size(), 0u); }},
      {"createmanifest",
       [](const auto& d) {
         ASSERT_EQ(Data(d)["errors"].Size(), 1u);
         EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "empty response: the SCAN form was not confirmed");
         EXPECT_TRUE(Data(d)["documents"].IsNull());
       }},
  };
  for (const Case& c : cases) {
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
      EXPECT_EQ(Txns(d).Size(), 1u);
    }
  }
}

TEST_F(StampsEndToEnd, EmptyLabelAnswerIsReported) {
  mock_.Enqueue(200, V39Fixture("getrates_success.xml"), XmlHeaders());
  mock_.Enqueue(200, Envelope(""), XmlHeaders());
  auto d = Exec(Request("submitshipment", R"("packages":[{"weight":1}])"));
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "empty response: the label was not confirmed");
  EXPECT_TRUE(Data(d)["packages"].IsNull());
  EXPECT_EQ(Txns(d).Size(), 2u);
}

TEST(StampsEndpoints, DebugModeSelectsTheTestHost) {
  mock::MockCarrier mock;
  mock::ScopedEnv env;
  env.Set("ZV_CA_BUNDLE", mock.CAFile());
  env.Set("ZV_STAMPS_TEST_HOST", mock.BaseURL());
  env.Set("ZV_STAMPS_HOST", "https://127.0.0.1:1");  // nothing listens there
  env.Set(std::string(kIntegrationIDSetting), kCanaryID);

  mock.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  auto d = Exec(Request("accountinfo", R"("debug_mode":true)"));
  EXPECT_DOUBLE_EQ(Data(d)["available_postage"].GetDouble(), 123.45);
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL("/swsim/swsimv39.asmx"));

  mock.Enqueue(200, V39Fixture("getaccountinfo_success.xml"), XmlHeaders());
  d = Exec(Request("accountinfo", R"("test":true)"));
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL("/swsim/swsimv39.asmx"));

  // Production is unreachable: one entry with the transport's text, one
  // transaction with an empty response (none for a quote).
  for (const char* action : {"accountinfo", "track", "getallrates"}) {
    SCOPED_TRACE(action);
    d = Exec(Request(action, ""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_FALSE(Str(Data(d)["errors"][0]["description"]).empty());
    if (std::string(action) == "getallrates") {
      EXPECT_TRUE(Txns(d).IsNull());
    } else {
      ASSERT_EQ(Txns(d).Size(), 1u);
      EXPECT_EQ(Str(Txns(d)[0]["url"]), "https://127.0.0.1:1/swsim/swsimv39.asmx");
      EXPECT_EQ(Str(Txns(d)[0]["response"]), "");
    }
  }
  EXPECT_EQ(mock.Requests().size(), 2u);
  EXPECT_EQ(EndpointURL(false), "https://127.0.0.1:1/swsim/swsimv39.asmx");
  env.Unset("ZV_STAMPS_HOST");
  env.Unset("ZV_STAMPS_TEST_HOST");
  EXPECT_EQ(EndpointURL(false), "https://swsim.stamps.com/swsim/swsimv39.asmx");
  EXPECT_EQ(EndpointURL(true), "https://swsim.testing.stamps.com/swsim/swsimv39.asmx");
}

TEST_F(StampsEndToEnd, ExchangesGoThroughTheGivenProxy) {
  mock::MockCarrier proxy(mock::MockCarrier::Options{.Tls = false});
  proxy.SetDefaultAnswer({.Status = 403});
  auto d = Exec(Request("track", R"("proxy_host":"127.0.0.1","proxy_port":)" + std::to_string(proxy.Port())));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  ASSERT_GE(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");
  EXPECT_EQ(proxy.Requests()[0].Path, "127.0.0.1:" + std::to_string(mock_.Port()));
  EXPECT_TRUE(mock_.Requests().empty());
  // The proxy does not choose the endpoint.
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock_.URL("/swsim/swsimv39.asmx"));

  // Label downloads use the same proxy.
  proxy.Clear();
  shipping::Params p;
  p.ProxyHost = "127.0.0.1";
  p.ProxyPort = proxy.Port();
  shipping::List<shipping::Transaction> txns;
  std::mutex lock;
  MediaResult media = FetchMedia({mock_.URL("/label/1.png")}, p, txns, lock);
  EXPECT_TRUE(media.Texts.empty());
  ASSERT_EQ(media.Failures.size(), 1u);
  EXPECT_TRUE(txns.empty());
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].Method, "CONNECT");

  // Without a proxy the same download succeeds.
  media = FetchMedia({mock_.URL("/label/1.png")}, shipping::Params{}, txns, lock);
  ASSERT_EQ(media.Texts.size(), 1u);
  EXPECT_EQ(media.Texts[0], helpers::EncodeBase64(kPng));
  EXPECT_EQ(txns.size(), 1u);
}

// debug_mode alone picks the testing service (every call: a void, a pickup
// or a purchase there buys nothing); a proxy only routes.
TEST_F(StampsEndToEnd, DebugModeNotTheProxyPicksTheTestingService) {
  mock::ScopedEnv hosts;
  hosts.Set("ZV_STAMPS_HOST", mock_.BaseURL() + "/production");
  hosts.Set("ZV_STAMPS_TEST_HOST", mock_.BaseURL() + "/testing");
  mock::MockCarrier proxy(mock::MockCarrier::Options{.Tls = false});
  proxy.SetDefaultAnswer({.Status = 403});
  const std::string via_proxy = R"("proxy_host":"127.0.0.1","proxy_port":)" + std::to_string(proxy.Port());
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

TEST_F(StampsEndToEnd, ManyDownloadsRunTogether) {
  std::vector<std::string> urls;
  for (int i = 0; i < 12; ++i) urls.push_back(mock_.URL(i % 2 ? "/label/1.png" : "/label/2.png"));
  urls.push_back(mock_.URL("/label/missing.png"));
  shipping::List<shipping::Transaction> txns;
  std::mutex lock;
  MediaResult media = FetchMedia(urls, shipping::Params{}, txns, lock);
  ASSERT_EQ(media.Texts.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(media.Texts[i], helpers::EncodeBase64(i % 2 ? kPng : kPng2));
  EXPECT_EQ(txns.size(), 12u);
  ASSERT_EQ(media.Failures.size(), 1u);
  EXPECT_NE(media.Failures[0].find("HTTP 404"), std::string::npos);
}

TEST_F(StampsEndToEnd, CanarySecretsNeverRecorded) {
  log::CaptureForTest(true);
  std::vector<std::string> outputs;
  struct Step {
    const char* action;
    std::vector<std::string> answers;
  } steps[] = {
      {"getallrates", {V39Fixture("getrates_success.xml")}},
      {"submitshipment", {V39Fixture("getrates_success.xml"), LabelAnswer(mock_.URL("/label/1.png"))}},
      {"addressvalidate", {Envelope("")}},
      {"track", {RawFixture("fault_expired_authenticator.xml")}},
      {"voidshipment", {Answer("CancelIndiciumResponse", "")}},
      {"createmanifest", {Answer("CreateScanFormResponse", "<Url>" + mock_.URL("/scan/1.pdf") + "</Url>")}},
      {"createpickup", {"<html><body>bad gateway</body></html>"}},
      {"accountinfo", {V39Fixture("getaccountinfo_success.xml")}},
      {"purchasepostage", {V39Fixture("getaccountinfo_success.xml"), Answer("PurchasePostageResponse", "")}},
  };
  size_t posts = 0;
  for (const Step& s : steps) {
    for (const std::string& a : s.answers) mock_.Enqueue(200, a, XmlHeaders());
    posts += s.answers.size();
    outputs.push_back(api::DoRequest(Request(s.action, R"("packages":[{"weight":1}],"amount":5)")));
  }
  const std::string logged = zv::test::EndLogCapture();

  // The carrier did get them.
  auto seen = Posts();
  ASSERT_EQ(seen.size(), posts);
  for (const auto& r : seen) {
    EXPECT_NE(r.Body.find(kCanaryPassword), std::string::npos);
    EXPECT_NE(r.Body.find(kCanaryID), std::string::npos);
  }
  std::string everything = logged;
  for (const auto& o : outputs) everything += o;
  everything += zv::test::HistoryText(api::RecentHistory(std::size(steps)));
  EXPECT_NE(everything.find("<IntegrationID>****</IntegrationID>"), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryPassword), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryID), std::string::npos);
}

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
