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
// The add-ons a request asks for, each code once, in order: the request's
// own, "US-A-INS" when the first package is insured, "US-A-SC" when its
// signature type is "DIRECT". The quote prices them and the label buys them.
std::vector<std::string> RequestedAddOns(const shipping::Params& params);
// The GetRates request. With a package it also completes `params`: the
// resolved package type goes into packaging_type, and addons becomes
// RequestedAddOns. `today` is the local date as YYYY-MM-DD.
xml::Element BuildRateRequest(shipping::Params& params, std::string_view integration_id, std::string_view today);
// "US-PM" -> "USPS Priority Mail" and so on; "Unknown service code" otherwise.
std::string ServiceName(std::string_view service_type);
// A whole decimal number, else 0 ("1-3" -> 0).
int64_t DeliveryDays(std::string_view deliver_days);
// Every rate of the answer with the add-ons named in `addons` priced in,
// each add-on code once. A rate without its Amount is left out; one entry
// names the services left out.
shipping::Rates MapRates(const GetRatesResponse& answer, const std::vector<std::string>& addons);
// A rate answer that quotes nothing is not "no rates": the empty answer and
// one without a Rates list are entries. An empty Rates list is no rates.
inline constexpr std::string_view kNoRatesRead = "empty response: the rates were not read";
using shipping::kAnswerHoldsNoRates;
// Why a GetRates exchange that succeeded quotes nothing, or nullopt.
std::optional<std::string> NoRates(const Outcome<GetRatesResponse>& call);

// --- labels (shipment.cpp) ---
inline constexpr std::string_view kRateNotAvailable =
    "Rate not available between origin and destination with that service/package type combination.";
inline constexpr int64_t kIntegratorTxIDLetters = 128;
// "US", "AP" and "" are domestic destinations.
bool IsDomestic(std::string_view to_country);
// "Png" when empty, else ProperCaseImageType.
std::string LabelImageType(std::string_view image_type);
// The first rate of that service type, or nullptr.
const RateV14* ChooseRate(const GetRatesResponse& answer, std::string_view service);
// The chosen rate goes back with RequestedAddOns: the label buys what the
// quote priced.
xml::Element BuildCreateIndiciumRequest(const shipping::Params& params, const RateV14& rate,
                                        std::string_view integration_id, std::string_view integrator_tx_id);
// Why a label request is refused before anything is sent, or nullopt: a
// customs quantity (when customs lines are sent) that is negative, not
// finite or beyond the 64-bit range.
inline constexpr std::string_view kCustomsQuantityOutOfRange = "customs quantity out of range";
std::optional<std::string> RefuseLabelRequest(const shipping::Params& params);
inline constexpr std::string_view kNoLabelURL = "the answer holds no label URL";
// The "Warning" entries of a label answer whose echoed Rate does not read
// whole: one per value that does not read, and one when it gives no charge.
std::vector<std::string> LabelWarnings(const CreateIndiciumResponse& answer);
// The image URLs of a CreateIndicium answer (split at blanks, empty pieces dropped).
std::vector<std::string> SplitURLs(std::string_view urls);

// --- address cleansing (address_validate.cpp) ---
inline constexpr std::string_view kDefaultName = "John Doe";
xml::Element BuildCleanseAddressRequest(const shipping::Params& params, std::string_view integration_id);
shipping::AddressValidation MapCleanseAddress(const shipping::Params& params, const CleanseAddressResponse& answer);
// An empty answer, or one without an Address, checked nothing: an entry.
inline constexpr std::string_view kAddressNotChecked = "empty response: the address was not checked";
inline constexpr std::string_view kAnswerHoldsNoAddress = "the answer holds no address";

// --- tracking (track.cpp) ---
xml::Element BuildTrackShipmentRequest(const shipping::Params& params, std::string_view integration_id);
shipping::TrackResponse MapTrackShipment(const TrackShipmentResponse& answer);
// An empty answer, or one without a TrackingEvents list, is no "no events":
// an entry. An empty TrackingEvents list is a label without events.
inline constexpr std::string_view kNoEventsRead = "empty response: the tracking events were not read";
inline constexpr std::string_view kAnswerHoldsNoEvents = "the answer holds no tracking events";

// --- voiding (void.cpp) ---
xml::Element BuildCancelIndiciumRequest(const shipping::Params& params, std::string_view integration_id);

// --- SCAN forms (manifest.cpp) ---
xml::Element BuildCreateScanFormRequest(const shipping::Params& params, std::string_view integration_id);

// --- pickups (pickup.cpp) ---
// "A B C" -> ("A", "B"); "A" -> ("A", ""); split at every single blank.
std::pair<std::string, std::string> PickupContactNames(std::string_view name);
xml::Element BuildCarrierPickupRequest(const shipping::Params& params, std::string_view integration_id);
// A pickup answer without a ConfirmationNumber confirms nothing.
inline constexpr std::string_view kNoPickupConfirmation = "the answer holds no pickup confirmation number";

// --- account (account_info.cpp) and postage purchase (purchase.cpp) ---
// The entry of a balance answer that holds no balance (also an empty one),
// or a balance without the value the operation needs (AvailablePostage to
// report it, ControlTotal to buy): no balance is reported as 0, and no
// postage is bought on it.
inline constexpr std::string_view kAccountInfoNotRead = "empty response: the account information was not read";
xml::Element BuildGetAccountInfoRequest(const shipping::Params& params, std::string_view integration_id);
// The "Warning" beside a purchase answer's own outcome when its balance does
// not read (whatever the status), or is not given with a purchase made.
// The shared no-charge wording, as every adapter says a number not given.
inline shipping::Error PurchaseBalanceNotRead() {
  return shipping::NoChargeEntry("the postage balance", "PostageBalance/AvailablePostage", "available_postage");
}
xml::Element BuildPurchasePostageRequest(const shipping::Params& params, double control_total,
                                         std::string_view integration_id);

}  // namespace zv::stamps
