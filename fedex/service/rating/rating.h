#pragma once
// Records of the carrier's Rate Service v18 (RateReply), as far as the
// adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "fedex/fedex.h"
#include "xml/xml.h"

namespace zv::fedex::rating {

// Money: Currency and Amount; Present when the element was in the reply,
// HasAmount when its Amount was (an empty Amount reads as 0, except in a
// service's price, TotalNetFedExCharge, where it fails the reply).
struct Money {
  bool Present = false;
  bool HasAmount = false;
  std::string Currency;
  double Amount = 0;
};

struct Weight {
  bool Present = false;
  std::string Units;
  double Value = 0;
};

struct Surcharge {
  std::string SurchargeType, Level, Description;
  Money Amount;
};

struct Tax {
  std::string TaxType, Description;
  Money Amount;
};

struct ShipmentRateDetail {
  std::string RateType;
  Weight TotalBillingWeight;
  Money TotalBaseCharge, TotalNetFreight, TotalNetFedExCharge, TotalDutiesAndTaxes;
  std::vector<Surcharge> Surcharges;
  std::vector<Tax> Taxes;
};

struct RatedShipmentDetail {
  std::optional<rating::ShipmentRateDetail> ShipmentRateDetail;
};

struct CommitDetail {
  std::string ServiceType, CommitTimestamp, TransitTime;
};

struct RateReplyDetail {
  std::string ServiceType, PackagingType, DeliveryTimestamp, TransitTime;
  std::vector<CommitDetail> CommitDetails;
  std::vector<RatedShipmentDetail> RatedShipmentDetails;
};

struct RateReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::vector<RateReplyDetail> RateReplyDetails;

  // The content must be RateReply in the service namespace.
  static std::optional<RateReply> Decode(const xml::Node& root, std::string* error);
};

// Port operation of the service (RatePortType).
inline constexpr std::string_view kGetRates = "GetRates";

}  // namespace zv::fedex::rating
