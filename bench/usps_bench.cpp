// USPS Web Tools: one domestic rate request end to end against the loopback
// mock carrier (decode, build, form-encode, exchange, two reads, map,
// encode), the RateV4 parser and mapper alone on the recorded answer, and
// the service-name cleaner.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "api/dispatch.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"
#include "usps/usps.h"

namespace {

// The two packages differ on purpose of coverage: the first carries an insured_value of 20, the
// second has none, so one request takes both forms through the decoder.
const char* kRateRequest = R"({
  "carrier": "usps", "action": "getallrates",
  "params": {
    "username": "user", "ship_code": "27703", "to_code": "32821", "to_country": "US",
    "packages": [{"weight": 0.25, "length": 6, "width": 4, "height": 2, "insured_value": 20},
                 {"weight": 2, "length": 10, "width": 8, "height": 4}]
  }
})";

std::string RateAnswer() { return zv::test::Fixture("usps/fixtures/ratev4_recorded_success.xml"); }

// The mock and its answer are set up before the loop, and the timer starts only when the loop
// does, so neither the fixture read nor the start of the mock is counted.
void BM_UspsRateEndToEnd(benchmark::State& state) {
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "usps");
  zv::mock::Answer answer;
  answer.Status = 200;
  answer.Headers = {{"Content-Type", "text/xml"}};
  answer.Body = RateAnswer();
  mock.SetDefaultAnswer(answer);
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    // Without this check a changed answer or an error text would be timed as if it were a rating.
    // SkipWithError does not leave the loop by itself, hence the break.
    if (out.find("\"desc\": \"Priority Mail 2-Day\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_UspsRateEndToEnd)->Unit(benchmark::kMicrosecond);

void BM_UspsRateV4ParseAndMap(benchmark::State& state) {
  const std::string body = RateAnswer();
  for (auto _ : state) {
    std::string why;
    // The same body is read twice, first for its errors and then for its rates, and MapRateV4
    // needs both results, so the time covers both reads.
    auto error = zv::usps::ReadUSPSError(body, &why);
    auto answer = zv::usps::domestic::ParseRateV4Response(body, &why);
    if (!error || !answer) {
      state.SkipWithError(why.c_str());
      break;
    }
    auto rates = zv::usps::MapRateV4(*answer, *error, "ALL", answer->Packages.size());
    benchmark::DoNotOptimize(rates);
  }
}
BENCHMARK(BM_UspsRateV4ParseAndMap)->Unit(benchmark::kMicrosecond);

void BM_UspsSanatizeDesc(benchmark::State& state) {
  // The sample holds escaped markup and a numeric entity inside a service name.
  const std::string text = "Priority Mail Express 2-Day&lt;sup&gt;&#8482;&lt;/sup&gt; Flat Rate Envelope Hold For Pickup";
  for (auto _ : state) benchmark::DoNotOptimize(zv::usps::SanatizeUSPSDesc(text));
}
BENCHMARK(BM_UspsSanatizeDesc);

}  // namespace
