// The "usps" label calls and the "usps-evs" actions once from request JSON to
// response JSON through the loopback mock carrier, their endpoints, the bad
// answers of each, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <regex>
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

std::string Fixture(const std::string& name) { return test::Fixture("usps2/fixtures/" + name); }

struct Form {
  std::string API, XML;
};

// The body is exactly "API=<api>&XML=<document>", both form-encoded.
Form ReadForm(const std::string& body) {
  Form f;
  size_t amp = body.find('&');
  EXPECT_EQ(body.rfind("API=", 0), 0u) << body;
  if (amp == std::string::npos || body.compare(amp, 5, "&XML=") != 0) {
    ADD_FAILURE() << body;
    return f;
  }
  EXPECT_EQ(body.find('&', amp + 1), std::string::npos) << "a second '&' in the body: " << body;
  f.API = FormDecode(body.substr(4, amp - 4));
  f.XML = FormDecode(body.substr(amp + 5));
  return f;
}

const char* kLabel =
    "<DeliveryConfirmationV4.0Response><DeliveryConfirmationNumber>420277039405510200828212345678"
    "</DeliveryConfirmationNumber><DeliveryConfirmationLabel>JVBERi0xLjQK</DeliveryConfirmationLabel>"
    "<Postage>7.5</Postage></DeliveryConfirmationV4.0Response>";
const char* kReturn =
    "<EMRSV4.0Response><Zone>3</Zone><MerchandiseReturnLabel>R0lGODlh</MerchandiseReturnLabel>"
    "<MerchandiseReturnNumber>420902109411202901089817001111</MerchandiseReturnNumber></EMRSV4.0Response>";
const char* kIntl =
    "<PriorityMailIntlCertifyResponse><Postage>28.75</Postage><BarcodeNumber>LZ123456789US</BarcodeNumber>"
    "<LabelImage>JVBERi0xLjQK</LabelImage></PriorityMailIntlCertifyResponse>";
const char* kEVSIntl =
    "<eVSExpressMailIntlResponse><Postage>61.1</Postage><TotalValue>15.00</TotalValue><InsuranceFee>0.00"
    "</InsuranceFee><BarcodeNumber>EC502016059US</BarcodeNumber><LabelImage>JVBERi0xLjQK</LabelImage>"
    "</eVSExpressMailIntlResponse>";

class LabelsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"ZV_USPS_SECURE_HOST", "ZV_USPS_USERNAME", "ZV_USPS_PASSWORD", "ZV_USPS_EVS_USERNAME",
                          "ZV_USPS_EVS_PASSWORD", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
      env_.Unset(v);
    // The staging endpoint of both adapters gets a mock of its own.
    staging_env_.Set("ZV_USPS_TEST_HOST", staging_.BaseURL());
    staging_env_.Set("ZV_USPS_EVS_TEST_HOST", staging_.BaseURL());
  }

  rapidjson::Document Run(const std::string& carrier, const std::string& action, const std::string& params) {
    return zv::test::RunAction(carrier, action, params, last_);
  }

  static size_t TransactionCount(const rapidjson::Document& d) {
    if (!d["meta"].HasMember("debug_information")) return 0;
    const auto& t = Txns(d);
    return t.IsArray() ? t.Size() : 0;
  }
  static size_t Count(const rapidjson::Value& list) { return list.IsArray() ? list.Size() : 0; }

  mock::ScopedEnv env_;
  mock::MockCarrier mock_;
  mock::MockCarrier staging_;
  mock::ScopedCarrier usps_ = mock::PointCarrier(mock_, "usps");
  mock::ScopedCarrier evs_ = mock::PointCarrier(mock_, "usps-evs");
  mock::ScopedEnv staging_env_;
  std::string last_;
};

TEST_F(LabelsEndToEnd, DomesticLabel) {
  mock_.Enqueue(200, kLabel, {{"Content-Type", "text/xml"}});
  auto d = Run("usps", "submitshipment",
               R"({"username":"user-1","ship_contact":"Jane","shipper":"A&B %41+C","ship_addr1":"1 Main St",
                   "to_company":"Big Co","to_addr1":"405 E 42nd St","to_addr2":"Suite 5","service":"us-pmi",
                   "image_type":"PDF","packages":[{"weight":2.5},{"weight":7}],"debug_mode":true,"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"];
  EXPECT_TRUE(s["errors"].IsNull());
  EXPECT_DOUBLE_EQ(s["charges"].GetDouble(), 7.5);
  EXPECT_STREQ(s["tracking_number"].GetString(), "420277039405510200828212345678");
  EXPECT_STREQ(s["shipment_id"].GetString(), "420277039405510200828212345678");
  ASSERT_EQ(Count(s["packages"]), 1u);
  EXPECT_STREQ(s["packages"][0]["label"].GetString(), "JVBERi0xLjQK");
  EXPECT_STREQ(s["packages"][0]["label_format"].GetString(), "application/pdf");

  // debug_mode changes nothing: the secure endpoint, not staging.
  EXPECT_TRUE(staging_.Requests().empty());
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/ShippingAPI.dll");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  Form f = ReadForm(seen[0].Body);
  EXPECT_EQ(f.API, "DeliveryConfirmationV4");
  EXPECT_EQ(f.XML.rfind(R"(<DeliveryConfirmationV4.0Request USERID="user-1"><Option>1</Option>)", 0), 0u) << f.XML;
  EXPECT_NE(f.XML.find("<FromFirm>A&amp;B %41+C</FromFirm>"), std::string::npos) << f.XML;
  EXPECT_NE(f.XML.find("<ToName>Big Co</ToName><ToFirm>Big Co</ToFirm><ToAddress1>Suite 5</ToAddress1>"),
            std::string::npos);
  EXPECT_NE(f.XML.find("<WeightInOunces>40</WeightInOunces><ServiceType>us-pmi</ServiceType>"), std::string::npos);

  ASSERT_EQ(TransactionCount(d), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(t["url"].GetString(), mock_.URL("/ShippingAPI.dll"));
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_GT(t["duration"].GetInt64(), 0);
  Form recorded = ReadForm(t["request"].GetString());
  EXPECT_EQ(recorded.API, "DeliveryConfirmationV4");
  EXPECT_EQ(recorded.XML.rfind(R"(<DeliveryConfirmationV4.0Request USERID="****">)", 0), 0u) << recorded.XML;
  EXPECT_EQ(t["response"].GetString(), std::string(kLabel));
}

TEST_F(LabelsEndToEnd, ReturnLabel) {
  mock_.Enqueue(200, kReturn);
  auto d = Run("usps", "submitshipment",
               R"({"permit_number":"293","from_name":"Pat","shipper":"ACME","service":"Priority","image_type":"GIF",
                   "reference_value":"RMA-7","packages":[{"weight":30}],"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"];
  EXPECT_DOUBLE_EQ(s["charges"].GetDouble(), 0);
  EXPECT_STREQ(s["tracking_number"].GetString(), "420902109411202901089817001111");
  ASSERT_EQ(Count(s["packages"]), 1u);
  EXPECT_STREQ(s["packages"][0]["label"].GetString(), "R0lGODlh");
  EXPECT_STREQ(s["packages"][0]["label_format"].GetString(), "image/gif");
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_EQ(f.API, "MerchandiseReturnV4");
  EXPECT_EQ(f.XML.rfind(R"(<EMRSV4.0Request USERID="CHANGEME"><Option>LEFTWINDOW</Option>)", 0), 0u) << f.XML;
  EXPECT_NE(f.XML.find("<WeightInPounds>5</WeightInPounds><WeightInOunces>10</WeightInOunces><RMA>RMA-7</RMA>"),
            std::string::npos);
  ASSERT_EQ(TransactionCount(d), 1u);
  EXPECT_NE(std::string(Txns(d)[0]["request"].GetString()).find("USERID%3D%22****%22"), std::string::npos);

  // The carrier's error document reaches the caller with its number and text.
  mock_.Enqueue(200, Fixture("error_authorization_failure.xml"));
  d = Run("usps", "submitshipment", R"({"permit_number":"293"})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(Count(d["data"]["errors"]), 2u) << last_;
  EXPECT_STREQ(d["data"]["errors"][0]["code"].GetString(), "80040B1A");
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(),
               "Authorization failure.  Perhaps username and/or password is incorrect.");
  EXPECT_STREQ(d["data"]["errors"][0]["type"].GetString(), "Error");
  EXPECT_TRUE(d["data"]["packages"].IsNull());
}

TEST_F(LabelsEndToEnd, TheServiceAndPermitChooseTheCall) {
  struct Row {
    const char* params;
    const char* api;
    const char* root;
  } rows[] = {
      {R"({"service":"US-PMI","permit_number":"293"})", "PriorityMailIntlCertify", "<PriorityMailIntlCertifyRequest "},
      {R"({"service":"US-EMI"})", "ExpressMailIntlCertify", "<ExpressMailIntlCertifyRequest "},
      {R"({"service":"US-FCI","permit_number":"293"})", "FirstClassMailIntlCertify",
       "<FirstClassMailIntlCertifyRequest "},
      {R"({"service":"us-fci"})", "DeliveryConfirmationV4", "<DeliveryConfirmationV4.0Request "},
      {R"({"service":"us-fci","permit_number":"1"})", "MerchandiseReturnV4", "<EMRSV4.0Request "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.params);
    mock_.Clear();
    mock_.Enqueue(200, kIntl);
    Run("usps", "submitshipment", r.params);
    ASSERT_EQ(mock_.Requests().size(), 1u);
    Form f = ReadForm(mock_.Requests()[0].Body);
    EXPECT_EQ(f.API, r.api);
    EXPECT_EQ(f.XML.rfind(r.root, 0), 0u) << f.XML;
  }
  EXPECT_TRUE(staging_.Requests().empty());
}

TEST_F(LabelsEndToEnd, InternationalLabel) {
  mock_.Enqueue(200, kIntl);
  auto d = Run("usps", "submitshipment",
               R"({"service":"US-EMI","to_name":"Jean Luc Picard","to_country":"CA","test":true,"debug":true,
                   "packages":[{"weight":1.5},{"weight":2.25}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"];
  EXPECT_DOUBLE_EQ(s["charges"].GetDouble(), 28.75);
  EXPECT_STREQ(s["tracking_number"].GetString(), "LZ123456789US");
  EXPECT_STREQ(s["shipment_id"].GetString(), "LZ123456789US");
  ASSERT_EQ(Count(s["packages"]), 1u);
  EXPECT_STREQ(s["packages"][0]["tracking_number"].GetString(), "LZ123456789US");
  EXPECT_STREQ(s["packages"][0]["label"].GetString(), "JVBERi0xLjQK");
  EXPECT_STREQ(s["packages"][0]["label_format"].GetString(), "application/pdf");  // the default image type
  Form f = ReadForm(mock_.Requests().at(0).Body);
  // No placeholder user id on these calls.
  EXPECT_EQ(f.XML.rfind(R"(<ExpressMailIntlCertifyRequest USERID=""><Option></Option>)", 0), 0u) << f.XML;
  EXPECT_NE(f.XML.find("<ToFirstName>Jean</ToFirstName><ToLastName>Luc</ToLastName>"), std::string::npos);
  EXPECT_NE(f.XML.find("<GrossPounds>3.75</GrossPounds><GrossOunces>0</GrossOunces><ContentType>SAMPLE</ContentType>"),
            std::string::npos);
  EXPECT_NE(f.XML.find("<ImageType>PDF</ImageType>"), std::string::npos);
  EXPECT_EQ(f.XML.substr(f.XML.size() - 47), "<Girth></Girth></ExpressMailIntlCertifyRequest>");
  EXPECT_TRUE(staging_.Requests().empty());
  EXPECT_EQ(TransactionCount(d), 1u);
}

TEST_F(LabelsEndToEnd, EVSDomesticLabelAndItsEndpoints) {
  mock_.Enqueue(200, Fixture("evs_label.xml"));
  auto d = Run("usps-evs", "submitshipment",
               R"({"username":"evs-user","to_name":"Tall Tom","to_state":"SC","image_type":"TIF","service":"PRIORITY",
                   "addons":["120"],"packages":[{"weight":2.5,"width":6,"length":10,"height":4}],"debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  const auto& s = d["data"];
  EXPECT_TRUE(s["errors"].IsNull());
  EXPECT_DOUBLE_EQ(s["charges"].GetDouble(), 15.66);  // postage 8.76 and its extra service 6.90
  EXPECT_STREQ(s["tracking_number"].GetString(), "420063719270110101010XXXXXXXXX");
  ASSERT_EQ(Count(s["packages"]), 1u);
  EXPECT_STREQ(s["packages"][0]["label"].GetString(), "SUkqAAgAAAASAP4ABAAB");
  EXPECT_STREQ(s["packages"][0]["label_format"].GetString(), "image/tiff");
  ASSERT_EQ(mock_.Requests().size(), 1u);
  Form f = ReadForm(mock_.Requests()[0].Body);
  EXPECT_EQ(f.API, "eVS");
  EXPECT_EQ(f.XML.rfind(R"(<eVSRequest USERID="evs-user"><Option></Option><Revision></Revision>)", 0), 0u) << f.XML;
  EXPECT_TRUE(std::regex_search(f.XML, std::regex("<ShipDate>[01][0-9]/[0-3][0-9]/20[0-9]{2}</ShipDate>"))) << f.XML;
  EXPECT_NE(f.XML.find("<ExtraServices><ExtraService>120</ExtraService></ExtraServices>"), std::string::npos);
  ASSERT_EQ(TransactionCount(d), 1u);
  EXPECT_EQ(Txns(d)[0]["url"].GetString(), mock_.URL("/ShippingAPI.dll"));
  EXPECT_EQ(ReadForm(Txns(d)[0]["request"].GetString()).XML.rfind(R"(<eVSRequest USERID="****">)", 0), 0u);

  // debug_mode, and test, go to staging.
  for (const char* flag : {R"("debug_mode":true)", R"("test":true)"}) {
    SCOPED_TRACE(flag);
    staging_.Clear();
    staging_.Enqueue(200, Fixture("evs_label.xml"));
    d = Run("usps-evs", "submitshipment", std::string("{") + flag + R"(,"debug":true})");
    ASSERT_EQ(Code(d), 200) << last_;
    EXPECT_EQ(staging_.Requests().size(), 1u);
    EXPECT_EQ(Txns(d)[0]["url"].GetString(), staging_.URL("/ShippingAPI.dll"));
  }
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

TEST_F(LabelsEndToEnd, EVSFallsBackToTheWebToolsHosts) {
  mock::MockCarrier webtools;
  mock::ScopedEnv scope;
  scope.Unset("ZV_USPS_EVS_HOST");
  scope.Set("ZV_USPS_HOST", webtools.BaseURL());
  webtools.Enqueue(200, Fixture("evscancel_success.xml"));
  auto d = Run("usps-evs", "voidshipment", R"({"shipment_id":"4209"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(webtools.Requests().size(), 1u);
  EXPECT_TRUE(mock_.Requests().empty());
  // The Web Tools secure setting comes before the production host.
  mock::MockCarrier secure;
  scope.Set("ZV_USPS_SECURE_HOST", secure.BaseURL());
  secure.Enqueue(200, Fixture("evscancel_success.xml"));
  d = Run("usps-evs", "voidshipment", R"({"shipment_id":"4209"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(secure.Requests().size(), 1u);
}

// An eVS host setting names the whole base: the path prefix of the Web Tools
// host settings is not put in front of it.
TEST_F(LabelsEndToEnd, EVSHostSettingsReplaceTheWebToolsPrefix) {
  mock::MockCarrier evs;
  mock::ScopedEnv scope;
  scope.Set("ZV_USPS_HOST", mock_.BaseURL() + "/webtools/secure");
  scope.Set("ZV_USPS_TEST_HOST", staging_.BaseURL() + "/webtools/staging");
  scope.Set("ZV_USPS_EVS_HOST", evs.BaseURL() + "/evs/production/");
  scope.Set("ZV_USPS_EVS_TEST_HOST", evs.BaseURL() + "/evs/testing");
  struct Row {
    const char* params;
    const char* path;
  } rows[] = {
      {R"({"shipment_id":"1"})", "/evs/production/ShippingAPI.dll"},
      {R"({"shipment_id":"1","debug_mode":true})", "/evs/testing/ShippingAPI.dll"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.params);
    evs.Clear();
    evs.Enqueue(200, Fixture("evscancel_success.xml"));
    auto d = Run("usps-evs", "voidshipment", r.params);
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(evs.Requests().size(), 1u);
    EXPECT_EQ(evs.Requests()[0].Path, r.path);
    EXPECT_STREQ(d["data"]["status_code"].GetString(), "Cancelled");
  }
  EXPECT_TRUE(mock_.Requests().empty());
  EXPECT_TRUE(staging_.Requests().empty());

  // Without eVS settings the Web Tools hosts are used, prefix and all.
  scope.Unset("ZV_USPS_EVS_HOST");
  scope.Unset("ZV_USPS_EVS_TEST_HOST");
  mock_.Enqueue(200, Fixture("evscancel_success.xml"));
  staging_.Enqueue(200, Fixture("evscancel_success.xml"));
  Run("usps-evs", "voidshipment", R"({"shipment_id":"1"})");
  Run("usps-evs", "voidshipment", R"({"shipment_id":"1","debug_mode":true})");
  ASSERT_EQ(mock_.Requests().size(), 1u);
  EXPECT_EQ(mock_.Requests()[0].Path, "/webtools/secure/ShippingAPI.dll");
  ASSERT_EQ(staging_.Requests().size(), 1u);
  EXPECT_EQ(staging_.Requests()[0].Path, "/webtools/staging/ShippingAPI.dll");
}

TEST_F(LabelsEndToEnd, EVSInternationalLabelsAlwaysGoToStaging) {
  struct Row {
    const char* service;
    const char* api;
  } rows[] = {{"US-PMI", "eVSPriorityMailIntlCertify"},
              {"US-EMI", "eVSExpressMailIntlCertify"},
              {"US-FCI", "eVSFirstClassMailIntlCertify"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.service);
    staging_.Clear();
    staging_.Enqueue(200, kEVSIntl);
    auto d = Run("usps-evs", "submitshipment",
                 std::string(R"({"service":")") + r.service +
                     R"(","username":"evs-user","to_name":"Jean Luc Picard","image_type":"PDF","debug_mode":false,
                          "debug":true,"packages":[{"weight":1.5},{"weight":2.25}]})");
    ASSERT_EQ(Code(d), 200) << last_;
    EXPECT_DOUBLE_EQ(d["data"]["charges"].GetDouble(), 61.1);
    EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "EC502016059US");
    EXPECT_STREQ(d["data"]["packages"][0]["label_format"].GetString(), "application/pdf");
    ASSERT_EQ(staging_.Requests().size(), 1u);
    Form f = ReadForm(staging_.Requests()[0].Body);
    EXPECT_EQ(f.API, r.api);
    EXPECT_EQ(f.XML.rfind("<" + std::string(r.api) + "Request USERID=\"evs-user\">", 0), 0u) << f.XML;
    EXPECT_NE(f.XML.find("<ToFirstName>Jean Luc</ToFirstName><ToLastName>Picard</ToLastName>"), std::string::npos);
    EXPECT_NE(f.XML.find("<GrossPounds>3</GrossPounds><GrossOunces>12</GrossOunces>"), std::string::npos);
    EXPECT_EQ(Txns(d)[0]["url"].GetString(), staging_.URL("/ShippingAPI.dll"));
  }
  EXPECT_TRUE(mock_.Requests().empty());

  // The recorded Priority Mail International answer.
  staging_.Enqueue(200, Fixture("evs_priority_mail_intl.xml"));
  auto d = Run("usps-evs", "submitshipment", R"({"service":"US-PMI"})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_DOUBLE_EQ(d["data"]["charges"].GetDouble(), 38.52);
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "HE200448219US");
  EXPECT_STREQ(d["data"]["packages"][0]["label_format"].GetString(), "");
  EXPECT_EQ(Count(d["data"]["errors"]), 1u);  // its shortened label image
}

TEST_F(LabelsEndToEnd, EVSVoid) {
  mock_.Enqueue(200, Fixture("evscancel_success.xml"));
  auto d = Run("usps-evs", "voidshipment",
               R"({"username":"evs-user","shipment_id":"420902109411202901089817001111","debug":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["status_code"].GetString(), "Cancelled");
  EXPECT_STREQ(d["data"]["status"].GetString(), "Order Cancelled Successfully");
  EXPECT_TRUE(d["data"]["errors"].IsNull());
  Form f = ReadForm(mock_.Requests().at(0).Body);
  EXPECT_EQ(f.API, "eVSCancel");
  EXPECT_EQ(f.XML,
            R"(<eVSCancelRequest USERID="evs-user"><BarcodeNumber>420902109411202901089817001111</BarcodeNumber>)"
            R"(</eVSCancelRequest>)");
  ASSERT_EQ(TransactionCount(d), 1u);
  EXPECT_EQ(ReadForm(Txns(d)[0]["request"].GetString()).XML.rfind(R"(<eVSCancelRequest USERID="****">)", 0),
            0u);

  staging_.Enqueue(200, Fixture("evscancel_success.xml"));
  d = Run("usps-evs", "voidshipment", R"({"shipment_id":"1","debug_mode":true})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_EQ(staging_.Requests().size(), 1u);
}

TEST_F(LabelsEndToEnd, OtherEVSActionsFollowTheStubRule) {
  for (const char* action : {"getallrates", "track", "addressvalidate", "timeintransit", "createpickup"}) {
    auto d = Run("usps-evs", action, "{}");
    EXPECT_EQ(Code(d), 200) << action;
    EXPECT_TRUE(d["data"].IsNull()) << action;
  }
  auto d = Run("usps-evs", "createmanifest", "{}");
  EXPECT_EQ(Code(d), 500);
  EXPECT_STREQ(d["meta"]["error_message"].GetString(), "Unsupported action");
  EXPECT_TRUE(mock_.Requests().empty());
}

// The bad answers, for every call.
struct BadCase {
  const char* name;
  mock::Answer answer;
};

const BadCase kBad[] = {
    {"empty answer with an error status", A(500, "", mock::Fault::kEmptyBody)},
    {"HTML error page", A(503, "", mock::Fault::kHtmlError)},
    {"truncated answer", A(200, "<eVSResponse><BarcodeNumber>42</Barc")},
    {"no answer at all", A(200, "", mock::Fault::kCloseNoAnswer)},
    {"Web Tools error document",
     A(200, "<?xml version=\"1.0\"?><Error><Number>-2147219040</Number><Description>Invalid XML"
            "</Description><Source>x</Source></Error>")},
    {"error nested in the answer",
     A(200, "<Answer><Error><Number>-2147219401</Number><Description>Address Not Found</Description></Error></Answer>")},
    {"answer cut off mid-body",
     A(200, "<eVSResponse><BarcodeNumber>420063719270110101010XXXXXXXXX</BarcodeNumber><Postage>8.76</Postage>"
            "</eVSResponse>",
       mock::Fault::kCloseMidBody)},
    {"Web Tools error document with a gateway's status",
     A(504, "<Error><Number>-2147219040</Number><Description>Gateway timeout</Description></Error>")},
};

struct Expect {
  int code;
  bool data;
  size_t transactions;
  size_t errors;  // entries in data.errors
  // The error message (code 500) or an entry ends with the text that the
  // carrier may have acted on the request.
  bool acted;
};

struct CallRow {
  const char* carrier;
  const char* action;
  const char* params;
  Expect expect[std::size(kBad)];  // in the order of kBad
};

// Once an answer was read, the label and cancellation calls answer code 200
// with the problem as entries, but for the international labels, whose
// unreadable answers are the error. The eVS calls add the reader's entry
// only where the carrier gave no error of its own. No bad answer gives a
// package. Every call books or cancels: a failure after sending is recorded
// and, unless the carrier refused, says the carrier may have acted; so does
// a refusal that came with a 5xx status.
constexpr Expect kEntryActed{200, true, 1, 1, true};
constexpr Expect kFailActed{500, false, 1, 0, true};
const CallRow kCalls[] = {
    {"usps", "submitshipment", R"({})",
     {kEntryActed, kEntryActed, kEntryActed, kFailActed, {200, true, 1, 2, false}, {200, true, 1, 2, false},
      kFailActed, {200, true, 1, 2, true}}},
    {"usps", "submitshipment", R"({"permit_number":"293"})",
     {kEntryActed, kEntryActed, kEntryActed, kFailActed, {200, true, 1, 2, false}, {200, true, 1, 2, false},
      kFailActed, {200, true, 1, 2, true}}},
    {"usps", "submitshipment", R"({"service":"US-PMI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps", "submitshipment", R"({"service":"US-EMI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps", "submitshipment", R"({"service":"US-FCI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps-evs", "submitshipment", R"({})",
     {kEntryActed, kEntryActed, kEntryActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false},
      kFailActed, kEntryActed}},
    {"usps-evs", "submitshipment", R"({"service":"US-PMI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps-evs", "submitshipment", R"({"service":"US-EMI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps-evs", "submitshipment", R"({"service":"US-FCI"})",
     {kFailActed, kFailActed, kFailActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false}, kFailActed,
      kEntryActed}},
    {"usps-evs", "voidshipment", R"({"shipment_id":"42"})",
     {kEntryActed, kEntryActed, kEntryActed, kFailActed, {200, true, 1, 1, false}, {200, true, 1, 1, false},
      kFailActed, kEntryActed}},
};

bool SaysMayHaveActed(const std::string& text) { return text.ends_with(transport::kMayHaveActed); }

TEST_F(LabelsEndToEnd, BadAnswersBecomeErrorsOrEntries) {
  for (const auto& row : kCalls) {
    for (size_t i = 0; i < std::size(kBad); ++i) {
      SCOPED_TRACE(std::string(row.carrier) + " " + row.params + ": " + kBad[i].name);
      mock_.Clear();
      staging_.Clear();
      mock_.SetDefaultAnswer(kBad[i].answer);
      staging_.SetDefaultAnswer(kBad[i].answer);
      std::string params = row.params;
      params.insert(1, params.size() > 2 ? R"("debug":true,)" : R"("debug":true)");
      auto d = Run(row.carrier, row.action, params);
      const Expect& e = row.expect[i];
      EXPECT_EQ(Code(d), e.code) << last_;
      if (e.code == 500) {
        ASSERT_TRUE(d["meta"]["error_message"].IsString()) << last_;
        EXPECT_EQ(SaysMayHaveActed(d["meta"]["error_message"].GetString()), e.acted) << last_;
      }
      EXPECT_EQ(d["data"].IsObject(), e.data) << last_;
      EXPECT_EQ(TransactionCount(d), e.transactions) << last_;
      if (e.data) {
        ASSERT_EQ(Count(d["data"]["errors"]), e.errors) << last_;
        if (e.code == 200 && e.errors > 0) {
          bool acted = false;
          for (const auto& err : d["data"]["errors"].GetArray()) acted |= SaysMayHaveActed(err["description"].GetString());
          EXPECT_EQ(acted, e.acted) << last_;
        }
        if (d["data"].HasMember("packages")) {
          EXPECT_EQ(Count(d["data"]["packages"]), 0u) << last_;
        }
        if (d["data"].HasMember("status_code")) {
          EXPECT_STREQ(d["data"]["status_code"].GetString(), "") << last_;
        }
      }
    }
  }
  mock_.SetDefaultAnswer(A(404, ""));
  staging_.SetDefaultAnswer(A(404, ""));
}

// A label answer cut off on its way: the exchange fails, and what arrived of
// it, the tracking number here, is kept in the recorded transaction.
TEST_F(LabelsEndToEnd, ACutOffAnswerIsRecordedAsFarAsItArrived) {
  const std::string body =
      "<eVSResponse><BarcodeNumber>420063719270110101010XXXXXXXXX</BarcodeNumber><LabelImage>SUkqAAgAAAASAP4ABAAB"
      "</LabelImage><Postage>8.76</Postage></eVSResponse>";
  for (const char* action : {"submitshipment", "voidshipment"}) {
    SCOPED_TRACE(action);
    mock_.Clear();
    mock_.Enqueue(A(200, body, mock::Fault::kCloseMidBody));
    auto d = Run("usps-evs", action, R"({"username":"evs-user","shipment_id":"42","debug":true})");
    EXPECT_EQ(Code(d), 500) << last_;
    EXPECT_TRUE(SaysMayHaveActed(d["meta"]["error_message"].GetString())) << last_;
    ASSERT_EQ(TransactionCount(d), 1u) << last_;
    EXPECT_EQ(Txns(d)[0]["response"].GetString(), body.substr(0, body.size() / 2));
    EXPECT_EQ(ReadForm(Txns(d)[0]["request"].GetString()).XML.find("evs-user"), std::string::npos);
  }
}

// Weights with no whole pounds and ounces are refused before anything is
// sent, by every label that converts them.
TEST_F(LabelsEndToEnd, WeightsOutOfRangeAreRefusedBeforeSending) {
  const char* labels[][2] = {
      {"usps", "US-PMI"},     {"usps", "US-EMI"},     {"usps", "US-FCI"},
      {"usps-evs", "US-PMI"}, {"usps-evs", "US-EMI"}, {"usps-evs", "US-FCI"},
  };
  struct Weights {
    const char* name;
    const char* json;
    bool evs_only;  // only the eVS labels convert the gross weight
  } weights[] = {
      {"customs line of 1e19 lb", R"("customs":[{"customs_weight":1e19}])", false},
      {"negative customs line", R"("customs":[{"customs_weight":-2}])", false},
      {"customs line of 1e300 lb", R"("customs":[{"customs_weight":1e300}])", false},
      {"gross weight of 1e19 lb", R"("packages":[{"weight":1e19}])", true},
      {"negative gross weight", R"("packages":[{"weight":1},{"weight":-3}])", true},
      {"gross weight summed past the range", R"("packages":[{"weight":1e300},{"weight":1e308},{"weight":1e308}])",
       true},
  };
  for (const auto& [carrier, service] : labels) {
    for (const auto& w : weights) {
      SCOPED_TRACE(std::string(carrier) + " " + service + ": " + w.name);
      mock_.Clear();
      staging_.Clear();
      mock_.SetDefaultAnswer(A(200, kEVSIntl));
      staging_.SetDefaultAnswer(A(200, kEVSIntl));
      auto d = Run(carrier, "submitshipment",
                   std::string(R"({"debug":true,"service":")") + service + R"(",)" + w.json + "}");
      bool evs = std::string(carrier) == "usps-evs";
      if (w.evs_only && !evs) {
        // The Web Tools labels send the gross weight in decimal pounds.
        EXPECT_EQ(Code(d), 200) << last_;
        continue;
      }
      EXPECT_EQ(Code(d), 200) << last_;
      ASSERT_EQ(Count(d["data"]["errors"]), 1u) << last_;
      EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "weight out of range");
      EXPECT_EQ(Count(d["data"]["packages"]), 0u);
      EXPECT_EQ(TransactionCount(d), 0u);
      EXPECT_TRUE(mock_.Requests().empty());
      EXPECT_TRUE(staging_.Requests().empty());
    }
  }
  // The largest weight that has a form still goes out, in whole pounds.
  staging_.Enqueue(200, kEVSIntl);
  auto d = Run("usps-evs", "submitshipment", R"({"service":"US-FCI","packages":[{"weight":4611686018427387904}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(staging_.Requests().size(), 1u);
  EXPECT_NE(ReadForm(staging_.Requests()[0].Body).XML.find("<GrossPounds>4611686018427387904</GrossPounds>"),
            std::string::npos);
  mock_.SetDefaultAnswer(A(404, ""));
  staging_.SetDefaultAnswer(A(404, ""));
}

TEST_F(LabelsEndToEnd, RefusedConnection) {
  // Nothing listens on port 1.
  mock::ScopedEnv scope;
  scope.Set("ZV_USPS_HOST", "https://127.0.0.1:1");
  scope.Set("ZV_USPS_EVS_HOST", "https://127.0.0.1:1");
  for (const char* carrier : {"usps", "usps-evs"}) {
    auto d = Run(carrier, "submitshipment", R"({"debug":true})");
    EXPECT_EQ(Code(d), 500) << last_;
    EXPECT_FALSE(std::string(d["meta"]["error_message"].GetString()).empty());
    // Nothing was sent: nothing can have been booked.
    EXPECT_FALSE(SaysMayHaveActed(d["meta"]["error_message"].GetString())) << last_;
    EXPECT_TRUE(d["data"].IsNull());
    EXPECT_EQ(TransactionCount(d), 0u);
  }
}

TEST_F(LabelsEndToEnd, CredentialCanary) {
  const std::string user = "CanaryUser5a9d";
  const std::string pass = "CanaryPass3c7e";
  log::CaptureForTest(true);
  struct Step {
    const char* carrier;
    const char* action;
    const char* params;
    std::string answer;
  };
  const Step steps[] = {
      {"usps", "submitshipment", "", kLabel},
      {"usps", "submitshipment", R"("permit_number":"1",)", kReturn},
      {"usps", "submitshipment", R"("service":"US-PMI",)", kIntl},
      {"usps", "submitshipment", R"("service":"US-EMI",)", kIntl},
      {"usps", "submitshipment", R"("service":"US-FCI",)", kIntl},
      {"usps-evs", "submitshipment", "", Fixture("evs_label.xml")},
      {"usps-evs", "submitshipment", R"("service":"US-PMI",)", kEVSIntl},
      {"usps-evs", "submitshipment", R"("service":"US-EMI",)", kEVSIntl},
      {"usps-evs", "submitshipment", R"("service":"US-FCI",)", kEVSIntl},
      {"usps-evs", "voidshipment", R"("shipment_id":"1",)", Fixture("evscancel_success.xml")},
      {"usps", "submitshipment", "", Fixture("error_authorization_failure.xml")},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.carrier) + " " + s.params);
    mock_.Clear();
    staging_.Clear();
    mock_.SetDefaultAnswer(A(200, s.answer));
    staging_.SetDefaultAnswer(A(200, s.answer));
    auto d = Run(s.carrier, s.action,
                 std::string("{") + s.params + R"("username":")" + user + R"(","password":")" + pass +
                     R"(","debug":true})");
    EXPECT_EQ(Code(d), 200) << last_;
    EXPECT_EQ(TransactionCount(d), 1u);
    // The user id travels to the carrier (the password is no part of these calls)...
    auto seen = mock_.Requests();
    for (const auto& r : staging_.Requests()) seen.push_back(r);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(ReadForm(seen[0].Body).XML.find("USERID=\"" + user + "\""), std::string::npos);
    EXPECT_EQ(seen[0].Body.find(pass), std::string::npos);
    // ...but is in no response, transaction or history record.
    EXPECT_EQ(last_.find(user), std::string::npos) << last_;
    EXPECT_EQ(last_.find(pass), std::string::npos);
    auto history = api::RecentHistory(1);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Request.find(user), std::string::npos);
    EXPECT_EQ(history[0].Request.find(pass), std::string::npos);
    EXPECT_EQ(history[0].Response.find(user), std::string::npos);
    for (const auto& t : history[0].Transactions) {
      EXPECT_EQ(t.Request.find(user), std::string::npos);
      EXPECT_EQ(t.URL.find(user), std::string::npos);
      EXPECT_EQ(t.Request.find(pass), std::string::npos);
    }
  }
  std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(logged.find(user), std::string::npos);
  EXPECT_EQ(logged.find(pass), std::string::npos);
  mock_.SetDefaultAnswer(A(404, ""));
  staging_.SetDefaultAnswer(A(404, ""));
}

}  // namespace
}  // namespace zv::usps
