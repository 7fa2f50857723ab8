/*
 * Checks the table of example requests against the code that has to accept them. Each text is
 * decoded with json::Decode, its keys are compared with those the shipping records declare, and
 * the request goes through api::RouteRequest to see which operation it reaches. For that step a
 * recording carrier is swapped into the carrier table and reports through the global g_called, so
 * two such calls must not overlap. The other tests pin names, counts, the batch contents and the
 * credential placeholders, which means that adding an entry also means updating expected values
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "api/carriers.h"
#include "api/dispatch.h"
#include "examples/examples.h"
#include "helpers/helpers.h"
#include "json/reader.h"
#include "json/writer.h"
#include "shipping/records.h"
#include "shipping/request.h"

namespace zv::examples {
namespace {

using Table = std::map<std::string, std::string>;

// A carrier that only notes which operation the dispatcher called.
std::string g_called;
// New drops the request, since the tests look only at which override runs. Each override passes
// its own method name to Note, and operation_of below relies on exactly these spellings.
struct RecordingCarrier : shipping::Carrier {
  // Overwrites g_called, so it holds the last operation only, and returns a value-initialised
  // OpResult as the carrier's answer.
  shipping::OpResult Note(const char* op) {
    g_called = op;
    return {};
  }
  shipping::OpResult AccountInfo() override { return Note("AccountInfo"); }
  shipping::OpResult CancelPickup() override { return Note("CancelPickup"); }
  shipping::OpResult CreateManifest() override { return Note("CreateManifest"); }
  shipping::OpResult CreatePickup() override { return Note("CreatePickup"); }
  shipping::OpResult FindLocations() override { return Note("FindLocations"); }
  shipping::OpResult GetAllRates() override { return Note("GetAllRates"); }
  shipping::OpResult GetSubscription() override { return Note("GetSubscription"); }
  void New(const shipping::Request&) override {}
  shipping::OpResult PickupRate() override { return Note("PickupRate"); }
  shipping::OpResult PickupStatus() override { return Note("PickupStatus"); }
  shipping::OpResult PurchasePostage() override { return Note("PurchasePostage"); }
  shipping::OpResult SubmitShipment() override { return Note("SubmitShipment"); }
  shipping::OpResult TimeInTransit() override { return Note("TimeInTransit"); }
  shipping::OpResult Track() override { return Note("Track"); }
  shipping::OpResult ValidateAddress() override { return Note("ValidateAddress"); }
  shipping::OpResult VoidShipment() override { return Note("VoidShipment"); }
};

// Routes one request to the recording carrier in place of its own adapter and
// gives the operation called ("" when routing failed) and the routing error.
std::pair<std::string, std::string> RouteThroughRecorder(const shipping::Request& request) {
  // The table is looked up by lower-case name. at() throws for an unknown carrier, so callers
  // check that the key exists first.
  const std::string key = helpers::ToLower(request.Carrier);
  // A copy of the factory, not a reference: the entry is about to be replaced and the copy is what
  // restores it.
  auto original = api::CarrierTable().at(key);
  api::AddCarrierForTesting(key, [] { return std::unique_ptr<shipping::Carrier>(new RecordingCarrier); });
  // Without this, a request that fails to route would report the operation of the request before
  // it.
  g_called.clear();
  auto result = api::RouteRequest(request);
  // Later requests and tests read the same table, so the carrier's own factory goes back before
  // returning.
  api::AddCarrierForTesting(key, original);
  return {g_called, result.Err.value_or("")};
}

// entry is the table name and serves failure messages; all items of a batch share it.
struct Item {
  std::string entry, text;  // text of one request (a batch item's request on its own)
};

// Every single request of the table, batch items taken apart.
std::vector<Item> AllRequests() {
  // A text that does not parse leaves doc null, so it fails IsObject and is passed on unchanged
  // for the decoding test to report. IsObject also has to come first because HasMember may only be
  // called on an object.
  std::vector<Item> items;
  for (const auto& [name, text] : ExampleRequests()) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.IsObject() && doc.HasMember("batch")) {
      for (const auto& b : doc["batch"].GetArray()) {
        items.push_back({name, ""});
        // The buffer and writer are made anew for each item: a buffer kept across items would
        // still hold the previous request's text.
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        // Writes the inner request out again as compact JSON, so its line breaks and indentation
        // differ from the table's text while keys and values stay the same.
        b["request"].Accept(w);
        items.back().text = sb.GetString();
      }
    } else {
      items.push_back({name, text});
    }
  }
  return items;
}

// Collects the JSON names a record type declares through its static JsonFields(). The key test
// therefore follows the records by itself when a field is added or renamed.
template <class T>
std::set<std::string> KeysOf() {
  std::set<std::string> keys;
  for (const auto& f : T::JsonFields()) keys.emplace(f.key);
  return keys;
}

// The expected order is the byte order of std::map. A blank (0x20) sorts before a hyphen (0x2D),
// which puts "DHL - Tracking" ahead of "DHL-PL - Label".
TEST(ExampleRequests, NamesAndOrder) {
  const Table& t = ExampleRequests();
  // Fatal on a mismatch, because begin() and rbegin() below must not be dereferenced on an empty
  // table.
  ASSERT_EQ(t.size(), 131u);
  EXPECT_EQ(t.begin()->first, "Batch Request - UPS, FedEx, USPS Rates");
  EXPECT_EQ(t.rbegin()->first, "USPS-eVS - Void");
  std::vector<std::string> names;
  for (const auto& [name, _] : t) names.push_back(name);
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("DHL - Tracking"), at("DHL-PL - Label"));
  EXPECT_LT(at("USPS - Tracking"), at("USPS-eVS - Label"));
  // The trailing blank is part of these two names. Lookups are exact, so the trimmed name must not
  // be found.
  EXPECT_EQ(t.count("Canada Post - Rates "), 1u);
  EXPECT_EQ(t.count("USPS - Label First Class Mail International "), 1u);
  EXPECT_EQ(t.count("Canada Post - Rates"), 0u);

  // Each name begins with its carrier label and " - ".
  const std::vector<std::string> labels = {"UPS", "FedEx", "USPS", "USPS-eVS", "Stamps", "Canada Post", "DHL",
                                           "DHL-PL", "DPD", "GSO", "OnTrac", "Dicom"};
  for (const auto& name : names) {
    if (name.rfind("Batch Request - ", 0) == 0) continue;
    bool labelled = false;
    // rfind with start 0 can match only at the beginning, which makes it a prefix test. With " - "
    // appended, "DHL" does not match "DHL-PL - Label"; that name needs its own label.
    for (const auto& l : labels) labelled |= name.rfind(l + " - ", 0) == 0;
    EXPECT_TRUE(labelled) << name;
  }
}

// Takes each request through three stages: decoding, a key check on the raw JSON, and routing. The
// raw text is parsed a second time because the decoded record no longer shows unknown keys.
TEST(ExampleRequests, EveryRequestDecodesWithKnownKeysAndRoutes) {
  const auto params_keys = KeysOf<shipping::Params>();
  const std::map<std::string, std::set<std::string>> list_keys = {
      {"packages", KeysOf<shipping::Package>()},
      {"customs", KeysOf<shipping::CustomsLine>()},
      {"notify", KeysOf<shipping::Notification>()},
      {"billing", KeysOf<shipping::Billing>()}};
  // Maps the lower-case action to the name RecordingCarrier notes. Lower-casing both sides would
  // not do, since "addressvalidate" has to reach ValidateAddress.
  const std::map<std::string, std::string> operation_of = {
      {"track", "Track"},
      {"getallrates", "GetAllRates"},
      {"submitshipment", "SubmitShipment"},
      {"addressvalidate", "ValidateAddress"},
      {"voidshipment", "VoidShipment"},
      {"timeintransit", "TimeInTransit"},
      {"pickuprate", "PickupRate"},
      {"createpickup", "CreatePickup"},
      {"pickupstatus", "PickupStatus"},
      {"cancelpickup", "CancelPickup"},
      {"getsubscription", "GetSubscription"},
      {"purchasepostage", "PurchasePostage"},
      {"createmanifest", "CreateManifest"},
      {"findlocations", "FindLocations"},
      {"accountinfo", "AccountInfo"}};

  for (const auto& item : AllRequests()) {
    SCOPED_TRACE(item.entry);
    shipping::Request request;
    auto err = json::Decode(item.text, request);
    ASSERT_FALSE(err.has_value()) << *err;

    // The decoder ignores keys it does not know, so a misspelt key would pass
    // unnoticed: every key must be one of the records' own.
    rapidjson::Document doc;
    doc.Parse(item.text.c_str());
    for (const auto& m : doc.GetObject()) {
      std::string k = m.name.GetString();
      EXPECT_TRUE(k == "carrier" || k == "action" || k == "params") << k;
    }
    for (const auto& m : doc["params"].GetObject()) {
      std::string k = m.name.GetString();
      EXPECT_TRUE(params_keys.count(k)) << "params key " << k;
      // Keys that hold lists of records get a second level of checking. For "packages", each
      // element's keys must be among those of shipping::Package.
      if (auto l = list_keys.find(k); l != list_keys.end()) {
        ASSERT_TRUE(m.value.IsArray()) << k;
        for (const auto& e : m.value.GetArray()) {
          for (const auto& em : e.GetObject()) EXPECT_TRUE(l->second.count(em.name.GetString())) << k << "." << em.name.GetString();
        }
      }
    }

    const std::string carrier = helpers::ToLower(request.Carrier);
    // Fatal, because RouteThroughRecorder would throw on a carrier that is not in the table.
    ASSERT_TRUE(api::CarrierTable().count(carrier)) << request.Carrier;
    auto want = operation_of.find(helpers::ToLower(request.Action));
    ASSERT_NE(want, operation_of.end()) << request.Action;
    auto [called, route_err] = RouteThroughRecorder(request);
    EXPECT_EQ(route_err, "");
    EXPECT_EQ(called, want->second);
  }
}

// The counts below add up to 130; with the one batch entry that gives the 131 names NamesAndOrder
// expects, so both tests change together when an example is added.
TEST(ExampleRequests, CarriersAndActionsAsListed) {
  // (carrier key, action key) -> number of entries; the batch apart.
  const std::map<std::pair<std::string, std::string>, int> want = {
      {{"ups", "getallrates"}, 8}, {{"ups", "submitshipment"}, 13}, {{"ups", "track"}, 1},
      {{"ups", "voidshipment"}, 1}, {{"ups", "addressvalidate"}, 1}, {{"ups", "timeintransit"}, 2},
      {{"ups", "findlocations"}, 1}, {{"ups", "pickuprate"}, 1}, {{"ups", "createpickup"}, 1},
      {{"ups", "pickupstatus"}, 1}, {{"ups", "cancelpickup"}, 1}, {{"ups", "getsubscription"}, 1},
      {{"fedex", "getallrates"}, 9}, {{"fedex", "submitshipment"}, 18}, {{"fedex", "track"}, 2},
      {{"fedex", "voidshipment"}, 1}, {{"fedex", "addressvalidate"}, 1}, {{"fedex", "timeintransit"}, 1},
      {{"fedex", "findlocations"}, 1}, {{"fedex", "createpickup"}, 2}, {{"fedex", "cancelpickup"}, 1},
      {{"fedex", "createmanifest"}, 2},
      {{"usps", "getallrates"}, 4}, {{"usps", "submitshipment"}, 4}, {{"usps", "track"}, 1},
      {{"usps", "addressvalidate"}, 1}, {{"usps", "createmanifest"}, 1},
      {{"usps-evs", "submitshipment"}, 5}, {{"usps-evs", "voidshipment"}, 1},
      {{"stamps", "getallrates"}, 3}, {{"stamps", "submitshipment"}, 5}, {{"stamps", "track"}, 1},
      {{"stamps", "voidshipment"}, 1}, {{"stamps", "addressvalidate"}, 1}, {{"stamps", "createpickup"}, 1},
      {{"stamps", "createmanifest"}, 1}, {{"stamps", "purchasepostage"}, 1}, {{"stamps", "accountinfo"}, 1},
      {{"canada", "getallrates"}, 3}, {{"canada", "submitshipment"}, 2}, {{"canada", "track"}, 1},
      {{"dhl", "getallrates"}, 3}, {{"dhl", "submitshipment"}, 3}, {{"dhl", "track"}, 1},
      {{"dhl", "timeintransit"}, 1}, {{"dhl-globalmail", "submitshipment"}, 1},
      {{"dhl-pl", "submitshipment"}, 1}, {{"dhl-pl", "track"}, 1}, {{"dhl-pl", "voidshipment"}, 1},
      {{"dpd", "track"}, 1},
      {{"gso", "getallrates"}, 1}, {{"gso", "submitshipment"}, 1}, {{"gso", "track"}, 1},
      {{"gso", "voidshipment"}, 1},
      {{"ontrac", "getallrates"}, 1}, {{"ontrac", "submitshipment"}, 1}, {{"ontrac", "track"}, 1},
      {{"ontrac", "createpickup"}, 1},
      {{"dicom", "getallrates"}, 1}};
  std::map<std::pair<std::string, std::string>, int> got;
  for (const auto& [name, text] : ExampleRequests()) {
    if (name.rfind("Batch Request", 0) == 0) continue;
    shipping::Request r;
    ASSERT_FALSE(json::Decode(text, r).has_value()) << name;
    // A pair seen for the first time starts at zero. Comparing whole maps then catches a missing
    // pair, an unexpected one and a wrong count alike.
    ++got[{helpers::ToLower(r.Carrier), helpers::ToLower(r.Action)}];
  }
  EXPECT_EQ(got, want);
}

TEST(ExampleRequests, BatchHoldsThreeRateRequests) {
  shipping::BatchRequest batch;
  const std::string& text = ExampleRequests().at("Batch Request - UPS, FedEx, USPS Rates");
  ASSERT_FALSE(json::Decode(text, batch).has_value());
  // The items are indexed below, so a wrong size has to stop the test here.
  ASSERT_EQ(batch.Batch.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"UPS Rates", "ups"}, {"USPS Rates", "usps"}, {"FedEx Rates", "fedex"}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(batch.Batch[i].RequestID, want[i].first);
    EXPECT_EQ(helpers::ToLower(batch.Batch[i].Request.Carrier), want[i].second);
    EXPECT_EQ(helpers::ToLower(batch.Batch[i].Request.Action), "getallrates");
  }
  // The FedEx item is "FedEx - Rates Negotiated".
  shipping::Request negotiated;
  ASSERT_FALSE(json::Decode(ExampleRequests().at("FedEx - Rates Negotiated"), negotiated).has_value());
  // These values show that the example really filled the record; otherwise two requests left at
  // their defaults would also encode alike.
  EXPECT_TRUE(negotiated.Params.NegotiatedRates);
  EXPECT_TRUE(negotiated.Params.Test);
  ASSERT_EQ(negotiated.Params.Packages.size(), 1u);
  EXPECT_EQ(negotiated.Params.Packages[0].Weight, 2);
  // Both sides are decoded and then encoded again, so differences in the layout of the two texts
  // do not count.
  EXPECT_EQ(json::Encode(batch.Batch[2].Request), json::Encode(negotiated));
}

// Matches lower-case substrings, so "account" also covers "account_number" and "key" covers any
// name containing it. An upper-case spelling would not match.
bool IsCredentialKey(const std::string& key) {
  for (const char* word : {"account", "password", "username", "key", "meter", "license", "userid"}) {
    if (key.find(word) != std::string::npos) return true;
  }
  return false;
}

// Walks the JSON depth first and extends path on the way, giving messages such as
// "name.params.packages[].key". Only string values are compared; other scalars end the recursion
// without a check.
void CheckPlaceholders(const rapidjson::Value& v, const std::string& path) {
  if (v.IsObject()) {
    for (const auto& m : v.GetObject()) {
      std::string key = m.name.GetString();
      if (IsCredentialKey(key) && m.value.IsString()) {
        std::string value = m.value.GetString();
        EXPECT_TRUE(value.empty() || value.rfind("YOUR_", 0) == 0) << path << "." << key << " = " << value;
      }
      CheckPlaceholders(m.value, path + "." + key);
    }
  } else if (v.IsArray()) {
    for (const auto& e : v.GetArray()) CheckPlaceholders(e, path + "[]");
  }
}

TEST(ExampleRequests, CredentialsArePlaceholders) {
  for (const auto& [name, text] : ExampleRequests()) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // A failed parse leaves a null document, which the walk would pass without checking anything.
    ASSERT_FALSE(doc.HasParseError()) << name;
    CheckPlaceholders(doc, name);
  }
}

TEST(ExampleRequests, EntriesWithoutCredentialsTakeThemFromTheEnvironment) {
  const std::set<std::string> want = {
      "UPS - Locator", "UPS - Label w/ Access Point", "UPS - Rating w/ Access Point", "UPS - Freight Rate",
      "UPS - Time in Transit International", "UPS - Label International Bill Receiver", "FedEx - Locator",
      "FedEx - Label Hold at Location", "FedEx - Rate Future Date", "FedEx - Label International",
      "FedEx - Label International w/ CI and NAFTA", "FedEx - Label International Documents Only",
      "FedEx - Label Multi-package International", "FedEx - Pickup Ground", "FedEx - Pickup Cancel",
      "USPS - Rate International", "USPS - Rate Regional", "Canada Post - Rates ", "Canada Post - Rates Insurance",
      "Canada Post - Label", "Canada Post - Rate Domestic", "DHL - Time in Transit",
      "Stamps - Create Manifest (Scan Form)", "OnTrac - Label", "OnTrac - Tracking"};
  std::set<std::string> got;
  for (const auto& [name, text] : ExampleRequests()) {
    // The batch has no "params" at its top level, and the lookup below needs one.
    if (name.rfind("Batch Request", 0) == 0) continue;
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    bool any = false;
    for (const char* k : {"username", "password", "key", "account_number", "meter_number"}) {
      // Presence alone counts: a credential key with an empty value still keeps the entry out of
      // the result.
      any |= doc["params"].HasMember(k);
    }
    if (!any) got.insert(name);
  }
  EXPECT_EQ(got, want);
  // A name listed twice above would collapse in the set; the size check shows that 25 different
  // names were given.
  ASSERT_EQ(want.size(), 25u);
}

}  // namespace
}  // namespace zv::examples
