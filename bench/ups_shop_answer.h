#pragma once
// The UPS rate request and answer the benchmarks use. The answer: about 34 KB, the recorded
// single-service answer (tests/ups/fixtures/rate_single_service.xml, see the
// README there for its source) with its RatedShipment repeated under the
// codes of other services, as a shop answer lists them.
#include <string>

#include "tests/support/paths.h"

namespace zv::bench {

// The UPS rate request the benchmarks send: two packages, negotiated rates,
// an adult signature, for the given carrier key.
inline std::string UpsRateRequest(const std::string& carrier) {
  return R"({
  "carrier": ")" + carrier + R"(", "action": "getallrates",
  "params": {
    "username": "user", "password": "secret", "key": "key", "account_number": "123456",
    "shipper": "Acme Shipping", "ship_addr1": "1 Main Street", "ship_city": "Springfield",
    "ship_state": "IL", "ship_code": "62701", "ship_country": "US",
    "to_name": "Jane Doe", "to_addr1": "22 Elm Road", "to_addr2": "Suite 4", "to_city": "Portland",
    "to_state": "OR", "to_code": "97201", "to_country": "US", "residential": true,
    "negotiated_rates": true, "signature_type": "ADULT",
    "packages": [{"weight": 2.5, "length": 10, "width": 8, "height": 4, "insured_value": 100},
                 {"weight": 12, "length": 20, "width": 10, "height": 10}]
  }
})";
}

// The service codes of ShopAnswer, the last one last.
inline constexpr const char* kShopServices[] = {"01", "02", "03", "07", "08", "11", "12",
                                                "13", "14", "54", "59", "65", "70", "71"};

inline std::string ShopAnswer() {
  const std::string one = zv::test::Fixture("ups/fixtures/rate_single_service.xml");
  const std::string open = "<rate:RatedShipment>", close = "</rate:RatedShipment>";
  const std::string code03 = "<rate:Code>03</rate:Code>";
  const size_t from = one.find(open), to = one.find(close) + close.size();
  const std::string shipment = one.substr(from, to - from);
  std::string many;
  for (const char* code : kShopServices) {
    std::string s = shipment;
    s.replace(s.find(code03), code03.size(), std::string("<rate:Code>") + code + "</rate:Code>");
    many += s + "\n         ";
  }
  return one.substr(0, from) + many + one.substr(to);
}

}  // namespace zv::bench
