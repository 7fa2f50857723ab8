// Purolator estimating: one rate request end to end against the loopback mock
// carrier (decode, build, SOAP exchange, parse, encode), and the estimate
// reader and mapping alone on the recorded full-estimate answer.
#include <benchmark/benchmark.h>

#include <string>

#include "api/dispatch.h"
#include "helpers/log.h"
#include "purolator/purolator.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"

namespace {

const char* kRateRequest = R"({
  "carrier": "purolator", "action": "getallrates",
  "params": {
    "username": "user", "password": "secret", "account_number": "9999999999",
    "service": "PurolatorExpress", "weight_unit": "lb", "pickup_type": "DropOff", "shipper": "Acme",
    "ship_addr1": "100 Main St", "ship_city": "Toronto", "ship_state": "ON", "ship_country": "CA",
    "ship_code": "M5V3L9", "to_name": "Jane", "to_addr1": "2 Granville St", "to_city": "Vancouver",
    "to_state": "BC", "to_country": "CA", "to_code": "V6C1T2", "packages": [{"weight": 2.5}]
  }
})";

std::string EstimateAnswer() { return zv::test::Fixture("purolator/fixtures/estimate_full.xml"); }

void BM_PurolatorRateEndToEnd(benchmark::State& state) {
  zv::log::Discard();  // the estimating client logs every envelope
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "purolator");
  mock.SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = EstimateAnswer()});
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    if (out.find("\"service_code\": \"PurolatorGround\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
    mock.Clear();
  }
}
BENCHMARK(BM_PurolatorRateEndToEnd)->Unit(benchmark::kMillisecond);

void BM_PurolatorEstimateReader(benchmark::State& state) {
  const std::string answer = EstimateAnswer();
  for (auto _ : state) {
    auto doc = zv::xml::Document::Parse(answer);
    zv::purolator::GetFullEstimateResponseContainer reply;
    auto err = reply.Decode(doc->Root().Child("Body").Children().front());
    zv::shipping::Rates rates = zv::purolator::MapFullEstimate(reply);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(rates);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_PurolatorEstimateReader)->Unit(benchmark::kMicrosecond);

}  // namespace
