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

namespace zv::dpd {
namespace {

constexpr const char* kCanaryPassword = "CANARY-DPD-PW-8812";
constexpr const char* kCanarySession = "CANARY-SESSION-3307";

shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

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
      {"not json \"geoSession\": \"x\"", "not json \"geoSession\": \"****\""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSession(c.in), c.out) << c.in;
}

TEST(DpdBuild, ShipmentDocumentFromRequest) {
  auto p = ParamsFrom(R"({"ship_name":"Ann","ship_phone":"0111","shipper":"Acme","ship_code":"B1 1AA",
    "ship_addr1":"1 High St","ship_city":"Birmingham","to_name":"Bob","to_phone":"0777","to_company":"Bobco",
    "to_country":"GB","to_code":"L1 1AA","to_addr1":"2 Low St","to_city":"Liverpool","to_email":"b@x.uk",
    "ship_date":"2024-03-05","reference_value":"R1","packages":[{"weight":2.2},{"weight":1}]})");
  rapidjson::Document d;
  d.Parse(BuildShipment(p).c_str());
  ASSERT_FALSE(d.HasParseError());
  EXPECT_TRUE(d["job_id"].IsNull());
  EXPECT_STREQ(d["collectionDate"].GetString(), "2024-03-05T09:00:00");
  const auto& c = d["consignment"][0];
  EXPECT_TRUE(c["consignmentNumber"].IsNull());
  EXPECT_STREQ(c["collectionDetails"]["contactDetails"]["contactName"].GetString(), "Ann");
  EXPECT_STREQ(c["collectionDetails"]["address"]["organisation"].GetString(), "Acme");
  EXPECT_STREQ(c["collectionDetails"]["address"]["countryCode"].GetString(), "GB");
  EXPECT_STREQ(c["deliveryDetails"]["address"]["town"].GetString(), "Liverpool");
  EXPECT_STREQ(c["deliveryDetails"]["notificationDetails"]["email"].GetString(), "b@x.uk");
  EXPECT_STREQ(c["networkCode"].GetString(), "1^12");
  EXPECT_EQ(c["numberOfParcels"].GetInt(), 2);
  EXPECT_EQ(c["totalWeight"].GetInt(), 4);  // 3.2 rounded up
  EXPECT_STREQ(c["shippingRef1"].GetString(), "R1");
  EXPECT_FALSE(c["liability"].GetBool());
  EXPECT_TRUE(c["liabilityValue"].IsNull());
}

TEST(DpdBuild, TrackingPathByDebugMode) {
  mock::ScopedEnv env("ZV_DPD_TRACKING_HOST", "https://127.0.0.1:9");
  env.Set("ZV_DPD_TRACKING_TEST_HOST", "https://127.0.0.1:10");  // never consulted
  EXPECT_EQ(TrackingURL(true), "https://127.0.0.1:9/tracking-core/dpd/parcels");
  EXPECT_EQ(TrackingURL(false), "https://127.0.0.1:9/tracking-core/ie/parcels");
}

// --- end to end -------------------------------------------------------------

std::string Request(const std::string& action, const std::string& params) {
  return R"({"carrier":"dpd","action":")" + action + R"(","params":{"debug":true,"username":"dpd-user","password":")" +
         kCanaryPassword + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

rapidjson::Document Exec(const std::string& request_json) {
  std::string out = api::DoRequest(request_json);
  rapidjson::Document d;
  d.Parse(out.c_str());
  EXPECT_FALSE(d.HasParseError()) << out;
  return d;
}

const rapidjson::Value& Txns(const rapidjson::Document& d) { return d["meta"]["debug_information"]["transactions"]; }
std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a string>"; }

class DpdEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { log::CaptureForTest(true); }
  void TearDown() override { log::CaptureForTest(false); }
  mock::MockCarrier mock_;
  mock::ScopedCarrier api_ = mock::PointCarrier(mock_, "dpd");
  mock::ScopedCarrier tracking_ = mock::PointCarrier(mock_, "dpd-tracking");
};

std::string LoginAnswer() {
  return std::string(R"({"data":{"flag":true,"geoSession":")") + kCanarySession + R"("},"error":null})";
}

TEST_F(DpdEndToEnd, SubmitShipment) {
  mock_.Enqueue(200, LoginAnswer(), {{"Content-Type", "application/json"}});
  mock_.Enqueue(201, R"({"data":{"shipmentId":4711,"consolidated":false},"error":null})");
  mock_.Enqueue(200, "<html>label</html>", {{"Content-Type", "text/html"}});
  auto d = Exec(Request("submitshipment", R"("to_name":"Bob")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_TRUE(d["data"].IsNull());
  ASSERT_EQ(Txns(d).Size(), 3u);
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 200);
  EXPECT_EQ(Txns(d)[1]["status_code"].GetInt(), 201);
  EXPECT_EQ(Str(Txns(d)[0]["request"]), "");
  EXPECT_EQ(Str(Txns(d)[0]["response"]), R"({"data":{"flag":true,"geoSession":"****"},"error":null})");
  EXPECT_NE(Str(Txns(d)[1]["request"]).find("\"contactName\":\"Bob\""), std::string::npos);
  EXPECT_EQ(Str(Txns(d)[2]["response"]), "<html>label</html>");
  for (const auto& t : Txns(d).GetArray()) EXPECT_EQ(Str(t["url"]), "");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/user/?action=login");
  EXPECT_EQ(seen[0].Header("Content-Length"), "0");
  EXPECT_EQ(seen[0].Header("GEOClient"), std::string("dpd-user/") + kCanaryPassword);
  EXPECT_EQ(seen[0].Header("Authorization").rfind("Basic ", 0), 0u);
  EXPECT_FALSE(seen[0].HasHeader("GEOSession"));
  EXPECT_EQ(seen[1].Path, "/shipping/shipment");
  EXPECT_EQ(seen[1].Header("GEOSession"), kCanarySession);
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[2].Method, "GET");
  EXPECT_EQ(seen[2].Path, "/shipping/shipment/4711/label/");
  EXPECT_EQ(seen[2].Header("Accept"), "text/html");
  EXPECT_EQ(seen[2].Header("GEOSession"), kCanarySession);
}

TEST_F(DpdEndToEnd, ShipmentAnswerWithoutIdAsksForLabelZero) {
  mock_.Enqueue(401, "<html>denied</html>");
  mock_.Enqueue(500, "");
  mock_.Enqueue(200, "x");
  auto d = Exec(Request("submitshipment", ""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].Header("GEOSession"), "");  // refused login not detected
  EXPECT_EQ(seen[2].Path, "/shipping/shipment/0/label/");
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 401);
}

TEST_F(DpdEndToEnd, SubmitShipmentTransportFailures) {
  struct Case {
    const char* name;
    size_t good_answers;  // answered before the failing exchange
  } cases[] = {{"login", 0}, {"shipment", 1}, {"label", 2}};
  for (const auto& c : cases) {
    mock_.Clear();
    const std::string bodies[] = {LoginAnswer(), R"({"data":{"shipmentId":1}})"};
    for (size_t i = 0; i < c.good_answers; ++i) mock_.Enqueue(200, bodies[i]);
    mock_.Enqueue({.Status = 200, .Body = "abcdefghijklmnop", .Mode = mock::Fault::kCloseMidBody});
    auto d = Exec(Request("submitshipment", ""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 500) << c.name;
    EXPECT_TRUE(d["meta"]["error_message"].IsString()) << c.name;
    EXPECT_EQ(Txns(d).IsArray() ? Txns(d).Size() : 0u, c.good_answers) << c.name;
    EXPECT_EQ(mock_.Requests().size(), c.good_answers + 1) << c.name;
  }
}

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
  EXPECT_NE(seen[0].Body.find(std::string("<password>") + kCanaryPassword + "</password>"), std::string::npos);
  for (auto* d : {&test, &live}) {
    EXPECT_EQ((*d)["meta"]["code"].GetInt(), 200);
    EXPECT_TRUE((*d)["data"].IsNull());
    ASSERT_EQ(Txns(*d).Size(), 1u);
    EXPECT_NE(Str(Txns(*d)[0]["request"]).find("<password>****</password>"), std::string::npos);
    EXPECT_NE(Str(Txns(*d)[0]["request"]).find("<trackingnumber>15501234</trackingnumber>"), std::string::npos);
  }
  EXPECT_EQ(Str(Txns(live)[0]["response"]), "<html>oops</html>");
}

TEST(DpdTrack, UnreachableHost) {
  mock::ScopedEnv env("ZV_DPD_TRACKING_HOST", "https://127.0.0.1:1");
  auto d = Exec(Request("track", R"("tracking_number":"1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_EQ(Str(d["data"]["errors"][0]["type"]), "");
  EXPECT_EQ(Str(d["data"]["errors"][0]["code"]), "");
  EXPECT_FALSE(Str(d["data"]["errors"][0]["description"]).empty());
  EXPECT_TRUE(Txns(d).IsNull() || Txns(d).Size() == 0u);
}

TEST_F(DpdEndToEnd, CredentialsNeverRecorded) {
  mock_.Enqueue(200, LoginAnswer());
  mock_.Enqueue(200, R"({"data":{"shipmentId":2}})");
  mock_.Enqueue(200, "label");
  mock_.Enqueue(200, "{}");
  std::string out = api::DoRequest(Request("submitshipment", ""));
  out += api::DoRequest(Request("track", R"("tracking_number":"1")"));
  for (const char* secret : {kCanaryPassword, kCanarySession}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    for (const auto& h : api::RecentHistory(5)) {
      EXPECT_EQ(h.Request.find(secret), std::string::npos);
      EXPECT_EQ(h.Response.find(secret), std::string::npos);
      for (const auto& t : h.Transactions) {
        EXPECT_EQ(t.Request.find(secret), std::string::npos);
        EXPECT_EQ(t.Response.find(secret), std::string::npos);
      }
    }
    EXPECT_EQ(log::CapturedForTest().find(secret), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::dpd
