// Canada Post rating: one rate request end to end against the loopback mock
// carrier (decode, build, exchange, parse, encode), and the price-quotes
// reader alone on the recorded rate answer.
#include <benchmark/benchmark.h>

#include <string>

#include "api/dispatch.h"
#include "canada/canadapost.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"

namespace {

// Both benchmarks load the same recorded answer before their loop, so reading the file is not
// timed. The first has the mock serve it and times DoRequest on this request; the second passes it
// straight to ReadPriceQuotes, which shows how much of the whole is parsing.
const char* kRateRequest = R"({
  "carrier": "canada", "action": "getallrates",
  "params": {
    "username": "user", "password": "secret", "account_number": "1234567",
    "ship_code": "K1A0B1", "to_code": "H2X1Y4", "to_country": "CA",
    "packages": [{"weight": 2.5, "length": 10, "width": 5, "height": 3, "insured_value": 150.5}]
  }
})";

std::string RateAnswer() { return zv::test::Fixture("canada/fixtures/rate_price_quotes.xml"); }

void BM_CanadaRateEndToEnd(benchmark::State& state) {
  zv::mock::MockCarrier mock;
  // Held in a named variable so that it lasts through the loop and is destroyed before the mock it
  // was made from.
  auto scope = zv::mock::PointCarrier(mock, "canada");
  mock.SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "application/xml"}}, .Body = RateAnswer()});
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    // DoRequest reports failures as ordinary text, so without this check the loop could be timing
    // error envelopes.
    if (out.find("\"service_code\": \"DOM.XP\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
    mock.Clear();
  }
}
BENCHMARK(BM_CanadaRateEndToEnd)->Unit(benchmark::kMillisecond);

void BM_CanadaPriceQuotesReader(benchmark::State& state) {
  const std::string answer = RateAnswer();
  for (auto _ : state) {
    std::string why;
    auto rates = zv::canada::ReadPriceQuotes(answer, &why);
    benchmark::DoNotOptimize(rates);
  }
  // Total bytes parsed, for a throughput figure: 1000 iterations over 30000 bytes count as 30 MB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_CanadaPriceQuotesReader)->Unit(benchmark::kMicrosecond);

}  // namespace
