#pragma once
// Domestic label API "DeliveryConfirmationV4": request and answer records,
// the request built from the parameters and the answer mapped to a shipment.
#include <string>
#include <string_view>

#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::domestic {

// Root element "DeliveryConfirmationV4.0Request"; every element is written,
// also when empty. The carrier's Address1 elements take the secondary line,
// its Address2 elements the street.
struct DeliveryConfirmationRequest {
  std::string UserID;
  std::string Option = "1";
  std::string ImageParameters;
  std::string FromName;
  std::string FromFirm;
  std::string FromAddress1 = " ";
  std::string FromAddress2;
  std::string FromCity;
  std::string FromState;
  std::string FromZip5;
  std::string FromZip4 = " ";
  std::string ToName;
  std::string ToFirm;
  std::string ToAddress1;
  std::string ToAddress2;
  std::string ToCity;
  std::string ToState;
  std::string ToZip5;
  std::string ToZip4 = " ";
  double WeightInOunces = 0;
  std::string ServiceType;
  std::string POZipCode;
  std::string ImageType;
  std::string LabelDate;
  xml::Element ToXML() const;
};

struct DeliveryConfirmationResponse {
  std::string DeliveryConfirmationNumber;
  std::string DeliveryConfirmationLabel;  // Base64, as the carrier sends it
  double Postage = 0;
  bool HasPostage = false;  // the answer carried a <Postage>
};

// Reads an answer whose document element must be
// "DeliveryConfirmationV4.0Response". On a failure *error is set; the texts
// are read before the postage, so a postage that is not a plain number
// leaves the number and the label in the record.
DeliveryConfirmationResponse ParseDeliveryConfirmationResponse(std::string_view body, std::string* error);

// The request of this call's own copy of the parameters: an empty username
// becomes "CHANGEME", an empty to_name takes to_company, and without a
// package the weight is 0. Only the first package's weight is sent, in
// ounces.
DeliveryConfirmationRequest BuildDeliveryConfirmationRequest(const shipping::Params& p);

// The shipment of an answer with HTTP `status`: the carrier's refusals
// (AddRefusals), an answer that cannot be read as an entry with the reader's
// message (followed by transport::kMayHaveActed unless the carrier refused);
// the label when the answer carries one (also when only its postage cannot
// be read, which then counts as 0 with an entry). An answer without a
// Postage gives no charge: 0, with shipping::NoChargeEntry.
shipping::Shipment MapDeliveryConfirmationResponse(std::string_view body, std::string_view image_type,
                                                   int64_t status = 200);

}  // namespace zv::usps::domestic
