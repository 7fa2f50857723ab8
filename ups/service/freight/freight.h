#pragma once
// Records of the carrier's FreightRate service v1.0 (FreightRateResponse), as
// far as the adapter reads them.
#include <optional>
#include <string>
#include <vector>

#include "xml/xml.h"

namespace zv::ups::freight {

// One Rate element: Type/Code and its Factor.
struct RateFactor {
  std::string TypeCode;
  double Value = 0;        // Factor/Value
  bool HasValue = false;   // that element is present and not blank
  std::string UnitCode;    // Factor/UnitOfMeasurement/Code
};

struct FreightRateResponse {
  std::string ServiceCode;   // Service/Code
  std::string CurrencyCode;  // TotalShipmentCharge/CurrencyCode
  double MonetaryValue = 0;  // TotalShipmentCharge/MonetaryValue
  bool HasMonetaryValue = false;  // that element is present and not blank
  double BillableWeight = 0; // BillableShipmentWeight/Value
  std::vector<RateFactor> Rates;

  static std::optional<FreightRateResponse> Decode(const xml::Node& root, std::string* error);
};

}  // namespace zv::ups::freight
