#pragma once
// Records of the carrier's Locations Service v5 (SearchLocationsReply), as
// far as the adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "fedex/fedex.h"
#include "xml/xml.h"

namespace zv::fedex::locate {

struct Contact {
  std::string PersonName, CompanyName, PhoneNumber, FaxNumber, EMailAddress;
};

struct Address {
  std::vector<std::string> StreetLines;
  std::string City, StateOrProvinceCode, PostalCode, CountryCode;
};

struct TimeRange {
  std::string Begins, Ends;
};

struct DayHours {
  std::string DayofWeek;         // SUN ... SAT
  std::string OperationalHours;  // OPEN_ALL_DAY, OPEN_BY_HOURS, CLOSED_ALL_DAY
  std::vector<TimeRange> Hours;
};

struct LocationDetail {
  std::string LocationId, LocationType, MapUrl;
  locate::Contact Contact;                        // LocationContactAndAddress/Contact
  locate::Address Address;                        // LocationContactAndAddress/Address
  std::vector<std::string> AdditionalDescriptions;  // .../AddressAncillaryDetail/AdditionalDescriptions
  std::vector<std::string> Attributes;
  std::vector<DayHours> NormalHours;
};

struct DistanceAndLocationDetail {
  double DistanceValue = 0;   // Distance/Value
  std::string DistanceUnits;  // Distance/Units
  locate::LocationDetail LocationDetail;
};

struct AddressToLocationRelationship {
  std::vector<DistanceAndLocationDetail> DistanceAndLocationDetails;
};

struct SearchLocationsReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::vector<AddressToLocationRelationship> AddressToLocationRelationships;

  // The content must be SearchLocationsReply in the service namespace.
  static std::optional<SearchLocationsReply> Decode(const xml::Node& root, std::string* error);
};

// Port operation of the service (LocationsPortType).
inline constexpr std::string_view kSearchLocations = "SearchLocations";

}  // namespace zv::fedex::locate
