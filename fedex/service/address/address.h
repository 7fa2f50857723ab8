#pragma once
// Records of the carrier's Address Validation Service v4
// (AddressValidationReply), as far as the adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "fedex/fedex.h"
#include "xml/xml.h"

namespace zv::fedex::address {

struct Address {
  std::vector<std::string> StreetLines;
  std::string City, StateOrProvinceCode, PostalCode, CountryCode;
};

struct AddressAttribute {
  std::string Name;
  bool Value = false;
};

struct AddressValidationResult {
  std::string Classification;  // RESIDENTIAL, BUSINESS, MIXED, UNKNOWN
  Address EffectiveAddress;
  std::vector<AddressAttribute> Attributes;
};

struct AddressValidationReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::vector<AddressValidationResult> AddressResults;

  // The content must be AddressValidationReply in the service namespace.
  static std::optional<AddressValidationReply> Decode(const xml::Node& root, std::string* error);
};

// Port operation of the service (AddressValidationPortType).
inline constexpr std::string_view kAddressValidation = "AddressValidation";

}  // namespace zv::fedex::address
