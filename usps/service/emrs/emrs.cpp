/*
 * Turns shipping parameters into a merchandise return label request and the carrier's XML answer
 * into a shipment. BuildEMRSRequest fills a record, ToXML writes it out, and once the answer is
 * back MapEMRSResponse parses it through ParseEMRSResponse. Nothing is shared between calls, and a
 * failure travels as text: a non-empty message from the parser becomes an entry in the shipment's
 * Errors.
 */
#include "usps/service/emrs/emrs.h"

#include "usps/service/labels_common.h"

namespace zv::usps::emrs {

xml::Element EMRSRequest::ToXML() const {
  xml::Element e("EMRSV4.0Request");
  e.Attr("USERID", UserID);
  e.Leaf("Option", Option);
  e.Leaf("CustomerName", CustomerName);
  e.Leaf("CustomerAddress1", CustomerAddress1);
  e.Leaf("CustomerAddress2", CustomerAddress2);
  e.Leaf("CustomerCity", CustomerCity);
  e.Leaf("CustomerState", CustomerState);
  e.Leaf("CustomerZip5", CustomerZip5);
  e.Leaf("CustomerZip4", CustomerZip4);
  e.Leaf("RetailerName", RetailerName);
  e.Leaf("RetailerAddress", RetailerAddress);
  e.Leaf("PermitNumber", PermitNumber);
  e.Leaf("PermitIssuingPOCity", PermitIssuingPOCity);
  e.Leaf("PermitIssuingPOState", PermitIssuingPOState);
  e.Leaf("PermitIssuingPOZip5", PermitIssuingPOZip5);
  e.Leaf("PDUFirmName", PDUFirmName);
  e.Leaf("PDUPOBox", PDUPOBox);
  e.Leaf("PDUCity", PDUCity);
  e.Leaf("PDUState", PDUState);
  e.Leaf("PDUZip5", PDUZip5);
  e.Leaf("PDUZip4", PDUZip4);
  e.Leaf("ServiceType", ServiceType);
  e.Leaf("DeliveryConfirmation", DeliveryConfirmation);
  e.Leaf("InsuranceValue", InsuranceValue);
  e.Leaf("WeightInPounds", WeightInPounds);
  e.Leaf("WeightInOunces", WeightInOunces);
  e.Leaf("RMA", RMA);
  e.Leaf("RMAPICFlag", RMAPICFlag);
  e.Leaf("ImageType", ImageType);
  e.Leaf("AllowNonCleansedDestAddr", AllowNonCleansedDestAddr);
  return e;
}

EMRSResponse ParseEMRSResponse(std::string_view body, std::string* error) {
  EMRSResponse out;
  auto doc = ParseAnswerAs(body, "EMRSV4.0Response", error);
  // The empty record alone doesn't show a failure; MapEMRSResponse goes by the message in *error.
  if (!doc) return out;
  out.MerchandiseReturnNumber = doc->Root().Text("MerchandiseReturnNumber");
  out.MerchandiseReturnLabel = doc->Root().Text("MerchandiseReturnLabel");
  return out;
}

// Fields not assigned here, such as CustomerZip4 and InsuranceValue, keep the struct's defaults
// and are still written by ToXML.
EMRSRequest BuildEMRSRequest(const shipping::Params& p) {
  EMRSRequest r;
  r.UserID = UserID(p);
  r.CustomerName = p.FromName;
  // The address lines change places: Web Tools expects the suite or unit in Address1 and the
  // street in Address2.
  r.CustomerAddress1 = p.FromAddr2;
  r.CustomerAddress2 = p.FromAddr1;
  r.CustomerCity = p.FromCity;
  r.CustomerState = p.FromState;
  r.CustomerZip5 = p.FromCode;
  r.RetailerName = p.Shipper;
  r.RetailerAddress = p.ShipAddr1;
  r.PermitNumber = p.PermitNumber;
  r.PermitIssuingPOCity = p.PermitIssuingPOCity;
  r.PermitIssuingPOState = p.PermitIssuingPOState;
  r.PermitIssuingPOZip5 = p.PermitIssuingPOZip5;
  r.PDUFirmName = p.PduFirmName;
  r.PDUPOBox = p.PduPOBox;
  r.PDUCity = p.PduCity;
  r.PDUState = p.PduState;
  r.PDUZip5 = p.PduZip5;
  r.PDUZip4 = p.PduZip4;
  r.ServiceType = p.Service;
  r.RMA = p.ReferenceValue;
  r.ImageType = p.ImageType;
  return r;
}

shipping::Shipment MapEMRSResponse(std::string_view body, std::string_view image_type, int64_t status) {
  shipping::Shipment s;
  AddRefusals(body, status, s.Errors);
  std::string why;
  EMRSResponse answer = ParseEMRSResponse(body, &why);
  if (!why.empty()) {
    // Built before the push, because its wording depends on the refusals AddRefusals has already
    // put into s.Errors.
    shipping::Error failure = AnswerFailure(s.Errors, why);
    s.Errors.push_back(std::move(failure));
    return s;
  }
  // This answer has no price, so the charge is 0 and the empty last field names no missing charge
  // element.
  AddLabel({answer.MerchandiseReturnNumber, answer.MerchandiseReturnLabel, 0, ""}, image_type, s);
  return s;
}

}  // namespace zv::usps::emrs
