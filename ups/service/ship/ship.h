#pragma once
// The Ship v1.0 service: the ShipmentRequest built from the parameters, the
// ShipmentResponse as far as the adapter reads it, and the Shipment record
// made from it (labels converted as the caller asked). Pure: the customer
// context comes in as an argument.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::ship {

// The parameters of one shipment after the defaults, and whether the caller
// asked for PDF labels (they are then requested as GIF and converted).
struct Prepared {
  shipping::Params Params;
  bool PDF = false;
};

// Applies the shipment defaults to a copy of the parameters: tax id, shipper
// contact ("John Doe" at last), recipient name, return origin company and
// country ("US"), image type (from "label_print_method_code"; "pdf" becomes
// "GIF" with the PDF switch on).
Prepared PrepareShipment(shipping::Params params);

// ship_country == to_country (two empty texts are equal).
bool IsDomestic(const shipping::Params& params);
// Both countries exactly "US", or both exactly "PR".
bool IsUSShipment(const shipping::Params& params);

// The ShipmentRequest for prepared parameters (request option "nonvalidate").
xml::Element BuildShipmentRequest(const Prepared& shipment, std::string_view customer_context);

// ShipmentResponse, the parts the adapter reads (below ShipmentResults).
struct PackageResult {
  std::string TrackingNumber;
  std::string LabelFormatCode;  // ShippingLabel/ImageFormat/Code
  std::string GraphicImage;     // ShippingLabel/GraphicImage (base64)
};

struct ShipmentResponse {
  double TotalCharges = 0;            // ShipmentCharges/TotalCharges/MonetaryValue
  bool HasTotalCharges = false;       // that element is present and not blank
  double NegotiatedTotalCharge = 0;   // NegotiatedRateCharges/TotalCharge/MonetaryValue
  bool HasNegotiatedCharge = false;   // that element is present and reads as a number
  double BillingWeight = 0;           // BillingWeight/Weight
  // One text per amount above that does not read as a number (it is kept
  // as 0), naming the element.
  std::vector<std::string> Unreadable;
  std::string ShipmentIdentificationNumber;
  std::vector<PackageResult> Packages;
  std::vector<std::string> ControlLogReceipts;  // each ControlLogReceipt/GraphicImage
  bool HasFormImage = false;                    // Form/Image present
  std::string FormCode;                         // Form/Code
  std::string FormImage;                        // Form/Image/GraphicImage

  // The root must be ShipmentResponse in the Ship namespace. Amounts that
  // are not finite numbers read as 0 and are listed in Unreadable: a booked
  // shipment's labels are never dropped for an unreadable charge.
  static std::optional<ShipmentResponse> Decode(const xml::Node& root, std::string* error);
};

// The Shipment record: charges (negotiated when "negotiated_rates", the
// total charges with a "Warning" entry when the answer holds no negotiated
// charge; 0 with the shared no-charge "Warning" when it gives neither),
// billing weight, identification number, and per package its tracking
// number, label (turned for PNG, placed on a PDF page for PDF) and
// documents. A label that cannot be converted to PDF is kept as received,
// with its own format, and an entry in "errors" says so; a package without
// label image is kept with an entry. The form goes on the first package and
// the high-value report on every package, or both into the shipment's
// documents when the answer holds no package. An
// unreadable amount is a "Warning" entry. An answer that names no shipment
// and no package is an error entry saying the carrier may have booked it;
// one that names the booking but answers fewer packages than were sent has
// one "Error" entry per package without a result.
shipping::Shipment MapShipmentResponse(const ShipmentResponse& answer, const Prepared& shipment);

// "the answer holds no package result for package N".
std::string NoPackageResultFor(size_t package);

// Entry texts of the mapping.
inline constexpr std::string_view kNoNegotiatedCharges = "no negotiated charges in the answer; total charges shown";
inline constexpr std::string_view kNoShipmentNumber = "the answer holds no shipment identification number";

}  // namespace zv::ups::ship
