#pragma once
// Records of the carrier's Rate service v1.1 (RateResponse), as far as the
// adapter reads them, and their decoding from the answer's response element.
#include <optional>
#include <string>
#include <vector>

#include "xml/xml.h"

namespace zv::ups::rating {

// CurrencyCode and MonetaryValue of a charge.
struct Charge {
  bool Present = false;
  bool HasValue = false;  // MonetaryValue present and not blank (an empty one reads as 0)
  std::string Code;  // ItemizedCharges only
  std::string CurrencyCode;
  double MonetaryValue = 0;
};

struct TaxCharge {
  std::string Type;
  double MonetaryValue = 0;
  bool HasValue = false;  // MonetaryValue present and not blank
};

struct NegotiatedRateCharges {
  Charge TotalCharge;
  std::vector<TaxCharge> TaxCharges;
};

struct RatedPackage {
  std::vector<Charge> ItemizedCharges;
  Charge BaseServiceCharge;
};

struct RatedShipment {
  std::string ServiceCode;  // Service/Code
  Charge TotalCharges;
  Charge TransportationCharges;
  Charge ServiceOptionsCharges;
  std::optional<NegotiatedRateCharges> Negotiated;
  std::string BusinessDaysInTransit;  // GuaranteedDelivery/BusinessDaysInTransit
  double BillingWeight = 0;           // BillingWeight/Weight
  std::string ArrivalDate;            // TimeInTransit/ServiceSummary/EstimatedArrival/Arrival/Date
  std::string ArrivalTime;            // .../Arrival/Time
  std::vector<RatedPackage> RatedPackages;
};

struct RateResponse {
  std::vector<RatedShipment> RatedShipments;

  // Decodes the RateResponse element; nullopt with a message on failure
  // (another root element, an unreadable amount).
  static std::optional<RateResponse> Decode(const xml::Node& root, std::string* error);
};

}  // namespace zv::ups::rating
