// One exchange with the loopback mock carrier over HTTPS: pooled (connection
// reused) and KeepAlive=false (new connection each time: a full handshake
// against a carrier that resumes no session, a resumed one against a
// carrier that does), each beside the same exchange made with bare libcurl,
// which shows what the mock and the loopback cost without our layer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "tests/mock/mock_carrier.h"
#include "transport/http.h"

namespace {

using zv::mock::MockCarrier;

MockCarrier* MakeMock(bool resumption) {
  auto* m = new MockCarrier(MockCarrier::Options{.Resumption = resumption});
  m->SetDefaultAnswer({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = std::string(2000, 'r')});
  return m;
}

MockCarrier& Mock(bool resumption = false) {
  static MockCarrier* full = MakeMock(false);
  static MockCarrier* resuming = MakeMock(true);
  return resumption ? *resuming : *full;
}

const std::string kBody = "<RateRequest>" + std::string(1500, 'q') + "</RateRequest>";

void RunOurs(benchmark::State& state, bool keep_alive, bool resumption = false) {
  MockCarrier& mock = Mock(resumption);
  zv::mock::ScopedEnv env("ZV_CA_BUNDLE", mock.CAFile());
  env.Unset("https_proxy");
  env.Unset("HTTPS_PROXY");
  zv::transport::HttpRequest r;
  r.URL = mock.URL("/rate");
  r.Headers = {{"Content-Type", "text/xml; charset=\"utf-8\""}};
  r.Body = kBody;
  r.KeepAlive = keep_alive;
  r.Replayable = true;  // a rate request: it may reuse the connection
  size_t before = mock.ConnectionCount();
  for (auto _ : state) {
    auto resp = zv::transport::Exchange(r);
    if (!resp.ok() || resp.StatusCode != 200) {
      state.SkipWithError(resp.Error.c_str());
      break;
    }
    benchmark::DoNotOptimize(resp.Body.data());
  }
  state.counters["connections"] = static_cast<double>(mock.ConnectionCount() - before);
}

void RunRaw(benchmark::State& state, bool keep_alive) {
  MockCarrier& mock = Mock();
  std::string url = mock.URL("/rate");
  std::string ca = mock.CAFile();
  std::string sink;
  auto write = +[](char* p, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(p, s * n);
    return s * n;
  };
  CURL* reused = keep_alive ? curl_easy_init() : nullptr;
  for (auto _ : state) {
    CURL* h = keep_alive ? reused : curl_easy_init();
    sink.clear();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, kBody.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(kBody.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    CURLcode rc = curl_easy_perform(h);
    if (!keep_alive) curl_easy_cleanup(h);
    if (rc != CURLE_OK) {
      state.SkipWithError(curl_easy_strerror(rc));
      break;
    }
  }
  if (reused) curl_easy_cleanup(reused);
}

void BM_Exchange_Pooled(benchmark::State& state) { RunOurs(state, true); }
void BM_Exchange_NoKeepAlive(benchmark::State& state) { RunOurs(state, false); }
void BM_Exchange_NoKeepAlive_ResumingCarrier(benchmark::State& state) { RunOurs(state, false, true); }
void BM_RawCurl_Reused(benchmark::State& state) { RunRaw(state, true); }
void BM_RawCurl_Fresh(benchmark::State& state) { RunRaw(state, false); }

BENCHMARK(BM_Exchange_Pooled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCurl_Reused)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exchange_NoKeepAlive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exchange_NoKeepAlive_ResumingCarrier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCurl_Fresh)->Unit(benchmark::kMicrosecond);

}  // namespace
