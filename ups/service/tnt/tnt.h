#pragma once
// Records of the carrier's TimeInTransit service v1.0 (TimeInTransitResponse),
// as far as the adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "xml/xml.h"

namespace zv::ups::tnt {

struct ServiceSummary {
  std::string Code;         // Service/Code
  std::string Description;  // Service/Description
  std::string ArrivalDate;  // EstimatedArrival/Arrival/Date (YYYYMMDD)
  std::string ArrivalTime;  // EstimatedArrival/Arrival/Time (hhmmss)
};

struct TimeInTransitResponse {
  std::vector<ServiceSummary> Services;  // TransitResponse/ServiceSummary

  static std::optional<TimeInTransitResponse> Decode(const xml::Node& root, std::string* error);
};

}  // namespace zv::ups::tnt
