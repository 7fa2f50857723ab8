// Every carrier that sends credentials sends them over https only, and no
// error text carries a credential of the address.
#include <gtest/gtest.h>

#include <string>

#include "api/dispatch.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::transport {
namespace {

constexpr const char* kSecret = "Canary-Secret-4471";

// Puts the same secret into password, license and key, so whichever of them a carrier reads, one
// search of the response finds a leak. The params argument is spliced in after a comma: it must be
// a non-empty list of JSON members without the enclosing braces.
std::string RunWithCredentials(const std::string& carrier, const std::string& action, const std::string& params) {
  std::string response;
  test::RunAction(carrier, action,
                  std::string(R"({"username":"user","password":")") + kSecret + R"(","license":")" + kSecret +
                      R"(","key":")" + kSecret + R"(","account_number":"12345","meter_number":"1",)" + params + "}",
                  response);
  return response;
}

TEST(CarrierCredentials, PlainHttpHostIsRefusedBeforeAnythingIsSent) {
  mock::MockCarrier plain(mock::MockCarrier::Options{.Tls = false});
  plain.SetDefaultAnswer({.Status = 200, .Body = "<never/>"});
  struct Case {
    const char* carrier;
    const char* action;
    const char* params;
  } cases[] = {
      {"canada", "track", R"("tracking_number":"1234567890123456")"},
      {"purolator", "getallrates", R"("ship_code":"K1A0B1","to_code":"H2X1Y4","packages":[{"weight":2}])"},
      {"usps", "track", R"("tracking_number":"9400100000000000000000")"},
      {"usps-evs", "voidshipment", R"("tracking_number":"9400100000000000000000")"},
      {"ontrac", "track", R"("tracking_number":"C10000000000001")"},
      {"dpd", "track", R"("tracking_number":"1234567890")"},
      {"dhl", "track", R"("tracking_number":"1234567890")"},
      {"ups", "track", R"("tracking_number":"1Z999AA10123456784")"},
      {"fedex", "track", R"("tracking_number":"794887075005")"},
      {"dicom", "getallrates", R"("weight":2)"},
      {"gso", "track", R"("tracking_number":"1234567890")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carrier);
    // Both settings last for one iteration, so each carrier starts from the surrounding
    // environment. The tracking host has a variable of its own, set here too so that dpd tracking
    // also leads to the plain mock.
    auto scope = mock::PointCarrier(plain, c.carrier);
    mock::ScopedEnv tracking_host("ZV_DPD_TRACKING_HOST", plain.BaseURL());
    const std::string response = RunWithCredentials(c.carrier, c.action, c.params);
    EXPECT_NE(response.find("refusing to send credentials to a non-HTTPS address"), std::string::npos) << response;
    // The response is the whole envelope, debug information included, so this covers more than the
    // error message.
    EXPECT_EQ(response.find(kSecret), std::string::npos) << response;
  }
  // Counts connections, not requests, over all cases: the refusal has to come before a connection
  // is even opened.
  EXPECT_EQ(plain.ConnectionCount(), 0u);
}

TEST(CarrierCredentials, UnsupportedSchemeErrorShowsNoQuery) {
  mock::ScopedEnv env;
  // Both variables get the ftp address, so the result does not depend on which endpoint the
  // request picks.
  for (const char* name : {"ZV_ONTRAC_HOST", "ZV_ONTRAC_TEST_HOST"}) env.Set(name, "ftp://127.0.0.1:1");
  const std::string response = RunWithCredentials("ontrac", "track", R"("tracking_number":"C10000000000001")");
  // The search stops at the slash and would accept a query after it, so the two checks below rule
  // out the secret and the parameter name.
  EXPECT_NE(response.find("unsupported URL: ftp://127.0.0.1:1/"), std::string::npos) << response;
  EXPECT_EQ(response.find(kSecret), std::string::npos) << response;
  EXPECT_EQ(response.find("pw="), std::string::npos) << response;
}

}  // namespace
}  // namespace zv::transport
