// The "dicom" actions from request JSON to response JSON through the
// loopback mock carrier, the bad answers, and the credential canary.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/base64.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::dicom {
namespace {

using zv::test::Code;
using zv::test::Txns;

// Every test gets a new fixture and so its own mock carrier with "dicom" pointed at it; queued
// answers and seen requests do not carry over from one test to the next.
class DicomEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Credentials are cleared so that a value left out of a request cannot come from the machine's
    // environment, and proxies so that loopback traffic is not sent elsewhere. The proxy names
    // appear in both spellings because environment names are case-sensitive on POSIX systems.
    for (const char* v : {"ZV_DICOM_USERNAME", "ZV_DICOM_PASSWORD", "ZV_DICOM_ACCOUNT_NUMBER", "HTTPS_PROXY",
                          "https_proxy", "ALL_PROXY", "all_proxy"})
      env_.Unset(v);
  }

  // The answer's text is kept in last_ beside the parsed document: failure messages print it, and
  // the credential tests search it whole.
  rapidjson::Document Run(const std::string& action, const std::string& params) {
    return zv::test::RunAction("dicom", action, params, last_);
  }

  // The order of these members matters: scope_ is built from mock_, so mock_ must come first, and
  // as members are destroyed in reverse, scope_ ends while the mock still exists.
  mock::ScopedEnv env_;
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "dicom");
  std::string last_;
};

// "debug" is set because the tests that use these parameters also look at the recorded exchanges.
constexpr const char* kRateParams =
    R"({"username":"dicom-user","password":"S3cr3t-Dicom","account_number":"A1","debug":true,)"
    R"("ship_code":"K0B1R0","to_code":"H2M2C6","weight_unit":"LBS","packages":[{"weight":2},{"weight":3.5}]})";

TEST_F(DicomEndToEnd, RatesThroughTheVersionedPath) {
  mock_.Enqueue(200, R"({"delay":0,"rates":[{"total":12.5},{"total":20}],"terminalLimit":3})",
                {{"Content-Type", "application/json"}});
  auto d = Run("getallrates", kRateParams);
  ASSERT_EQ(Code(d), 200) << last_;
  ASSERT_EQ(d["data"]["rates"].Size(), 2u);
  EXPECT_DOUBLE_EQ(d["data"]["rates"][0]["rate"].GetDouble(), 12.5);
  EXPECT_DOUBLE_EQ(d["data"]["rates"][1]["rate"].GetDouble(), 20);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/v0.8/ws/external/rate/estimate/shipment");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].Header("Accept"), "application/json");
  EXPECT_EQ(seen[0].Header("Authorization"), "Basic " + helpers::EncodeBase64("dicom-user:S3cr3t-Dicom"));
  // The comma that ends the searched text shows that a second parcel follows. Weight 2 is written
  // without a decimal point.
  EXPECT_NE(seen[0].Body.find(R"("parcels":[{"parcelType":"BX","quantity":1,"weight":2},)"), std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 1u);
  // The credentials travel in the Authorization header, so the recorded body can equal the sent
  // one byte for byte.
  EXPECT_EQ(std::string(Txns(d)[0]["request"].GetString()), seen[0].Body);
  EXPECT_EQ(std::string(Txns(d)[0]["url"].GetString()), mock_.URL("/v0.8/ws/external/rate/estimate/shipment"));
  // The record holds 0 although the mock answered 200, so a Dicom rate exchange cannot be judged
  // by this field.
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
}

TEST_F(DicomEndToEnd, DebugModeUsesTheSandboxPath) {
  // Answers are handed out in the order they were queued, so the rates answer has to stand before
  // the shipment answer.
  mock_.Enqueue(200, R"({"rates":[]})");
  mock_.Enqueue(200, R"({"id":"77","trackingNumber":"D123"})");
  // "test" here and "debug_mode" in the next call both select the sandbox path.
  Run("getallrates", R"({"test":true,"packages":[{"weight":1}]})");
  auto d = Run("submitshipment", R"({"debug_mode":true,"packages":[{"weight":1}]})");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/sandbox/ws/external/rate/estimate/shipment");
  EXPECT_EQ(seen[1].Path, "/sandbox/ws/external/shipping/shipment");
  EXPECT_EQ(std::string(d["data"]["tracking_number"].GetString()), "D123");
}

// A complete answer that is not JSON still counts as a finished exchange: code 200 with one error
// entry, the same text whether the body is HTML at 502 or empty at 500.
TEST_F(DicomEndToEnd, BadRateAnswersGiveTheEntry) {
  mock::Answer html;
  html.Status = 502;
  html.Mode = mock::Fault::kHtmlError;
  mock::Answer empty;
  empty.Status = 500;
  empty.Mode = mock::Fault::kEmptyBody;
  for (const mock::Answer& a : {html, empty}) {
    mock_.Enqueue(a);
    auto d = Run("getallrates", kRateParams);
    ASSERT_EQ(Code(d), 200) << last_;
    ASSERT_EQ(d["data"]["errors"].Size(), 1u) << last_;
    EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "Carrier did not respond with valid JSON.");
    EXPECT_EQ(Txns(d).Size(), 1u);
  }
}

TEST_F(DicomEndToEnd, TruncatedAnswerIsTheTransportError) {
  mock::Answer cut;
  // The full body would be a good rates answer, so only the cut can cause the failure. Unlike a
  // complete bad answer, it gives code 500 and no data.
  cut.Body = R"({"rates":[{"total":12.5},{"total":20}]})";
  cut.Mode = mock::Fault::kCloseMidBody;
  mock_.Enqueue(cut);
  auto d = Run("getallrates", kRateParams);
  EXPECT_EQ(Code(d), 500) << last_;
  EXPECT_TRUE(d["data"].IsNull());
}

TEST_F(DicomEndToEnd, ShipmentSendsFirstPackageAndMapsTheAnswer) {
  mock_.Enqueue(200, R"({"id":"S-1","trackingNumber":"D0001","label":"JVBERi0xLjQK"})");
  auto d = Run("submitshipment",
               R"({"username":"u","password":"S3cr3t-Dicom","ship_addr1":"10 King St","to_addr1":"5 Rue Peel",)"
               R"("to_name":"Jo","packages":[{"weight":4,"length":10,"width":8,"height":6},{"weight":9}]})");
  ASSERT_EQ(Code(d), 200) << last_;
  EXPECT_STREQ(d["data"]["tracking_number"].GetString(), "D0001");
  EXPECT_STREQ(d["data"]["packages"][0]["label_format"].GetString(), "application/pdf");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/v0.8/ws/external/shipping/shipment");
  // The closing bracket right after the first parcel proves that the package of weight 9 was not
  // sent. The request's height of 6 travels as "depth".
  EXPECT_NE(seen[0].Body.find(R"("parcels":[{"depth":6,"length":10,"parcelType":"BX","quantity":1,"weight":4,"width":8}])"),
            std::string::npos)
      << seen[0].Body;
  // "10 King St" is split at the first blank into number "10" and name "King St"; the street type
  // stays empty.
  EXPECT_NE(seen[0].Body.find(R"("streetNumber":"10","streetType":"","streetName":"King St")"), std::string::npos);
}

// A shipment whose answer is cut off or lost may have been booked: the
// failure says so and the exchange keeps what arrived. Refused before
// anything was sent, the failure keeps the transport's own text.
TEST_F(DicomEndToEnd, ShipmentsThatMayHaveBeenBookedSaySo) {
  const std::string may_have_acted = "; the carrier may have acted on it; check before sending again";
  const std::string booked = R"({"id":"S-1","trackingNumber":"D0001","label":"JVBERi0xLjQK"})";
  struct Case {
    const char* name;
    mock::Answer answer;
    // The mock sends half of the body before it closes, so the expected record is the first half
    // of the booked answer.
    std::string response;
  } cases[] = {
      {"cut", zv::test::A(200, booked, mock::Fault::kCloseMidBody), booked.substr(0, booked.size() / 2)},
      {"dropped", zv::test::A(200, "", mock::Fault::kCloseNoAnswer), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(c.answer);
    auto d = Run("submitshipment",
                 R"({"username":"u","password":"S3cr3t-Dicom","debug":true,"packages":[{"weight":1}]})");
    EXPECT_EQ(Code(d), 500) << last_;
    std::string message = zv::test::Message(d);
    // The length is compared too, so that a message made of the warning alone, without the
    // transport's own reason before it, does not pass.
    EXPECT_TRUE(message.size() > may_have_acted.size() && message.ends_with(may_have_acted)) << message;
    ASSERT_EQ(zv::test::TxnCount(d), 1u) << last_;
    EXPECT_EQ(std::string(Txns(d)[0]["response"].GetString()), c.response);
    EXPECT_EQ(last_.find("S3cr3t-Dicom"), std::string::npos);
  }
  // The host now has an http address, which is refused while credentials are present. The count of
  // two requests below is the loop's two cases, with nothing added by this call.
  mock::ScopedEnv plain("ZV_DICOM_HOST", "http://127.0.0.1:" + std::to_string(mock_.Port()));
  auto d = Run("submitshipment", R"({"username":"u","password":"S3cr3t-Dicom","packages":[{"weight":1}]})");
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(zv::test::Message(d).find("may have acted"), std::string::npos) << zv::test::Message(d);
  EXPECT_EQ(mock_.Requests().size(), 2u);
}

// No answer is queued because none should be needed: without a package no request is built.
TEST_F(DicomEndToEnd, ShipmentWithoutPackagesSendsNothing) {
  auto d = Run("submitshipment", R"({"username":"u"})");
  EXPECT_EQ(Code(d), 500);
  EXPECT_TRUE(d["data"].IsNull());
  EXPECT_TRUE(mock_.Requests().empty());
}

TEST_F(DicomEndToEnd, ShipmentErrorDocumentIsNotASuccess) {
  mock_.Enqueue(401, R"({"message":"Unauthorized"})");
  auto d = Run("submitshipment", R"({"packages":[{"weight":1}],"debug":true})");
  // The 401 does not become the response code. The exchange itself worked, so the refusal is an
  // entry in the data and "packages" is null.
  ASSERT_EQ(Code(d), 200);
  ASSERT_EQ(d["data"]["errors"].Size(), 1u);
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), "Unauthorized");
  EXPECT_TRUE(d["data"]["packages"].IsNull());
  EXPECT_EQ(Txns(d).Size(), 1u);
}

TEST_F(DicomEndToEnd, CredentialsNeverGoOverPlainHTTP) {
  mock::ScopedEnv plain("ZV_DICOM_HOST", "http://127.0.0.1:" + std::to_string(mock_.Port()));
  auto d = Run("getallrates", kRateParams);
  EXPECT_EQ(Code(d), 500) << last_;
  EXPECT_TRUE(mock_.Requests().empty());
}

TEST_F(DicomEndToEnd, OtherActionsFollowTheStubRule) {
  // "track" is accepted and returns no data, while "accountinfo" is refused as unsupported.
  auto d = Run("track", "{}");
  EXPECT_EQ(Code(d), 200);
  EXPECT_TRUE(d["data"].IsNull());
  d = Run("accountinfo", "{}");
  EXPECT_EQ(Code(d), 500);
  EXPECT_STREQ(d["meta"]["error_message"].GetString(), "Unsupported action");
}

TEST_F(DicomEndToEnd, CredentialsNeverRecorded) {
  log::CaptureForTest(true);
  mock_.Enqueue(200, R"({"rates":[{"total":1}]})");
  auto d = Run("getallrates", kRateParams);
  // The capture is ended before the first ASSERT, which would leave the test early on failure.
  std::string logs = zv::test::EndLogCapture();
  ASSERT_EQ(Code(d), 200);
  EXPECT_EQ(last_.find("S3cr3t-Dicom"), std::string::npos);
  EXPECT_EQ(logs.find("S3cr3t-Dicom"), std::string::npos);
  // The newest history entry is the request just made; its recorded exchanges are searched as well
  // as its request and response.
  auto hist = api::RecentHistory(1);
  ASSERT_EQ(hist.size(), 1u);
  EXPECT_EQ(hist[0].Request.find("S3cr3t-Dicom"), std::string::npos);
  EXPECT_EQ(hist[0].Response.find("S3cr3t-Dicom"), std::string::npos);
  for (const auto& t : hist[0].Transactions) {
    EXPECT_EQ(t.Request.find("S3cr3t-Dicom"), std::string::npos);
    EXPECT_EQ(t.URL.find("S3cr3t-Dicom"), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::dicom
