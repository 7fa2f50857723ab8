#pragma once
// The adapter of carrier key "fedex".
#include <string>
#include <string_view>

#include "fedex/fedex.h"
#include "shipping/carrier.h"

namespace zv::fedex {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 public:
  const shipping::Request& request() const { return request_; }
  shipping::Request& mutable_request() { return request_; }

  // Steps of the shipment, void, close and pickup operations (defined in
  // their own files).
  void SetShipmentDefaults();
  shipping::OpResult GroundManifest();
  shipping::OpResult SmartPostManifest();

 private:
  shipping::Request request_;
};

}  // namespace zv::fedex

// The pure steps of the operations: wire requests from the parameters (the
// clock passed in) and records from the replies.
#include "fedex/service/address/address.h"
#include "fedex/service/locate/locate.h"
#include "fedex/service/rating/rating.h"
#include "fedex/service/tracking/tracking.h"
#include "fedex/service/transit/transit.h"

namespace zv::fedex {

// --- rating (rate.cpp) ---
// The rate request for params after ApplyRequestDefaults; `now` is used
// when neither "ship_date" nor "pickup_date" reads.
xml::Element BuildRateRequest(const shipping::Params& params, const helpers::ZonedTime& now);
// The ShipTimestamp text: "ship_date" (or "pickup_date") read as RFC 3339,
// else as YYYY-MM-DD (midnight UTC), else `now`.
std::string RateShipTimestamp(const shipping::Params& params, const helpers::ZonedTime& now);
// formatDeliveryDays / formatDeliveryTime; `today` is the local date used
// for transit words.
int64_t FormatDeliveryDays(std::string_view word);
std::string FormatDeliveryTime(std::string_view value, const helpers::ZonedTime& today);
// The charge lines, taxes and billing weight of a detail; a surcharge or tax
// without an amount (absent, empty or blank) stays as a line of 0 with a
// NoChargeEntry in errors (once per text).
void SetRateDetails(shipping::Rate& rate, const rating::ShipmentRateDetail& detail,
                    json::List<shipping::Error>& errors);
// A rate detail is of the kind asked for: a list type (PAYOR_LIST_PACKAGE,
// PAYOR_LIST_SHIPMENT) without "negotiated_rates", any other type with it.
bool IsKindAsked(const rating::ShipmentRateDetail& detail, bool negotiated_rates);
// The reading failure of the first detail of the kind asked for holding a
// number that does not read; details of the other kind never fail.
std::optional<std::string> UnreadableRateDetail(const rating::RateReply& reply, bool negotiated_rates);
// One rate per taken rate detail with a price. An answer with neither a rate
// nor an entry adds NothingFoundEntry when it holds no service, the entry of
// an unexplained refusal, or else kNoRateOfKindAsked (its services give only
// rates of the other kind, list or negotiated, or none).
inline constexpr std::string_view kNoRateOfKindAsked = "the answer holds no rate of the kind asked for";
shipping::Rates MapRateReply(const rating::RateReply& reply, bool negotiated_rates, const helpers::ZonedTime& now);

// --- time in transit (tnt.cpp) ---
xml::Element BuildServiceAvailabilityRequest(const shipping::Params& params, const helpers::ZonedTime& now);
// An answer with neither a service nor an entry adds NothingFoundEntry.
shipping::TimeInTransitResponse MapServiceAvailabilityReply(const transit::ServiceAvailabilityReply& reply);

// --- tracking (track.cpp) ---
xml::Element BuildTrackRequest(const shipping::Params& params);
xml::Element BuildProofOfDeliveryRequest(const shipping::Params& params);
// An answer with neither a package nor an entry adds NothingFoundEntry.
shipping::TrackResponse MapTrackReply(const tracking::TrackReply& reply, const std::string& letter);

// --- address validation (address_validate.cpp) ---
xml::Element BuildAddressValidationRequest(const shipping::Params& params, const helpers::ZonedTime& now);
// An answer with neither an address result nor an entry adds NothingFoundEntry.
shipping::AddressValidation MapAddressValidationReply(const shipping::Params& params,
                                                      const address::AddressValidationReply& reply);

// --- locations (locate.cpp) ---
xml::Element BuildSearchLocationsRequest(const shipping::Params& params, const helpers::ZonedTime& now);
// An answer with neither a location nor an entry adds NothingFoundEntry.
shipping::Locations MapSearchLocationsReply(const locate::SearchLocationsReply& reply);
std::string UpperSnakeToDesc(std::string_view code);
shipping::Geocode MapToGeo(std::string_view link);

}  // namespace zv::fedex
