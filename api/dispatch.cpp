#include "api/dispatch.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "api/carriers.h"
#include "api/history.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "json/writer.h"

namespace zv::api {
namespace {

using shipping::OpResult;

BuildInfo& Build() {
  static BuildInfo info;
  return info;
}

// The response envelope.
struct Meta {
  int64_t Code = 200;
  std::string ErrorMessage;
  std::optional<shipping::DebugInformation> DebugInformation;
  static const json::Fields<Meta>& JsonFields() {
    static const json::Fields<Meta> f = {
        ZV_FIELD(Meta, Code, "code"),
        ZV_FIELD(Meta, ErrorMessage, "error_message"),
        ZV_FIELD_OMIT(Meta, DebugInformation, "debug_information"),
    };
    return f;
  }
};

struct APIResponse {
  ::zv::api::Meta Meta;
  json::AnyData Data;
  static const json::Fields<APIResponse>& JsonFields() {
    static const json::Fields<APIResponse> f = {
        ZV_FIELD(APIResponse, Meta, "meta"),
        ZV_FIELD(APIResponse, Data, "data"),
    };
    return f;
  }
};

// Encodes the envelope; one that cannot be encoded (a decimal that is not a
// finite number) becomes a code 500 envelope saying so, with null data.
std::string EncodeEnvelope(const APIResponse& env) {
  std::string why;
  if (auto text = json::Encode(env, &why)) return *text;
  log::Line("json: error encoding response: " + why);
  APIResponse fallback;
  fallback.Meta.Code = 500;
  fallback.Meta.ErrorMessage = "the response could not be encoded: " + why;
  return *json::Encode(fallback);
}

std::vector<HistoryTransaction> ToHistory(const json::List<shipping::Transaction>& list) {
  std::vector<HistoryTransaction> out;
  out.reserve(list.size());
  for (const auto& t : list)
    out.push_back({t.Request, t.Response, t.StatusCode, t.URL, std::chrono::nanoseconds(t.Duration)});
  return out;
}

// Runs one request, turning a fault inside the adapter into an error.
OpResult RouteSafely(shipping::Request request) {
  try {
    return RouteRequest(std::move(request));
  } catch (const std::exception& e) {
    log::Line(std::string("request failed: ") + e.what());
    return OpResult{{}, std::string("internal error: ") + e.what()};
  } catch (...) {
    log::Line("request failed: unknown fault");
    return OpResult{{}, std::string("internal error")};
  }
}

// Items of one batch run on at most this many threads at once.
constexpr size_t kBatchWorkers = 256;

// The "batch" list of a parsed text (key matched without regard to case, the
// last such key winning, as for every record), or nullptr.
const rapidjson::Value* BatchList(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return nullptr;
  const rapidjson::Value& root = doc;
  const rapidjson::Value* list = nullptr;
  for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
    std::string key = helpers::ToLower(std::string_view(it->name.GetString(), it->name.GetStringLength()));
    if (key == "batch") list = &it->value;
  }
  return list;
}

// text is kept for the history; list is its parsed, non-empty "batch" array.
std::string DoBatchRequest(std::string_view text, const rapidjson::Value& list) {
  APIResponse env;
  json::List<shipping::BatchResp> results;
  results.MakePresent();
  HistoryRecord record;
  record.Request = MaskRequestText(text);
  std::mutex mu;  // guards env.Meta, results and record together

  // Each item is read on its own, so that an item whose params hold a value
  // of the wrong type fails alone.
  std::vector<shipping::BatchReq> items(list.Size());
  std::vector<std::optional<std::string>> bad(items.size());
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    json::Reader r;
    json::ReadRecord(items[i], json::Node{list[i]}, r);
    if (r.mismatch()) bad[i] = "Invalid JSON - " + *r.mismatch();
  }

  auto run_item = [&](size_t i) {
    auto& item = items[i];
    OpResult res;
    if (bad[i]) {
      res.Err = bad[i];
    } else {
      const std::string carrier = item.Request.Carrier;
      item.Request = shipping::SetEnvVars(carrier, std::move(item.Request));
      res = RouteSafely(item.Request);
    }
    std::lock_guard lock(mu);
    if (res.Err) {
      env.Meta.Code = 500;
      if (env.Meta.ErrorMessage.empty()) env.Meta.ErrorMessage = *res.Err;
    }
    results.push_back(shipping::BatchResp{item.RequestID, std::move(res.Response.Data)});
    auto txs = ToHistory(res.Response.Transactions);
    record.Transactions.insert(record.Transactions.end(), txs.begin(), txs.end());
  };

  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < items.size(); i = next++) run_item(i);
  };
  std::vector<std::thread> threads;
  size_t want = std::min(items.size(), kBatchWorkers);
  for (size_t k = 0; k < want; ++k) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error& e) {
      // Items left over are taken by the workers already running (or by
      // this thread below), so none is lost.
      log::Line(std::string("batch: cannot start a worker: ") + e.what());
      break;
    }
  }
  if (threads.empty()) worker();
  for (auto& t : threads) t.join();

  env.Data = std::move(results);
  std::string out = EncodeEnvelope(env);
  record.Response = out;
  AppendHistory(std::move(record));
  return out;
}

}  // namespace

void SetBuildInfo(BuildInfo info) { Build() = std::move(info); }
const BuildInfo& GetBuildInfo() { return Build(); }

OpResult RouteRequest(shipping::Request request) {
  const std::string action = helpers::ToLower(request.Action);
  const std::string carrier = helpers::ToLower(request.Carrier);
  const auto& table = CarrierTable();
  auto it = table.find(carrier);
  if (it == table.end()) return OpResult{{}, std::string("Unsupported carrier")};
  if (request.Params.Test) request.Params.DebugMode = true;
  std::unique_ptr<shipping::Carrier> c = it->second();
  c->New(request);
  using Op = OpResult (shipping::Carrier::*)();
  static const std::map<std::string, Op, std::less<>> actions = {
      {"track", &shipping::Carrier::Track},
      {"getallrates", &shipping::Carrier::GetAllRates},
      {"submitshipment", &shipping::Carrier::SubmitShipment},
      {"addressvalidate", &shipping::Carrier::ValidateAddress},
      {"voidshipment", &shipping::Carrier::VoidShipment},
      {"timeintransit", &shipping::Carrier::TimeInTransit},
      {"pickuprate", &shipping::Carrier::PickupRate},
      {"createpickup", &shipping::Carrier::CreatePickup},
      {"pickupstatus", &shipping::Carrier::PickupStatus},
      {"cancelpickup", &shipping::Carrier::CancelPickup},
      {"getsubscription", &shipping::Carrier::GetSubscription},
      {"purchasepostage", &shipping::Carrier::PurchasePostage},
      {"createmanifest", &shipping::Carrier::CreateManifest},
      {"findlocations", &shipping::Carrier::FindLocations},
      {"accountinfo", &shipping::Carrier::AccountInfo},
  };
  auto op = actions.find(action);
  if (op == actions.end()) return OpResult{{}, std::string("Unsupported carrier action")};
  return (c.get()->*(op->second))();
}

namespace {
std::string DoRequestUnguarded(std::string_view text);
}  // namespace

std::string DoRequest(std::string_view text) {
  try {
    return DoRequestUnguarded(text);
  } catch (const std::exception& e) {
    // Out of memory and the like: still answer an envelope.
    log::Line(std::string("request failed: ") + e.what());
    return "{\n  \"meta\": {\n    \"code\": 500,\n    \"error_message\": \"internal error\"\n  },\n  \"data\": null\n}";
  }
}

namespace {
std::string DoRequestUnguarded(std::string_view text) {
  // The text is parsed once; the three readings below walk the same tree.
  rapidjson::Document doc;
  std::optional<std::string> syntax = json::Parse(text, doc);
  if (!syntax) {
    const rapidjson::Value* list = BatchList(doc);
    if (list && list->IsArray() && !list->Empty()) return DoBatchRequest(text, *list);
  }

  shipping::Request first;
  std::optional<std::string> err = syntax ? syntax : json::DecodeParsed(doc, first);
  if (err) {
    APIResponse env;
    env.Meta.Code = 500;
    env.Meta.ErrorMessage = "Invalid JSON - " + *err;
    return EncodeEnvelope(env);
  }
  shipping::Request request = shipping::NewRequest(first.Carrier);
  json::DecodeParsed(doc, request);  // read once already: cannot fail now

  const bool debug = request.Params.Debug;
  OpResult res = RouteSafely(std::move(request));

  APIResponse env;
  if (res.Err) {
    env.Meta.Code = 500;
    env.Meta.ErrorMessage = *res.Err;
  }
  env.Data = res.Response.Data;
  if (debug) {
    shipping::DebugInformation dbg;
    const auto& b = GetBuildInfo();
    dbg.Version = b.Version;
    dbg.BuildHash = b.BuildHash;
    dbg.BuildTime = b.BuildTime;
    dbg.Transactions = res.Response.Transactions;
    env.Meta.DebugInformation = std::move(dbg);
  }
  std::string out = EncodeEnvelope(env);
  AppendHistory({MaskRequestText(text), out, ToHistory(res.Response.Transactions)});
  return out;
}
}  // namespace

}  // namespace zv::api
