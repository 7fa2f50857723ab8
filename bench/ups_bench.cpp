// UPS rating: one rate request end to end against the loopback mock carrier
// (decode, build, exchange, parse, encode), and the rate answer parser alone
// on the recorded rate answer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "api/dispatch.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"
#include "ups/carrier.h"
#include "ups_shop_answer.h"
#include "xml/xml.h"

namespace {

const std::string kRateRequest = zv::bench::UpsRateRequest("ups");

std::string RateAnswer() { return zv::test::Fixture("ups/fixtures/rate_single_service.xml"); }

void BM_UpsRateEndToEnd(benchmark::State& state) {
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "ups");
  const std::string answer = RateAnswer();
  mock.SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = answer});
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    if (out.find("\"service_code\": \"03\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
    mock.Clear();  // keep the recorded requests from piling up
  }
}
BENCHMARK(BM_UpsRateEndToEnd)->Unit(benchmark::kMillisecond);

void BM_UpsRateParser(benchmark::State& state) {
  const std::string answer = RateAnswer();
  state.SetBytesProcessed(0);
  for (auto _ : state) {
    auto doc = zv::xml::Document::Parse(answer);
    auto body = doc->Root().Child("Body").Children();
    std::string err;
    auto reply = zv::ups::rating::RateResponse::Decode(body.front(), &err);
    zv::shipping::Rates rates = zv::ups::MapRateResponse(*reply);
    benchmark::DoNotOptimize(rates);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_UpsRateParser)->Unit(benchmark::kMicrosecond);

}  // namespace
