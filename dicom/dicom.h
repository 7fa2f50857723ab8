#pragma once
// The Dicom JSON web API: the rate-estimate and shipment requests, the rate
// answer, the endpoint and the one exchange both operations make.
//
// Requests are written compactly with keys in the carrier's order, absent
// lists as null and "<", ">", "&" escaped; keys marked optional are left
// out when their number is 0.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/fields.h"
#include "json/value.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/http.h"

namespace zv::dicom {

struct Parcel {
  int64_t Depth = 0;   // optional
  int64_t Length = 0;  // optional
  std::string ParcelType;
  int64_t Quantity = 0;
  double Weight = 0;   // optional
  int64_t Width = 0;   // optional
};

struct RateRequest {
  std::string BillingAccount;
  std::string DeliveryType;
  std::vector<Parcel> Parcels;  // written as [] when empty
  int64_t PaymentType = 0;
  std::string PostalCodeDelivery;
  std::string PostalCodePickup;
  // "surcharges" is never filled and always written as null.
  std::string Uom;
  std::string Uow;
};

struct Contact {
  std::string Email, Department, FirstName, LastName, Telephone, Extension;
};

// Sender and consignee share their keys.
struct Party {
  std::string StreetNumber, StreetType, StreetName, City, ProvinceCode, PostalCode, CountryCode;
  int64_t Type = 0;
  std::string CustomerNickName, LastModified;
  std::optional<std::vector<Contact>> Contacts;  // nullopt: null
  std::string CustomerName;
  std::string LanguageCompany;
};

struct ShipmentRequest {
  std::string DeliveryType;
  std::string Reference;
  std::string BillingAccount;
  // "preferences" never filled: null; "note" never filled: "".
  std::string PaymentType;
  Party Sender;
  Party Consignee;  // "languageCompany" left out when empty
  std::string Uow;
  // "surcharges" never filled: null.
  std::vector<Parcel> Parcels;
};

// The rate answer; only "total" of each rate is used.
struct RateSurcharge {
  double Amount = 0;
  std::string Name, Type;
  static const json::Fields<RateSurcharge>& JsonFields();
};

struct RateItem {
  std::string AccountType;
  double BasicCharge = 0, CubicWeight = 0, FuelCharge = 0, OtherCharge = 0;
  std::string RateType;
  double Subtotal = 0;
  json::List<RateSurcharge> Surcharges;
  std::optional<double> Total;  // absent (or null): the carrier gave no price
  double WeightCharge = 0;
  static const json::Fields<RateItem>& JsonFields();
};

struct RateResponse {
  int64_t Delay = 0;
  json::List<RateItem> Rates;
  int64_t TerminalLimit = 0;
  static const json::Fields<RateResponse>& JsonFields();
};

// The entry of a rate answer that is not a rate answer.
inline constexpr std::string_view kInvalidJSON = "Carrier did not respond with valid JSON.";
// The same words, without the final period, where more text follows.
inline constexpr std::string_view kNotJSON = kInvalidJSON.substr(0, kInvalidJSON.size() - 1);

// The rate request from the parameters (buildReq).
RateRequest BuildRateRequest(const shipping::Params& p);
// The shipment request from the parameters; nullopt without a package.
std::optional<ShipmentRequest> BuildShipmentRequest(const shipping::Params& p);
// A street line split into its number and name: "221B Baker St" gives
// ("221B", "Baker St"); a line that does not start with a digit has no number.
std::pair<std::string, std::string> SplitStreet(std::string_view line);

// Compact JSON texts; nullopt with the reason when a value cannot be written.
std::optional<std::string> Encode(const RateRequest& r, std::string* why = nullptr);
std::optional<std::string> Encode(const ShipmentRequest& r, std::string* why = nullptr);

// The rate answer as a Rates record (the invalid-JSON entry when it is not
// one). A rate without "total" is left out, with one entry naming those left
// out; an answer that quotes nothing says so in an entry.
shipping::Rates ParseRateResponse(std::string_view body);
// The shipment answer (of that HTTP status) as a Shipment record: the
// shipment's "id", its "trackingNumber" (the id when there is none) and a
// Base64 "label", keys without regard to letter case. Each is read on its
// own: a text, or for the id and tracking number a whole number as its
// digits; any other value is a "Warning" entry naming it, and the rest of the
// booking is kept. An answer that names no shipment gives an entry, never an
// empty success: the carrier's "message" when it gives one, "HTTP <status>"
// for a 4xx status without one, a refusal (a 5xx status adds that the
// carrier may have booked it all the same). An answer that says nothing at
// all (not JSON, or neither a shipment nor a message) adds that too.
shipping::Shipment ParseShipmentResponse(std::string_view body, int64_t status = 200);

// The address of an operation: the API host (setting ZV_DICOM_HOST, test
// base path by debug_mode) + base path + path.
std::string OperationURL(bool debug_mode, std::string_view path);

// One POST of a JSON body with basic authentication.
struct CallResult {
  std::string Error;         // transport failure
  bool RequestSent = false;  // the request reached an open connection
  int64_t StatusCode = 0;
  std::string Body;
  // On a transport failure the response is the part of the answer that
  // arrived; rates record it only for an answer read whole.
  shipping::Transaction Transaction;
  bool ok() const { return Error.empty(); }
};
CallResult Post(const std::string& url, const std::string& body, const shipping::Params& p);

}  // namespace zv::dicom
