#pragma once
// Records of the carrier's Locator XML service (XPCI 1.0014): the
// LocatorRequest built from the parameters, the LocatorResponse as far as
// the adapter reads it, and the Locations record made from it. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::locate {

inline constexpr std::string_view kXpciVersion = "1.0014";

// Every element written, empty ones too.
xml::Element BuildLocatorRequest(const shipping::Params& params, std::string_view customer_context);

struct ResponseError {
  std::string Code, Description, Severity;
};

struct ServiceOffering {
  std::string Code, Description;
};

struct DayOfWeek {
  int64_t Day = 0;
  std::string OpenHours, CloseHours;
};

struct DropLocation {
  std::string LocationID;
  std::string ConsigneeName, AddressLine, PoliticalDivision2, PoliticalDivision1, PostcodePrimaryLow,
      PostcodeExtendedLow, CountryCode;
  std::string PhoneNumber, FaxNumber;
  double DistanceValue = 0;
  std::string DistanceUnit;
  double Latitude = 0, Longitude = 0;
  std::vector<ServiceOffering> Services;
  std::vector<DayOfWeek> Days;  // of every StandardHours block, in document order
};

struct LocatorResponse {
  std::vector<ResponseError> Errors;
  std::vector<DropLocation> Locations;

  // The root may bear any name. A number element that is not a number
  // (blank reads as 0) fails the decoding.
  static std::optional<LocatorResponse> Decode(const xml::Node& root, std::string* error);
  // Parses the answer text and decodes it.
  static std::optional<LocatorResponse> Parse(std::string_view text, std::string* error);
};

// 1 "Sunday" ... 7 "Saturday"; any other number in decimal digits.
std::string DayCodeToStr(int64_t day);

shipping::Locations MapLocatorResponse(const LocatorResponse& answer);

}  // namespace zv::ups::locate
