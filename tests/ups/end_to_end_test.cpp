// Every UPS action once end to end: request JSON -> DoRequest -> HTTPS mock
// carrier -> response JSON; the bad answers; endpoints; masking.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <regex>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/ups/ups_test_util.h"
#include "transport/http.h"

namespace zv::ups {
namespace {

using zv::test::Data;
using zv::test::Txns;
using zv::test::Str;
using zv::test::XmlHeaders;
using zv::test::Exec;

using test::Envelope;
using test::UpsFixture;

// The user name is allowed in recorded requests; the two values below are not. Their odd spelling
// keeps a search for them from matching ordinary text by chance.
constexpr const char* kUser = "ups-user";
constexpr const char* kCanaryPassword = "CANARY-PW-7731";
constexpr const char* kCanaryKey = "CANARY-KEY-4419";

// Builds a request with the credentials filled in. params holds bare JSON members, with no braces
// and no leading comma: "shipment_id":"1Z" becomes ,"shipment_id":"1Z" after the key, and an empty
// string adds nothing, since a trailing comma would make the JSON invalid. Values are pasted in
// without escaping, so a quote inside one must already be escaped.
std::string Request(const std::string& action, const std::string& params) {
  return std::string(R"({"carrier":"ups","action":")") + action + R"(","params":{"debug":true,"username":")" + kUser +
         R"(","password":")" + kCanaryPassword + R"(","key":")" + kCanaryKey + "\"" +
         (params.empty() ? "" : "," + params) + "}}";
}

// Member order matters: PointCarrier takes mock_, so the mock has to be built first. Destruction
// runs in reverse, so scope_ ends while the mock still exists.
class UpsEndToEnd : public ::testing::Test {
 protected:
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "ups");
};

// The HTTP answer is queued before Exec runs, because the exchange happens inside that call. The
// checks then follow the data outwards: the mapped rates, the request the mock received, and the
// transaction recorded about it.
TEST_F(UpsEndToEnd, GetAllRates) {
  mock_.Enqueue(200, UpsFixture("rate_single_service.xml"), XmlHeaders());
  auto d = Exec(Request("getallrates", R"("shipper":"Acme","ship_country":"US","to_country":"US",
      "ship_date":"2024-03-05","packages":[{"weight":2}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  const auto& rates = Data(d)["rates"];
  ASSERT_TRUE(rates.IsArray());
  ASSERT_EQ(rates.Size(), 1u);
  EXPECT_EQ(Str(rates[0]["service_code"]), "03");
  EXPECT_EQ(Str(rates[0]["desc"]), "UPS Ground");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 9.86);
  // The recorded answer carries no per-package base charge: its line is 0
  // and said.
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "Warning");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/webservices/Rate");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/RateBinding/v1.1");
  // The wire carries the credentials in full, in the UPSSecurity header.
  EXPECT_NE(seen[0].Body.find(std::string("<UPSSecurity xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0\">"
                                          "<UsernameToken><Username>") + kUser + "</Username><Password>" +
                              kCanaryPassword + "</Password></UsernameToken><ServiceAccessToken><AccessLicenseNumber>" +
                              kCanaryKey + "</AccessLicenseNumber></ServiceAccessToken></UPSSecurity>"),
            std::string::npos)
      << seen[0].Body;
  // The fragment runs from Body straight into RateRequest, so it also proves that the request
  // element is the first child of the SOAP body.
  EXPECT_NE(seen[0].Body.find("<Body xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><RateRequest xmlns="
                              "\"http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1\">"),
            std::string::npos);
  // ship_date goes out as given, dashes included, while TimeInTransit below expects its pickup
  // date without them. The empty Time element is part of the request.
  EXPECT_NE(seen[0].Body.find("<Pickup><Date>2024-03-05</Date><Time></Time></Pickup>"), std::string::npos);

  ASSERT_EQ(Txns(d).Size(), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(Str(t["url"]), mock_.URL("/webservices/Rate"));
  // Expected to be 0 although the mock answered with HTTP 200, so this field must not be read as
  // the status of the exchange.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_GT(t["duration"].GetInt64(), 0);
  // The recorded response is the fixture text unchanged, not a re-serialised form of it.
  EXPECT_EQ(Str(t["response"]), UpsFixture("rate_single_service.xml"));
  EXPECT_NE(Str(t["request"]).find(std::string("<Username>") + kUser + "</Username>"), std::string::npos);
}

// The freight account number switches getallrates from Rate to FreightRate. One answer is queued
// and one request is expected, so a parcel request sent in addition would fail the size check.
TEST_F(UpsEndToEnd, FreightAccountUsesFreightRateOnly) {
  mock_.Enqueue(200, UpsFixture("freightrate_success.xml"), XmlHeaders());
  auto d = Exec(Request("getallrates", R"("freight_account_number":"F1","packages":[{"weight":4,"description":"TV"}])"));
  const auto& rates = Data(d)["rates"];
  ASSERT_EQ(rates.Size(), 1u);
  EXPECT_EQ(Str(rates[0]["desc"]), "UPS Freight LTL - Guaranteed");
  EXPECT_DOUBLE_EQ(rates[0]["rate"].GetDouble(), 909.26);
  EXPECT_EQ(rates[0]["rate_detail"].Size(), 7u);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/FreightRate");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/FreightRateBinding/v1.0");
  // 308 and PLT are not in the parameters: they are the freight defaults for service and
  // packaging.
  EXPECT_NE(seen[0].Body.find("<Service><Code>308</Code></Service><HandlingUnitOne><Quantity>1</Quantity><Type>"
                              "<Code>PLT</Code></Type></HandlingUnitOne>"),
            std::string::npos);
  EXPECT_EQ(Txns(d).Size(), 1u);
}

TEST_F(UpsEndToEnd, TimeInTransit) {
  mock_.Enqueue(200, Envelope(R"(<tnt:TimeInTransitResponse xmlns:tnt="http://www.ups.com/XMLSchema/XOLTWS/tnt/v1.0">)"
                              R"(<tnt:TransitResponse><tnt:ServiceSummary><tnt:Service><tnt:Code>GND</tnt:Code>)"
                              R"(<tnt:Description>UPS Ground</tnt:Description></tnt:Service><tnt:EstimatedArrival>)"
                              R"(<tnt:Arrival><tnt:Date>20240305</tnt:Date><tnt:Time>143000</tnt:Time></tnt:Arrival>)"
                              R"(</tnt:EstimatedArrival></tnt:ServiceSummary></tnt:TransitResponse>)"
                              R"(</tnt:TimeInTransitResponse>)"),
                XmlHeaders());
  auto d = Exec(Request("timeintransit", R"("ship_code":"30301","to_code":"73301","pickup_date":"2024-03-04")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  const auto& services = Data(d)["services"];
  ASSERT_EQ(services.Size(), 1u);
  EXPECT_EQ(Str(services[0]["service_code"]), "GND");
  // Date 20240305 and time 143000 are read as UTC: midnight of 5 March 2024 is 1709596800, and 14
  // h 30 min add 52200 seconds.
  EXPECT_EQ(services[0]["eta"].GetInt64(), 1709649000);
  EXPECT_EQ(Str(services[0]["formatted_eta"]), "Tue March 5 by 02:30 pm");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/TimeInTransit");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/TimeInTransitBinding/v1.0");
  // 2024-03-04 loses its dashes for this operation.
  EXPECT_NE(seen[0].Body.find("<Pickup><Date>20240304</Date></Pickup>"), std::string::npos);
}

TEST_F(UpsEndToEnd, TrackWithCustomerContext) {
  mock_.Enqueue(200, UpsFixture("track_delivered.xml"), XmlHeaders());
  auto d = Exec(Request("track", R"("tracking_number":"1Z12345E6205277936")"));
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "1Z12345E6205277936");
  EXPECT_EQ(Str(Data(d)["delivered_time"]), "2010-09-12T11:57:00-00:00");
  EXPECT_EQ(Data(d)["packages"][0]["activity"].Size(), 6u);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/Track");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/TrackBinding/v2.0");
  std::smatch m;
  // m keeps iterators into the searched string, so seen has to outlive the use of m[1] below.
  ASSERT_TRUE(std::regex_search(seen[0].Body, m, std::regex("<CustomerContext>([^<]*)</CustomerContext>")));
  // The context is checked by shape, a fixed prefix and 35 letters, not by value. regex_match
  // demands that the whole text fits, so 36 letters would fail.
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex("Zolverastone-[A-Za-z]{35}"))) << m[1];
}

TEST_F(UpsEndToEnd, VoidShipment) {
  mock_.Enqueue(200, UpsFixture("void_success.xml"), XmlHeaders());
  auto d = Exec(Request("voidshipment", R"("shipment_id":"1ZISDE016691676846")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  // With nothing to report, errors is null and not an empty array.
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  EXPECT_EQ(Str(Data(d)["status_code"]), "1");
  EXPECT_EQ(Str(Data(d)["status"]), "Voided");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/Void");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/VoidBinding/v1.1");
  EXPECT_NE(seen[0].Body.find("<ShipmentIdentificationNumber>1ZISDE016691676846</ShipmentIdentificationNumber>"),
            std::string::npos);
}

TEST_F(UpsEndToEnd, AddressValidate) {
  mock_.Enqueue(200, Envelope(R"(<xav:XAVResponse xmlns:xav="http://www.ups.com/XMLSchema/XOLTWS/xav/v1.0">)"
                              R"(<xav:ValidAddressIndicator/><xav:AddressClassification><xav:Code>2</xav:Code>)"
                              R"(</xav:AddressClassification><xav:Candidate><xav:AddressKeyFormat><xav:AddressLine>)"
                              R"(1 MAIN ST</xav:AddressLine><xav:PoliticalDivision2>ATLANTA</xav:PoliticalDivision2>)"
                              R"(<xav:PoliticalDivision1>GA</xav:PoliticalDivision1><xav:PostcodePrimaryLow>30301)"
                              R"(</xav:PostcodePrimaryLow><xav:CountryCode>US</xav:CountryCode></xav:AddressKeyFormat>)"
                              R"(</xav:Candidate></xav:XAVResponse>)"),
                XmlHeaders());
  auto d = Exec(Request("addressvalidate", R"("to_name":"Bo","to_addr1":"1 main","to_city":"atlanta")"));
  // ValidAddressIndicator is an empty element, so its mere presence gives match, and
  // classification code 2 gives residential.
  EXPECT_TRUE(Data(d)["match"].GetBool());
  EXPECT_TRUE(Data(d)["residential"].GetBool());
  EXPECT_EQ(Str(Data(d)["addr1"]), "1 MAIN ST");
  EXPECT_EQ(Data(d)["suggestions"].Size(), 1u);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/XAV");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/XAVBinding/v1.0");
  EXPECT_TRUE(std::regex_search(seen[0].Body, std::regex("<CustomerContext>Zolverastone-[A-Za-z]{35}</CustomerContext>")));
}

// Bad answers: each becomes the one error entry (code 200), with the
// transaction recorded.
struct BadCase {
  // Doubles as a switch: the test compares it with "freight_fault" to add the freight account, so
  // renaming that row would silently turn it into a parcel case.
  const char* name;
  const char* action;
  mock::Answer answer;
  std::string description;  // exact, or a part of it when partial
  // Set where the full wording is not pinned. Together with an empty description, as in rate_html,
  // it asks merely for some non-empty text.
  bool partial;
};

// One fixture, rate_fault_hard_errors.xml, gives three texts depending on the action: rating puts
// a general sentence before one error, track joins two error descriptions with a comma, and void
// reports one description alone. With no error details in the fault, address validation falls back
// to the fault string. Void has an effect at the carrier, so an answer that neither refuses nor
// confirms must carry kMayHaveActed; its SOAP fault is a refusal and must not.
std::vector<BadCase> BadCases() {
  // Well-formed SOAP with a foreign element in the body: HTTP and XML parsing succeed, so the
  // failure has to come from the check of the element name.
  const std::string unexpected = Envelope(R"(<Other xmlns="urn:x"><A/></Other>)");
  return {
      {"rate_fault", "getallrates", {.Status = 500, .Body = UpsFixture("rate_fault_hard_errors.xml")},
       "An exception has been raised as a result of client data. Missing or Invalid Pickup Date.", false},
      {"track_fault", "track", {.Status = 500, .Body = UpsFixture("track_fault_invalid_number.xml")},
       "Invalid tracking number", false},
      {"track_fault_joins_descriptions", "track", {.Status = 500, .Body = UpsFixture("rate_fault_hard_errors.xml")},
       "Missing or Invalid Handling Unit One Quantity, Missing or Invalid Pickup Date.", false},
      {"freight_fault", "getallrates", {.Status = 500, .Body = UpsFixture("rate_fault_hard_errors.xml")},
       "An exception has been raised as a result of client data. Missing or Invalid Pickup Date.", false},
      {"void_fault_first_errors", "voidshipment", {.Status = 500, .Body = UpsFixture("rate_fault_hard_errors.xml")},
       "Missing or Invalid Pickup Date.", false},
      {"xav_fault_without_errors_gives_the_faultstring", "addressvalidate",
       {.Status = 500,
        .Body = Envelope("<soapenv:Fault><faultcode>Client</faultcode><faultstring>x</faultstring><detail/>"
                         "</soapenv:Fault>")},
       "x", false},
      {"rate_html", "getallrates", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true},
      {"tnt_empty_error_status", "timeintransit", {.Status = 503, .Mode = mock::Fault::kEmptyBody}, "HTTP 503", false},
      {"track_truncated", "track", {.Status = 200, .Body = UpsFixture("track_delivered.xml"),
                                    .Mode = mock::Fault::kCloseMidBody}, "", true},
      {"void_garbage", "voidshipment", {.Status = 200, .Mode = mock::Fault::kGarbage},
       std::string(transport::kMayHaveActed), true},
      {"rate_unexpected_root", "getallrates", {.Status = 200, .Body = unexpected}, "expected element <RateResponse>", true},
      {"xav_unexpected_root", "addressvalidate", {.Status = 200, .Body = unexpected}, "expected element <XAVResponse>", true},
      {"rate_empty_ok", "getallrates", {.Status = 200, .Mode = mock::Fault::kEmptyBody}, "empty response", false},
      // A void that went out and confirms nothing may still have voided.
      {"void_empty_body_element", "voidshipment", {.Status = 200, .Body = Envelope("")},
       transport::MayHaveActed("empty response"), false},
      {"void_empty_ok", "voidshipment", {.Status = 200, .Mode = mock::Fault::kEmptyBody},
       transport::MayHaveActed("empty response"), false},
      {"void_empty_error_status", "voidshipment", {.Status = 503, .Mode = mock::Fault::kEmptyBody},
       transport::MayHaveActed("HTTP 503"), false},
      {"void_html", "voidshipment", {.Status = 502, .Mode = mock::Fault::kHtmlError},
       std::string(transport::kMayHaveActed), true},
      {"void_truncated", "voidshipment",
       {.Status = 200, .Body = UpsFixture("void_success.xml"), .Mode = mock::Fault::kCloseMidBody},
       std::string(transport::kMayHaveActed), true},
      {"void_no_answer", "voidshipment", {.Status = 200, .Mode = mock::Fault::kCloseNoAnswer},
       std::string(transport::kMayHaveActed), true},
      {"void_unexpected_root", "voidshipment", {.Status = 200, .Body = unexpected},
       std::string(transport::kMayHaveActed), true},
      {"void_without_status", "voidshipment",
       {.Status = 200,
        .Body = Envelope(R"(<VoidShipmentResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Void/v1.1"/>)")},
       transport::MayHaveActed("the answer holds no void status"), false},
  };
}

TEST_F(UpsEndToEnd, BadAnswersBecomeOneErrorEntry) {
  for (BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    // Drops the requests of the previous case and an answer it may have left unused, so at(0)
    // below and the queued answer belong to this case.
    mock_.Clear();
    mock_.Enqueue(c.answer);
    // Begins with a comma because it is appended to members that are already there, unlike the
    // params argument itself.
    const std::string extra = std::string(c.name) == "freight_fault" ? R"(,"freight_account_number":"F1")" : "";
    auto d = Exec(Request(c.action, R"("tracking_number":"1Z","shipment_id":"1Z","to_addr1":"x")" + extra));
    if (!extra.empty()) {
      EXPECT_EQ(mock_.Requests().at(0).Path, "/webservices/FreightRate");
    }
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
    const auto& errors = Data(d)["errors"];
    ASSERT_TRUE(errors.IsArray());
    ASSERT_EQ(errors.Size(), 1u);
    // Failures of the whole operation have an empty type, which tells them from the "Warning"
    // entries that accompany usable rates.
    EXPECT_EQ(Str(errors[0]["code"]), "");
    EXPECT_EQ(Str(errors[0]["type"]), "");
    const std::string desc = Str(errors[0]["description"]);
    if (c.partial) {
      // Searching for an empty string succeeds at position 0, so with an empty expected part the
      // next line does the work.
      EXPECT_NE(desc.find(c.description), std::string::npos) << desc;
      EXPECT_FALSE(desc.empty());
    } else {
      EXPECT_EQ(desc, c.description);
    }
    // Read-only operations, and the carrier's stated refusals, never say
    // that the carrier may have acted.
    if (c.description.find(transport::kMayHaveActed) == std::string::npos) {
      // For rate_html and track_truncated the expected part is empty, so this is the check that
      // keeps the phrase out of their text.
      EXPECT_EQ(desc.find(transport::kMayHaveActed), std::string::npos) << desc;
    }
    ASSERT_EQ(Txns(d).Size(), 1u);
    EXPECT_NE(Str(Txns(d)[0]["request"]).find("<Envelope"), std::string::npos);
    EXPECT_EQ(Str(Txns(d)[0]["url"]).rfind(mock_.BaseURL(), 0), 0u);
  }
}

// A fault turns into an error entry, yet the raw answer stays in the transaction. shipment_id is
// empty: the number asked for is not echoed as if it had been found.
TEST_F(UpsEndToEnd, FaultTransactionKeepsTheAnswer) {
  mock_.Enqueue(500, UpsFixture("track_fault_invalid_number.xml"), XmlHeaders());
  auto d = Exec(Request("track", R"("tracking_number":"bad")"));
  EXPECT_EQ(Str(Txns(d)[0]["response"]), UpsFixture("track_fault_invalid_number.xml"));
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "");
}

// An empty 200 is an error for rating ("empty response" in BadCases) but not here: the name sent
// comes back, with match false and no suggestions.
TEST_F(UpsEndToEnd, EmptyAnswerForAddressValidationIsNoError) {
  mock_.Enqueue({.Status = 200, .Mode = mock::Fault::kEmptyBody});
  auto d = Exec(Request("addressvalidate", R"("to_name":"Bo")"));
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  EXPECT_EQ(Str(Data(d)["name"]), "Bo");
  EXPECT_FALSE(Data(d)["match"].GetBool());
  EXPECT_TRUE(Data(d)["suggestions"].IsNull());
}

TEST_F(UpsEndToEnd, MissingCredentialsSendEmptyHeaderElements) {
  mock::ScopedEnv env;
  // Values set on the machine running the test could otherwise stand in for the credentials left
  // out of the request. env restores them at the end of the test.
  for (const char* v : {"ZV_UPS_USERNAME", "ZV_UPS_PASSWORD", "ZV_UPS_KEY"}) env.Unset(v);
  mock_.Enqueue(200, UpsFixture("void_success.xml"), XmlHeaders());
  // Written out because Request() puts credentials into what it builds.
  Exec(R"({"carrier":"ups","action":"voidshipment","params":{"shipment_id":"1Z"}})");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // The two token elements are sent even when empty, without Username, Password or
  // AccessLicenseNumber inside.
  EXPECT_NE(seen[0].Body.find("<UPSSecurity xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/UPSS/v1.0\"><UsernameToken>"
                              "</UsernameToken><ServiceAccessToken></ServiceAccessToken></UPSSecurity>"),
            std::string::npos)
      << seen[0].Body;
}

// Sets the hosts by hand instead of through PointCarrier, to see which of the two variables a
// request follows. The test host is the mock and the production host a dead address, so a wrong
// choice shows as a failed exchange or a missing request.
TEST(UpsEndpoints, DebugModeSelectsTheTestHost) {
  mock::MockCarrier mock;
  mock::ScopedEnv env;
  env.Set("ZV_CA_BUNDLE", mock.CAFile());
  env.Set("ZV_UPS_TEST_HOST", mock.BaseURL());
  env.Set("ZV_UPS_HOST", "https://127.0.0.1:1");  // nothing listens there

  struct Case {
    const char* action;
    const char* params;
    const char* path;
    const char* soap_action;
  } cases[] = {
      {"getallrates", "", "/webservices/Rate", "http://onlinetools.ups.com/webservices/RateBinding/v1.1"},
      {"getallrates", R"("freight_account_number":"F1")", "/webservices/FreightRate",
       "http://onlinetools.ups.com/webservices/FreightRateBinding/v1.0"},
      {"timeintransit", "", "/webservices/TimeInTransit",
       "http://onlinetools.ups.com/webservices/TimeInTransitBinding/v1.0"},
      {"track", "", "/webservices/Track", "http://onlinetools.ups.com/webservices/TrackBinding/v2.0"},
      {"voidshipment", "", "/webservices/Void", "http://onlinetools.ups.com/webservices/VoidBinding/v1.1"},
      {"addressvalidate", "", "/webservices/XAV", "http://onlinetools.ups.com/webservices/XAVBinding/v1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    mock.Clear();
    // The SOAP body is empty, as the loop looks at where the request went and not at the mapped
    // result.
    mock.Enqueue(200, Envelope(""), XmlHeaders());
    // *c.params is the first character, 0 for an empty string, so the comma is added just when
    // members follow.
    std::string params = std::string(R"("debug_mode":true)") + (*c.params ? std::string(",") + c.params : "");
    auto d = Exec(Request(c.action, params));
    ASSERT_EQ(Txns(d).Size(), 1u);
    EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL(c.path));
    ASSERT_EQ(mock.Requests().size(), 1u);
    EXPECT_EQ(mock.Requests()[0].Path, c.path);
    // The SOAP action names the production host also on the test host.
    EXPECT_EQ(mock.Requests()[0].Header("SOAPAction"), c.soap_action);
  }

  // Starts the count again: the two voids that follow are the two requests expected at the end.
  mock.Clear();
  mock.Enqueue(200, UpsFixture("void_success.xml"), XmlHeaders());
  auto d = Exec(Request("voidshipment", R"("debug_mode":true,"shipment_id":"1Z")"));
  EXPECT_EQ(Str(Data(d)["status"]), "Voided");

  // "test" is turned into debug_mode by the dispatcher.
  mock.Enqueue(200, UpsFixture("void_success.xml"), XmlHeaders());
  d = Exec(Request("voidshipment", R"("test":true,"shipment_id":"1Z")"));
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL("/webservices/Void"));

  // Production: a transport failure is the one entry, the transaction is
  // still recorded with the production URL and an empty response.
  d = Exec(Request("track", R"("tracking_number":"1Z")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_FALSE(Str(Data(d)["errors"][0]["description"]).empty());
  EXPECT_EQ(Str(Txns(d)[0]["url"]), "https://127.0.0.1:1/webservices/Track");
  EXPECT_EQ(Str(Txns(d)[0]["response"]), "");
  EXPECT_NE(Str(Txns(d)[0]["request"]).find("<TrackRequest"), std::string::npos);
  EXPECT_EQ(mock.Requests().size(), 2u);  // nothing more reached the test host
}

TEST_F(UpsEndToEnd, CanarySecretsNeverRecorded) {
  // Capture has to be on before the first request, or lines logged by it would escape the search.
  log::CaptureForTest(true);
  std::vector<std::string> outputs;
  // Mixes a fault, empty bodies and full answers, so masking is checked on failing and succeeding
  // operations. The answers go out with status 200, the fault too.
  struct Step {
    const char* action;
    std::string answer;
  } steps[] = {
      {"getallrates", UpsFixture("rate_single_service.xml")},
      {"getallrates", UpsFixture("rate_fault_hard_errors.xml")},
      {"timeintransit", Envelope("")},
      {"track", UpsFixture("track_delivered.xml")},
      {"voidshipment", UpsFixture("void_success.xml")},
      {"addressvalidate", Envelope("")},
  };
  for (const Step& s : steps) {
    mock_.Enqueue(200, s.answer, XmlHeaders());
    // DoRequest instead of Exec keeps the response as raw text, so the search covers the whole of
    // it, transactions included.
    outputs.push_back(api::DoRequest(Request(s.action, R"("tracking_number":"1Z","shipment_id":"1Z")")));
  }
  const std::string logged = zv::test::EndLogCapture();

  // The carrier did get them.
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (const auto& r : seen) {
    // Gives the later search its meaning: had the secrets not been sent, their absence from the
    // recordings would show nothing.
    EXPECT_NE(r.Body.find(kCanaryPassword), std::string::npos);
    EXPECT_NE(r.Body.find(kCanaryKey), std::string::npos);
  }
  std::string everything = logged;
  for (const auto& o : outputs) everything += o;
  everything += zv::test::HistoryText(api::RecentHistory(std::size(steps)));
  // The same control for the recordings: request text with the user name did reach the searched
  // string, so the absence below is not due to empty output.
  EXPECT_NE(everything.find("<Username>ups-user</Username>"), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryPassword), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryKey), std::string::npos);
}

}  // namespace
}  // namespace zv::ups
