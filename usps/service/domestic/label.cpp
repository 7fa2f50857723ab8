/*
 * Carries a domestic label from shipping parameters to request XML, and from the answer body to a
 * shipment. Reading returns a plain record instead of an optional, because a partly read answer
 * can still hold a usable label. The failure text therefore travels separately, and the mapper
 * weighs record and text together.
 */
#include "usps/service/domestic/label.h"

#include "usps/service/labels_common.h"

namespace zv::usps::domestic {

xml::Element DeliveryConfirmationRequest::ToXML() const {
  xml::Element e("DeliveryConfirmationV4.0Request");
  e.Attr("USERID", UserID);
  e.Leaf("Option", Option);
  e.Leaf("ImageParameters", ImageParameters);
  // The braced values are matched by position and are all strings, so two swapped fields would
  // still compile and print in the wrong place on the label.
  WriteDomesticParty(e, "From",
                     {FromName, FromFirm, FromAddress1, FromAddress2, FromCity, FromState, FromZip5, FromZip4});
  WriteDomesticParty(e, "To", {ToName, ToFirm, ToAddress1, ToAddress2, ToCity, ToState, ToZip5, ToZip4});
  e.Leaf("WeightInOunces", WeightInOunces);
  e.Leaf("ServiceType", ServiceType);
  e.Leaf("POZipCode", POZipCode);
  e.Leaf("ImageType", ImageType);
  e.Leaf("LabelDate", LabelDate);
  return e;
}

DeliveryConfirmationResponse ParseDeliveryConfirmationResponse(std::string_view body, std::string* error) {
  DeliveryConfirmationResponse out;
  auto doc = ParseAnswerAs(body, "DeliveryConfirmationV4.0Response", error);
  if (!doc) return out;
  xml::Node root = doc->Root();
  out.DeliveryConfirmationNumber = root.Text("DeliveryConfirmationNumber");
  out.DeliveryConfirmationLabel = root.Text("DeliveryConfirmationLabel");
  // Taken from the element's presence, before its value is read: an unreadable postage leaves this
  // true and Postage at 0, so the mapper does not also name the charge as missing.
  out.HasPostage = static_cast<bool>(root.Child("Postage"));
  if (auto postage = xml::ReadDecimal(root.Child("Postage"), error)) out.Postage = *postage;
  return out;
}

DeliveryConfirmationRequest BuildDeliveryConfirmationRequest(const shipping::Params& p) {
  DeliveryConfirmationRequest r;
  r.UserID = UserID(p);
  r.FromName = p.ShipContact;
  r.FromFirm = p.Shipper;
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.ToName = p.ToName.empty() ? p.ToCompany : p.ToName;
  r.ToFirm = p.ToCompany;
  r.ToAddress1 = p.ToAddr2;
  r.ToAddress2 = p.ToAddr1;
  r.ToCity = p.ToCity;
  r.ToState = p.ToState;
  r.ToZip5 = p.ToCode;
  // Package weights are in pounds, so 2 becomes 32 ounces. The empty test must stay, since front()
  // on an empty vector is undefined.
  r.WeightInOunces = p.Packages.empty() ? 0 : p.Packages.front().Weight * 16;
  r.ServiceType = p.Service;
  r.ImageType = p.ImageType;
  return r;
}

shipping::Shipment MapDeliveryConfirmationResponse(std::string_view body, std::string_view image_type,
                                                   int64_t status) {
  shipping::Shipment s;
  // Refusals go in before the answer is read, because AnswerFailure below is given the entries
  // collected so far and words the failure differently once the carrier has refused.
  AddRefusals(body, status, s.Errors);
  std::string why;
  DeliveryConfirmationResponse answer = ParseDeliveryConfirmationResponse(body, &why);
  if (!AddReadLabel({answer.DeliveryConfirmationNumber, answer.DeliveryConfirmationLabel, answer.Postage,
                     answer.HasPostage ? "" : "Postage"},
                    why, image_type, s)) {
    shipping::Error failure = AnswerFailure(s.Errors, why);
    s.Errors.push_back(std::move(failure));
  }
  return s;
}

}  // namespace zv::usps::domestic
