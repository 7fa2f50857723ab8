// Every adapter that turns a weight or a count given as a number into a whole
// number for the carrier refuses a value that has none (negative, beyond the
// 64-bit range) before anything is sent. Each adapter's own tests hold the
// finer cases; this table holds them side by side.
#include <gtest/gtest.h>

#include <string>

#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::test {
namespace {

TEST(OutOfRange, RefusedBeforeAnythingIsSentByEveryAdapterThatConverts) {
  mock::MockCarrier carrier;
  carrier.SetDefaultAnswer({.Status = 500, .Body = "nothing should reach the carrier"});
  mock::ScopedEnv env("ZV_CA_BUNDLE", carrier.CAFile());
  for (const char* host : {"ZV_USPS_HOST", "ZV_USPS_TEST_HOST", "ZV_USPS_SECURE_HOST", "ZV_USPS_EVS_HOST",
                           "ZV_USPS_EVS_TEST_HOST", "ZV_DPD_HOST", "ZV_DPD_TEST_HOST", "ZV_STAMPS_HOST",
                           "ZV_STAMPS_TEST_HOST"}) {
    env.Set(host, carrier.BaseURL());
  }
  env.Set("ZV_STAMPS_INTEGRATION_ID", "integration-id");

  struct Case {
    const char* carrier;
    std::string params;
    const char* entry;
  } cases[] = {
      {"usps", R"("service":"US-PMI","customs":[{"customs_weight":1e19}])", "weight out of range"},
      {"usps", R"("service":"US-FCI","customs":[{"customs_weight":-2}])", "weight out of range"},
      {"usps-evs", R"("service":"US-PMI","packages":[{"weight":1e19}])", "weight out of range"},
      {"usps-evs", R"("service":"US-EMI","customs":[{"customs_weight":1e300}])", "weight out of range"},
      {"dpd", R"("weight":1e300)", "weight out of range"},
      {"dpd", R"("packages":[{"weight":5},{"weight":-2}])", "weight out of range"},
      {"stamps", R"("ship_country":"US","to_country":"CA","customs":[{"customs_quantity":1e19}],)"
                 R"("packages":[{"weight":1}])",
       "customs quantity out of range"},
      {"stamps", R"("ship_country":"US","to_country":"CA","customs":[{"customs_quantity":-1}],)"
                 R"("packages":[{"weight":1}])",
       "customs quantity out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.carrier) + " " + c.params);
    std::string text;
    auto d = RunAction(c.carrier, "submitshipment",
                       R"({"debug":true,"username":"u","password":"p",)" + c.params + "}", text);
    EXPECT_EQ(Code(d), 200) << text;
    ASSERT_TRUE(Data(d).IsObject()) << text;
    ASSERT_TRUE(Data(d)["errors"].IsArray()) << text;
    ASSERT_EQ(Data(d)["errors"].Size(), 1u) << text;
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), c.entry);
    EXPECT_EQ(TxnCount(d), 0u) << text;
    EXPECT_TRUE(carrier.Requests().empty()) << carrier.Requests()[0].Path;
  }
}

}  // namespace
}  // namespace zv::test
