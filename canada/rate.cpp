// Rate quotes for the first package: the test host in debug mode, the
// production host otherwise.
#include "canada/canadapost.h"
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  // The quote describes the first package, so a request without packages ends here, before a
  // document is built or posted.
  if (p.Packages.empty()) return shipping::OpResult{{}, std::string(kNoPackages)};

  const std::string document = RenderDocument(BuildMailingScenario(p));
  Exchange ex = PostDocument(BaseURL(p.DebugMode) + "/rs/ship/price", kRateMediaType, document, p);
  if (!ex.ok()) return shipping::OpResult{{}, ex.Error};

  shipping::OpResult out;
  out.Response.Transactions.push_back(ex.Transaction);
  shipping::Rates rates;
  // Carrier messages are collected before the quotes are read. The flag keeps an answer made of
  // messages from also being reported as unreadable.
  const bool messages = AddMessages(ex.Body, rates.Errors);
  std::string why;
  std::vector<std::string> unpriced;
  if (auto quotes = ReadPriceQuotes(ex.Body, &why, &unpriced)) {
    for (auto& r : *quotes) rates.Rates.push_back(std::move(r));
    // Services quoted without a price become one error entry beside the priced rates, so they are
    // not silently lost.
    if (!unpriced.empty()) rates.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  } else if (!messages) {
    rates.Errors.push_back(UnreadableAnswer("price-quotes", ex, why));
  }
  out.Response.Data = std::move(rates);
  return out;
}

}  // namespace zv::canada
