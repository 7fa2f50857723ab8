// DPD UK: the documents sent, the session handling and masking, and both
// actions end to end through the mock.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "api/dispatch.h"
#include "api/history.h"
#include "dpd/carrier.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "transport/http.h"

namespace zv::dpd {
namespace {

// Both values are distinctive enough that a search for them cannot match by accident. The password
// enters with the request, the session with the mock's login answer, and both begin with "CANARY"
// so that one search can find a piece of either.
constexpr const char* kCanaryPassword = "CANARY-DPD-PW-8812";
constexpr const char* kCanarySession = "CANARY-SESSION-3307";

// A decoding error marks the test as failed but does not stop it. The error is dereferenced only
// when the check fails, because gtest evaluates the streamed text just in that case.
shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// The indentation and the missing final line break are compared too. The ampersand in "P&1" must
// be escaped, or the password would make the XML malformed.
TEST(DpdBuild, TrackingRequestLayout) {
  auto p = ParamsFrom(R"({"username":"U","password":"P&1","tracking_number":"N"})");
  EXPECT_EQ(TrackingRequestText(p),
            "  <Trackingrequest>\n"
            "      <user>U</user>\n"
            "      <password>P&amp;1</password>\n"
            "      <trackingnumbers>\n"
            "          <trackingnumber>N</trackingnumber>\n"
            "      </trackingnumbers>\n"
            "  </Trackingrequest>");
}

// Both readers run on every body, so each is also shown the other's answer and must give its empty
// value, "" or 0. A shipment id sent as the text "12" is not converted and reads as 0.
TEST(DpdBuild, SessionAndShipmentIdFromAnswers) {
  struct Case {
    const char* body;
    const char* session;
    int64_t id;
  } cases[] = {
      {R"({"data":{"flag":true,"geoSession":"abc"},"error":null})", "abc", 0},
      {R"({"data":{"shipmentId":4711,"consolidated":false,"consignmentDetail":[]},"error":null})", "", 4711},
      {R"({"data":null,"error":[{"errorCode":"1"}]})", "", 0},
      {"<html>nope</html>", "", 0},
      {"", "", 0},
      {R"({"data":{"shipmentId":"12"}})", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionFrom(c.body), c.session) << c.body;
    EXPECT_EQ(ShipmentIdFrom(c.body), c.id) << c.body;
  }
}

// The text is edited in place and not parsed and written again, so spacing and all other fields
// survive, and answers that are cut off or not JSON can be masked as well. An escaped quote does
// not end the value: s3cr\"et is replaced whole. A null or empty session is left as it is, and a
// cut-off value gets no closing quote.
TEST(DpdBuild, MaskSessionReplacesOnlyTheValue) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"data":{"flag":true,"geoSession":"s3cr\"et"},"error":null})",
       R"({"data":{"flag":true,"geoSession":"****"},"error":null})"},
      {"{ \"data\" : { \"geoSession\" : \"abc\" } }", "{ \"data\" : { \"geoSession\" : \"****\" } }"},
      // the key's name inside a string value is not a key
      {R"({"error":"geoSession","data":{"geoSession":""}})", R"({"error":"geoSession","data":{"geoSession":""}})"},
      {R"({"data":{"geoSession":null}})", R"({"data":{"geoSession":null}})"},
      // the key as the reader decodes it, whatever escapes spell it
      {R"({"data":{"geo\u0053ession":"s3cret","ge\/oSession":"x"}})",
       R"({"data":{"geo\u0053ession":"****","ge\/oSession":"x"}})"},
      {"not json \"geoSession\": \"x\"", "not json \"geoSession\": \"****\""},
      // an answer cut off inside the value keeps none of it
      {R"({"data":{"geoSession":"s3cr)", R"({"data":{"geoSession":"****)"},
      {R"({"data":{"geoSession":"s3\")", R"({"data":{"geoSession":"****)"},
      {R"({"data":{"geoSession":")", R"({"data":{"geoSession":"****)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSession(c.in), c.out) << c.in;
}

TEST(DpdBuild, ShipmentDocumentFromRequest) {
  auto p = ParamsFrom(R"({"ship_name":"Ann","ship_phone":"0111","shipper":"Acme","ship_code":"B1 1AA",
    "ship_addr1":"1 High St","ship_city":"Birmingham","to_name":"Bob","to_phone":"0777","to_company":"Bobco",
    "to_country":"GB","to_code":"L1 1AA","to_addr1":"2 Low St","to_city":"Liverpool","to_email":"b@x.uk",
    "ship_date":"2024-03-05","reference_value":"R1","packages":[{"weight":2.2},{"weight":1}]})");
  rapidjson::Document d;
  // The text returned by BuildShipment lives only until the end of this statement. That is enough,
  // because this form of Parse copies the strings into the document.
  d.Parse(BuildShipment(p).c_str());
  ASSERT_FALSE(d.HasParseError());
  EXPECT_TRUE(d["job_id"].IsNull());
  // The request gives a date only; the time 09:00:00 is added to it.
  EXPECT_STREQ(d["collectionDate"].GetString(), "2024-03-05T09:00:00");
  const auto& c = d["consignment"][0];
  EXPECT_TRUE(c["consignmentNumber"].IsNull());
  EXPECT_STREQ(c["collectionDetails"]["contactDetails"]["contactName"].GetString(), "Ann");
  EXPECT_STREQ(c["collectionDetails"]["address"]["organisation"].GetString(), "Acme");
  // The request names no collection country, so "GB" is the default here. The network code below
  // is a default in the same way.
  EXPECT_STREQ(c["collectionDetails"]["address"]["countryCode"].GetString(), "GB");
  EXPECT_STREQ(c["deliveryDetails"]["address"]["town"].GetString(), "Liverpool");
  EXPECT_STREQ(c["deliveryDetails"]["notificationDetails"]["email"].GetString(), "b@x.uk");
  EXPECT_STREQ(c["networkCode"].GetString(), "1^12");
  EXPECT_EQ(c["numberOfParcels"].GetInt(), 2);
  EXPECT_EQ(c["totalWeight"].GetInt(), 4);  // 3.2 rounded up
  EXPECT_STREQ(c["shippingRef1"].GetString(), "R1");
  EXPECT_FALSE(c["liability"].GetBool());
  // No liability was asked for, so the flag is false and the value is null, not 0.
  EXPECT_TRUE(c["liabilityValue"].IsNull());
}

// The debug flag changes the path from "ie" to "dpd" and leaves the host alone. The second
// variable has a different port, so using it would show up in the result.
TEST(DpdBuild, TrackingPathByDebugMode) {
  mock::ScopedEnv env("ZV_DPD_TRACKING_HOST", "https://127.0.0.1:9");
  env.Set("ZV_DPD_TRACKING_TEST_HOST", "https://127.0.0.1:10");  // never consulted
  EXPECT_EQ(TrackingURL(true), "https://127.0.0.1:9/tracking-core/dpd/parcels");
  EXPECT_EQ(TrackingURL(false), "https://127.0.0.1:9/tracking-core/ie/parcels");
}

// --- end to end -------------------------------------------------------------

std::string Request(const std::string& action, const std::string& params) {
  // The extra parameters are JSON members without braces, spliced in after the password. The comma
  // is added only when there are some, since a trailing comma would make the request invalid JSON.
  return R"({"carrier":"dpd","action":")" + action + R"(","params":{"debug":true,"username":"dpd-user","password":")" +
         kCanaryPassword + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

using test::Code;
using test::Exec;
using test::Message;
using test::Str;
using test::TxnCount;
using test::Txns;

// One mock answers for both the shipping and the tracking host, so all requests end up in a single
// list in the order they were made. Log capture is turned off in TearDown, which runs even when an
// ASSERT has left the test early.
class DpdEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { log::CaptureForTest(true); }
  void TearDown() override { log::CaptureForTest(false); }
  // The mock has to be declared before the two scopes built from it, so that it is created first
  // and destroyed last.
  mock::MockCarrier mock_;
  mock::ScopedCarrier api_ = mock::PointCarrier(mock_, "dpd");
  mock::ScopedCarrier tracking_ = mock::PointCarrier(mock_, "dpd-tracking");
};

// The session is the canary, so each test that logs in also puts a secret into an answer that gets
// recorded.
std::string LoginAnswer() {
  return std::string(R"({"data":{"flag":true,"geoSession":")") + kCanarySession + R"("},"error":null})";
}

// One consignment with two parcels. Several tests get this answer without having sent two
// packages, and they then see both parcel numbers all the same.
constexpr const char* kBooked =
    R"({"data":{"consignmentDetail":[{"consignmentNumber":"6504286071","parcelNumbers":["15976504286071","15976504286072"]}],)"
    R"("consolidated":false,"shipmentId":4711},"error":null})";

// A booking takes three exchanges in a fixed order: login, shipment, label. The session from the
// first goes into the headers of the other two, and the shipment id from the second goes into the
// path of the third, so the answers must be queued in that order.
TEST_F(DpdEndToEnd, SubmitShipment) {
  mock_.Enqueue(200, LoginAnswer(), {{"Content-Type", "application/json"}});
  mock_.Enqueue(201, kBooked);
  mock_.Enqueue(200, "<html>label</html>", {{"Content-Type", "text/html; charset=utf-8"}});
  auto d = Exec(Request("submitshipment", R"("to_name":"Bob")"));
  EXPECT_EQ(Code(d), 200);
  const auto& data = d["data"];
  // No errors may show as null or as an empty list; both are accepted.
  EXPECT_TRUE(data["errors"].IsNull() || data["errors"].Empty());
  EXPECT_EQ(Str(data["shipment_id"]), "4711");
  EXPECT_EQ(Str(data["tracking_number"]), "6504286071");
  ASSERT_EQ(data["packages"].Size(), 2u);
  EXPECT_EQ(Str(data["packages"][0]["tracking_number"]), "15976504286071");
  EXPECT_EQ(Str(data["packages"][0]["label"]), "PGh0bWw+bGFiZWw8L2h0bWw+");  // the label page, Base64
  // The charset parameter of the Content-Type header is cut off.
  EXPECT_EQ(Str(data["packages"][0]["label_format"]), "text/html");
  EXPECT_EQ(Str(data["packages"][1]["tracking_number"]), "15976504286072");
  // There is one label page for the whole shipment and it is stored on the first package, so the
  // second has a number but no label.
  EXPECT_EQ(Str(data["packages"][1]["label"]), "");
  ASSERT_EQ(Txns(d).Size(), 3u);
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 200);
  EXPECT_EQ(Txns(d)[1]["status_code"].GetInt(), 201);
  EXPECT_EQ(Str(Txns(d)[0]["request"]), "");
  // The session is masked in the record, while the real value is still used in the later requests,
  // as the GEOSession checks below show.
  EXPECT_EQ(Str(Txns(d)[0]["response"]), R"({"data":{"flag":true,"geoSession":"****"},"error":null})");
  EXPECT_NE(Str(Txns(d)[1]["request"]).find("\"contactName\":\"Bob\""), std::string::npos);
  EXPECT_EQ(Str(Txns(d)[2]["response"]), "<html>label</html>");
  // DPD exchanges are recorded without their URL.
  for (const auto& t : Txns(d).GetArray()) EXPECT_EQ(Str(t["url"]), "");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/user/?action=login");
  // The login has no body but is still a POST, so its length of 0 is stated. The credentials
  // travel in the two headers checked next.
  EXPECT_EQ(seen[0].Header("Content-Length"), "0");
  EXPECT_EQ(seen[0].Header("GEOClient"), std::string("dpd-user/") + kCanaryPassword);
  EXPECT_EQ(seen[0].Header("Authorization").rfind("Basic ", 0), 0u);
  // No session exists before the login is answered, so the header must be absent and not merely
  // empty.
  EXPECT_FALSE(seen[0].HasHeader("GEOSession"));
  EXPECT_EQ(seen[1].Path, "/shipping/shipment");
  EXPECT_EQ(seen[1].Header("GEOSession"), kCanarySession);
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[2].Method, "GET");
  // 4711 comes from the shipment answer; without that id this path could not be formed.
  EXPECT_EQ(seen[2].Path, "/shipping/shipment/4711/label/");
  EXPECT_EQ(seen[2].Header("Accept"), "text/html");
  EXPECT_EQ(seen[2].Header("GEOSession"), kCanarySession);
}

// Each parcel sent is named by a parcel number; the consignment confirms the
// booking, so one not named is an entry beside the label, not a failure.
TEST_F(DpdEndToEnd, ParcelsTheAnswerDoesNotName) {
  // The number of parcels sent comes from the request, and no packages at all counts as one. The
  // entries name packages counting from 1, so two sent and one named reports package 2.
  struct Case {
    const char* name;
    std::string packages;
    std::string answer;
    size_t parcels;
    std::vector<std::string> entries;
  } cases[] = {
      {"two sent, one named", R"("packages":[{"weight":1},{"weight":2}])",
       R"({"data":{"shipmentId":4711,"consignmentDetail":[{"consignmentNumber":"C1","parcelNumbers":["P1"]}]}})", 1,
       {"the answer holds no parcel number for package 2"}},
      {"one sent, none named", "", R"({"data":{"shipmentId":4711,"consignmentDetail":[{"consignmentNumber":"C1"}]}})", 1,
       {"the answer holds no parcel number for package 1"}},
      {"two sent, two named", R"("packages":[{"weight":1},{"weight":2}])", kBooked, 2, {}},
  };
  for (const auto& c : cases) {
    // Drops the answers and requests of the case before, so that leftovers cannot be served or
    // counted in this one.
    mock_.Clear();
    mock_.Enqueue(200, LoginAnswer());
    mock_.Enqueue(200, c.answer);
    mock_.Enqueue(200, "<html>label</html>", {{"Content-Type", "text/html"}});
    auto d = Exec(Request("submitshipment", c.packages));
    EXPECT_EQ(Code(d), 200) << c.name;
    const auto& data = d["data"];
    // The case where no parcel is named still has one package, because the label needs a place to
    // be stored.
    ASSERT_EQ(data["packages"].Size(), c.parcels) << c.name;
    EXPECT_EQ(Str(data["packages"][0]["label"]), "PGh0bWw+bGFiZWw8L2h0bWw+") << c.name;
    std::vector<std::string> entries;
    // With no entries the field may be null, and calling GetArray on it would fail an assertion
    // inside RapidJSON.
    if (data["errors"].IsArray())
      for (const auto& e : data["errors"].GetArray()) {
        entries.push_back(Str(e["description"]));
        EXPECT_EQ(Str(e["type"]), "Error") << c.name;
      }
    EXPECT_EQ(entries, c.entries) << c.name;
  }
}

TEST(DpdBuild, ShipmentFromAnswers) {
  // A carrier error, a shipment id of 0 with nothing else, and a body that is not JSON all give no
  // shipment at all, as opposed to one with warnings.
  EXPECT_FALSE(ShipmentFrom(R"({"data":null,"error":{"errorMessage":"x"}})"));
  EXPECT_FALSE(ShipmentFrom(R"({"data":{"shipmentId":0}})"));
  EXPECT_FALSE(ShipmentFrom("<html/>"));
  // Parcel numbers of every consignment, in order; the first consignment
  // number is the tracking number.
  auto s = ShipmentFrom(
      R"({"data":{"shipmentId":9,"consignmentDetail":[{"consignmentNumber":"C1","parcelNumbers":["P1"]},)"
      R"({"consignmentNumber":"C2","parcelNumbers":["P2","P3"]}]}})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ShipmentId, "9");
  EXPECT_EQ(s->TrackingNumber, "C1");
  // Two consignments holding one and two parcels give one flat list of three.
  ASSERT_EQ(s->Packages.size(), 3u);
  EXPECT_EQ(s->Packages[0].TrackingNumber, "P1");
  EXPECT_EQ(s->Packages[2].TrackingNumber, "P3");
  EXPECT_TRUE(s->Errors.empty());

  // A field that does not read is named in a Warning; the rest is kept.
  struct Case {
    const char* body;
    // A null pointer means that no shipment is expected, while "" means a shipment whose id could
    // not be read. An id of 9.5 beside a consignment field of the wrong kind leaves nothing
    // usable, so it belongs to the first kind.
    const char* id;
    const char* tracking;
    std::vector<std::string> parcels;
    std::vector<std::string> warnings;
  } cases[] = {
      {R"({"data":{"shipmentId":"4711","consignmentDetail":[{"consignmentNumber":"C1","parcelNumbers":["P1"]}]}})", "",
       "C1", {"P1"}, {"cannot read shipmentId"}},
      {R"({"data":{"shipmentId":9,"consignmentDetail":[{"consignmentNumber":7,"parcelNumbers":["P1",2,"P3"]}]}})", "9",
       "", {"P1", "P3"}, {"cannot read consignmentDetail[0].consignmentNumber",
                          "cannot read consignmentDetail[0].parcelNumbers[1]"}},
      {R"({"data":{"shipmentId":9,"consignmentDetail":[1,{"consignmentNumber":"C2","parcelNumbers":"P9"}]}})", "9",
       "C2", {}, {"cannot read consignmentDetail[0]", "cannot read consignmentDetail[1].parcelNumbers"}},
      {R"({"data":{"shipmentId":9.5,"consignmentDetail":{}}})", nullptr, "", {}, {}},
  };
  for (const auto& c : cases) {
    auto got = ShipmentFrom(c.body);
    // This has to come first: the lines below dereference the result and compare a string with
    // c.id, and neither works when there is no shipment.
    if (c.id == nullptr) {
      EXPECT_FALSE(got) << c.body;
      continue;
    }
    ASSERT_TRUE(got) << c.body;
    EXPECT_EQ(got->ShipmentId, c.id) << c.body;
    EXPECT_EQ(got->TrackingNumber, c.tracking) << c.body;
    // An unreadable list element is skipped, and its neighbours are kept. In ["P1",2,"P3"] the
    // parcels are P1 and P3, and the warning names parcelNumbers[1], counting from 0 unlike the
    // package numbers in the error entries.
    std::vector<std::string> parcels, warnings;
    for (const auto& pkg : got->Packages) parcels.push_back(pkg.TrackingNumber);
    for (const auto& e : got->Errors) {
      EXPECT_EQ(e.Type, "Warning") << c.body;
      warnings.push_back(e.Description);
    }
    EXPECT_EQ(parcels, c.parcels) << c.body;
    EXPECT_EQ(warnings, c.warnings) << c.body;
  }
  // Several errors are joined with "; ". The code is used only where an error has no message, so
  // the first gives its text and the second gives "7".
  EXPECT_EQ(ErrorTextFrom(R"({"error":[{"errorCode":"1008","errorMessage":"Invalid postcode"},{"errorCode":"7"}]})"),
            "Invalid postcode; 7");
  EXPECT_EQ(ErrorTextFrom(R"({"error":"Session expired"})"), "Session expired");
  EXPECT_EQ(ErrorTextFrom(R"({"error":null})"), "");
}

// A login without a session books nothing, and a shipment answer that is not
// a shipment asks for no label: both are error entries, code 200. The
// carrier's own error is a refusal; an answer that says nothing leaves the
// booking unknown and says so.
TEST_F(DpdEndToEnd, NothingBookedIsAnErrorEntry) {
  const std::string unknown = std::string(transport::kMayHaveActed);
  struct Case {
    const char* name;
    std::vector<mock::Answer> answers;
    // The count shows where the sequence stopped: 1 means the login failed and no shipment was
    // sent, 2 means the shipment was sent and no label was asked for.
    size_t requests;  // exchanges made
    std::string entry;  // part of the one error entry
    bool may_have_acted;
  } cases[] = {
      {"login 401", {test::A(401, "<html>denied</html>")}, 1, "login refused (HTTP 401)", false},
      {"login error object", {test::A(200, R"({"data":null,"error":{"errorMessage":"Bad credentials"}})")}, 1,
       "login refused (HTTP 200): Bad credentials", false},
      {"login empty", {test::A(200, "", mock::Fault::kEmptyBody)}, 1, "login refused", false},
      {"shipment error object",
       {test::A(200, LoginAnswer()),
        test::A(200, R"({"data":null,"error":[{"errorCode":"1008","errorMessage":"Invalid postcode"}]})")},
       2, "DPD did not book the shipment (HTTP 200): Invalid postcode", false},
      {"shipment error object at 400",
       {test::A(200, LoginAnswer()), test::A(400, R"({"data":null,"error":{"errorMessage":"Bad service"}})")}, 2,
       "DPD did not book the shipment (HTTP 400): Bad service", false},
      // A 5xx status says nothing of the booking, whatever text comes with it.
      {"shipment error object at 504",
       {test::A(200, LoginAnswer()), test::A(504, R"({"error":{"errorMessage":"Gateway timeout"}})")}, 2,
       "the DPD shipment answer (HTTP 504): Gateway timeout" + unknown, true},
      {"shipment html", {test::A(200, LoginAnswer()), test::A(500, "", mock::Fault::kHtmlError)}, 2,
       "the DPD shipment answer (HTTP 500) holds no shipment id" + unknown, true},
      {"shipment garbage", {test::A(200, LoginAnswer()), test::A(200, "", mock::Fault::kGarbage)}, 2,
       "the DPD shipment answer (HTTP 200) holds no shipment id" + unknown, true},
      {"shipment empty", {test::A(200, LoginAnswer()), test::A(200, "", mock::Fault::kEmptyBody)}, 2,
       "the DPD shipment answer (HTTP 200) holds no shipment id" + unknown, true},
      {"shipment id not a number", {test::A(200, LoginAnswer()), test::A(200, R"({"data":{"shipmentId":"12"}})")},
       2, "the DPD shipment answer (HTTP 200) holds no shipment id" + unknown, true},
  };
  for (const auto& c : cases) {
    mock_.Clear();
    for (const auto& a : c.answers) mock_.Enqueue(a);
    // The request is the same in every case; only the queued answers decide the outcome.
    auto d = Exec(Request("submitshipment", ""));
    EXPECT_EQ(Code(d), 200) << c.name;
    ASSERT_TRUE(d["data"].IsObject()) << c.name;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << c.name;
    const std::string entry = Str(d["data"]["errors"][0]["description"]);
    EXPECT_NE(entry.find(c.entry), std::string::npos) << c.name << ": " << entry;
    // This checks both directions: the warning must be there when the booking is unknown, and must
    // be absent when it was refused or never sent.
    EXPECT_EQ(entry.ends_with(unknown), c.may_have_acted) << c.name << ": " << entry;
    // "did not book" is a firm statement, so it may appear only when a shipment was sent and the
    // carrier itself refused it. A failed login has its own wording, and an unclear answer must
    // not claim that nothing was booked.
    EXPECT_EQ(entry.find("did not book") != std::string::npos, !c.may_have_acted && c.requests == 2) << c.name;
    EXPECT_EQ(Str(d["data"]["shipment_id"]), "") << c.name;
    EXPECT_EQ(mock_.Requests().size(), c.requests) << c.name;
    // Every exchange is recorded, including the one that ended the sequence.
    EXPECT_EQ(TxnCount(d), c.requests) << c.name;
  }
}

// Once booked, the shipment reaches the caller even when its label does not:
// code 500, the shipment as data and an entry naming it.
TEST_F(DpdEndToEnd, BookedShipmentSurvivesALabelFailure) {
  struct Case {
    const char* name;
    mock::Answer label;
    size_t txns;
    // Part of the text that follows the fixed opening of the entry. It is empty for the transport
    // case, where any reason is accepted, since searching for an empty text succeeds.
    const char* reason;
  } cases[] = {
      {"status 404", test::A(404, "<html>not found</html>"), 3, "HTTP 404"},
      {"empty body", test::A(200, "", mock::Fault::kEmptyBody), 3, "empty answer"},
      {"transport", test::A(200, "abcdefghijklmnop", mock::Fault::kCloseMidBody), 3, ""},
      // The carrier's JSON error at status 200 is no label.
      {"error document", test::A(200, R"({"error":{"errorMessage":"Label not available"},"data":null})"), 3,
       ": Label not available"},
      {"error document without a message", test::A(200, R"({"error":[],"data":null})"), 3,
       "the carrier answered with an error and no message"},
  };
  for (const auto& c : cases) {
    mock_.Clear();
    mock_.Enqueue(200, LoginAnswer());
    mock_.Enqueue(200, kBooked);
    mock_.Enqueue(c.label);
    auto d = Exec(Request("submitshipment", ""));
    EXPECT_EQ(Code(d), 500) << c.name;
    // The message names the shipment too, so a caller that looks only at the error still learns
    // that something was booked.
    EXPECT_NE(Message(d).find("4711"), std::string::npos) << c.name << ": " << Message(d);
    const auto& data = d["data"];
    ASSERT_TRUE(data.IsObject()) << c.name;
    EXPECT_EQ(Str(data["shipment_id"]), "4711") << c.name;
    EXPECT_EQ(Str(data["tracking_number"]), "6504286071") << c.name;
    // The parcels of the booking are all kept; only the label of the first one is empty.
    ASSERT_EQ(data["packages"].Size(), 2u) << c.name;
    EXPECT_EQ(Str(data["packages"][0]["label"]), "") << c.name;
    ASSERT_EQ(data["errors"].Size(), 1u) << c.name;
    const std::string entry = Str(data["errors"][0]["description"]);
    EXPECT_NE(entry.find("shipment 4711 was booked but its label could not be fetched: "), std::string::npos)
        << c.name << ": " << entry;
    EXPECT_NE(entry.find(c.reason), std::string::npos) << c.name << ": " << entry;
    // Fetching a label books nothing, so the warning about a possible booking must not appear, not
    // even when the connection breaks.
    EXPECT_EQ(entry.find(transport::kMayHaveActed), std::string::npos) << c.name << ": " << entry;
    EXPECT_EQ(TxnCount(d), c.txns) << c.name;
  }
}

// A JSON label page that is no error document is still a label.
TEST(DpdBuild, LabelRefusalFrom) {
  struct Case {
    const char* body;
    // An empty text means that the body may be used as a label. A refusal needs a JSON object
    // whose "error" is not null; blanks before the brace are skipped, and an error with neither
    // message nor code gets a fixed text so that the result is not empty.
    const char* refusal;
  } cases[] = {
      {R"({"error":{"errorMessage":"Label not available"},"data":null})", "Label not available"},
      {R"({"error":"Session expired"})", "Session expired"},
      {" \r\n\t{\"error\":[{\"errorCode\":\"7\"}]}", "7"},
      {R"({"error":{},"data":null})", "the carrier answered with an error and no message"},
      {R"({"error":null,"data":"x"})", ""},
      {"<html>label</html>", ""},
      {"[1,2]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelRefusalFrom(c.body), c.refusal) << c.body;
}

// A weight DPD's whole-number "totalWeight" cannot hold is refused before
// anything is sent.
TEST_F(DpdEndToEnd, WeightOutOfRangeIsRefusedBeforeSending) {
  struct Case {
    const char* name;
    std::string params;
    // The upper limit is that of a signed 64-bit number, 9223372036854775807, so 2^63 is the first
    // whole number past it. Two packages of 6e18 fit one by one, but their sum of 1.2e19 does not,
    // so the total has to be checked. A negative package is refused even though 5 and -2 add up to
    // 3.
    bool refused;
  } cases[] = {
      {"1e300", R"("weight":1e300)", true},
      {"1e19", R"("weight":1e19)", true},
      {"2^63", R"("weight":9223372036854775808)", true},
      {"negative", R"("weight":-1)", true},
      {"negative package", R"("packages":[{"weight":5},{"weight":-2}])", true},
      {"packages summing past the range", R"("packages":[{"weight":6e18},{"weight":6e18}])", true},
      {"large but in range", R"("weight":1e18)", false},
      {"zero", R"("weight":0)", false},
  };
  for (const auto& c : cases) {
    mock_.Clear();
    // A full set of good answers is queued even for the refused weights. If such a request were
    // sent it would succeed, and the checks below would notice.
    mock_.Enqueue(200, LoginAnswer());
    mock_.Enqueue(200, kBooked);
    mock_.Enqueue(200, "label", {{"Content-Type", "text/html"}});
    auto d = Exec(Request("submitshipment", c.params));
    // A refused weight is an entry in the data, so the response code is 200 in both kinds of case.
    EXPECT_EQ(Code(d), 200) << c.name;
    if (c.refused) {
      EXPECT_TRUE(mock_.Requests().empty()) << c.name;
      ASSERT_EQ(d["data"]["errors"].Size(), 1u) << c.name;
      EXPECT_EQ(Str(d["data"]["errors"][0]["description"]), "weight out of range") << c.name;
      EXPECT_EQ(TxnCount(d), 0u) << c.name;
      // The rest reads the second request the mock saw, which does not exist when nothing was
      // sent.
      continue;
    }
    auto seen = mock_.Requests();
    ASSERT_EQ(seen.size(), 3u) << c.name;
    rapidjson::Document sent;
    // Index 1 is the shipment, because the login comes first.
    sent.Parse(seen[1].Body.c_str());
    ASSERT_FALSE(sent.HasParseError()) << c.name;
    const auto& weight = sent["consignment"][0]["totalWeight"];
    ASSERT_TRUE(weight.IsInt64()) << c.name;
    // A weight of 0 is sent as 1, and 1e18 arrives as exact digits with no exponent. The name is
    // made a std::string because comparing two char pointers would compare addresses, not text.
    EXPECT_EQ(weight.GetInt64(), std::string(c.name) == "zero" ? 1 : 1000000000000000000) << c.name;
  }
}

// A cut-off answer fails the exchange; it is recorded as far as it arrived.
// The shipment request may have booked: its error says so.
// A booking whose shipment id does not read keeps its consignment and
// parcel numbers; without the id no label is asked for.
TEST_F(DpdEndToEnd, BookingWithAnUnreadableShipmentIdKeepsTheNumbers) {
  // Only two answers are queued, since the label request cannot be formed without the shipment id.
  mock_.Enqueue(200, LoginAnswer());
  mock_.Enqueue(200, R"({"data":{"shipmentId":"4711","consignmentDetail":[{"consignmentNumber":"6504286071",)"
                     R"("parcelNumbers":["15976504286071"]}]},"error":null})");
  auto d = Exec(Request("submitshipment", ""));
  // The missing label makes the code 500, yet the data still holds all that is known of the
  // booking.
  EXPECT_EQ(Code(d), 500);
  const auto& data = d["data"];
  ASSERT_TRUE(data.IsObject());
  EXPECT_EQ(Str(data["shipment_id"]), "");
  EXPECT_EQ(Str(data["tracking_number"]), "6504286071");
  ASSERT_EQ(data["packages"].Size(), 1u);
  EXPECT_EQ(Str(data["packages"][0]["tracking_number"]), "15976504286071");
  ASSERT_EQ(data["errors"].Size(), 2u);
  // The warning about the field comes before the entry about the label. That second entry names
  // the booking by its consignment number, as there is no shipment id to use.
  EXPECT_EQ(Str(data["errors"][0]["description"]), "cannot read shipmentId");
  EXPECT_EQ(Str(data["errors"][0]["type"]), "Warning");
  EXPECT_NE(Str(data["errors"][1]["description"]).find("6504286071 was booked but its label could not be fetched"),
            std::string::npos);
  EXPECT_EQ(mock_.Requests().size(), 2u);
  EXPECT_EQ(TxnCount(d), 2u);
}

TEST_F(DpdEndToEnd, SubmitShipmentTransportFailures) {
  const std::string shipment = R"({"data":{"shipmentId":4711}})";
  // A login answer whose first half ends inside the session value.
  const std::string login_head = R"({"data":{"flag":true,"geoSession":")";
  const std::string login = login_head + kCanarySession + R"("},"error":null})";
  const std::string cut_login = login + std::string(2 * (login_head.size() + 10) - login.size(), ' ');
  struct Case {
    const char* name;
    // This is also the index of the failing exchange: with 1, the login succeeds and the shipment
    // at index 1 is cut, which makes two exchanges in all.
    size_t good_answers;  // answered before the failing exchange
    std::string body;
    bool may_have_acted;
    std::string recorded;  // the whole recorded response, or empty: a prefix of the body
  } cases[] = {
      {"login", 0, shipment, false, ""},
      {"shipment", 1, shipment, true, ""},
      {"login cut inside the session", 0, cut_login, false, login_head + "****"},
  };
  for (const auto& c : cases) {
    mock_.Clear();
    if (c.good_answers > 0) mock_.Enqueue(200, LoginAnswer());
    mock_.Enqueue({.Status = 200, .Body = c.body, .Mode = mock::Fault::kCloseMidBody});
    auto d = Exec(Request("submitshipment", ""));
    EXPECT_EQ(Code(d), 500) << c.name;
    ASSERT_TRUE(d["meta"]["error_message"].IsString()) << c.name;
    const std::string message = Message(d);
    EXPECT_FALSE(message.empty()) << c.name;
    // Only the cut shipment may have booked something. A login that fails leaves the shipment
    // unsent, so its message must not carry the warning.
    EXPECT_EQ(message.ends_with(transport::kMayHaveActed), c.may_have_acted) << c.name << ": " << message;
    ASSERT_EQ(TxnCount(d), c.good_answers + 1) << c.name;
    const std::string partial = Str(Txns(d)[c.good_answers]["response"]);
    EXPECT_FALSE(partial.empty()) << c.name;
    if (c.recorded.empty())
      EXPECT_EQ(c.body.rfind(partial, 0), 0u) << c.name << ": " << partial;
    else
      EXPECT_EQ(partial, c.recorded) << c.name;
    // The search is for the first word of the secrets and not a whole one, because the cut login
    // holds just "CANARY-SES", which a search for the full session would miss.
    EXPECT_EQ(partial.find("CANARY"), std::string::npos) << c.name << ": " << partial;
    EXPECT_EQ(mock_.Requests().size(), c.good_answers + 1) << c.name;
  }
}

// Neither answer is turned into data: a JSON body and an HTML page both give code 200 and null,
// and the body can be seen only in the recorded exchange.
TEST_F(DpdEndToEnd, TrackPostsByDebugMode) {
  mock_.Enqueue(200, "{\"parcel\":[]}");
  mock_.Enqueue(200, "<html>oops</html>");
  auto test = Exec(Request("track", R"("test":true,"tracking_number":"15501234")"));
  auto live = Exec(Request("track", R"("tracking_number":"15501234")"));
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/tracking-core/dpd/parcels");
  EXPECT_EQ(seen[1].Path, "/tracking-core/ie/parcels");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml");
  EXPECT_EQ(seen[0].Header("Accept"), "application/json");
  // The carrier gets the real password in the body, so unlike a credential in a header it has to
  // be masked in the recorded copy, as checked in the loop below.
  EXPECT_NE(seen[0].Body.find(std::string("<password>") + kCanaryPassword + "</password>"), std::string::npos);
  // Both results must look the same; the debug flag changes nothing but the path.
  for (auto* d : {&test, &live}) {
    EXPECT_EQ(Code(*d), 200);
    EXPECT_TRUE((*d)["data"].IsNull());
    ASSERT_EQ(Txns(*d).Size(), 1u);
    EXPECT_NE(Str(Txns(*d)[0]["request"]).find("<password>****</password>"), std::string::npos);
    EXPECT_NE(Str(Txns(*d)[0]["request"]).find("<trackingnumber>15501234</trackingnumber>"), std::string::npos);
  }
  EXPECT_EQ(Str(Txns(live)[0]["response"]), "<html>oops</html>");
}

// This test has no fixture, because nothing should answer at this address. A tracking request that
// cannot connect gives code 200 with one entry, unlike a shipment, where a transport failure gives
// 500.
TEST(DpdTrack, UnreachableHost) {
  mock::ScopedEnv env("ZV_DPD_TRACKING_HOST", "https://127.0.0.1:1");
  auto d = Exec(Request("track", R"("tracking_number":"1")"));
  EXPECT_EQ(Code(d), 200);
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_EQ(Str(d["data"]["errors"][0]["type"]), "");
  EXPECT_EQ(Str(d["data"]["errors"][0]["code"]), "");
  // The wording depends on the transport, so it is only required to be there. The type and code of
  // this entry are empty.
  EXPECT_FALSE(Str(d["data"]["errors"][0]["description"]).empty());
  // No exchange took place, so none is recorded; null and an empty list both count.
  EXPECT_TRUE(Txns(d).IsNull() || Txns(d).Size() == 0u);
}

TEST_F(DpdEndToEnd, CredentialsNeverRecorded) {
  mock_.Enqueue(200, LoginAnswer());
  // This booking has an id but no consignment, which is enough to go on to the label. The fourth
  // answer below is for the tracking request.
  mock_.Enqueue(200, R"({"data":{"shipmentId":2}})");
  mock_.Enqueue(200, "label", {{"Content-Type", "text/html"}});
  mock_.Enqueue(200, "{}");
  // The raw response text is searched, not a parsed document, so a secret is found in whatever
  // field it might turn up.
  std::string out = api::DoRequest(Request("submitshipment", ""));
  out += api::DoRequest(Request("track", R"("tracking_number":"1")"));
  for (const char* secret : {kCanaryPassword, kCanarySession}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    // Five entries are asked for, so both requests made here are covered.
    for (const auto& h : api::RecentHistory(5)) {
      EXPECT_EQ(h.Request.find(secret), std::string::npos);
      EXPECT_EQ(h.Response.find(secret), std::string::npos);
      for (const auto& t : h.Transactions) {
        EXPECT_EQ(t.Request.find(secret), std::string::npos);
        EXPECT_EQ(t.Response.find(secret), std::string::npos);
      }
    }
    // The capture has been on since SetUp, so the log lines of both requests are searched.
    EXPECT_EQ(log::CapturedForTest().find(secret), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::dpd
