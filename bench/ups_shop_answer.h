#pragma once
// The UPS rate answer the benchmarks use: about 34 KB, the recorded
// single-service answer (tests/ups/fixtures/rate_single_service.xml, see the
// README there for its source) with its RatedShipment repeated under the
// codes of other services, as a shop answer lists them.
#include <string>

#include "tests/support/paths.h"

namespace zv::bench {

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
