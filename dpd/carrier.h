#pragma once
// The adapter of carrier key "dpd": DPD UK's shipping API (JSON; a session
// opened by a login, then a shipment and its label) and its tracking service
// (XML request). SubmitShipment answers the booked shipment with its label;
// Track records the raw exchange (the answer is not mapped).
#include <optional>
#include <string>
#include <string_view>

#include "shipping/carrier.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::dpd {

// Default hosts; ZV_DPD_HOST replaces the shipping API host and
// ZV_DPD_TRACKING_HOST the tracking host (debug_mode chooses the path only).
inline constexpr std::string_view kAPIURL = "https://api.dpd.co.uk";
inline constexpr std::string_view kTrackingURL = "https://apps.geopostuk.com";
inline constexpr std::string_view kTrackingSetting = "dpd-tracking";
inline constexpr std::string_view kTrackingTestPath = "/tracking-core/dpd/parcels";
inline constexpr std::string_view kTrackingLivePath = "/tracking-core/ie/parcels";

// "https://" + API host + path, host setting applied.
std::string APIURL(std::string_view path);
// The tracking URL by debug_mode.
std::string TrackingURL(bool debug_mode);

// "GEOClient": user name "/" password.
std::string GeoClient(const shipping::Params& p);
// The session of a login answer ("data" > "geoSession"), empty when the
// answer is not JSON or has none.
std::string SessionFrom(std::string_view login_answer);
// The login answer with every "geoSession" string value masked in place; a
// value cut off before its closing quote is masked and ends the text.
std::string MaskSession(std::string_view login_answer);
// The shipment id of a shipment answer ("data" > "shipmentId"), 0 when absent
// or when the answer is not JSON.
int64_t ShipmentIdFrom(std::string_view shipment_answer);
// The booked shipment of a shipment answer: shipment id "data" > "shipmentId",
// tracking number the first "consignmentNumber", one package per
// "parcelNumbers" entry in answer order (no labels yet). A field that does
// not read (a shipment id that is not a positive whole number, a number
// that is not a text) adds a "Warning" entry naming it and the rest is kept.
// Absent when the answer is not JSON or holds neither a shipment id nor a
// consignment or parcel number.
std::optional<shipping::Shipment> ShipmentFrom(std::string_view shipment_answer);
// The carrier's error texts in an answer's "error" (an object, a list of them
// or a text; "errorMessage", else "errorCode"), joined by "; "; empty when
// there are none or the answer is not JSON.
std::string ErrorTextFrom(std::string_view answer);
// The carrier's refusal in a label answer: a JSON document whose "error" is
// set (status 200 included), as its error texts (ErrorTextFrom, or a text
// saying it gave none); empty when the answer is not such a document (only a
// body that starts with "{" after blanks is read at all).
std::string LabelRefusalFrom(std::string_view label_answer);
// The shipment's weight for "totalWeight": the packages' weights summed
// (the request's weight without packages), rounded up, at least 1; absent
// when a weight is negative, not finite or too large for a 64-bit integer.
std::optional<int64_t> TotalWeight(const shipping::Params& p);
// A media type without its parameters ("text/html; charset=utf-8" gives
// "text/html").
std::string BareMediaType(std::string_view content_type);

// The shipment document (JSON) from the request; its weight must be in
// range (TotalWeight).
std::string BuildShipment(const shipping::Params& p);
// <Trackingrequest> for the user, password and tracking number.
xml::Element BuildTrackingRequest(const shipping::Params& p);
// Indented as sent: two blanks before the root, four more per level.
std::string TrackingRequestText(const shipping::Params& p);

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 private:
  shipping::Request request_;
};

}  // namespace zv::dpd
