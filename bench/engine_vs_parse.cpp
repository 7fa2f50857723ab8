// The engine's own cost of one UPS rate request against the cost of merely
// parsing the bytes it reads with RapidJSON and pugixml.
//
// Engine: DoRequest on a UPS rate request (decode the request JSON, route
// it, build the rate request and its SOAP envelope as sent and as recorded,
// read a 34 KB rate answer through the SOAP client's answer reading and the
// UPS answer records, map the rates, encode the response envelope, record
// the history entry). The carrier is the UPS adapter's own code with the
// network exchange replaced by the recorded answer.
// Baseline: RapidJSON parsing the same JSON bytes (the request and the
// response) and pugixml parsing the same XML bytes (the envelope sent and the
// answer).
//
// Both run in interleaved rounds; the ratio printed is the median of the
// rounds' ratios (engine time / baseline time per request).
//
//   engine_vs_parse [ROUNDS [REQUESTS_PER_ROUND]]     (15, 300)
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "api/carriers.h"
#include "api/dispatch.h"
#include "soap/client.h"
#include "tests/support/paths.h"
#include "ups/carrier.h"
#include "ups/ups.h"
#include "ups_shop_answer.h"

namespace {

const std::string kRateRequest = zv::bench::UpsRateRequest("ups_local");

// The envelope as sent, kept from the first request for the baseline.
std::string g_envelope;

const std::string& Answer() {
  static const std::string answer = zv::bench::ShopAnswer();
  return answer;
}

// The UPS adapter's rate operation with the recorded answer in place of the
// network exchange; everything else is the adapter's and the SOAP client's.
class LocalUps : public zv::ups::Carrier {
 public:
  zv::shipping::OpResult GetAllRates() override {
    SetDefaults();
    const zv::shipping::Params& p = request().Params;
    const zv::ups::SOAPService& service = zv::ups::kRateService;
    zv::soap::SOAPClient client(zv::ups::EndpointURL(service.EndpointPath, p.DebugMode), service.Profile);
    client.soapHeader = zv::ups::SecurityHeader(p);
    const std::string content = zv::ups::BuildRateRequest(p).Compact();
    std::string sent = client.BuildEnvelope(content, false);
    std::string recorded = client.BuildEnvelope(content, true);
    if (g_envelope.empty()) g_envelope = sent;
    auto http = client.BuildHttpRequest(zv::ups::SOAPAction(service.ActionPath), std::move(sent));
    zv::transport::HttpResponse resp;
    resp.StatusCode = 200;
    resp.Body = Answer();
    std::optional<zv::ups::rating::RateResponse> reply;
    auto err = client.DecodeAnswer(resp, [&](const zv::xml::Node& node) -> std::optional<std::string> {
      std::string why;
      reply = zv::ups::rating::RateResponse::Decode(node, &why);
      if (!reply) return why;
      return std::nullopt;
    });
    zv::shipping::OpResult res;
    if (err || !reply || http.Body.empty() || recorded.empty()) {
      res.Err = "the recorded answer was not read";
      return res;
    }
    res.Response.Transactions.push_back(client.LastTransaction(std::chrono::nanoseconds(0)));
    res.Response.Data = zv::ups::MapRateResponse(*reply);
    return res;
  }
};

double SecondsOf(const std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const int per_round = argc > 2 ? std::atoi(argv[2]) : 300;
  if (rounds <= 0 || per_round <= 0) {
    std::fprintf(stderr, "usage: engine_vs_parse [ROUNDS [REQUESTS_PER_ROUND]]\n");
    return 2;
  }
  zv::api::AddCarrierForTesting("ups_local", [] { return std::unique_ptr<zv::shipping::Carrier>(new LocalUps()); });
  const std::string request = kRateRequest;
  const std::string& answer = Answer();

  // One request first: it must come back with every service rated.
  const std::string out = zv::api::DoRequest(request);
  const std::string last_service = std::string("\"service_code\": \"") + std::end(zv::bench::kShopServices)[-1] + "\"";
  if (out.find("\"code\": 200") == std::string::npos || out.find(last_service) == std::string::npos) {
    std::fprintf(stderr, "unexpected engine answer:\n%s\n", out.c_str());
    return 1;
  }
  std::printf("request %zu bytes, envelope %zu bytes, answer %zu bytes, response %zu bytes; %d rounds of %d requests\n",
              request.size(), g_envelope.size(), answer.size(), out.size(), rounds, per_round);

  size_t sink = 0;
  std::vector<double> engine_us, parse_us, ratios;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) sink += zv::api::DoRequest(request).size();
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < per_round; ++i) {
      for (const std::string* text : {&request, &out}) {
        rapidjson::Document json;
        json.Parse(text->data(), text->size());
        sink += json.HasParseError() ? 0 : json.MemberCount();
      }
      for (const std::string* text : {static_cast<const std::string*>(&g_envelope), &answer}) {
        pugi::xml_document xml;
        pugi::xml_parse_result ok = xml.load_buffer(text->data(), text->size());
        sink += ok ? static_cast<size_t>(xml.first_child().type()) : 0;
      }
    }
    auto t2 = std::chrono::steady_clock::now();
    const double engine = SecondsOf(t1 - t0) / per_round * 1e6, parse = SecondsOf(t2 - t1) / per_round * 1e6;
    engine_us.push_back(engine);
    parse_us.push_back(parse);
    ratios.push_back(engine / parse);
    std::printf("round %2d: engine %8.1f us, parse %7.1f us, ratio %.2f\n", r + 1, engine, parse, engine / parse);
  }
  std::printf("median: engine %.1f us, parse %.1f us per request (checksum %zu)\n", Median(engine_us),
              Median(parse_us), sink);
  std::printf("ratio engine_vs_parse %.2f\n", Median(ratios));
  return 0;
}
