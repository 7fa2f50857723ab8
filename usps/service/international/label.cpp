#include "usps/service/international/label.h"

#include "helpers/helpers.h"

namespace zv::usps::international {
namespace {

using Texts = std::pair<std::string_view, std::string IntlLabelFields::*>;

const Texts kTexts[] = {
    {"Option", &IntlLabelFields::Option},
    {"Revision", &IntlLabelFields::Revision},
    {"ImageParameters", &IntlLabelFields::ImageParameters},
    {"FromFirstName", &IntlLabelFields::FromFirstName},
    {"FromMiddleInitial", &IntlLabelFields::FromMiddleInitial},
    {"FromLastName", &IntlLabelFields::FromLastName},
    {"FromFirm", &IntlLabelFields::FromFirm},
    {"FromAddress1", &IntlLabelFields::FromAddress1},
    {"FromAddress2", &IntlLabelFields::FromAddress2},
    {"FromUrbanization", &IntlLabelFields::FromUrbanization},
    {"FromCity", &IntlLabelFields::FromCity},
    {"FromState", &IntlLabelFields::FromState},
    {"FromZip5", &IntlLabelFields::FromZip5},
    {"FromZip4", &IntlLabelFields::FromZip4},
    {"FromPhone", &IntlLabelFields::FromPhone},
    {"FromCustomsReference", &IntlLabelFields::FromCustomsReference},
    {"ToName", &IntlLabelFields::ToName},
    {"ToFirstName", &IntlLabelFields::ToFirstName},
    {"ToLastName", &IntlLabelFields::ToLastName},
    {"ToFirm", &IntlLabelFields::ToFirm},
    {"ToAddress1", &IntlLabelFields::ToAddress1},
    {"ToAddress2", &IntlLabelFields::ToAddress2},
    {"ToAddress3", &IntlLabelFields::ToAddress3},
    {"ToCity", &IntlLabelFields::ToCity},
    {"ToProvince", &IntlLabelFields::ToProvince},
    {"ToCountry", &IntlLabelFields::ToCountry},
    {"ToPostalCode", &IntlLabelFields::ToPostalCode},
    {"ToPOBoxFlag", &IntlLabelFields::ToPOBoxFlag},
    {"ToPhone", &IntlLabelFields::ToPhone},
    {"ToFax", &IntlLabelFields::ToFax},
    {"ToEmail", &IntlLabelFields::ToEmail},
    {"ToCustomsReference", &IntlLabelFields::ToCustomsReference},
    {"NonDeliveryOption", &IntlLabelFields::NonDeliveryOption},
    {"FirstClassMailType", &IntlLabelFields::FirstClassMailType},
    {"Container", &IntlLabelFields::Container},
    {"Insured", &IntlLabelFields::Insured},
    {"InsuredNumber", &IntlLabelFields::InsuredNumber},
    {"InsuredAmount", &IntlLabelFields::InsuredAmount},
    {"ContentType", &IntlLabelFields::ContentType},
    {"ContentTypeOther", &IntlLabelFields::ContentTypeOther},
    {"Agreement", &IntlLabelFields::Agreement},
    {"Comments", &IntlLabelFields::Comments},
    {"LicenseNumber", &IntlLabelFields::LicenseNumber},
    {"CertificateNumber", &IntlLabelFields::CertificateNumber},
    {"InvoiceNumber", &IntlLabelFields::InvoiceNumber},
    {"ImageType", &IntlLabelFields::ImageType},
    {"ImageLayout", &IntlLabelFields::ImageLayout},
    {"CustomerRefNo", &IntlLabelFields::CustomerRefNo},
    {"POZipCode", &IntlLabelFields::POZipCode},
    {"LabelDate", &IntlLabelFields::LabelDate},
    {"HoldForManifest", &IntlLabelFields::HoldForManifest},
    {"EELPFC", &IntlLabelFields::EELPFC},
    {"CommercialPrice", &IntlLabelFields::CommercialPrice},
    {"Size", &IntlLabelFields::Size},
    {"Length", &IntlLabelFields::Length},
    {"Width", &IntlLabelFields::Width},
    {"Height", &IntlLabelFields::Height},
    {"Girth", &IntlLabelFields::Girth},
};

double TotalWeight(const shipping::Params& p) {
  double total = 0;
  for (const auto& pkg : p.Packages) total += pkg.Weight;
  return total;
}

void Fill(const shipping::Params& p, IntlLabelFields& r) {
  r.UserID = p.Username;
  r.FromFirm = p.Shipper;
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.FromPhone = p.ShipPhone;
  auto [first, last] = FirstTwoNames(p.ToName);
  r.ToFirstName = first;
  r.ToLastName = last;
  r.ToFirm = p.ToCompany;
  r.ToAddress1 = p.ToAddr2;
  r.ToAddress2 = p.ToAddr1;
  r.ToCity = p.ToCity;
  r.ToProvince = p.ToState;
  std::string country = helpers::CountryName(p.ToCountry);
  r.ToCountry = country.empty() ? p.ToCountry : country;
  r.ToPostalCode = p.ToCode;
  for (const auto& line : p.Customs) {
    ItemDetail d;
    d.Description = line.CustomsDescription;
    d.Quantity = line.CustomsQuantity;
    d.Value = line.CustomsValue;
    auto [lb, oz] = helpers::WeightToLbsOunces(line.CustomsWeight);
    d.NetPounds = static_cast<double>(lb);
    d.NetOunces = static_cast<double>(oz);
    r.ShippingContents.push_back(std::move(d));
  }
  r.GrossPounds = TotalWeight(p);
  r.GrossOunces = 0;
  r.ContentType = p.CustomsContentType;
  r.ImageType = p.ImageType;
}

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

xml::Element IntlLabelFields::Write(std::string root, const std::vector<std::string_view>& order) const {
  xml::Element e(std::move(root));
  e.Attr("USERID", UserID);
  for (std::string_view name : order) {
    if (name == "ShippingContents") {
      auto& contents = e.Child("ShippingContents");
      for (const auto& d : ShippingContents) contents.Append(d.ToXML());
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

xml::Element PriorityMailIntlCertifyRequest::ToXML() const {
  return Write("PriorityMailIntlCertifyRequest",
               {"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromUrbanization", "FromCity", "FromState", "FromZip5",
                "FromZip4", "FromPhone", "FromCustomsReference", "ToName", "ToFirstName", "ToLastName", "ToFirm",
                "ToAddress1", "ToAddress2", "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode",
                "ToPOBoxFlag", "ToPhone", "ToFax", "ToEmail", "ToCustomsReference", "NonDeliveryOption", "Container",
                "ShippingContents", "Insured", "InsuredNumber", "InsuredAmount", "GrossPounds", "GrossOunces",
                "ContentType", "ContentTypeOther", "Agreement", "Comments", "LicenseNumber", "CertificateNumber",
                "InvoiceNumber", "ImageType", "ImageLayout", "CustomerRefNo", "POZipCode", "LabelDate",
                "HoldForManifest", "EELPFC", "CommercialPrice", "Size", "Length", "Width", "Height", "Girth",
                "ExtraServices"});
}

xml::Element ExpressMailIntlCertifyRequest::ToXML() const {
  return Write("ExpressMailIntlCertifyRequest",
               {"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromUrbanization", "FromCity", "FromState", "FromZip5",
                "FromZip4", "FromPhone", "FromCustomsReference", "ToName", "ToFirstName", "ToLastName", "ToFirm",
                "ToAddress1", "ToAddress2", "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode",
                "ToPOBoxFlag", "ToPhone", "ToFax", "ToEmail", "ToCustomsReference", "NonDeliveryOption", "Container",
                "ShippingContents", "InsuredNumber", "InsuredAmount", "GrossPounds", "GrossOunces", "ContentType",
                "ContentTypeOther", "Agreement", "Comments", "LicenseNumber", "CertificateNumber", "InvoiceNumber",
                "ImageType", "ImageLayout", "CustomerRefNo", "POZipCode", "LabelDate", "HoldForManifest", "EELPFC",
                "CommercialPrice", "Size", "Length", "Width", "Height", "Girth"});
}

xml::Element FirstClassMailIntlCertifyRequest::ToXML() const {
  return Write("FirstClassMailIntlCertifyRequest",
               {"Option", "Revision", "FromFirstName", "FromMiddleInitial", "FromLastName", "FromFirm",
                "FromAddress1", "FromAddress2", "FromUrbanization", "FromCity", "FromState", "FromZip5", "FromZip4",
                "FromPhone", "ToName", "ToFirstName", "ToLastName", "ToFirm", "ToAddress1", "ToAddress2",
                "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode", "ToPOBoxFlag", "ToPhone", "ToFax",
                "ToEmail", "FirstClassMailType", "ShippingContents", "GrossPounds", "GrossOunces", "ContentType",
                "ContentTypeOther", "Agreement", "Comments", "LicenseNumber", "CertificateNumber", "InvoiceNumber",
                "ImageType", "ImageLayout", "CustomerRefNo", "POZipCode", "LabelDate", "HoldForManifest", "EELPFC",
                "Container", "Size", "Length", "Width", "Height", "Girth"});
}

IntlCertifyResponse ParseIntlCertifyResponse(std::string_view body, std::string* error) {
  IntlCertifyResponse out;
  auto doc = ParseAnswer(body, error);
  if (!doc) return out;
  xml::Node root = doc->Root();
  out.BarcodeNumber = root.Text("BarcodeNumber");
  out.LabelImage = root.Text("LabelImage");
  if (auto postage = xml::ReadDecimal(root.Child("Postage"), error)) out.Postage = *postage;
  return out;
}

void ApplyIntlLabelDefaults(shipping::Params& p) {
  if (p.CustomsContentType.empty()) p.CustomsContentType = "SAMPLE";
  if (p.ImageType.empty()) p.ImageType = "PDF";
}

std::pair<std::string, std::string> FirstTwoNames(std::string_view name) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = name.find(' '); at != std::string_view::npos; at = name.find(' ', start)) {
    pieces.push_back(name.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(name.substr(start));
  if (pieces.size() < 2) return {};
  return {std::string(pieces[0]), std::string(pieces[1])};
}

PriorityMailIntlCertifyRequest BuildIntReq(const shipping::Params& p) {
  PriorityMailIntlCertifyRequest r;
  Fill(p, r);
  return r;
}

ExpressMailIntlCertifyRequest BuildEMIReq(const shipping::Params& p) {
  ExpressMailIntlCertifyRequest r;
  Fill(p, r);
  return r;
}

FirstClassMailIntlCertifyRequest BuildFCIReq(const shipping::Params& p) {
  FirstClassMailIntlCertifyRequest r;
  Fill(p, r);
  return r;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntResp(std::string_view body,
                                                                         std::string_view image_type) {
  shipping::Shipment s;
  AddErrors(body, s.Errors);
  AddNestedErrors(body, s.Errors);
  std::string why;
  IntlCertifyResponse answer = ParseIntlCertifyResponse(body, &why);
  if (!why.empty()) {
    if (answer.BarcodeNumber.empty() && answer.LabelImage.empty()) return {std::move(s), why};
    // A label the carrier made is kept even when its postage cannot be read.
    s.Errors.push_back(ReadFailure(why));
    answer.Postage = 0;
  }
  AddLabel({answer.BarcodeNumber, answer.LabelImage, answer.Postage}, image_type, s);
  return {std::move(s), std::nullopt};
}

}  // namespace zv::usps::international
