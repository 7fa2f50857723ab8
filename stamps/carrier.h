#pragma once
// The adapter of carrier key "stamps".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipping/carrier.h"
#include "stamps/stamps.h"
#include "xml/xml.h"

namespace zv::stamps {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 public:
  const shipping::Request& request() const { return request_; }

 private:
  shipping::Request request_;
};

// The pure steps of the operations: wire requests from the parameters (the
// clock, the integration id and the integrator transaction id passed in)
// and records from the answers.

// --- rates (rate.cpp) ---
inline constexpr std::string_view kInsuranceAddOn = "US-A-INS";
inline constexpr std::string_view kSignatureAddOn = "US-A-SC";
inline constexpr std::string_view kDefaultService = "US-PM";
// The GetRates request. With a package it also completes `params`: the
// resolved package type goes into packaging_type, and "US-A-INS" (insured
// first package) and "US-A-SC" (first package signature "DIRECT") are
// appended to addons. `today` is the local date as YYYY-MM-DD.
xml::Element BuildRateRequest(shipping::Params& params, std::string_view integration_id, std::string_view today);
// "US-PM" -> "USPS Priority Mail" and so on; "Unknown service code" otherwise.
std::string ServiceName(std::string_view service_type);
// A whole decimal number, else 0 ("1-3" -> 0).
int64_t DeliveryDays(std::string_view deliver_days);
// Every rate of the answer with the add-ons named in `addons` priced in.
shipping::Rates MapRates(const GetRatesResponse& answer, const std::vector<std::string>& addons);

// --- labels (shipment.cpp) ---
inline constexpr std::string_view kRateNotAvailable =
    "Rate not available between origin and destination with that service/package type combination.";
inline constexpr int64_t kIntegratorTxIDLetters = 128;
// "US", "AP" and "" are domestic destinations.
bool IsDomestic(std::string_view to_country);
// "Png" when empty, else ProperCaseImageType.
std::string LabelImageType(std::string_view image_type);
// The add-ons sent with a label: the request's own, then "US-A-SC" when the
// first package's signature type is "DIRECT".
std::vector<std::string> LabelAddOns(const shipping::Params& params);
// The first rate of that service type, or nullptr.
const RateV14* ChooseRate(const GetRatesResponse& answer, std::string_view service);
xml::Element BuildCreateIndiciumRequest(const shipping::Params& params, const RateV14& rate,
                                        std::string_view integration_id, std::string_view integrator_tx_id);
// The image URLs of a CreateIndicium answer (split at blanks, empty pieces dropped).
std::vector<std::string> SplitURLs(std::string_view urls);

// --- address cleansing (address_validate.cpp) ---
inline constexpr std::string_view kDefaultName = "John Doe";
xml::Element BuildCleanseAddressRequest(const shipping::Params& params, std::string_view integration_id);
shipping::AddressValidation MapCleanseAddress(const shipping::Params& params, const CleanseAddressResponse& answer);

// --- tracking (track.cpp) ---
xml::Element BuildTrackShipmentRequest(const shipping::Params& params, std::string_view integration_id);
shipping::TrackResponse MapTrackShipment(const TrackShipmentResponse& answer);

// --- voiding (void.cpp) ---
xml::Element BuildCancelIndiciumRequest(const shipping::Params& params, std::string_view integration_id);

// --- SCAN forms (manifest.cpp) ---
xml::Element BuildCreateScanFormRequest(const shipping::Params& params, std::string_view integration_id);

// --- pickups (pickup.cpp) ---
// "A B C" -> ("A", "B"); "A" -> ("A", ""); split at every single blank.
std::pair<std::string, std::string> PickupContactNames(std::string_view name);
xml::Element BuildCarrierPickupRequest(const shipping::Params& params, std::string_view integration_id);

// --- account (account_info.cpp) and postage purchase (purchase.cpp) ---
xml::Element BuildGetAccountInfoRequest(const shipping::Params& params, std::string_view integration_id);
xml::Element BuildPurchasePostageRequest(const shipping::Params& params, double control_total,
                                         std::string_view integration_id);

}  // namespace zv::stamps
