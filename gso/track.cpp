/*
 * Sends one tracking request through a client made for this call. The answer holds the recorded
 * transaction and the errors MapTrack finds, and no tracking details.
 */
#include "gso/carrier.h"
#include "gso/gso.h"

namespace zv::gso {

shipping::OpResult Carrier::Track() {
  const shipping::Params p = request_.Params;
  // Tracking is sent without the user name and password.
  soap::SOAPClient client(EndpointURL(), soap::kGSO);
  gsows::GSOWebServiceSoap port(client);
  auto start = std::chrono::steady_clock::now();
  auto reply = port.TrackShipment(BuildTrackRequest(p));
  auto elapsed = std::chrono::steady_clock::now() - start;
  shipping::OpResult result;
  result.Response.Transactions.push_back(client.LastTransaction(elapsed));
  result.Response.Data = MapTrack(reply);
  return result;
}

}  // namespace zv::gso
