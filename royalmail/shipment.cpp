/*
 * Submitting a shipment here sends one cancelShipment call and turns its outcome into an OpResult.
 * The request comes from BuildCancelRequest, the credentials and application id from the
 * environment, and the client records the exchange. A call error, an empty answer, and a refused
 * or unconfirmed cancellation become error entries in Data; a confirmed one leaves Data unset
 * here.
 */
#include "royalmail/carrier.h"
#include "shipping/env.h"
#include "soap/profile.h"
#include "soap/wssecurity.h"
#include "transport/http.h"

namespace zv::royalmail {

std::string EndpointURL(bool debug_mode) {
  return transport::EndpointURL("royalmail", debug_mode,
                                debug_mode ? "https://api.royalmail.net/shipping/onboarding"
                                           : "https://api.royalmail.net/shipping");
}

ship::CancelShipmentRequest BuildCancelRequest(const std::string& application_id,
                                               std::chrono::system_clock::time_point now) {
  ship::CancelShipmentRequest req;
  req.IntegrationHeader.DateTime = ship::FormatDateTime(now);
  req.IntegrationHeader.Version = std::string(kServiceVersion);
  req.IntegrationHeader.Identification.ApplicationId = application_id;
  req.IntegrationHeader.Identification.TransactionId = std::string(kTransactionId);
  req.CancelShipments = {""};
  return req;
}

std::optional<shipping::List<shipping::Error>> CancelAnswerEntries(const ship::CancelShipmentResponse& answer,
                                                                   int64_t status) {
  // The carrier's refusals stand in the footer, one <error> each, beside
  // (or instead of) the cancellations it completed.
  shipping::List<shipping::Error> entries;
  for (const xml::Node& e : answer.IntegrationFooter.Child("errors").Children("error")) {
    std::string code = e.Text("errorCode"), description = e.Text("errorDescription");
    // An entry without code and description tells the caller nothing. Skipping it also keeps it
    // from counting as a refusal, so completedCancelInfo can still decide the outcome.
    if (code.empty() && description.empty()) continue;
    entries.push_back({std::move(code), std::move(description), ""});
  }
  // Refusals are tested before completedCancelInfo, so an answer holding both is reported as
  // errors. With two errors, only the second description goes through RefusalFailure; the first
  // stays as the carrier wrote it.
  if (!entries.empty()) {
    entries.back().Description = transport::RefusalFailure(entries.back().Description, status);
    return entries;
  }
  if (answer.CompletedCancelInfo) return std::nullopt;
  // Neither a completed cancellation nor a refusal: nothing confirms it.
  entries.push_back({"", transport::MayHaveActed("the cancellation was not confirmed"), ""});
  return entries;
}

shipping::OpResult Carrier::SubmitShipment() {
  const bool debug_mode = request_.Params.DebugMode;
  // The port keeps a plain pointer to this client, so the client must outlive it.
  soap::SOAPClient client(EndpointURL(debug_mode), soap::kRoyalMailShip);
  client.creds = soap::NewCredentials(shipping::env::Get(std::string(kAPIUserSetting)),
                                      shipping::env::Get(std::string(kAPIPasswordSetting)));
  // Set before the call, so that the application id is already masked when the exchange is
  // recorded.
  client.MaskPaths = {"identification/applicationId"};
  ship::ShippingAPIPortType port(&client);

  auto reply = port.CancelShipment(
      BuildCancelRequest(shipping::env::Get(std::string(kApplicationIdSetting)), std::chrono::system_clock::now()));

  shipping::OpResult out;
  shipping::Transaction t;
  // Read after the call and stored before the outcome is examined, so failures carry their
  // transaction too.
  t.Request = client.LastRequest();
  t.Response = client.LastResponse();
  out.Response.Transactions.push_back(std::move(t));
  // The error must be tested first: on failure reply.Answer is empty, and the branches below
  // dereference it. Decoded comes next, since a record that was never filled has no footer or
  // completion to interpret.
  if (reply.Err) {
    shipping::Shipment failed;
    // The request cancels: a failure that leaves it unknown says so.
    failed.Errors.push_back({"", reply.Err->ChangeText(), ""});
    out.Response.Data = std::move(failed);
  } else if (!reply.Answer->Decoded) {
    // An empty answer (the answer is set whenever there is no error)
    // confirms nothing.
    shipping::Shipment unconfirmed;
    unconfirmed.Errors.push_back({"", transport::MayHaveActed(transport::kAnsweredNothing), ""});
    out.Response.Data = std::move(unconfirmed);
  } else if (auto refused = CancelAnswerEntries(*reply.Answer, client.LastStatus())) {
    shipping::Shipment failed;
    failed.Errors = std::move(*refused);
    out.Response.Data = std::move(failed);
  }
  return out;
}

}  // namespace zv::royalmail
