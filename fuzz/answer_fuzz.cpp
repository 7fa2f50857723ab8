// Feeds arbitrary carrier answers to every operation of every carrier
// adapter: the first two bytes pick a request (each example request of the
// explorer, and a request full of parameters for every carrier and action),
// the rest are the answers its exchanges receive (fuzz/support/answers.h).
// The whole engine runs as for a caller: request decoding, the adapter's
// wire request, the SOAP envelope and fault rules or the carrier's own answer
// reading, the mapping to the response record, the envelope with the
// recorded (masked) exchanges, and the history.
//
// Checked on every input: the envelope is valid UTF-8 JSON with a code; no
// credential of the request appears in it or in the history unless the
// answers themselves hold it; no adapter throws; an operation whose every
// exchange failed in transport reports a failure (code or errors).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "api/carriers.h"
#include "api/dispatch.h"
#include "api/history.h"
#include "examples/examples.h"
#include "fuzz/support/answers.h"
#include "fuzz/support/fail.h"
#include "helpers/log.h"
#include "helpers/helpers.h"

namespace {

struct Case {
  std::string carrier;  // lower case
  std::string action;   // lower case
  std::string request;
  std::vector<std::string> secrets;  // credential values that must stay masked
};

constexpr const char* kActions[] = {"Track",         "GetAllRates",   "SubmitShipment", "AddressValidate",
                                    "VoidShipment",  "TimeInTransit", "PickupRate",     "CreatePickup",
                                    "PickupStatus",  "CancelPickup",  "GetSubscription", "PurchasePostage",
                                    "CreateManifest", "FindLocations", "AccountInfo"};

constexpr const char* kPassword = "Fz-Secret-Pw-93";
constexpr const char* kKey = "Fz-Key-Secret-77";

// Parameters enough for every operation to reach its exchange.
constexpr const char* kFullParams = R"zv("debug": true,
    "username": "fzuser", "password": "Fz-Secret-Pw-93", "key": "Fz-Key-Secret-77",
    "license": "FZLICENSE1", "userid": "FZUSERID1", "account_number": "123456789",
    "meter_number": "7654321", "freight_account_number": "F12345", "service": "GROUND",
    "shipper": "Sample Outfitters", "ship_name": "Pat Sender", "ship_contact": "Pat Sender",
    "ship_addr1": "100 Harbor Way", "ship_addr2": "Suite 5", "ship_city": "Springfield", "ship_state": "IL",
    "ship_code": "62701", "ship_country": "US", "ship_phone": "2175550100", "ship_email": "pat@example.com",
    "to_name": "Lee Receiver", "to_company": "Receiver Co", "to_attention_name": "Lee",
    "to_addr1": "1 Main St", "to_addr2": "Floor 2", "to_city": "Madison", "to_state": "WI",
    "to_code": "53703", "to_country": "US", "to_phone": "6085550100", "to_email": "lee@example.com",
    "from_name": "Pat Sender", "from_addr1": "100 Harbor Way", "from_city": "Springfield",
    "from_state": "IL", "from_code": "62701", "from_country": "US",
    "pickup_company_name": "Sample Outfitters", "pickup_contact_name": "Pat", "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield", "pickup_state": "IL", "pickup_code": "62701", "pickup_country": "US",
    "pickup_phone": "2175550100", "pickup_date": "2026-12-28", "ready_time": "09:00", "close_time": "17:00",
    "pickup_location": "Front desk", "pickup_quantity": 1, "pickup_total_weight": 5, "pickup_id": "PU123",
    "pickup_type": "01", "ship_date": "2026-12-28", "weight": 5, "weight_unit": "LBS", "length": 10,
    "width": 8, "height": 6, "length_unit": "IN", "currency": "USD", "customs_value": 25,
    "tracking_number": "1Z999AA10123456784", "shipment_id": "SHP123456", "shipment_ids": ["SHP1", "SHP2"],
    "begin_date": "2026-12-01", "end_date": "2026-12-28", "subscription_name": "fz", "radius": 10,
    "results_requested": 5, "amount": 10, "image_type": "PNG", "label_image_format": "PNG",
    "packaging_type": "02", "customer_classification": "01", "dropoff_type": "REGULAR_PICKUP",
    "packages": [{"weight": 5, "length": 10, "width": 8, "height": 6, "insured_value": 20,
                  "reference_code": "PO", "reference_value": "A1"}],
    "customs": [{"customs_description": "Shirt", "customs_quantity": 2, "customs_weight": 1,
                 "customs_value": 12.5, "customs_origin_country": "US", "customs_hs_tariff": "610910"}],
    "notify": [{"email": "n@example.com", "type": "ship"}])zv";

std::vector<Case> MakeCases() {
  std::vector<Case> cases;
  // The explorer's examples, with the debug block on so the recorded
  // exchanges reach the envelope. Batches run their items on threads and
  // would share one answer queue; they are left to the request target.
  for (const auto& [name, text] : zv::examples::ExampleRequests()) {
    if (text.find("\"batch\"") != std::string::npos) continue;
    std::string request = text;
    const size_t params = request.find("\"params\": {");
    if (params == std::string::npos) continue;
    request.insert(params + 11, "\"debug\": true, ");
    rapidjson::Document doc;
    doc.Parse(request.data(), request.size());
    if (!doc.IsObject() || !doc.HasMember("carrier") || !doc["carrier"].IsString() || !doc.HasMember("action") ||
        !doc["action"].IsString())
      continue;
    cases.push_back({zv::helpers::ToLower(doc["carrier"].GetString()), zv::helpers::ToLower(doc["action"].GetString()),
                     std::move(request), {"YOUR_PASSWORD"}});
  }
  for (const auto& [carrier, factory] : zv::api::CarrierTable()) {
    for (const char* action : kActions) {
      std::string request = "{\"carrier\": \"" + carrier + "\", \"action\": \"" + action + "\", \"params\": {" +
                            kFullParams + "}}";
      cases.push_back({carrier, zv::helpers::ToLower(action), std::move(request), {kPassword, kKey}});
    }
  }
  return cases;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = MakeCases();
  return cases;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Cases();
  // The seed script asks which request each selector picks; "exchanges"
  // adds how many exchanges each makes when no answer comes (0: the
  // operation never reaches its carrier).
  if (const char* list = std::getenv("ZV_FUZZ_LIST_CASES")) {
    const bool count = std::string_view(list) == "exchanges";
    zv::log::Discard();
    for (size_t i = 0; i < Cases().size(); ++i) {
      std::printf("%zu\t%s\t%s", i, Cases()[i].carrier.c_str(), Cases()[i].action.c_str());
      if (count) {
        zv::fuzz::QueueAnswers("\x80");
        (void)zv::api::DoRequest(Cases()[i].request);
        std::printf("\t%zu\t%.90s", zv::fuzz::ExchangesMade(), Cases()[i].request.c_str());
      }
      std::printf("\n");
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::vector<Case>& cases = Cases();
  const Case& c = cases[((size_t{data[0]} << 8) | data[1]) % cases.size()];
  const std::string_view answers(reinterpret_cast<const char*>(data) + 2, size - 2);
  zv::fuzz::QueueAnswers(answers);
  zv::log::CaptureForTest(true);

  const std::string out = zv::api::DoRequest(c.request);
  const std::string log = zv::log::CapturedForTest();
  // For looking at one input: ZV_FUZZ_SHOW=1 answer_fuzz FILE.
  if (std::getenv("ZV_FUZZ_SHOW")) std::printf("%s\n%s\n%s\n", c.request.c_str(), log.c_str(), out.c_str());

  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseValidateEncodingFlag>(out.data(), out.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("meta") || !doc["meta"].IsObject() ||
      !doc["meta"].HasMember("code"))
    zv::fuzz::Fail("envelope is not a JSON object with meta.code", out);
  const int64_t code = doc["meta"]["code"].GetInt64();

  // An operation that throws is caught by the engine and answered as an
  // "internal error" (unless a carrier's own message says so).
  const rapidjson::Value& meta = doc["meta"];
  if (meta.HasMember("error_message") && meta["error_message"].IsString() &&
      std::string_view(meta["error_message"].GetString()).starts_with("internal error") &&
      answers.find("internal error") == std::string_view::npos)
    zv::fuzz::Fail("an operation threw", out);

  const std::vector<zv::api::HistoryRecord> recent = zv::api::RecentHistory(1);
  for (const std::string& secret : c.secrets) {
    if (answers.find(secret) != std::string_view::npos) continue;
    if (out.find(secret) != std::string::npos) zv::fuzz::Fail("a credential reached the envelope", out);
    if (log.find(secret) != std::string::npos) zv::fuzz::Fail("a credential reached the log", log);
    for (const auto& r : recent) {
      std::string all = r.Request + r.Response;
      for (const auto& t : r.Transactions) all += t.Request + t.Response + t.URL;
      if (all.find(secret) != std::string::npos) zv::fuzz::Fail("a credential reached the history", all);
    }
  }

  // A failure is reported by the code or by the response record's errors.
  if (zv::fuzz::ExchangesMade() > 0 && zv::fuzz::ExchangesAnswered() == 0 && code == 200) {
    const rapidjson::Value& data = doc.HasMember("data") ? doc["data"] : doc["meta"];
    const bool listed = data.IsObject() && data.HasMember("errors") && data["errors"].IsArray() &&
                        !data["errors"].Empty();
    if (!listed) zv::fuzz::Fail("no exchange was answered, yet the operation succeeded", out);
  }
  return 0;
}
