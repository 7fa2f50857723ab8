#pragma once
// Merchandise return label API "MerchandiseReturnV4": request and answer
// records, the request built from the parameters and the answer mapped to a
// shipment.
#include <string>
#include <string_view>

#include "shipping/records.h"
#include "shipping/request.h"
#include "usps/webtools.h"
#include "xml/xml.h"

namespace zv::usps::emrs {

// Root element "EMRSV4.0Request"; every element is written, also when empty.
// Customer: the party sending the goods back; Retailer: the shipper taking
// them in; PDU: the carrier's delivery unit for the returns.
struct EMRSRequest {
  std::string UserID;
  std::string Option = "LEFTWINDOW";
  std::string CustomerName;
  std::string CustomerAddress1;
  std::string CustomerAddress2;
  std::string CustomerCity;
  std::string CustomerState;
  std::string CustomerZip5;
  std::string CustomerZip4;
  std::string RetailerName;
  std::string RetailerAddress;
  std::string PermitNumber;
  std::string PermitIssuingPOCity;
  std::string PermitIssuingPOState;
  std::string PermitIssuingPOZip5;
  std::string PDUFirmName;
  std::string PDUPOBox;
  std::string PDUCity;
  std::string PDUState;
  std::string PDUZip5;
  std::string PDUZip4;
  std::string ServiceType;
  std::string DeliveryConfirmation = "False";
  std::string InsuranceValue;
  std::string WeightInPounds = "5";  // every return label declares 5 lb 10 oz
  std::string WeightInOunces = "10";
  std::string RMA;
  std::string RMAPICFlag = "False";
  std::string ImageType;
  std::string AllowNonCleansedDestAddr = "False";
  xml::Element ToXML() const;
};

struct EMRSResponse {
  std::string MerchandiseReturnNumber;
  std::string MerchandiseReturnLabel;  // Base64, as the carrier sends it
};

// Reads an answer whose document element must be "EMRSV4.0Response"; on a
// failure *error is set and the record is empty.
EMRSResponse ParseEMRSResponse(std::string_view body, std::string* error);

// The request of this call's own copy of the parameters: an empty username
// becomes "CHANGEME"; no package, weight or recipient is read.
EMRSRequest BuildEMRSRequest(const shipping::Params& p);

// The shipment of an answer with HTTP `status` (no charges): the carrier's
// refusals (AddRefusals, as for the domestic label); an answer that is not
// an "EMRSV4.0Response" also gives one entry with the reader's message
// (followed by transport::kMayHaveActed unless the carrier refused).
shipping::Shipment MapEMRSResponse(std::string_view body, std::string_view image_type, int64_t status = 200);

}  // namespace zv::usps::emrs
