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
// HasAmount when its Amount was there and is neither empty nor blank (an
// empty or blank Amount is no amount, as an absent one; Amount is then 0).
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

// Numbers that do not read are read as 0 and the first one's message is
// kept in Unreadable: whether that fails the answer depends on whether the
// detail is of the kind asked for (list or negotiated), which the reply
// does not know.
struct ShipmentRateDetail {
  std::string RateType;
  std::string Unreadable;  // "" when every number read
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
