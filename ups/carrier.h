#pragma once
// The adapter of carrier key "ups".
#include <string>
#include <string_view>
#include <vector>

#include "shipping/carrier.h"
#include "ups/service/freight/freight.h"
#include "ups/service/rating/rating.h"
#include "ups/service/tnt/tnt.h"
#include "ups/service/tracking/tracking.h"
#include "ups/ups.h"
#include "xml/xml.h"

namespace zv::ups {

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 public:
  // Writes the rating defaults into the adapter's own request (pickup type,
  // units, packaging type, freight service, ship date of today).
  void SetDefaults();
  // The freight branch of GetAllRates (a freight account is given).
  shipping::OpResult GetAllFreightRates();
  // The access prefix of the XML services for the adapter's request.
  std::string BuildAccessXML() const;
  const shipping::Request& request() const { return request_; }

 private:
  shipping::Request request_;
};

// The pure steps of the operations: wire requests from the parameters (the
// clock and the customer context passed in) and records from the answers.

// --- parcel rating (rate.cpp) ---
// The defaults of SetDefaults; `today` is the local date as YYYY-MM-DD.
void SetDefaults(shipping::Params& params, std::string_view today);
// The signature table: "ADULT" -> "3" and so on; other values unchanged.
std::string DCISTypeCode(std::string_view signature_type);
// Service code of a rate answer -> "UPS Ground" and so on.
std::string GetDescriptionFromServiceCode(std::string_view code);
xml::Element BuildRateRequest(const shipping::Params& params);
// Fills the rate's charge lines and taxes; returns one no-charge "Warning"
// per line or tax the answer does not give (a package sum missing a part
// counts as not given and is 0).
std::vector<shipping::Error> SetRateDetails(shipping::Rate& rate, const rating::RatedShipment& shipment);
shipping::Rates MapRateResponse(const rating::RateResponse& answer);

// --- freight rating (rate.cpp) ---
std::string FreightServiceName(std::string_view code);
xml::Element BuildFreightRateRequest(const shipping::Params& params);
shipping::Rates MapFreightRateResponse(const freight::FreightRateResponse& answer);

// --- time in transit (tnt.cpp) ---
// `today` is the local date as YYYYMMDD, used when "pickup_date" is unreadable.
xml::Element BuildTimeInTransitRequest(const shipping::Params& params, std::string_view today);
shipping::TimeInTransitResponse MapTimeInTransitResponse(const tnt::TimeInTransitResponse& answer);
// "20240305" "143000" -> seconds since 1970 and "Tue March 5 by 02:30 pm";
// unreadable -> the zero instant of the calendar.
int64_t ArrivalEta(std::string_view date, std::string_view time);
std::string FormatEta(int64_t eta);

// --- tracking (track.cpp) ---
xml::Element BuildTrackRequest(const shipping::Params& params, std::string_view customer_context);
shipping::TrackResponse MapTrackResponse(const tracking::TrackResponse& answer);

// --- void (void.cpp) ---
xml::Element BuildVoidRequest(const shipping::Params& params);
shipping::VoidShipment MapVoidResponse(const VoidShipmentResponse& answer);

// --- address validation (address_validate.cpp) ---
xml::Element BuildXAVRequest(const shipping::Params& params, std::string_view customer_context);
shipping::AddressValidation MapXAVResponse(const shipping::Params& params, const XAVResponse& answer);

}  // namespace zv::ups
