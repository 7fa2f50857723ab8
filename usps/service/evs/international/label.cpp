#include "usps/service/evs/international/label.h"

namespace zv::usps::evs::international {
namespace {

using Texts = std::pair<std::string_view, std::string EVSIntlLabelFields::*>;

const Texts kTexts[] = {
    {"Option", &EVSIntlLabelFields::Option},
    {"Revision", &EVSIntlLabelFields::Revision},
    {"ImageParameters", &EVSIntlLabelFields::ImageParameters},
    {"FromFirstName", &EVSIntlLabelFields::FromFirstName},
    {"FromMiddleInitial", &EVSIntlLabelFields::FromMiddleInitial},
    {"FromLastName", &EVSIntlLabelFields::FromLastName},
    {"FromFirm", &EVSIntlLabelFields::FromFirm},
    {"FromAddress1", &EVSIntlLabelFields::FromAddress1},
    {"FromAddress2", &EVSIntlLabelFields::FromAddress2},
    {"FromUrbanization", &EVSIntlLabelFields::FromUrbanization},
    {"FromCity", &EVSIntlLabelFields::FromCity},
    {"FromState", &EVSIntlLabelFields::FromState},
    {"FromZip5", &EVSIntlLabelFields::FromZip5},
    {"FromZip4", &EVSIntlLabelFields::FromZip4},
    {"FromPhone", &EVSIntlLabelFields::FromPhone},
    {"FromCustomsReference", &EVSIntlLabelFields::FromCustomsReference},
    {"ToName", &EVSIntlLabelFields::ToName},
    {"ToFirstName", &EVSIntlLabelFields::ToFirstName},
    {"ToLastName", &EVSIntlLabelFields::ToLastName},
    {"ToFirm", &EVSIntlLabelFields::ToFirm},
    {"ToAddress1", &EVSIntlLabelFields::ToAddress1},
    {"ToAddress2", &EVSIntlLabelFields::ToAddress2},
    {"ToAddress3", &EVSIntlLabelFields::ToAddress3},
    {"ToCity", &EVSIntlLabelFields::ToCity},
    {"ToProvince", &EVSIntlLabelFields::ToProvince},
    {"ToCountry", &EVSIntlLabelFields::ToCountry},
    {"ToPostalCode", &EVSIntlLabelFields::ToPostalCode},
    {"ToPOBoxFlag", &EVSIntlLabelFields::ToPOBoxFlag},
    {"ToPhone", &EVSIntlLabelFields::ToPhone},
    {"ToFax", &EVSIntlLabelFields::ToFax},
    {"ToEmail", &EVSIntlLabelFields::ToEmail},
    {"ImportersReferenceNumber", &EVSIntlLabelFields::ImportersReferenceNumber},
    {"NonDeliveryOption", &EVSIntlLabelFields::NonDeliveryOption},
    {"RedirectName", &EVSIntlLabelFields::RedirectName},
    {"RedirectEmail", &EVSIntlLabelFields::RedirectEmail},
    {"RedirectSMS", &EVSIntlLabelFields::RedirectSMS},
    {"RedirectAddress", &EVSIntlLabelFields::RedirectAddress},
    {"RedirectCity", &EVSIntlLabelFields::RedirectCity},
    {"RedirectState", &EVSIntlLabelFields::RedirectState},
    {"RedirectZIPCode", &EVSIntlLabelFields::RedirectZIPCode},
    {"FirstClassMailType", &EVSIntlLabelFields::FirstClassMailType},
    {"Container", &EVSIntlLabelFields::Container},
    {"Insured", &EVSIntlLabelFields::Insured},
    {"InsuredNumber", &EVSIntlLabelFields::InsuredNumber},
    {"ContentType", &EVSIntlLabelFields::ContentType},
    {"ContentTypeOther", &EVSIntlLabelFields::ContentTypeOther},
    {"Agreement", &EVSIntlLabelFields::Agreement},
    {"Comments", &EVSIntlLabelFields::Comments},
    {"LicenseNumber", &EVSIntlLabelFields::LicenseNumber},
    {"CertificateNumber", &EVSIntlLabelFields::CertificateNumber},
    {"InvoiceNumber", &EVSIntlLabelFields::InvoiceNumber},
    {"ImageType", &EVSIntlLabelFields::ImageType},
    {"ImageLayout", &EVSIntlLabelFields::ImageLayout},
    {"CustomerRefNo", &EVSIntlLabelFields::CustomerRefNo},
    {"CustomerRefNo2", &EVSIntlLabelFields::CustomerRefNo2},
    {"POZipCode", &EVSIntlLabelFields::POZipCode},
    {"LabelDate", &EVSIntlLabelFields::LabelDate},
    {"HoldForManifest", &EVSIntlLabelFields::HoldForManifest},
    {"PriceOptions", &EVSIntlLabelFields::PriceOptions},
    {"Size", &EVSIntlLabelFields::Size},
    {"Length", &EVSIntlLabelFields::Length},
    {"Width", &EVSIntlLabelFields::Width},
    {"Height", &EVSIntlLabelFields::Height},
    {"Girth", &EVSIntlLabelFields::Girth},
    {"LabelTime", &EVSIntlLabelFields::LabelTime},
    {"MeterPaymentFlag", &EVSIntlLabelFields::MeterPaymentFlag},
    {"DestinationRateIndicator", &EVSIntlLabelFields::DestinationRateIndicator},
};

}  // namespace

xml::Element ItemDetail::ToXML() const {
  xml::Element e("ItemDetail");
  e.Leaf("Description", Description);
  e.Leaf("Quantity", Quantity);
  e.Leaf("Value", Value);
  e.Leaf("NetPounds", NetPounds);
  e.Leaf("NetOunces", NetOunces);
  e.Leaf("HSTariffNumber", HSTariffNumber);
  e.Leaf("CountryOfOrigin", CountryOfOrigin);
  return e;
}

xml::Element EVSIntlLabelFields::Write(const std::vector<std::string_view>& order) const {
  xml::Element e(XMLName);
  e.Attr("USERID", UserID);
  for (std::string_view name : order) {
    if (name == "ShippingContents") {
      auto& contents = e.Child("ShippingContents");
      for (const auto& d : ShippingContents) contents.Append(d.ToXML());
    } else if (name == "InsuredAmount") {
      e.Leaf("InsuredAmount", InsuredAmount);
    } else if (name == "GrossPounds") {
      e.Leaf("GrossPounds", GrossPounds);
    } else if (name == "GrossOunces") {
      e.Leaf("GrossOunces", GrossOunces);
    } else if (name == "ExtraServices") {
      auto& extra = e.Child("ExtraServices");
      for (const auto& s : ExtraServices) extra.Leaf("ExtraService", s);
    } else {
      for (const auto& [text_name, member] : kTexts)
        if (text_name == name) e.Leaf(std::string(name), this->*member);
    }
  }
  return e;
}

xml::Element EVSPriorityMailIntlCertifyRequest::ToXML() const {
  return Write({"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromCity", "FromState", "FromZip5", "FromZip4",
                "FromPhone", "ToName", "ToFirstName", "ToLastName", "ToFirm", "ToAddress1", "ToAddress2",
                "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode", "ToPOBoxFlag", "ToPhone", "ToFax",
                "ToEmail", "NonDeliveryOption", "Container", "ShippingContents", "Insured", "InsuredNumber",
                "InsuredAmount", "GrossPounds", "GrossOunces", "ContentType", "Agreement", "Comments", "ImageType",
                "POZipCode", "LabelDate", "HoldForManifest", "Size", "ExtraServices", "DestinationRateIndicator"});
}

xml::Element EVSExpressMailIntlCertifyRequest::ToXML() const {
  return Write({"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromUrbanization", "FromCity", "FromState", "FromZip5",
                "FromZip4", "FromPhone", "FromCustomsReference", "ToName", "ToFirstName", "ToLastName", "ToFirm",
                "ToAddress1", "ToAddress2", "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode",
                "ToPOBoxFlag", "ToPhone", "ToFax", "ToEmail", "ImportersReferenceNumber", "NonDeliveryOption",
                "RedirectName", "RedirectEmail", "RedirectSMS", "RedirectAddress", "RedirectCity", "RedirectState",
                "RedirectZIPCode", "Container", "ShippingContents", "InsuredNumber", "InsuredAmount", "GrossPounds",
                "GrossOunces", "ContentType", "ContentTypeOther", "Agreement", "Comments", "LicenseNumber",
                "CertificateNumber", "InvoiceNumber", "ImageType", "ImageLayout", "CustomerRefNo", "CustomerRefNo2",
                "POZipCode", "LabelDate", "HoldForManifest", "PriceOptions", "Size", "Length", "Width", "Height",
                "Girth", "LabelTime", "MeterPaymentFlag", "DestinationRateIndicator"});
}

xml::Element EVSFirstClassMailIntlCertifyRequest::ToXML() const {
  return Write({"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromCity", "FromState", "FromZip5", "FromZip4",
                "FromPhone", "ToName", "ToFirstName", "ToLastName", "ToFirm", "ToAddress1", "ToAddress2",
                "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode", "ToPOBoxFlag", "ToPhone", "ToFax",
                "ToEmail", "FirstClassMailType", "ShippingContents", "GrossPounds", "GrossOunces", "ContentType",
                "Agreement", "Comments", "ImageType", "LabelDate", "HoldForManifest", "Container", "Size", "Length",
                "Width", "Height", "Girth", "ExtraServices", "PriceOptions", "DestinationRateIndicator"});
}

EVSPriorityMailIntlCertifyResponse ParseEVSIntlResponse(std::string_view body, std::string* error) {
  EVSPriorityMailIntlCertifyResponse out;
  auto doc = ParseAnswer(body, error);
  if (!doc) return out;
  xml::Node root = doc->Root();
  out.BarcodeNumber = root.Text("BarcodeNumber");
  out.LabelImage = root.Text("LabelImage");
  auto postage = xml::ReadDecimal(root.Child("Postage"), error);
  if (!postage) return out;
  out.Postage = *postage;
  auto total = xml::ReadDecimal(root.Child("TotalValue"), error);
  if (!total) return out;
  out.TotalValue = *total;
  auto fee = xml::ReadDecimal(root.Child("InsuranceFee"), error);
  if (!fee) return out;
  out.InsuranceFee = *fee;
  return out;
}

}  // namespace zv::usps::evs::international
