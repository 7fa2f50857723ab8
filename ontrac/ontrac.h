#pragma once
// The OnTrac REST web service: the service base, the query and path
// escaping, the request builders and answer readers of the four actions, and
// the one exchange each of them makes.
//
// The carrier authenticates by account number (in the path) and password
// (query value "pw"); recorded URLs carry the password masked.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/http.h"
#include "transport/url.h"
#include "xml/xml.h"

namespace zv::ontrac {

// Settings of the carrier's test credentials, used by shipments and tracking
// in debug_mode when the request carries none. No built-in values.
inline constexpr std::string_view kTestAccountSetting = "ZV_ONTRAC_TEST_ACCOUNT";
inline constexpr std::string_view kTestPasswordSetting = "ZV_ONTRAC_TEST_PASSWORD";

// The service base by debug_mode, on the host of setting ZV_ONTRAC_HOST /
// ZV_ONTRAC_TEST_HOST.
std::string ServiceBase(bool debug_mode);
// base + "/V2/" + escaped account + "/" + resource + "?pw=" + escaped password.
std::string ResourceURL(bool debug_mode, std::string_view account, std::string_view resource,
                        std::string_view password);

// Query-value and path-segment escaping, query-value decoding.
using transport::PathEscape;
using transport::QueryEscape;
using transport::QueryUnescape;

// ---- Rates ----

struct RatePackage {
  std::string UID, PUZip, DelZip, Residential;
  double COD = 0;
  std::string SaturdayDel;
  double Declared = 0, Weight = 0;
  std::string DIM, Service, Letter, CargoType;
};

struct RateRequest {
  std::vector<RatePackage> Packages;
  // The "packages" query value: fields joined by ";", packages by ",",
  // each field query-escaped, the three decimals with two places.
  std::string urlEncode() const;
};

// The one package rated (buildRequest): the first of "packages"; `uid` is
// the package id ("Zolverastone-" + 35 random letters in operation).
RatePackage BuildRatePackage(const shipping::Params& p, std::string uid);
// The whole rate URL (buildUrl).
std::string BuildRateURL(const shipping::Params& p, const RateRequest& request);

// "20170410" -> "2017-04-10T00:00:00-00:00"; "" for anything else.
std::string FormatDeliveryTime(std::string_view yyyymmdd);
// "S" Sunrise, "G" Sunrise Gold, "H" Palletized Freight, "C" Ground,
// "DC" Same Day, else "Unknown service code".
std::string ServiceName(std::string_view code);

// Reads a rate answer; nullopt with *error set when it does not decode. A
// rate without TotalCharge is left out, one "Warning" entry naming them all.
std::optional<shipping::Rates> ParseRateResponse(std::string_view body, std::string* error);

// ---- Pickups ----

// The OnTracPickupRequest element; `today` is the local date YYYY-MM-DD.
xml::Element BuildPickupRequest(const shipping::Params& p, std::string_view today);
// The carrier's Error text answered with a 5xx `status` leaves the booking
// open (transport::RefusalFailure).
std::optional<shipping::PickupCreateResponse> ParsePickupResponse(std::string_view body, std::string* error,
                                                                  int64_t status = 200);

// ---- Shipments and tracking ----

// The working copy of the parameters with the shipment defaults filled.
shipping::Params ShipmentDefaults(shipping::Params p, std::string_view today);
// The same for tracking (test credentials only, and only in debug_mode: a
// production request never goes out on the test account).
shipping::Params TrackDefaults(shipping::Params p);
// Shipments and tracking need an account number and a password.
inline constexpr std::string_view kCredentialsRequired = "OnTrac account number and password are required";
// The entry when `p` (defaults applied) lacks either; nothing is sent then.
std::optional<shipping::Error> MissingCredentials(const shipping::Params& p);
// The OnTracShipmentRequest element, one Shipment per package.
xml::Element BuildShipmentRequest(const shipping::Params& p);
// The label as standard Base64 (see the shipment answer rules).
std::string LabelToBase64(std::string_view label);
// "1" application/pdf, "6" application/epl, "7" application/zpl, else "".
std::string LabelFormat(std::string_view image_type);
// Reads a shipment answer; nullopt with *error set only when it is not XML.
// Every booked package is kept: a number field that does not read is a
// "Warning" entry, and a package without its label or tracking number, where
// the carrier gives no reason, is an entry. Charges are the sum of every
// package's TotalChrg: one that is absent (from a package not refused) or
// unreadable leaves charges at 0 beside an entry, never a partial sum. The
// last of the carrier's Error texts, answered with a 5xx `status`, leaves
// the booking open (transport::RefusalFailure). Each of the
// `packages_sent` the answer holds no shipment for (unless the carrier gives
// its reason at the top) is an entry with the may-have-acted text, and
// leaves charges at 0.
std::optional<shipping::Shipment> ParseShipmentResponse(std::string_view body, std::string_view image_type,
                                                        std::string* error, int64_t status = 200,
                                                        size_t packages_sent = 0);
// The tracking URL for a tracking number.
std::string BuildTrackURL(const shipping::Params& p);
// Lower-cases and upper-cases the first letter of every word.
std::string TitleCase(std::string_view text);
std::optional<shipping::TrackResponse> ParseTrackResponse(std::string_view body, std::string* error);

// ---- Exchange ----

struct CallResult {
  std::string Error;         // transport failure
  bool RequestSent = false;  // the request reached an open connection
  int64_t Status = 0;        // the answer's HTTP status
  std::string Body;
  // URL with "pw" masked, status 0; on a transport failure the response is
  // the part of the answer that arrived. Read-only operations record it only
  // for an answer read whole.
  shipping::Transaction Transaction;
  bool ok() const { return Error.empty(); }
};
// One GET (empty body) or POST of an XML body.
CallResult Call(std::string_view method, const std::string& url, const std::string& body);

}  // namespace zv::ontrac
