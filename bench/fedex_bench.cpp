// FedEx rating: one rate request end to end against the loopback mock
// carrier (decode, build, exchange, parse, encode), and the rate reply parser
// alone on the largest recorded rate reply (namespace rewritten to rate v18).
#include <benchmark/benchmark.h>

#include <string>

#include "api/dispatch.h"
#include "fedex/carrier.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace {

const char* kRateRequest = R"({
  "carrier": "fedex", "action": "getallrates",
  "params": {
    "key": "key", "password": "secret", "account_number": "510087020", "meter_number": "118785166",
    "ship_addr1": "1 Main Street", "ship_city": "Montreal", "ship_state": "QC", "ship_code": "H3Z2Y7",
    "ship_country": "CA", "to_addr1": "22 Elm Road", "to_city": "Vancouver", "to_state": "BC",
    "to_code": "V6M2V9", "to_country": "CA", "ship_date": "2021-06-17",
    "packages": [{"weight": 2.5, "length": 10, "width": 8, "height": 4, "insured_value": 100},
                 {"weight": 12, "length": 20, "width": 10, "height": 10}]
  }
})";

std::string RateAnswer() {
  std::string text = zv::test::Fixture("fedex/fixtures/rate_multiple_services.xml");
  const std::string from = "http://fedex.com/ws/rate/v28", to = "http://fedex.com/ws/rate/v18";
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

void BM_FedexRateEndToEnd(benchmark::State& state) {
  zv::mock::MockCarrier mock;
  auto scope = zv::mock::PointCarrier(mock, "fedex");
  mock.SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = RateAnswer()});
  for (auto _ : state) {
    std::string out = zv::api::DoRequest(kRateRequest);
    if (out.find("\"service_code\": \"FEDEX_GROUND\"") == std::string::npos) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(out);
    mock.Clear();
  }
}
BENCHMARK(BM_FedexRateEndToEnd)->Unit(benchmark::kMillisecond);

void BM_FedexRateParser(benchmark::State& state) {
  const std::string answer = RateAnswer();
  const zv::helpers::ZonedTime now = zv::helpers::ZonedTime::Now();
  for (auto _ : state) {
    auto doc = zv::xml::Document::Parse(answer);
    auto body = doc->Root().Child("Body").Children();
    std::string err;
    auto reply = zv::fedex::rating::RateReply::Decode(body.front(), &err);
    if (!reply) {
      state.SkipWithError(err.c_str());
      break;
    }
    zv::shipping::Rates rates = zv::fedex::MapRateReply(*reply, false, now);
    benchmark::DoNotOptimize(rates);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_FedexRateParser)->Unit(benchmark::kMicrosecond);

}  // namespace
