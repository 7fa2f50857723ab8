// The engine's own cost: DoRequest on a typical rate request routed to an
// adapter that answers without a network exchange, and decode and encode
// alone.
#include <benchmark/benchmark.h>

#include "api/carriers.h"
#include "api/dispatch.h"
#include "json/reader.h"
#include "json/writer.h"

namespace {

// Times the whole request path and two of its parts on fixed inputs. BM_DoRequest registers
// BenchCarrier under the key this text names, so DoRequest finds it in the carrier table and gets
// canned rates back. The decode benchmark reads the same text and the encode benchmark writes the
// same rates, so what they leave of the first figure is roughly routing, masking, history and the
// second decode DoRequest makes.
const char* kRateRequest = R"({
  "carrier": "bench", "action": "getallrates",
  "params": {
    "username": "user", "password": "secret", "key": "key", "account_number": "123456",
    "ship_name": "Acme Shipping", "ship_addr1": "1 Main Street", "ship_city": "Springfield",
    "ship_state": "IL", "ship_code": "62701", "ship_country": "US", "ship_phone": "5555550100",
    "to_name": "Jane Doe", "to_addr1": "22 Elm Road", "to_addr2": "Suite 4", "to_city": "Portland",
    "to_state": "OR", "to_code": "97201", "to_country": "US", "residential": true,
    "weight_unit": "LBS", "length_unit": "IN", "service": "03", "negotiated_rates": true,
    "packages": [{"weight": 2.5, "length": 10, "width": 8, "height": 4, "insured_value": 100},
                 {"weight": 12, "length": 20, "width": 10, "height": 10}]
  }
})";

zv::shipping::Rates SampleRates() {
  zv::shipping::Rates rates;
  for (int i = 0; i < 8; ++i) {
    zv::shipping::Rate r;
    r.Desc = "UPS Service " + std::to_string(i);
    r.Rate = 12.34 + i;
    r.NegotiatedRate = 10.5 + i;
    r.Currency = "USD";
    r.ServiceCode = "0" + std::to_string(i);
    r.EstDeliveryTime = "2017-04-07T23:00:00-00:00";
    r.RateDetail.push_back({1.25, "USD", "FUEL SURCHARGE"});
    r.RateDetail.push_back({11.09, "USD", "TRANSPORTATION"});
    rates.Rates.push_back(r);
  }
  return rates;
}

class BenchCarrier : public zv::shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  zv::shipping::Request r_;
};
// GetAllRates never reads this copy, but making it is part of the time measured.
void BenchCarrier::New(const zv::shipping::Request& r) { r_ = r; }
zv::shipping::OpResult BenchCarrier::GetAllRates() {
  zv::shipping::OpResult res;
  // The rates are built anew for each request, so BM_DoRequest includes that cost while
  // BM_EncodeRates does not.
  res.Response.Data = SampleRates();
  return res;
}
// Defines the remaining operations with an empty answer, so that the class is complete; only
// GetAllRates carries data.
#define ZV_EMPTY(op) \
  zv::shipping::OpResult BenchCarrier::op() { return zv::shipping::EmptyAnswer(); }
ZV_EMPTY(AccountInfo) ZV_EMPTY(CancelPickup) ZV_EMPTY(CreateManifest) ZV_EMPTY(CreatePickup)
ZV_EMPTY(FindLocations) ZV_EMPTY(GetSubscription) ZV_EMPTY(PickupRate) ZV_EMPTY(PickupStatus)
ZV_EMPTY(PurchasePostage) ZV_EMPTY(SubmitShipment) ZV_EMPTY(TimeInTransit) ZV_EMPTY(Track)
ZV_EMPTY(ValidateAddress) ZV_EMPTY(VoidShipment)

void BM_DoRequest(benchmark::State& state) {
  // The benchmark library may call this function several times while it settles the iteration
  // count; adding the key again just replaces the same entry.
  zv::api::AddCarrierForTesting("bench", [] { return std::unique_ptr<zv::shipping::Carrier>(new BenchCarrier()); });
  for (auto _ : state) benchmark::DoNotOptimize(zv::api::DoRequest(kRateRequest));
}
BENCHMARK(BM_DoRequest);

void BM_DecodeRequest(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh record each time, so no iteration decodes over values left by the one before.
    zv::shipping::Request r;
    benchmark::DoNotOptimize(zv::json::Decode(kRateRequest, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DecodeRequest);

void BM_EncodeRates(benchmark::State& state) {
  auto rates = SampleRates();
  for (auto _ : state) benchmark::DoNotOptimize(zv::json::Encode(rates));
}
BENCHMARK(BM_EncodeRates);

}  // namespace
