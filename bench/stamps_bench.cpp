// Stamps: one rate quote end to end against the loopback mock carrier
// (decode, build, exchange, parse, encode), and the rate answer reader with
// the add-on pricing alone on the recorded rate answer.
#include <benchmark/benchmark.h>

#include <string>

#include "api/dispatch.h"
#include "stamps/carrier.h"
#include "tests/mock/mock_carrier.h"
#include "tests/stamps/stamps_test_util.h"
#include "xml/xml.h"

namespace {

const char* kRateRequest = R"({
  "carrier": "stamps", "action": "getallrates",
  "params": {
    "username": "user", "password": "secret", "ship_code": "90405", "to_code": "90066",
    "addons": ["US-A-RR"],
    "packages": [{"weight": 12, "length": 3, "width": 2, "height": 1, "insured_value": 100,
                  "signature_type": "DIRECT"}]
  }
})";

void BM_StampsRateEndToEnd(benchmark::State& state) {
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "stamps");
  const std::string answer = zv::stamps::test::V39Fixture("getrates_success.xml");
  mock.SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = answer});
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    if (out.find("\"service_code\": \"US-PM\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
    mock.Clear();
  }
}
BENCHMARK(BM_StampsRateEndToEnd)->Unit(benchmark::kMillisecond);

void BM_StampsRateParser(benchmark::State& state) {
  const std::string answer = zv::stamps::test::V39Fixture("getrates_success.xml");
  const std::vector<std::string> addons = {"US-A-RR", "US-A-INS", "US-A-SC"};
  for (auto _ : state) {
    auto doc = zv::xml::Document::Parse(answer);
    auto body = doc->Root().Child("Body").Children();
    std::string err;
    auto reply = zv::stamps::GetRatesResponse::Decode(body.front(), &err);
    zv::shipping::Rates rates = zv::stamps::MapRates(*reply, addons);
    benchmark::DoNotOptimize(rates);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_StampsRateParser);

}  // namespace
