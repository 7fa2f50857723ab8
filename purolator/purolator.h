#pragma once
// What the Purolator rate quote is made of: the endpoint by "debug_mode",
// the full-estimate request built from the parameters (pure: today's date is
// passed in), and the mapping of a decoded estimate into carrier-neutral
// rates.
#include <string>
#include <string_view>

#include "purolator/service/rating/estimating.h"
#include "shipping/records.h"
#include "shipping/request.h"

namespace zv::purolator {

// Public hosts; ZV_PUROLATOR_HOST and ZV_PUROLATOR_TEST_HOST replace them.
inline constexpr std::string_view kProductionURL = "https://webservices.purolator.com";
inline constexpr std::string_view kDevelopmentURL = "https://devwebservices.purolator.com";

// The estimating service's address: the development host when debug_mode,
// else the production host, with the service path.
std::string EstimatingURL(bool debug_mode);

// The wording of the error for a request without packages.
inline constexpr std::string_view kNoPackages = "purolator rates need at least one package";
// The entry of an answer whose Body held nothing.
inline constexpr std::string_view kEmptyEstimate = "the carrier's answer holds no estimate";
// Every amount of an estimate is in Canadian dollars.
inline constexpr std::string_view kCurrency = "CAD";

// The full-estimate request for the first package; `today` is the local date
// as YYYY-MM-DD. The street number and both telephone numbers are the fixed
// values the service expects of an estimate.
GetFullEstimateRequestContainer BuildFullEstimateRequest(const shipping::Params& p, std::string_view today);

// The carrier's errors become entries (code, description; the additional
// information, when given, after the description); each shipment estimate
// becomes one rate: service ID as code and description, total price in CAD,
// the expected delivery date, the transit days, and the base price,
// surcharges, taxes and option prices as details. An answer with nothing in
// it gives one entry, so an empty answer never passes for "no services".
shipping::Rates MapFullEstimate(const GetFullEstimateResponseContainer& answer);

}  // namespace zv::purolator
