/*
 * Books a shipment with a client made for this one call, and returns the recorded transaction with
 * the mapped shipment.
 */
#include "gso/carrier.h"
#include "gso/gso.h"

namespace zv::gso {

shipping::OpResult Carrier::SubmitShipment() {
  const shipping::Params p = request_.Params;
  soap::SOAPClient client(EndpointURL(), soap::kGSO);
  client.Username = p.Username;
  client.Password = p.Password;
  gsows::GSOWebServiceSoap port(client);
  // Each call sends a newly drawn random string of 20 as tracking number.
  auto request = BuildShipmentRequest(p, helpers::RandStr(20));
  auto start = std::chrono::steady_clock::now();
  auto reply = port.SubmitShipment(request);
  auto elapsed = std::chrono::steady_clock::now() - start;
  shipping::OpResult result;
  result.Response.Transactions.push_back(client.LastTransaction(elapsed));
  result.Response.Data = MapShipment(reply);
  return result;
}

}  // namespace zv::gso
