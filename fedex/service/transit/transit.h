#pragma once
// Records of the carrier's Validation Availability And Commitment Service v4
// (ServiceAvailabilityReply), as far as the adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "fedex/fedex.h"
#include "xml/xml.h"

namespace zv::fedex::transit {

// One offered service: Service (a service code), DeliveryDate (YYYY-MM-DD),
// DeliveryDay (MON...), TransitTime (a transit word).
struct ServiceAvailabilityOption {
  std::string Service, DeliveryDate, DeliveryDay, TransitTime;
};

struct ServiceAvailabilityReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::vector<ServiceAvailabilityOption> Options;

  // The content must be ServiceAvailabilityReply in the service namespace.
  static std::optional<ServiceAvailabilityReply> Decode(const xml::Node& root, std::string* error);
};

// Port operation of the service (ValidationAvailabilityAndCommitmentPortType).
inline constexpr std::string_view kServiceAvailability = "ServiceAvailability";

}  // namespace zv::fedex::transit
