/*
 * Writes the domestic label request and its cancellation as XML and reads both answers back into
 * records. Each parser first checks the document element through ParseAnswerAs and gives up if
 * that fails. The label parser then goes on step by step, so its record can come back partly
 * filled, with flags telling how far it got.
 */
#include "usps/service/evs/evs.h"

namespace zv::usps::evs {

xml::Element Request::ToXML() const {
  xml::Element e("eVSRequest");
  e.Attr("USERID", UserID);
  e.Leaf("Option", Option);
  e.Leaf("Revision", Revision);
  // The eight values are matched by position and are all strings, so a swapped pair would still
  // compile and send a wrong address. The order is name, firm, two address lines, city, state,
  // ZIP5, ZIP4.
  WriteDomesticParty(e, "From",
                     {FromName, FromFirm, FromAddress1, FromAddress2, FromCity, FromState, FromZip5, FromZip4});
  e.Leaf("FromPhone", FromPhone);
  e.Leaf("POZipCode", POZipCode);
  e.Leaf("AllowNonCleansedOriginAddr", AllowNonCleansedOriginAddr);
  WriteDomesticParty(e, "To", {ToName, ToFirm, ToAddress1, ToAddress2, ToCity, ToState, ToZip5, ToZip4});
  e.Leaf("ToPhone", ToPhone);
  e.Leaf("POBox", POBox);
  e.Leaf("AllowNonCleansedDestAddr", AllowNonCleansedDestAddr);
  e.Leaf("WeightInOunces", WeightInOunces);
  e.Leaf("ServiceType", ServiceType);
  e.Leaf("Container", Container);
  e.Leaf("Width", Width);
  e.Leaf("Length", Length);
  e.Leaf("Height", Height);
  e.Leaf("Machinable", Machinable);
  e.Leaf("ProcessingCategory", ProcessingCategory);
  e.Leaf("PriceOptions", PriceOptions);
  e.Leaf("InsuredAmount", InsuredAmount);
  e.Leaf("AddressServiceRequested", AddressServiceRequested);
  // The nested element is filled before the next sibling is added to e, so the reference isn't
  // used after e has grown.
  auto& express = e.Child("ExpressMailOptions");
  express.Leaf("DeliveryOption", ExpressMailOptions.DeliveryOption);
  express.Leaf("WaiverOfSignature", ExpressMailOptions.WaiverOfSignature);
  e.Leaf("ShipDate", ShipDate);
  e.Leaf("CustomerRefNo", CustomerRefNo);
  // The wrapper is written even with no services; two codes give two ExtraService elements inside
  // it.
  auto& extra = e.Child("ExtraServices");
  for (const auto& s : ExtraServices) extra.Leaf("ExtraService", s);
  e.Leaf("HoldForPickup", HoldForPickup);
  e.Leaf("OpenDistribute", OpenDistribute);
  e.Leaf("PermitNumber", PermitNumber);
  e.Leaf("PermitZIPCode", PermitZIPCode);
  e.Leaf("PermitHolderName", PermitHolderName);
  e.Leaf("CRID", CRID);
  e.Leaf("MID", MID);
  e.Leaf("SenderName", SenderName);
  e.Leaf("SenderEMail", SenderEMail);
  e.Leaf("RecipientName", RecipientName);
  e.Leaf("RecipientEMail", RecipientEMail);
  e.Leaf("ReceiptOption", ReceiptOption);
  e.Leaf("ImageType", ImageType);
  e.Leaf("HoldForManifest", HoldForManifest);
  e.Leaf("NineDigitRoutingZip", NineDigitRoutingZip);
  e.Leaf("ShipInfo", ShipInfo);
  e.Leaf("CarrierRelease", CarrierRelease);
  e.Leaf("ReturnCommitments", ReturnCommitments);
  e.Leaf("PrintCustomerRefNo", PrintCustomerRefNo);
  // Presence counts here, not size: an optional holding an empty vector still writes an empty
  // ShippingContents.
  if (ShippingContents) {
    auto& contents = e.Child("ShippingContents");
    for (const auto& d : *ShippingContents) contents.Append(d.ToXML());
  }
  e.Leaf("CustomsContentType", CustomsContentType);
  e.Leaf("ContentComments", ContentComments);
  e.Leaf("RestrictionType", RestrictionType);
  e.Leaf("RestrictionComments", RestrictionComments);
  e.Leaf("AESITN", AESITN);
  e.Leaf("ImportersReference", ImportersReference);
  e.Leaf("ImportersContact", ImportersContact);
  e.Leaf("ExportersReference", ExportersReference);
  e.Leaf("ExportersContact", ExportersContact);
  e.Leaf("InvoiceNumber", InvoiceNumber);
  e.Leaf("LicenseNumber", LicenseNumber);
  e.Leaf("CertificateNumber", CertificateNumber);
  return e;
}

Response ParseResponse(std::string_view body, std::string* error) {
  Response out;
  auto doc = ParseAnswerAs(body, "eVSResponse", error);
  if (!doc) return out;
  xml::Node root = doc->Root();
  out.BarcodeNumber = root.Text("BarcodeNumber");
  out.LabelImage = root.Text("LabelImage");
  // Noted separately because a missing element reads as 0, which Postage alone could not tell from
  // a real price of 0.
  out.HasPostage = static_cast<bool>(root.Child("Postage"));
  auto postage = xml::ReadDecimal(root.Child("Postage"), error);
  if (!postage) return out;
  out.Postage = *postage;
  // Prices 1.50, none, 2.00 give {1.5, 0, 2} with EveryPriceGiven false and PricesRead true. If
  // the second were unreadable, the list would stop at {1.5} and PricesRead would stay false.
  for (const xml::Node& extra : root.Child("ExtraServices").Children("ExtraService")) {
    if (!extra.Child("Price")) out.EveryPriceGiven = false;
    auto price = xml::ReadDecimal(extra.Child("Price"), error);
    if (!price) return out;
    out.ExtraServicePrices.push_back(*price);
  }
  // Reached only when no read failed, so a caller can rely on the list being complete only if this
  // is true.
  out.PricesRead = true;
  return out;
}

xml::Element CancelRequest::ToXML() const {
  xml::Element e("eVSCancelRequest");
  e.Attr("USERID", UserID);
  e.Leaf("BarcodeNumber", BarcodeNumber);
  return e;
}

// Returns nullopt for an answer that can't be read, so a record with an empty Status isn't
// mistaken for a failure. The Status text is passed on uninterpreted.
std::optional<CancelResponse> ParseCancelResponse(std::string_view body, std::string* error) {
  auto doc = ParseAnswerAs(body, "eVSCancelResponse", error);
  if (!doc) return std::nullopt;
  return CancelResponse{doc->Root().Text("Status"), doc->Root().Text("Reason")};
}

}  // namespace zv::usps::evs
