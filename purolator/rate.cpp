// Rate quotes: one full estimate of the first package.
#include <chrono>

#include "helpers/helpers.h"
#include "purolator/carrier.h"
#include "purolator/purolator.h"

namespace zv::purolator {

// Sets up a client with the request's own credentials, sends one estimate and maps the answer.
// Without packages it returns before anything is sent, so no transaction is recorded.
shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  const std::string url = EstimatingURL(p.DebugMode);
  soap::SOAPClient client(url, soap::kPurolatorRating);
  client.auth = transport::BasicAuth{p.Username, p.Password};

  if (p.Packages.empty()) return shipping::OpResult{{}, std::string(kNoPackages)};
  const GetFullEstimateRequestContainer request = BuildFullEstimateRequest(p, helpers::ZonedTime::Now().Date());

  EstimatingServiceContract port(&client);
  // A steady clock keeps the measured time right when the system time is adjusted during the call.
  const auto start = std::chrono::steady_clock::now();
  auto [answer, err] = port.GetFullEstimate(request);
  const auto took = std::chrono::steady_clock::now() - start;

  shipping::OpResult out;
  // Recorded before the error test, so a failed call leaves its transaction too.
  out.Response.Transactions.push_back(
      client.LastTransaction(std::chrono::duration_cast<std::chrono::nanoseconds>(took)));

  if (err) {
    shipping::Rates rates;
    shipping::Error entry;
    entry.Description = err->Message;
    rates.Errors.push_back(std::move(entry));
    out.Response.Data = std::move(rates);
    // The message goes both into the rates, as an entry, and into Err.
    out.Err = err->Message;
    return out;
  }
  // CallPort fills answer whenever it reports no error, so the dereference holds.
  out.Response.Data = MapFullEstimate(*answer);
  return out;
}

}  // namespace zv::purolator
