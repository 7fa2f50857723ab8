// DHL Poland: request builders (golden), answer decoding (recorded and
// schema-shaped answers), and every action end to end through the mock.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>

#include "api/dispatch.h"
#include "api/history.h"
#include "dhl/pl/carrier.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"
#include "transport/http.h"

namespace zv::dhl::pl {
namespace {

// The sandbox service URL doubles as the XML namespace of the requests and as the prefix of each
// SOAPAction header. The end-to-end tests still expect it in SOAPAction although their requests go
// to the mock, whereas the namespace of a track request follows the URL in use.
constexpr const char* kNS = "https://sandbox.dhl24.com.pl/webapi2/provider/service.html?ws=1";
// A marker found nowhere else in the test data, so a hit in output, history or log can only come
// from the request's password. SubmitShipment checks the opposite side: the carrier must receive
// it unchanged.
constexpr const char* kCanaryPassword = "CANARY-PL-PW-5521";

// Builds the parameters through the JSON decoder, so absent members get the same defaults as in a
// decoded request. The check is EXPECT because an ASSERT cannot be used in a function that returns
// a value; *err is read only when the check fails.
shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// Gives 10:00 on the date, well away from midnight. Only the time is set; the rest of ZonedTime
// keeps its defaults.
helpers::ZonedTime Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  helpers::ZonedTime t;
  t.time = sys_days{year{y} / month{m} / day{d}} + hours(10);
  return t;
}

std::string Envelope(const std::string& body) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>" + body +
         "</soapenv:Body></soapenv:Envelope>";
}

// Strips the XML declaration of a body-only fixture so it can sit in an envelope.
std::string BodyFixture(const std::string& name) {
  std::string text = test::Fixture("dhl_pl/fixtures/" + name);
  // rfind with position 0 matches only at the very start, so text without a declaration comes back
  // whole. XML allows a declaration only at the start of a document, so leaving it inside an
  // envelope would make the answer malformed.
  if (text.rfind("<?xml", 0) == 0) text = text.substr(text.find("?>") + 2);
  return text;
}

// --- builders ---------------------------------------------------------------

TEST(DhlPlBuild, CreateShipmentsGolden) {
  // The first package sets each piece field and the second only its weight, which shows the
  // defaults: type PACKAGE, no dimension elements, quantity 1. The password "p&w" must come out
  // escaped as p&amp;w, and the weight 1e6 is printed as 1e+06.
  auto p = ParamsFrom(R"({"username":"u","password":"p&w","shipper":"Acme","ship_code":"00-001","ship_city":"Warszawa",
    "ship_addr1":"Prosta","ship_addr2":"12","ship_phone":"123","to_country":"PL","to_name":"Jan","to_code":"30-001",
    "to_city":"Krakow","to_addr1":"Dluga","to_addr2":"5","to_attention_name":"Anna","to_phone":"456",
    "to_email":"a@b.pl","account_number":"6000000","service":"AH","ship_date":"2024-03-05",
    "shipment_description":"books","packages":[{"weight":2.5,"width":10,"height":20,"length":30,"packaging_type":"ENVELOPE"},
    {"weight":1e6}]})");
  // The whole text is compared, so element order counts as well as content. The day passed in is 6
  // March but ship_date says 5 March, and the explicit date must win.
  EXPECT_EQ(BuildShipReq(p, Day(2024, 3, 6)).Compact(),
            std::string("<createShipments xmlns=\"") + kNS +
                "\"><authData><username>u</username><password>p&amp;w</password></authData><shipments><item>"
                "<shipper><name>Acme</name><postalCode>00-001</postalCode><city>Warszawa</city><street>Prosta</street>"
                "<houseNumber>12</houseNumber><contactPhone>123</contactPhone></shipper>"
                "<receiver><country>PL</country><name>Jan</name><postalCode>30-001</postalCode><city>Krakow</city>"
                "<street>Dluga</street><houseNumber>5</houseNumber><contactPerson>Anna</contactPerson>"
                "<contactPhone>456</contactPhone><contactEmail>a@b.pl</contactEmail></receiver>"
                "<pieceList><item><type>ENVELOPE</type><width>10</width><height>20</height><length>30</length>"
                "<weight>2.5</weight><quantity>1</quantity><nonStandard>true</nonStandard></item>"
                "<item><type>PACKAGE</type><weight>1e+06</weight><quantity>1</quantity><nonStandard>true</nonStandard>"
                "</item></pieceList>"
                "<payment><paymentMethod>BANK_TRANSFER</paymentMethod><payerType>SHIPPER</payerType>"
                "<accountNumber>6000000</accountNumber></payment><service><product>AH</product></service>"
                "<shipmentDate>2024-03-05</shipmentDate><content>books</content></item></shipments></createShipments>");
}

// Containers and single values behave differently when nothing is given: shipper, receiver,
// pieceList and service stay as empty elements, while content and accountNumber are left out
// altogether. The shipment date is still sent, taken from the day passed in.
TEST(DhlPlBuild, EmptyParamsSendNoElementsAndEmptyPieceList) {
  auto req = BuildShipReq(ParamsFrom("{}"), Day(2024, 3, 6)).Compact();
  EXPECT_NE(req.find("<shipper></shipper><receiver></receiver><pieceList></pieceList>"), std::string::npos) << req;
  EXPECT_NE(req.find("<service></service><shipmentDate>2024-03-06</shipmentDate></item>"), std::string::npos) << req;
  EXPECT_EQ(req.find("<content>"), std::string::npos);
  EXPECT_EQ(req.find("<accountNumber>"), std::string::npos);
}

// With no ship_date the date comes from the day passed in, moved on only if it falls on a weekend.
// Saturday 9 March moves two days and Sunday 10 March one, both to Monday the 11th; a Wednesday
// stays as it is. 28 December 2024 is also a Saturday and becomes Monday the 30th.
TEST(DhlPlBuild, DefaultShipmentDateIsNextBusinessDay) {
  struct Case {
    helpers::ZonedTime today;
    const char* want;
  } cases[] = {
      {Day(2024, 3, 9), "2024-03-11"},   // Saturday
      {Day(2024, 3, 10), "2024-03-11"},  // Sunday
      {Day(2024, 3, 6), "2024-03-06"},   // Wednesday
      {Day(2024, 12, 28), "2024-12-30"},
  };
  for (const auto& c : cases) {
    auto req = BuildShipReq(ParamsFrom("{}"), c.today).Compact();
    EXPECT_NE(req.find(std::string("<shipmentDate>") + c.want + "</shipmentDate>"), std::string::npos) << c.want;
  }
}

TEST(DhlPlBuild, OtherRequests) {
  // The parameters hold shipment S1, yet the label request below must ask for 99: BuildGetLabels
  // takes the id from its argument, which lets a submit pass on the id the carrier has just
  // assigned. The delete request takes S1 from the parameters.
  auto p = ParamsFrom(R"({"username":"u","password":"p","image_type":"BLP","shipment_id":"S1","tracking_number":"T1"})");
  EXPECT_EQ(BuildGetLabels(p, "99").Compact(),
            std::string("<getLabels xmlns=\"") + kNS +
                "\"><authData><username>u</username><password>p</password></authData><itemsToPrint><item>"
                "<labelType>BLP</labelType><shipmentId>99</shipmentId></item></itemsToPrint></getLabels>");
  EXPECT_EQ(BuildDeleteShipments(p).Compact(),
            std::string("<deleteShipments xmlns=\"") + kNS +
                "\"><authData><username>u</username><password>p</password></authData><shipments><item>S1</item>"
                "</shipments></deleteShipments>");
  // shipment_id wins over tracking_number; the namespace is the URL in use.
  EXPECT_EQ(BuildTrackReq(p, "https://dhl24.com.pl/webapi2/provider/service.html?ws=1").Compact(),
            "<getTrackAndTraceInfo xmlns=\"https://dhl24.com.pl/webapi2/provider/service.html?ws=1\"><authData>"
            "<username>u</username><password>p</password></authData><shipmentId>S1</shipmentId>"
            "</getTrackAndTraceInfo>");
  // Without a shipment_id the tracking number is sent in its place, still in the shipmentId
  // element.
  auto only_tn = ParamsFrom(R"({"tracking_number":"T1"})");
  EXPECT_NE(BuildTrackReq(only_tn, kNS).Compact().find("<shipmentId>T1</shipmentId>"), std::string::npos);
}

TEST(DhlPlBuild, EndpointsAndActions) {
  mock::ScopedEnv env;
  // Both variables can redirect an endpoint, so a value left in the environment would hide the
  // built-in URLs that are compared here.
  env.Unset("ZV_DHL_PL_HOST");
  env.Unset("ZV_DHL_PL_TEST_HOST");
  EXPECT_EQ(EndpointURL(false), "https://dhl24.com.pl/webapi2/provider/service.html?ws=1");
  EXPECT_EQ(EndpointURL(true), kNS);
  EXPECT_EQ(dhlpl::SOAPAction("createShipments"), std::string(kNS) + "#createShipments");
}

// --- answers ----------------------------------------------------------------

xml::Node Parse(const std::string& text) {
  // Keeps each parsed document until the process ends, so that the returned node does not outlive
  // the document it came from. The callers use the node after this function has returned.
  static std::vector<xml::Document> keep;
  std::string err;
  auto doc = xml::Document::Parse(text, &err);
  EXPECT_TRUE(doc) << err;
  keep.push_back(*doc);
  return keep.back().Root();
}

TEST(DhlPlParse, RecordedTrackAnswer) {
  dhlpl::GetTrackAndTraceInfoResponse r;
  // Decode returns something that tests true on failure, so ASSERT_FALSE means it succeeded. It
  // stops the test there, since the lines below read the decoded result.
  ASSERT_FALSE(dhlpl::GetTrackAndTraceInfoResponse::Decode(Parse(BodyFixture("track_two_events.xml")), &r));
  auto t = MapTrack(r);
  EXPECT_EQ(t.ShipmentId, "24333892874");
  ASSERT_EQ(t.Packages.size(), 1u);
  EXPECT_EQ(t.Packages[0].TrackingNumber, "24333892874");
  ASSERT_EQ(t.Packages[0].Activity.size(), 2u);
  // The later event comes first in Activity: 07:40:31 stands before 06:40:31.
  EXPECT_EQ(t.Packages[0].Activity[0].Time, "2012-10-12 07:40:31");
  EXPECT_EQ(t.Packages[0].Activity[1].Time, "2012-10-12 06:40:31");
  EXPECT_EQ(t.Packages[0].Activity[0].StatusCode, "string");
  EXPECT_EQ(t.Packages[0].Activity[0].Description, "string");
  EXPECT_EQ(t.Packages[0].Activity[0].Location.City, "");
}

// Callers can rely on one package even when the carrier reports no events. Its tracking number
// stays empty although the shipment id is known, unlike the answer with events, where both carry
// the same number.
TEST(DhlPlParse, TrackWithoutEventsKeepsOneEmptyPackage) {
  dhlpl::GetTrackAndTraceInfoResponse r;
  ASSERT_FALSE(dhlpl::GetTrackAndTraceInfoResponse::Decode(
      Parse("<getTrackAndTraceInfoResponse><getTrackAndTraceInfoResult><shipmentId>7</shipmentId>"
            "</getTrackAndTraceInfoResult></getTrackAndTraceInfoResponse>"),
      &r));
  auto t = MapTrack(r);
  EXPECT_EQ(t.ShipmentId, "7");
  ASSERT_EQ(t.Packages.size(), 1u);
  EXPECT_EQ(t.Packages[0].TrackingNumber, "");
  EXPECT_TRUE(t.Packages[0].Activity.empty());
}

TEST(DhlPlParse, VoidResults) {
  // Each row pairs an answer body and HTTP status with the mapped result. The status matters as
  // much as the body: "already picked up" is reported as it stands under 200 but gets the
  // may-have-acted wording under 503, and "no such shipment" under 404 stays plain.
  struct Case {
    const char* body;
    const char* status;
    size_t errors;
    // A std::string rather than a char pointer, because some rows build the expected text with
    // transport::MayHaveActed.
    std::string error;
    int64_t http = 200;  // the answer's HTTP status
  } cases[] = {
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id><result>true</result></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "Voided", 0, ""},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id><result>false</result>"
       "<error>already picked up</error></item></deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "already picked up"},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><result>0</result></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "the carrier refused to delete the shipment"},
      // An absent result is no refusal: the deletion is unconfirmed unless
      // the carrier gives a reason.
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "the deletion was not confirmed; the carrier may have acted on it; check before sending again"},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id><error>no such shipment</error></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "no such shipment"},
      // Under a 5xx status a refusal says nothing of whether the deletion was
      // made; under a 4xx status it stays the carrier's plain refusal.
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id><result>false</result>"
       "<error>already picked up</error></item></deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, transport::MayHaveActed("already picked up"), 503},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><result>0</result></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, transport::MayHaveActed(kDeletionRefused), 500},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id><error>no such shipment</error></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "no such shipment", 404},
      {"<deleteShipmentsResponse><deleteShipmentsResult><item><id>1</id></item>"
       "</deleteShipmentsResult></deleteShipmentsResponse>",
       "", 1, "the deletion was not confirmed; the carrier may have acted on it; check before sending again", 500},
      {"<deleteShipmentsResponse><deleteShipmentsResult></deleteShipmentsResult></deleteShipmentsResponse>", "", 1,
       "the answer reported nothing for the shipment; the carrier may have acted on it; check before sending again"},
  };
  for (const auto& c : cases) {
    dhlpl::DeleteShipmentsResponse r;
    ASSERT_FALSE(dhlpl::DeleteShipmentsResponse::Decode(Parse(c.body), &r)) << c.body;
    auto v = MapVoid(r, c.http);
    // Several rows share the same body and differ only in status, so a failure message needs both
    // to show which row it belongs to.
    SCOPED_TRACE(std::string(c.body) + " HTTP " + std::to_string(c.http));
    EXPECT_EQ(v.Status, c.status);
    EXPECT_EQ(v.StatusCode, "");
    // Must stop the test on a mismatch, because Errors[0] is read next and would be out of range
    // on an empty list.
    ASSERT_EQ(v.Errors.size(), c.errors);
    if (c.errors) {
      EXPECT_EQ(v.Errors[0].Description, c.error);
      EXPECT_EQ(v.Errors[0].Type, "Error");
    }
  }
}

// An empty result element is not a valid boolean, so decoding itself fails. This differs from an
// absent element, which decodes and is then reported by MapVoid as an unconfirmed deletion.
TEST(DhlPlParse, EmptyResultFailsToDecode) {
  dhlpl::DeleteShipmentsResponse r;
  EXPECT_TRUE(dhlpl::DeleteShipmentsResponse::Decode(
      Parse("<deleteShipmentsResponse><deleteShipmentsResult><item><result></result></item>"
            "</deleteShipmentsResult></deleteShipmentsResponse>"),
      &r));
}

// --- end to end -------------------------------------------------------------

std::string Request(const std::string& action, const std::string& params) {
  // The params argument is a run of JSON members without braces, placed after the password. The
  // comma is added only when it is not empty, since a trailing comma would make the request
  // invalid JSON. The debug flag goes with the transactions that Txns reads.
  return R"({"carrier":"dhl-pl","action":")" + action + R"(","params":{"debug":true,"username":"pl-user","password":")" +
         kCanaryPassword + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

// Runs a request through the public entry point and parses the answer. Parse copies the strings
// into the document, so the result stays valid after the local text is gone. If the answer is not
// JSON, the failure message shows it raw.
rapidjson::Document Exec(const std::string& request_json) {
  std::string out = api::DoRequest(request_json);
  rapidjson::Document d;
  d.Parse(out.c_str());
  EXPECT_FALSE(d.HasParseError()) << out;
  return d;
}

// Returns a reference into the document, so the document must be held in a variable while the
// result is in use. The members must exist: rapidjson asserts on a lookup of a missing name.
const rapidjson::Value& Txns(const rapidjson::Document& d) { return d["meta"]["debug_information"]["transactions"]; }
// The marker text makes a null or a number differ from an expected empty string. Without it
// GetString would assert on such a value and end the run instead of failing one check.
std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a string>"; }

constexpr const char* kPngB64 = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The item says created is true whatever the id is. An empty id therefore gives an answer that
// claims success but names no shipment, which the failure cases use.
std::string CreatedAnswer(const std::string& id) {
  return Envelope("<ns1:createShipmentsResponse xmlns:ns1=\"" + std::string(kNS) +
                  "\"><createShipmentsResult><item><shipmentId>" + id +
                  "</shipmentId><created>true</created></item></createShipmentsResult></ns1:createShipmentsResponse>");
}
// The shipment id, label type and mime type are fixed and only the data varies. SubmitShipment
// gets its label from this answer although it asked for another id, so the id here does not have
// to match. Empty data still gives one item, unlike an answer with no item at all.
std::string LabelsAnswer(const std::string& data) {
  return Envelope("<ns1:getLabelsResponse xmlns:ns1=\"" + std::string(kNS) +
                  "\"><getLabelsResult><item><shipmentId>1</shipmentId><labelType>BLP</labelType><labelData>" + data +
                  "</labelData><labelMimeType>application/pdf</labelMimeType></item></getLabelsResult>"
                  "</ns1:getLabelsResponse>");
}

// Shared setup for the tests that send requests: each test gets its own mock carrier, has dhl-pl
// pointed at it, and captures the log while it runs. Answers are queued before the request, in the
// order in which the calls will need them.
class DhlPlEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::CaptureForTest(true);
  }
  void TearDown() override { log::CaptureForTest(false); }
  mock::MockCarrier mock_;
  // Must be declared after mock_: members are initialised in order of declaration, so the mock
  // exists before it is passed here, and this member is destroyed before the mock goes away.
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "dhl-pl");
};

TEST_F(DhlPlEndToEnd, SubmitShipment) {
  // One submit makes two calls: the first creates the shipment, the second fetches its label with
  // the id from the first answer. The queue must follow that order.
  mock_.Enqueue(200, CreatedAnswer("9000123"));
  mock_.Enqueue(200, LabelsAnswer(kPngB64));
  auto d = Exec(Request("submitshipment", R"("test":true,"image_type":"BLP","packages":[{"weight":1}])"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(Str(d["data"]["tracking_number"]), "9000123");
  EXPECT_EQ(Str(d["data"]["shipment_id"]), "9000123");
  ASSERT_EQ(d["data"]["packages"].Size(), 1u);
  // The answer declares application/pdf, yet the expected format is image/png: the format is
  // worked out from the label data, not from the carrier's mime type.
  EXPECT_EQ(Str(d["data"]["packages"][0]["label_format"]), "image/png");
  EXPECT_EQ(Str(d["data"]["packages"][0]["label"]), kPngB64);
  // Success gives null rather than an empty array, so a reader of the answer must allow for both
  // null and a list.
  EXPECT_TRUE(d["data"]["errors"].IsNull());

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/webapi2/provider/service.html?ws=1");
  // The request went to the mock, but SOAPAction keeps the sandbox URL as its prefix.
  EXPECT_EQ(seen[0].Header("SOAPAction"), std::string(kNS) + "#createShipments");
  EXPECT_EQ(seen[1].Header("SOAPAction"), std::string(kNS) + "#getLabels");
  EXPECT_NE(seen[0].Body.find(std::string("<password>") + kCanaryPassword + "</password>"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<shipmentId>9000123</shipmentId>"), std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 2u);
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock_.URL("/webapi2/provider/service.html?ws=1"));
  // The recorded status code is 0 even though the mock answered 200, so it cannot be read as the
  // HTTP status.
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
}

TEST_F(DhlPlEndToEnd, SubmitShipmentFailures) {
  // The rows fall into two groups. If the answer to the create call is lost, unreadable or names
  // no shipment, the shipment may exist and the entry says so; a fault is a plain refusal. If the
  // label call fails, creation is already confirmed, so the id is kept and the warning is left
  // out.
  struct Case {
    const char* name;
    std::vector<mock::Answer> answers;
    // Checked against both the debug output and the requests the mock received. A value of 1 thus
    // also proves that no label was asked for after a failed create.
    size_t txns;
    // Left empty where the text is not compared, as for broken transfers; the ending and the type
    // of the entry are still checked.
    std::string error;
    std::string tracking;
    bool may_have_acted;  // the entry says the carrier may have created it
    // Zero means packages must be null. Only the row with empty label data expects a package, with
    // the tracking number filled in and the label empty.
    size_t packages = 0;
  } cases[] = {
      {"fault on create", {{200, {}, BodyFixture("fault_authorization.xml")}}, 1, "Nieprawidlowe dane autoryzacyjne", "",
       false},
      {"no shipment", {{200, {}, Envelope("<createShipmentsResponse><createShipmentsResult/></createShipmentsResponse>")}},
       1, transport::MayHaveActed(kNoShipment), "", true},
      {"empty body", {{200, {}, ""}}, 1, transport::MayHaveActed(kNoShipment), "", true},
      {"html page", {{500, {}, "", mock::Fault::kHtmlError}}, 1, "", "", true},
      {"truncated", {{200, {}, CreatedAnswer("1"), mock::Fault::kCloseMidBody}}, 1, "", "", true},
      // An item without a shipment id asks for no label, whatever "created" says.
      {"no shipment id", {{200, {}, CreatedAnswer("")}}, 1, transport::MayHaveActed(kNoShipmentId), "", true},
      {"no shipment id element",
       {{200, {}, Envelope("<createShipmentsResponse><createShipmentsResult><item><created>true</created></item>"
                           "</createShipmentsResult></createShipmentsResponse>")}},
       1, transport::MayHaveActed(kNoShipmentId), "", true},
      {"no label", {{200, {}, CreatedAnswer("55")}, {200, {}, Envelope("<getLabelsResponse/>")}}, 2,
       std::string(kNoLabel), "55", false},
      {"label fault keeps the shipment id",
       {{200, {}, CreatedAnswer("56")}, {200, {}, BodyFixture("fault_authorization.xml")}}, 2,
       "Nieprawidlowe dane autoryzacyjne", "56", false},
      {"empty label data", {{200, {}, CreatedAnswer("57")}, {200, {}, LabelsAnswer("")}}, 2, "the carrier sent no label",
       "57", false, 1},
      {"truncated label", {{200, {}, CreatedAnswer("58")}, {200, {}, LabelsAnswer(kPngB64), mock::Fault::kCloseMidBody}},
       2, "", "58", false},
  };
  for (auto& c : cases) {
    // All rows share the fixture's mock, so answers and requests from the row before must go, or
    // the request count at the end of the loop would add up across rows.
    mock_.Clear();
    for (auto& a : c.answers) mock_.Enqueue(a);
    auto d = Exec(Request("submitshipment", ""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200) << c.name;
    EXPECT_EQ(Txns(d).Size(), c.txns) << c.name;
    ASSERT_TRUE(d["data"]["errors"].IsArray()) << c.name;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << c.name;
    const std::string entry = Str(d["data"]["errors"][0]["description"]);
    if (!c.error.empty()) {
      EXPECT_EQ(entry, c.error) << c.name;
    }
    // Compares in both directions: the warning must be there when the outcome is unknown, and must
    // be missing when the carrier's answer settles it.
    EXPECT_EQ(entry.ends_with(transport::kMayHaveActed), c.may_have_acted) << c.name << ": " << entry;
    EXPECT_EQ(Str(d["data"]["errors"][0]["type"]), "Error") << c.name;
    EXPECT_EQ(Str(d["data"]["tracking_number"]), c.tracking) << c.name;
    if (c.packages == 0) {
      EXPECT_TRUE(d["data"]["packages"].IsNull()) << c.name;
    } else {
      ASSERT_EQ(d["data"]["packages"].Size(), c.packages) << c.name;
      EXPECT_EQ(Str(d["data"]["packages"][0]["tracking_number"]), c.tracking) << c.name;
      EXPECT_EQ(Str(d["data"]["packages"][0]["label"]), "") << c.name;
    }
    EXPECT_EQ(mock_.Requests().size(), c.txns) << c.name;
  }
}

// Label data that cannot be decoded is handed on unchanged, and only the format is left empty.
TEST_F(DhlPlEndToEnd, LabelNotBase64HasNoFormat) {
  mock_.Enqueue(200, CreatedAnswer("1"));
  mock_.Enqueue(200, LabelsAnswer("not base64!"));
  auto d = Exec(Request("submitshipment", ""));
  EXPECT_EQ(Str(d["data"]["packages"][0]["label_format"]), "");
  EXPECT_EQ(Str(d["data"]["packages"][0]["label"]), "not base64!");
}

TEST_F(DhlPlEndToEnd, TrackRecordedAnswer) {
  mock_.Enqueue(200, Envelope(BodyFixture("track_two_events.xml")));
  // The two ids differ so that the request body shows which one was used: shipment_id must win
  // over tracking_number.
  auto d = Exec(Request("track", R"("test":true,"shipment_id":"24333892874","tracking_number":"other")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(Str(d["data"]["shipment_id"]), "24333892874");
  ASSERT_EQ(d["data"]["packages"][0]["activity"].Size(), 2u);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // The namespace is the mock's own URL here, because a track request uses the address it is sent
  // to. SOAPAction, checked below, does not follow it.
  EXPECT_NE(seen[0].Body.find("<getTrackAndTraceInfo xmlns=\"" + mock_.URL("/webapi2/provider/service.html?ws=1") +
                              "\">"),
            std::string::npos)
      << seen[0].Body;
  EXPECT_NE(seen[0].Body.find("<shipmentId>24333892874</shipmentId>"), std::string::npos);
  EXPECT_EQ(seen[0].Header("SOAPAction"), std::string(kNS) + "#getTrackAndTraceInfo");
}

// An empty body ends in the same shape as an answer without events: one package with an empty
// tracking number.
TEST_F(DhlPlEndToEnd, TrackEmptyBody) {
  mock_.Enqueue(200, "");
  auto d = Exec(Request("track", R"("tracking_number":"1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(Str(d["data"]["shipment_id"]), "");
  ASSERT_EQ(d["data"]["packages"].Size(), 1u);
  EXPECT_EQ(Str(d["data"]["packages"][0]["tracking_number"]), "");
  EXPECT_EQ(Txns(d).Size(), 1u);
}

TEST_F(DhlPlEndToEnd, VoidShipment) {
  mock_.Enqueue(200, Envelope("<deleteShipmentsResponse><deleteShipmentsResult><item><id>S1</id><result>true</result>"
                              "</item></deleteShipmentsResult></deleteShipmentsResponse>"));
  auto d = Exec(Request("voidshipment", R"("shipment_id":"S1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(Str(d["data"]["status"]), "Voided");
  EXPECT_EQ(Txns(d).Size(), 1u);
  // at() throws if no request arrived, which fails the test cleanly where plain indexing would
  // read out of range.
  EXPECT_EQ(mock_.Requests().at(0).Header("SOAPAction"), std::string(kNS) + "#deleteShipments");
}

// One body sent under 200, 400 and 504 in VoidUnconfirmed, so that the status alone makes the
// difference between those rows.
std::string RefusedDeletion() {
  return Envelope("<deleteShipmentsResponse><deleteShipmentsResult><item><id>S1</id><result>false</result>"
                  "<error>already picked up</error></item></deleteShipmentsResult></deleteShipmentsResponse>");
}

// A deletion whose answer is lost or unreadable may still have been done:
// the entry says so. A fault is the carrier's plain refusal, and so is a
// refusal in the answer unless a 5xx status says nothing of the outcome.
TEST_F(DhlPlEndToEnd, VoidUnconfirmed) {
  struct Case {
    const char* name;
    mock::Answer answer;
    bool may_have_acted;
  } cases[] = {
      {"truncated", {200, {}, Envelope("<deleteShipmentsResponse/>"), mock::Fault::kCloseMidBody}, true},
      {"html page", {502, {}, "", mock::Fault::kHtmlError}, true},
      {"empty body", {200, {}, ""}, true},
      {"wrong element", {200, {}, Envelope(BodyFixture("deleteshipment_template.xml"))}, true},
      {"fault", {200, {}, BodyFixture("fault_authorization.xml")}, false},
      {"refusal", {200, {}, RefusedDeletion()}, false},
      {"refusal under a 4xx status", {400, {}, RefusedDeletion()}, false},
      {"refusal under a 5xx status", {504, {}, RefusedDeletion()}, true},
  };
  for (auto& c : cases) {
    // Drops what the row before left in the mock, so that each request is answered by its own row.
    mock_.Clear();
    mock_.Enqueue(c.answer);
    auto d = Exec(Request("voidshipment", R"("shipment_id":"S1")"));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 200) << c.name;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << c.name;
    const std::string entry = Str(d["data"]["errors"][0]["description"]);
    EXPECT_EQ(entry.ends_with(transport::kMayHaveActed), c.may_have_acted) << c.name << ": " << entry;
    // Only these rows carry a reason from the carrier. The expected text is worked out from the
    // row's status: 200 and 400 leave "already picked up" plain, while 504 adds the warning.
    if (std::string(c.name).starts_with("refusal")) {
      EXPECT_EQ(entry, transport::RefusalFailure("already picked up", c.answer.Status)) << c.name;
    }
    EXPECT_EQ(Str(d["data"]["status"]), "") << c.name;
    EXPECT_EQ(Txns(d).Size(), 1u) << c.name;
  }
}

TEST_F(DhlPlEndToEnd, VoidWrongAnswerElement) {
  mock_.Enqueue(200, Envelope(BodyFixture("deleteshipment_template.xml")));
  auto d = Exec(Request("voidshipment", R"("shipment_id":"S1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  // The description must name the element that was expected, so a reader can tell a wrong kind of
  // answer from a lost one.
  EXPECT_NE(Str(d["data"]["errors"][0]["description"]).find("deleteShipmentsResponse"), std::string::npos);
  EXPECT_EQ(Str(d["data"]["status"]), "");
}

TEST_F(DhlPlEndToEnd, ProductionEndpointWithoutDebugMode) {
  mock::ScopedEnv env("ZV_DHL_PL_TEST_HOST", "127.0.0.1:1");  // the sandbox would fail
  // An empty response element is enough here, since the test is about which host is called. The
  // request carries no "test" member, so it must go to the production host, which is the mock.
  mock_.Enqueue(200, Envelope("<getTrackAndTraceInfoResponse/>"));
  auto d = Exec(Request("track", R"("tracking_number":"1")"));
  // The streamed part runs only if the check fails. On success errors is null, and indexing it
  // would trip an assertion in rapidjson.
  EXPECT_TRUE(d["data"]["errors"].IsNull()) << Str(d["data"]["errors"][0]["description"]);
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

TEST_F(DhlPlEndToEnd, PasswordNeverRecorded) {
  // Two answers serve the submit and the fault serves the track, so masking is checked on a
  // successful path as well as on a failed one.
  mock_.Enqueue(200, CreatedAnswer("1"));
  mock_.Enqueue(200, LabelsAnswer(kPngB64));
  mock_.Enqueue(200, BodyFixture("fault_authorization.xml"));
  std::string out = api::DoRequest(Request("submitshipment", ""));
  out += api::DoRequest(Request("track", R"("tracking_number":"1")"));
  EXPECT_EQ(out.find(kCanaryPassword), std::string::npos);
  EXPECT_NE(out.find("password\\u003e****"), std::string::npos) << out.substr(0, 3000);
  // The history outlives a single request and is a separate copy of the data, so the request, the
  // response and each transaction are searched in their own right.
  for (const auto& h : api::RecentHistory(5)) {
    EXPECT_EQ(h.Request.find(kCanaryPassword), std::string::npos);
    EXPECT_EQ(h.Response.find(kCanaryPassword), std::string::npos);
    for (const auto& t : h.Transactions) EXPECT_EQ(t.Request.find(kCanaryPassword), std::string::npos);
  }
  EXPECT_EQ(log::CapturedForTest().find(kCanaryPassword), std::string::npos);
}

// These actions end in one of two ways, code 200 or code 500, and data is null in both, so a
// caller cannot tell them apart by data. The requests have no params, and no mock is set up.
TEST(DhlPlStubs, OtherActions) {
  struct Case {
    const char* action;
    int code;
  } cases[] = {{"getallrates", 200}, {"createpickup", 200}, {"timeintransit", 200}, {"addressvalidate", 200},
               {"accountinfo", 500}, {"createmanifest", 500}, {"findlocations", 500}, {"purchasepostage", 500}};
  for (const auto& c : cases) {
    auto d = Exec(std::string(R"({"carrier":"dhl-pl","action":")") + c.action + "\"}");
    EXPECT_EQ(d["meta"]["code"].GetInt(), c.code) << c.action;
    EXPECT_TRUE(d["data"].IsNull()) << c.action;
  }
}

}  // namespace
}  // namespace zv::dhl::pl
