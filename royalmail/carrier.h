#pragma once
// The adapter of carrier key "royalmail": one SOAP exchange with the Royal
// Mail shipping service (cancelShipment), authenticated by a WS-Security
// username token and the client certificate (util/royalmail.p12).
//
// Account settings, never taken from the request and never built in:
// ZV_ROYALMAIL_API_USER, ZV_ROYALMAIL_API_PASSWORD,
// ZV_ROYALMAIL_APPLICATION_ID, ZV_ROYALMAIL_CERT_PASSWORD (the last read by
// the SOAP client); ZV_ROYALMAIL_HOST / ZV_ROYALMAIL_TEST_HOST for the host.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "royalmail/service/ship/ship.h"
#include "shipping/carrier.h"

namespace zv::royalmail {

inline constexpr std::string_view kAPIUserSetting = "ZV_ROYALMAIL_API_USER";
inline constexpr std::string_view kAPIPasswordSetting = "ZV_ROYALMAIL_API_PASSWORD";
inline constexpr std::string_view kApplicationIdSetting = "ZV_ROYALMAIL_APPLICATION_ID";
inline constexpr std::string_view kTransactionId = "730222611";
inline constexpr std::string_view kServiceVersion = "2";

// "https://<API host>/shipping/onboarding" (debug_mode) or ".../shipping".
std::string EndpointURL(bool debug_mode);

// The cancel request the adapter sends, for the given application id and
// time: one empty shipment number, so the list goes out empty.
ship::CancelShipmentRequest BuildCancelRequest(const std::string& application_id,
                                               std::chrono::system_clock::time_point now);

// What the caller is told of a decoded cancel answer: nothing (nullopt) when
// it holds completedCancelInfo and no error; the footer's errors (code and
// description, type "") when it holds any; otherwise one entry saying the
// cancellation was not confirmed, which may have been made all the same.
// `status` is the HTTP status of the answer: under a 5xx status the footer's
// errors say nothing of whether the cancellation was made, and the last one
// says so (transport::RefusalFailure).
std::optional<shipping::List<shipping::Error>> CancelAnswerEntries(const ship::CancelShipmentResponse& answer,
                                                                   int64_t status);

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::royalmail
