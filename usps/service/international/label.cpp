/*
 * Builds the three Web Tools international label requests from shipping parameters, writes them as
 * XML and maps their common answer to a shipment. ApplyIntlLabelDefaults has to run first, since
 * the builders take the parameters as const and fill in no defaults for them. The builders share
 * the Build template, and the ToXML methods differ only in the root name and the ordered list they
 * give to Write. On the way back ProcessIntResp collects refusals, parses the body and either adds
 * the label or returns an error text.
 */
#include "usps/service/international/label.h"

namespace zv::usps::international {
namespace {

using Texts = std::pair<std::string_view, std::string IntlLabelFields::*>;

// Text members this form adds to the common fields. GrossPounds is a double and so is handled in
// Write instead.
const Texts kOwnTexts[] = {
    {"ToCustomsReference", &IntlLabelFields::ToCustomsReference},
    {"InsuredAmount", &IntlLabelFields::InsuredAmount},
    {"EELPFC", &IntlLabelFields::EELPFC},
    {"CommercialPrice", &IntlLabelFields::CommercialPrice},
};

// Gives 0 when there are no packages.
double TotalWeight(const shipping::Params& p) {
  double total = 0;
  for (const auto& pkg : p.Packages) total += pkg.Weight;
  return total;
}

// Record is one of the three request types. Its constructor runs first and supplies defaults such
// as the "PARCEL" mail type before FillIntlLabel copies the parameters in.
template <class Record>
std::optional<Record> Build(const shipping::Params& p) {
  Record r;
  // A customs line with a weight out of range ends the build here, so no half-filled request gets
  // out.
  if (!FillIntlLabel(p, r)) return std::nullopt;
  auto [first, last] = FirstTwoNames(p.ToName);
  r.ToFirstName = first;
  r.ToLastName = last;
  // The full weight goes into decimal pounds and the ounces are set to 0, or part of it would be
  // counted twice. Packages of 1.5 and 2.25 give 3.75 pounds and 0 ounces.
  r.GrossPounds = TotalWeight(p);
  r.GrossOunces = 0;
  return r;
}

}  // namespace

// The callback writes only the elements declared in IntlLabelFields. A name it doesn't know is
// passed over without an error.
xml::Element IntlLabelFields::Write(std::string root, const std::vector<std::string_view>& order) const {
  return WriteIntl(std::move(root), order, [this](xml::Element& e, std::string_view name) {
    if (name == "GrossPounds") {
      e.Leaf("GrossPounds", GrossPounds);
      return;
    }
    for (const auto& [text_name, member] : kOwnTexts)
      if (text_name == name) e.Leaf(std::string(name), this->*member);
  });
}

// Lists all of kOwnTexts, and of the three it alone sends Insured and ExtraServices.
// FirstClassMailType is not listed, so its default never reaches this XML.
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

// Only EELPFC is taken from kOwnTexts. Container stands next to Size here, while the other two
// lists put it before ShippingContents.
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
  out.HasPostage = static_cast<bool>(root.Child("Postage"));
  // An unreadable postage leaves 0 in the record with HasPostage true and *error set; an absent
  // one leaves HasPostage false. ProcessIntResp needs that difference.
  if (auto postage = xml::ReadDecimal(root.Child("Postage"), error)) out.Postage = *postage;
  return out;
}

// Only empty values are replaced, so a second call changes nothing.
void ApplyIntlLabelDefaults(shipping::Params& p) {
  if (p.CustomsContentType.empty()) p.CustomsContentType = "SAMPLE";
  if (p.ImageType.empty()) p.ImageType = "PDF";
}

std::pair<std::string, std::string> FirstTwoNames(std::string_view name) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Each blank ends a piece, so two blanks in a row make an empty one: "A  B" is cut into "A", "",
  // "B" and gives ("A", ""). A trailing blank leaves start at the end of the text, where substr
  // still validly returns an empty piece.
  for (size_t at = name.find(' '); at != std::string_view::npos; at = name.find(' ', start)) {
    pieces.push_back(name.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(name.substr(start));
  // A single word is not used as a first name; both names stay empty.
  if (pieces.size() < 2) return {};
  return {std::string(pieces[0]), std::string(pieces[1])};
}

std::optional<PriorityMailIntlCertifyRequest> BuildIntReq(const shipping::Params& p) {
  return Build<PriorityMailIntlCertifyRequest>(p);
}

std::optional<ExpressMailIntlCertifyRequest> BuildEMIReq(const shipping::Params& p) {
  return Build<ExpressMailIntlCertifyRequest>(p);
}

std::optional<FirstClassMailIntlCertifyRequest> BuildFCIReq(const shipping::Params& p) {
  return Build<FirstClassMailIntlCertifyRequest>(p);
}

// Unlike MapEMRSResponse, which lists a failure among the shipment's Errors, this returns it as
// the second value. The shipment still carries the refusals found in the body.
std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status) {
  shipping::Shipment s;
  AddRefusals(body, status, s.Errors);
  std::string why;
  IntlCertifyResponse answer = ParseIntlCertifyResponse(body, &why);
  // The last field names the missing charge element, and is empty when the answer had a Postage.
  // The reader's message goes along too, because a bad postage alone doesn't cost the caller the
  // label.
  if (!AddReadLabel({answer.BarcodeNumber, answer.LabelImage, answer.Postage, answer.HasPostage ? "" : "Postage"},
                    why, image_type, s)) {
    // Taken before s is moved into the result, since AnswerFailure reads s.Errors.
    std::string err = AnswerFailure(s.Errors, why).Description;
    return {std::move(s), std::move(err)};
  }
  return {std::move(s), std::nullopt};
}

}  // namespace zv::usps::international
