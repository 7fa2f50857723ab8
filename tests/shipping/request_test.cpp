/*
 * Checks how a shipping request takes its credentials from environment variables and how its JSON
 * fields are declared and decoded. A variable's name is ZV_, the carrier in capitals with hyphens
 * as underscores, and the field; its value goes into a field that the request left empty. The
 * environment is shared by the whole process, so a test must remove what it sets or later tests
 * would see it. The last test checks the field tables for duplicates and decodes one nested
 * document through them.
 */
#include <gtest/gtest.h>

#include <set>

#include "json/reader.h"
#include "shipping/env.h"
#include "shipping/request.h"

namespace zv::shipping {
namespace {

// Removes the variables it set when the test ends, also after a failed ASSERT. It unsets them and
// does not bring back a value they had before.
struct EnvGuard {
  std::vector<std::string> names;
  void Set(const std::string& n, const std::string& v) {
    env::Set(n, v);
    names.push_back(n);
  }
  ~EnvGuard() {
    for (auto& n : names) env::Unset(n);
  }
};

TEST(SetEnvVars, FillsEmptyCredentialFieldsOnly) {
  EnvGuard g;
  g.Set("ZV_UPS_ACCOUNT_NUMBER", "A1");
  g.Set("ZV_UPS_METER_NUMBER", "M1");
  g.Set("ZV_UPS_USERNAME", "U1");
  g.Set("ZV_UPS_PASSWORD", "P1");
  g.Set("ZV_UPS_LICENSE", "L1");
  g.Set("ZV_UPS_KEY", "K1");
  g.Set("ZV_UPS_PROXY_HOST", "proxy");
  g.Set("ZV_UPS_PROXY_PORT", "8080");
  // This variable is set but not read: Userid stays empty below.
  g.Set("ZV_UPS_USERID", "never");
  Request r = NewRequest("ups");
  EXPECT_EQ(r.Params.AccountNumber, "A1");
  EXPECT_EQ(r.Params.MeterNumber, "M1");
  EXPECT_EQ(r.Params.Username, "U1");
  EXPECT_EQ(r.Params.Password, "P1");
  EXPECT_EQ(r.Params.License, "L1");
  EXPECT_EQ(r.Params.Key, "K1");
  EXPECT_EQ(r.Params.ProxyHost, "proxy");
  EXPECT_EQ(r.Params.ProxyPort, 8080);
  EXPECT_EQ(r.Params.Userid, "");
  EXPECT_EQ(r.Carrier, "");
  Request given;
  given.Params.Password = "mine";
  // A port other than 0 counts as given and is kept; 0 is the empty state that the environment may
  // fill.
  given.Params.ProxyPort = 3128;
  Request filled = SetEnvVars("UPS", given);
  EXPECT_EQ(filled.Params.Password, "mine");
  EXPECT_EQ(filled.Params.ProxyPort, 3128);
  EXPECT_EQ(filled.Params.Key, "K1");
}

TEST(SetEnvVars, CarrierNamesAndPorts) {
  EXPECT_EQ(EnvCarrierName("usps-evs"), "USPS_EVS");
  EXPECT_EQ(EnvCarrierName("DHL-GlobalMail"), "DHL_GLOBALMAIL");
  EXPECT_EQ(EnvCarrierName(""), "");
  EnvGuard g;
  g.Set("ZV_USPS_EVS_USERNAME", "evs-user");
  EXPECT_EQ(NewRequest("USPS-EVS").Params.Username, "evs-user");
  // The whole value must be a positive number, with an optional plus sign. Trailing letters, a
  // leading space or a negative number give 0, the same as no port.
  struct Case {
    const char* value;
    int64_t want;
  } ports[] = {{"8080", 8080}, {"letters", 0}, {"0", 0}, {"-1", 0}, {"+42", 42}, {"12x", 0}, {"", 0}, {" 1", 0}};
  for (const auto& c : ports) {
    env::Set("ZV_STAMPS_PROXY_PORT", c.value);
    EXPECT_EQ(NewRequest("stamps").Params.ProxyPort, c.want) << c.value;
  }
  env::Unset("ZV_STAMPS_PROXY_PORT");
  // The empty carrier name leaves two underscores in a row.
  g.Set("ZV__PASSWORD", "empty-carrier");
  EXPECT_EQ(NewRequest("").Params.Password, "empty-carrier");
}

TEST(RequestFields, EveryKeyIsDistinctAndListed) {
  const auto& f = Params::JsonFields();
  EXPECT_EQ(f.size(), 240u);
  // Sets drop duplicates, so a set as large as the table proves that no key or name occurs twice.
  std::set<std::string_view> keys, names;
  for (const auto& x : f) {
    keys.insert(x.key);
    names.insert(x.name);
  }
  EXPECT_EQ(keys.size(), f.size());
  EXPECT_EQ(names.size(), f.size());
  EXPECT_EQ(Package::JsonFields().size(), 22u);
  EXPECT_EQ(CustomsLine::JsonFields().size(), 26u);
  Request r;
  // Decode returns something that tests as false on success. Ship_City is written in mixed case
  // here and still reaches ShipCity.
  EXPECT_FALSE(json::Decode(R"({"params":{"pickup_id":"PID","Ship_City":"Oslo","hold_at_location":true,
      "customs":[{"customs_quantity":2.5,"number_of_packages_per_commodity":3}],
      "notify":[{"email":"a@b","type":"ship"}],"billing":[{"type":"duty","account":"X"}]}})",
                            r));
  EXPECT_EQ(r.Params.PickupID, "PID");
  EXPECT_EQ(r.Params.ShipCity, "Oslo");
  EXPECT_TRUE(r.Params.HoldAtLocation);
  ASSERT_EQ(r.Params.Customs.size(), 1u);
  EXPECT_EQ(r.Params.Customs[0].CustomsQuantity, 2.5);
  EXPECT_EQ(r.Params.Customs[0].NumberOfPackagesPerCommodity, 3);
  EXPECT_EQ(r.Params.Notify[0].Type, "ship");
  EXPECT_EQ(r.Params.Billing[0].Account, "X");
}

}  // namespace
}  // namespace zv::shipping
