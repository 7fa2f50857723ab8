#pragma once
// Records of the carrier's Track Service v10 (TrackReply and
// SignatureProofOfDeliveryLetterReply), as far as the adapter reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fedex/fedex.h"
#include "xml/xml.h"

namespace zv::fedex::tracking {

struct Address {
  std::vector<std::string> StreetLines;
  std::string City, StateOrProvinceCode, PostalCode, CountryCode;
};

struct Event {
  std::string Timestamp, EventType, EventDescription, StatusExceptionCode, StatusExceptionDescription;
  tracking::Address Address;
};

struct PackageIdentifier {
  std::string Type, Value;
};

struct TrackDetail {
  std::vector<fedex::Notification> Notification;  // the detail's own notifications
  std::string TrackingNumber;
  std::string ServiceType, ServiceDescription;     // Service/Type, Service/Description
  std::string WeightUnits;                         // PackageWeight/Units
  double WeightValue = 0;                          // PackageWeight/Value
  int64_t Length = 0, Width = 0, Height = 0;       // PackageDimensions
  std::string DimensionsUnits;
  Address OriginLocationAddress, ShipperAddress, DestinationAddress;
  std::string EstimatedDeliveryTimestamp, ActualDeliveryTimestamp;
  std::string DeliveryLocationType, DeliveryLocationDescription, DeliverySignatureName;
  int64_t DeliveryAttempts = 0;
  std::vector<PackageIdentifier> OtherIdentifiers;  // OtherIdentifiers/PackageIdentifier
  std::vector<Event> Events;
};

struct CompletedTrackDetail {
  std::string HighestSeverity;
  std::vector<fedex::Notification> Notifications;
  std::vector<TrackDetail> TrackDetails;
};

struct TrackReply {
  std::string HighestSeverity;
  std::vector<fedex::Notification> Notifications;
  std::vector<CompletedTrackDetail> CompletedTrackDetails;

  // The content must be TrackReply in the service namespace.
  static std::optional<TrackReply> Decode(const xml::Node& root, std::string* error);
};

struct SignatureProofOfDeliveryLetterReply {
  std::string HighestSeverity;
  std::vector<fedex::Notification> Notifications;
  std::string Letter;  // base64 as received

  static std::optional<SignatureProofOfDeliveryLetterReply> Decode(const xml::Node& root, std::string* error);
};

// Port operations of the service (TrackPortType).
inline constexpr std::string_view kTrack = "Track";
inline constexpr std::string_view kRetrieveSignatureProofOfDeliveryLetter = "RetrieveSignatureProofOfDeliveryLetter";

}  // namespace zv::fedex::tracking
