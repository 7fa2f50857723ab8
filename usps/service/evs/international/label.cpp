/*
 * Writes the three eVS international label requests and reads the answer they share. Each ToXML
 * only supplies an ordered list of element names; Write passes it to the common WriteIntl with a
 * callback for the fields that this form adds. The list therefore decides both the order and the
 * selection: a field that is set but not listed stays out of the XML. The parser reads each number
 * independently and reports the first failure.
 */
#include "usps/service/evs/international/label.h"

namespace zv::usps::evs::international {
namespace {

using Texts = std::pair<std::string_view, std::string EVSIntlLabelFields::*>;

// Maps element names to the string members of this form. A new text field needs an entry here and
// a place in the order list of each request that should send it.
const Texts kOwnTexts[] = {
    {"ImportersReferenceNumber", &EVSIntlLabelFields::ImportersReferenceNumber},
    {"RedirectName", &EVSIntlLabelFields::RedirectName},
    {"RedirectEmail", &EVSIntlLabelFields::RedirectEmail},
    {"RedirectSMS", &EVSIntlLabelFields::RedirectSMS},
    {"RedirectAddress", &EVSIntlLabelFields::RedirectAddress},
    {"RedirectCity", &EVSIntlLabelFields::RedirectCity},
    {"RedirectState", &EVSIntlLabelFields::RedirectState},
    {"RedirectZIPCode", &EVSIntlLabelFields::RedirectZIPCode},
    {"CustomerRefNo2", &EVSIntlLabelFields::CustomerRefNo2},
    {"PriceOptions", &EVSIntlLabelFields::PriceOptions},
    {"LabelTime", &EVSIntlLabelFields::LabelTime},
    {"MeterPaymentFlag", &EVSIntlLabelFields::MeterPaymentFlag},
    {"DestinationRateIndicator", &EVSIntlLabelFields::DestinationRateIndicator},
};

}  // namespace

// XMLName has no default, so it must be set before ToXML is called, or the root element has no
// name. InsuredAmount and GrossPounds have their own branches because they are numbers and can't
// be held in a table of string members. A name the callback doesn't know adds nothing and raises
// no error, so a typing slip in a list is easy to miss.
xml::Element EVSIntlLabelFields::Write(const std::vector<std::string_view>& order) const {
  return WriteIntl(XMLName, order, [this](xml::Element& e, std::string_view name) {
    if (name == "InsuredAmount") {
      e.Leaf("InsuredAmount", InsuredAmount);
    } else if (name == "GrossPounds") {
      e.Leaf("GrossPounds", GrossPounds);
    } else {
      for (const auto& [text_name, member] : kOwnTexts)
        if (text_name == name) e.Leaf(std::string(name), this->*member);
    }
  });
}

// Of kOwnTexts only DestinationRateIndicator is listed, so redirect, importer and PriceOptions
// values set on this record are not sent. Of the measurements only Size goes out.
xml::Element EVSPriorityMailIntlCertifyRequest::ToXML() const {
  return Write({"Option", "Revision", "ImageParameters", "FromFirstName", "FromMiddleInitial", "FromLastName",
                "FromFirm", "FromAddress1", "FromAddress2", "FromCity", "FromState", "FromZip5", "FromZip4",
                "FromPhone", "ToName", "ToFirstName", "ToLastName", "ToFirm", "ToAddress1", "ToAddress2",
                "ToAddress3", "ToCity", "ToProvince", "ToCountry", "ToPostalCode", "ToPOBoxFlag", "ToPhone", "ToFax",
                "ToEmail", "NonDeliveryOption", "Container", "ShippingContents", "Insured", "InsuredNumber",
                "InsuredAmount", "GrossPounds", "GrossOunces", "ContentType", "Agreement", "Comments", "ImageType",
                "POZipCode", "LabelDate", "HoldForManifest", "Size", "ExtraServices", "DestinationRateIndicator"});
}

// The one list that names every entry of kOwnTexts. It has no Insured or ExtraServices.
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

// Container comes after HoldForManifest here, not before ShippingContents as in the other two
// lists. InsuredAmount and NonDeliveryOption are not sent.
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
  // Each number on its own; the first failure is the message.
  std::string first;
  // Leaves the target at its default of 0 when the number can't be read. With an unreadable
  // Postage and TotalValue and an InsuranceFee of 2.10, the fee is stored, the message is the one
  // about Postage, and ChargesRead is false.
  auto read = [&](const char* name, double& into) {
    std::string why;
    auto v = xml::ReadDecimal(root.Child(name), &why);
    if (v) {
      into = *v;
    } else if (first.empty()) {
      first = why;
    }
    return v.has_value();
  };
  out.HasPostage = static_cast<bool>(root.Child("Postage"));
  // The results are kept in variables and joined afterwards; calling read inside the && would skip
  // InsuranceFee once Postage had failed. The order of the calls also decides which message is
  // reported.
  bool postage = read("Postage", out.Postage);
  // The result is dropped on purpose: a bad TotalValue sets *error but doesn't clear ChargesRead,
  // so callers need to look at both.
  read("TotalValue", out.TotalValue);
  bool fee = read("InsuranceFee", out.InsuranceFee);
  out.ChargesRead = postage && fee;
  // *error is left untouched on success, and a null pointer is accepted at this point.
  if (!first.empty() && error) *error = first;
  return out;
}

}  // namespace zv::usps::evs::international
