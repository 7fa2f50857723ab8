// Rate quotes: one full estimate of the first package.
#include <chrono>

#include "helpers/helpers.h"
#include "purolator/carrier.h"
#include "purolator/purolator.h"

namespace zv::purolator {

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  const std::string url = EstimatingURL(p.DebugMode);
  soap::SOAPClient client(url, soap::kPurolatorRating);
  client.auth = transport::BasicAuth{p.Username, p.Password};

  if (p.Packages.empty()) return shipping::OpResult{{}, std::string(kNoPackages)};
  const GetFullEstimateRequestContainer request = BuildFullEstimateRequest(p, helpers::ZonedTime::Now().Date());

  EstimatingServiceContract port(&client);
  const auto start = std::chrono::steady_clock::now();
  auto [answer, err] = port.GetFullEstimate(request);
  const auto took = std::chrono::steady_clock::now() - start;

  shipping::OpResult out;
  shipping::Transaction t;
  t.Request = client.LastRequest();
  t.Response = client.LastResponse();
  t.URL = url;
  t.Duration = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
  t.StatusCode = 0;
  out.Response.Transactions.push_back(std::move(t));

  if (err) {
    shipping::Rates rates;
    shipping::Error entry;
    entry.Description = err->Message;
    rates.Errors.push_back(std::move(entry));
    out.Response.Data = std::move(rates);
    out.Err = err->Message;
    return out;
  }
  out.Response.Data = MapFullEstimate(*answer);
  return out;
}

}  // namespace zv::purolator
