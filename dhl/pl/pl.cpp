// What every DHL Poland operation shares: endpoints and the SOAP call frame.
#include "dhl/pl/carrier.h"
#include "soap/profile.h"
#include "transport/http.h"

namespace zv::dhl::pl {

// debug_mode is used twice: it picks the sandbox or production default, and it is passed on with
// the carrier key so that host settings can be applied.
std::string EndpointURL(bool debug_mode) {
  return transport::EndpointURL("dhl-pl", debug_mode, debug_mode ? dhlpl::kSandboxURL : dhlpl::kProductionURL);
}

// The body lives here while the header only declares it, so other files link against the explicit
// instantiations below. A new answer type needs one there too.
template <class T>
std::optional<T> CallPort(const shipping::Params& p,
                          dhlpl::Reply<T> (dhlpl::DHL24WebapiPort::*method)(const xml::Element&),
                          const xml::Element& request, shipping::List<shipping::Transaction>* transactions,
                          shipping::List<shipping::Error>* errors, bool changes, int64_t* status) {
  const std::string url = EndpointURL(p.DebugMode);
  // port keeps a pointer to client, so client is declared first and outlives it. Being new for
  // each call, it can report only this call's transaction and status.
  soap::SOAPClient client(url, soap::kDHLPoland);
  // Has to be set before the call and to match the element names AuthData::AppendTo writes.
  // Renaming either side alone would leave the password unmasked in the Transaction.
  client.MaskPaths = {"authData/password"};
  dhlpl::DHL24WebapiPort port(&client);
  const auto start = std::chrono::steady_clock::now();
  dhlpl::Reply<T> reply = (port.*method)(request);
  const auto took = std::chrono::steady_clock::now() - start;

  // Recorded before the error check, so a failed call leaves its Transaction and status behind as
  // well.
  transactions->push_back(client.LastTransaction(std::chrono::duration_cast<std::chrono::nanoseconds>(took)));
  if (status) *status = client.LastStatus();

  // On failure the answer is dropped, even if a decoder had already filled part of it.
  if (reply.Err) {
    errors->push_back({"", changes ? reply.Err->ChangeText() : reply.Err->Message, "Error"});
    return std::nullopt;
  }
  return std::move(reply.Answer);
}

// One instantiation for each answer type the adapter uses; leaving one out shows up as a link
// error in the file that calls it.
template std::optional<dhlpl::CreateShipmentsResponse> CallPort(
    const shipping::Params&,
    dhlpl::Reply<dhlpl::CreateShipmentsResponse> (dhlpl::DHL24WebapiPort::*)(const xml::Element&),
    const xml::Element&, shipping::List<shipping::Transaction>*, shipping::List<shipping::Error>*, bool, int64_t*);
template std::optional<dhlpl::GetLabelsResponse> CallPort(
    const shipping::Params&, dhlpl::Reply<dhlpl::GetLabelsResponse> (dhlpl::DHL24WebapiPort::*)(const xml::Element&),
    const xml::Element&, shipping::List<shipping::Transaction>*, shipping::List<shipping::Error>*, bool, int64_t*);
template std::optional<dhlpl::DeleteShipmentsResponse> CallPort(
    const shipping::Params&,
    dhlpl::Reply<dhlpl::DeleteShipmentsResponse> (dhlpl::DHL24WebapiPort::*)(const xml::Element&),
    const xml::Element&, shipping::List<shipping::Transaction>*, shipping::List<shipping::Error>*, bool, int64_t*);
template std::optional<dhlpl::GetTrackAndTraceInfoResponse> CallPort(
    const shipping::Params&,
    dhlpl::Reply<dhlpl::GetTrackAndTraceInfoResponse> (dhlpl::DHL24WebapiPort::*)(const xml::Element&),
    const xml::Element&, shipping::List<shipping::Transaction>*, shipping::List<shipping::Error>*, bool, int64_t*);

}  // namespace zv::dhl::pl
