#pragma once
// Records of the carrier's Track service v2.0 (TrackResponse), as far as the
// adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "xml/xml.h"

namespace zv::ups::tracking {

struct Address {
  std::vector<std::string> AddressLines;
  std::string City, StateProvinceCode, PostalCode, CountryCode;
};

// DeliveryDetail: Type/Code, Type/Description, Date (YYYYMMDD).
struct DeliveryDetail {
  std::string Code, Description, Date;
};

struct Document {
  std::string TypeCode;  // Type/Code
  std::string Content;   // base64 as received
};

struct Activity {
  Address LocationAddress;        // ActivityLocation/Address
  std::string LocationCode;       // ActivityLocation/Code
  std::string LocationDescription;
  std::string SignedForByName;    // ActivityLocation/SignedForByName
  std::string StatusType, StatusCode, StatusDescription;  // Status/...
  std::string Date, Time;         // YYYYMMDD, hhmmss
  std::vector<Document> Documents;
};

struct Message {
  std::string Code, Description;
};

struct Package {
  std::string TrackingNumber;
  std::vector<DeliveryDetail> DeliveryDetails;
  std::vector<Activity> Activities;
  std::vector<Message> Messages;
};

struct ShipmentAddress {
  std::string TypeCode;  // Type/Code: "01" shipper, "02" recipient
  Address Addr;
};

struct ReferenceNumber {
  std::string Code, Value;
};

struct Shipment {
  std::string InquiryNumber;  // InquiryNumber/Value
  std::vector<DeliveryDetail> DeliveryDetails;
  std::vector<Package> Packages;
  std::vector<ShipmentAddress> ShipmentAddresses;
  std::string Weight;      // ShipmentWeight/Weight, as text
  std::string WeightUnit;  // ShipmentWeight/UnitOfMeasurement/Code
  std::string ServiceCode, ServiceDescription;
  std::vector<ReferenceNumber> ReferenceNumbers;
  std::string PickupDate;  // YYYYMMDD
};

struct TrackResponse {
  std::vector<Shipment> Shipments;

  static std::optional<TrackResponse> Decode(const xml::Node& root, std::string* error);
};

}  // namespace zv::ups::tracking
