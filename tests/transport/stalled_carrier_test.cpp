// A carrier that accepts a request and never answers, seen from a caller:
// the operation fails as on any transport failure, and a batch still
// answers its other items.
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <string>

#include "api/dispatch.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::transport {
namespace {

using mock::Fault;
using test::Code;
using test::Exec;
using test::Message;

constexpr const char* kStalled = "no answer from the carrier for 1 s";

class StalledCarrier : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the tracking number STALL1 goes unanswered.
    mock_.SetHandler([](const mock::RecordedRequest& r) {
      return mock::Answer{.Status = 200,
                          .Mode = r.Body.find("STALL1") != std::string::npos ? Fault::kNoAnswer : Fault::kEmptyBody};
    });
  }
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "ups");
  mock::ScopedEnv idle_{"ZV_CARRIER_IDLE_TIMEOUT", "1"};
};

TEST_F(StalledCarrier, OperationFailsWithTheIdleMessage) {
  // UPS tracking reports a failed exchange as an error entry.
  const std::string response = api::DoRequest(R"({"carrier":"ups","action":"track","params":{
      "tracking_number":"STALL1","username":"u","password":"p","license":"k"}})");
  auto d = test::ParseEnvelope(response);
  EXPECT_EQ(Code(d), 200);
  ASSERT_TRUE(d["data"]["errors"].IsArray()) << response;
  EXPECT_STREQ(d["data"]["errors"][0]["description"].GetString(), kStalled);
  EXPECT_EQ(mock_.Requests().size(), 1u);
}

std::string Text(const rapidjson::Value& v) {
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  v.Accept(writer);
  return out.GetString();
}

TEST_F(StalledCarrier, BatchAnswersItsOtherItems) {
  auto d = Exec(R"({"batch":[
    {"request_id":"stalled","request":{"carrier":"ups","action":"track","params":{"tracking_number":"STALL1",
      "username":"u","password":"p","license":"k"}}},
    {"request_id":"fine","request":{"carrier":"ups","action":"track","params":{"tracking_number":"1Z2",
      "username":"u","password":"p","license":"k"}}}
  ]})");
  const auto& items = d["data"];
  ASSERT_TRUE(items.IsArray());
  ASSERT_EQ(items.Size(), 2u);
  // Items are listed as they finish; on a busy machine the fine one may
  // outlast the idle limit too, so each is found by its id.
  std::map<std::string, std::string> by_id;
  for (const auto& item : items.GetArray()) {
    ASSERT_TRUE(item["response"].IsObject());
    by_id[item["request_id"].GetString()] = Text(item["response"]);
  }
  ASSERT_EQ(by_id.count("fine"), 1u);
  ASSERT_EQ(by_id.count("stalled"), 1u);
  EXPECT_EQ(by_id["fine"].find(kStalled), std::string::npos);
  EXPECT_NE(by_id["stalled"].find(kStalled), std::string::npos) << by_id["stalled"];
  EXPECT_EQ(mock_.Requests().size(), 2u);
}

}  // namespace
}  // namespace zv::transport
