#pragma once
// The GSO adapter's request builders and answer mappers (pure), and the
// frame every operation shares: one client and port per call, the recorded
// transaction, the carrier's errors as entries. No GSO operation returns an
// error.
#include <chrono>
#include <optional>
#include <string>

#include "gso/gsows/gsows.h"
#include "helpers/helpers.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/http.h"

namespace zv::gso {

// The one endpoint (setting ZV_GSO_HOST; there is no test endpoint).
std::string EndpointURL();

// RFC 3339 with the fraction of the second as needed and the zone offset
// ("Z" for UTC): 2017-04-10T10:15:00-07:00, 2017-04-10T17:15:00.5Z.
std::string FormatDateTime(const helpers::ZonedTime& t);

gsows::GetShippingRatesAndTimes BuildRateRequest(const shipping::Params& p, const helpers::ZonedTime& now);
gsows::SubmitShipment BuildShipmentRequest(const shipping::Params& p, std::string tracking_number);
gsows::TrackShipment BuildTrackRequest(const shipping::Params& p);
gsows::VoidShipment BuildVoidRequest(const shipping::Params& p);

// Whether an operation books or cancels: its failures that leave the
// carrier's action unknown say the carrier may have acted.
enum class Changes { kNo, kYes };

// The entries of a call: the call's failure, else the answer's non-zero
// Result code ({"1", Message, "Error"}). A change refused with a 5xx status
// may still have been made (transport::RefusalFailure).
template <class R>
void AddCallErrors(const gsows::Reply<R>& reply, shipping::List<shipping::Error>& errors,
                   Changes changes = Changes::kNo) {
  if (reply.Err) {
    errors.push_back({"", changes == Changes::kYes ? reply.Err->ChangeText() : reply.Err->Message, "Error"});
    return;
  }
  if (reply.Response && reply.Response->Result && reply.Response->Result->Code != 0) {
    const std::string& message = reply.Response->Result->Message;
    errors.push_back(
        {"1", changes == Changes::kYes ? transport::RefusalFailure(message, reply.Status) : message, "Error"});
  }
}

shipping::Rates MapRates(const gsows::Reply<gsows::GetShippingRatesAndTimesResponse>& reply);
shipping::Shipment MapShipment(const gsows::Reply<gsows::SubmitShipmentResponse>& reply);
shipping::TrackResponse MapTrack(const gsows::Reply<gsows::TrackShipmentResponse>& reply);
shipping::VoidShipment MapVoid(const gsows::Reply<gsows::VoidShipmentResponse>& reply);

}  // namespace zv::gso
