#pragma once
// The pure parts of the "usps" operations: request builders (no clock
// inside: the date is passed in) and answer mappers, used by the
// operations and replayed by the tests.
#include <string>
#include <string_view>

#include "helpers/helpers.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/service/domestic/address.h"
#include "usps/service/domestic/rate.h"
#include "usps/service/domestic/standards.h"
#include "usps/service/domestic/track.h"
#include "usps/service/international/rate.h"
#include "usps/service/scan/scan.h"
#include "usps/webtools.h"

namespace zv::usps {

// Service names of the rate answers: HTML-unescape, drop "<sup>",
// unescape again, drop "</sup>", drop "™" and "®". Nothing else changes.
std::string SanatizeUSPSDesc(std::string_view text);

// Rates. A destination of "US" (or none) is rated domestically.
bool IsDomestic(const shipping::Params& p);
// ship_date: YYYY-MM-DD.
domestic::RateV4Request BuildRateV4Request(const shipping::Params& p, std::string_view ship_date);
// The service a domestic quote asks for ("ALL", "ONLINE" or `service`).
std::string DomesticService(const shipping::Params& p);
// Prices from CommercialRate when `service` is "ONLINE" (the retail Rate for
// a service without one). A price of 0.00 (or none) is no price: such a
// quote is left out, and one entry names every service left out so. Every
// quote of a package is its own rate; the quotes of further packages are
// added to the rate of the same service (same CLASSID and cleaned name), and
// a service not quoted for every one of the `packages_sent` is left out with
// an entry; an answer that quotes fewer packages than were sent (counted,
// not matched by ID) says so in one entry before those. Package errors, the
// packages not quoted, the services quoted for only some packages, those
// without a price, then the answer's own error. A document that is neither a
// RateV4Response nor an Error is one entry; an answer that gives neither
// rates nor entries gets one (shipping::kAnswerHoldsNoRates).
shipping::Rates MapRateV4(const domestic::RateV4Response& answer, const USPSError& answer_error,
                          std::string_view service, size_t packages_sent);
international::IntlRateV2Request BuildIntlRateV2Request(const shipping::Params& p);
// The answer's own error first, then per package its error and the entries
// of its refused services (a service with ServiceErrors is no rate but one
// entry per error). Quotes are merged over the packages as the domestic ones
// are (same Service ID and cleaned description, summed to the cent, the
// first package's MailType as package_type); a service not quoted for every
// package sent is left out with an entry (after the one of packages not
// quoted, as for the domestic quotes), and a service without a Postage is
// left out, named in one entry. One package: each quote as given. Foreign
// and empty answers as for the domestic quotes.
shipping::Rates MapIntlRateV2(const international::IntlRateV2Response& answer, const USPSError& answer_error,
                              size_t packages_sent);

// Address validation.
domestic::AddressValidateRequest BuildAddressValidateRequest(const shipping::Params& p);
void MapAddressValidateResponse(const domestic::AddressValidateResponse& answer, shipping::AddressValidation& into);

// Tracking.
domestic::TrackFieldRequest BuildTrackFieldRequest(const shipping::Params& p);
// Always one package. A TrackResponse without a TrackInfo is the entry
// kNoTrackingInformation; a document of another kind (not the carrier's
// Error either) is read as tracking nothing, with an entry naming its
// document element.
shipping::TrackResponse MapTrackResponse(const domestic::TrackResponse& answer, const USPSError& answer_error);
inline constexpr std::string_view kNoTrackingInformation = "the answer holds no tracking information";

// Service standards.
domestic::StandardBRequest BuildStandardBRequest(const shipping::Params& p);
domestic::PriorityMailRequest BuildPriorityMailRequest(const shipping::Params& p);
domestic::FirstClassMailRequest BuildFirstClassMailRequest(const shipping::Params& p);
domestic::ExpressMailCommitmentRequest BuildExpressMailCommitmentRequest(const shipping::Params& p);

// SCAN forms; MailDate and MailTime from `now` in its own zone.
scan::SCANRequest BuildSCANRequest(const shipping::Params& p, const helpers::ZonedTime& now);

}  // namespace zv::usps
