#include "usps/service/domestic/label.h"

namespace zv::usps::domestic {

xml::Element DeliveryConfirmationRequest::ToXML() const {
  xml::Element e("DeliveryConfirmationV4.0Request");
  e.Attr("USERID", UserID);
  e.Leaf("Option", Option);
  e.Leaf("ImageParameters", ImageParameters);
  e.Leaf("FromName", FromName);
  e.Leaf("FromFirm", FromFirm);
  e.Leaf("FromAddress1", FromAddress1);
  e.Leaf("FromAddress2", FromAddress2);
  e.Leaf("FromCity", FromCity);
  e.Leaf("FromState", FromState);
  e.Leaf("FromZip5", FromZip5);
  e.Leaf("FromZip4", FromZip4);
  e.Leaf("ToName", ToName);
  e.Leaf("ToFirm", ToFirm);
  e.Leaf("ToAddress1", ToAddress1);
  e.Leaf("ToAddress2", ToAddress2);
  e.Leaf("ToCity", ToCity);
  e.Leaf("ToState", ToState);
  e.Leaf("ToZip5", ToZip5);
  e.Leaf("ToZip4", ToZip4);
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
  r.WeightInOunces = p.Packages.empty() ? 0 : p.Packages.front().Weight * 16;
  r.ServiceType = p.Service;
  r.ImageType = p.ImageType;
  return r;
}

shipping::Shipment MapDeliveryConfirmationResponse(std::string_view body, std::string_view image_type) {
  shipping::Shipment s;
  AddErrors(body, s.Errors);
  AddNestedErrors(body, s.Errors);
  std::string why;
  DeliveryConfirmationResponse answer = ParseDeliveryConfirmationResponse(body, &why);
  if (!why.empty()) {
    s.Errors.push_back(ReadFailure(why));
    // A label the carrier made is kept even when its postage cannot be read.
    if (answer.DeliveryConfirmationNumber.empty() && answer.DeliveryConfirmationLabel.empty()) return s;
    answer.Postage = 0;
  }
  AddLabel({answer.DeliveryConfirmationNumber, answer.DeliveryConfirmationLabel, answer.Postage}, image_type, s);
  return s;
}

}  // namespace zv::usps::domestic
