/*
 * Asks the carrier for rates with a client made for this one call, and returns the recorded
 * transaction with the mapped rates.
 */
#include "gso/carrier.h"
#include "gso/gso.h"

namespace zv::gso {

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  soap::SOAPClient client(EndpointURL(), soap::kGSO);
  client.Username = p.Username;
  client.Password = p.Password;
  gsows::GSOWebServiceSoap port(client);
  auto request = BuildRateRequest(p, helpers::ZonedTime::Now());
  auto start = std::chrono::steady_clock::now();
  auto reply = port.GetShippingRatesAndTimes(request);
  auto elapsed = std::chrono::steady_clock::now() - start;
  shipping::OpResult result;
  // Recorded before mapping and whatever the outcome, so failed calls show up too.
  result.Response.Transactions.push_back(client.LastTransaction(elapsed));
  result.Response.Data = MapRates(reply);
  return result;
}

}  // namespace zv::gso
