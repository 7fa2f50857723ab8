/*
 * Holds the steps that label requests share, from filling a record to writing its XML, and the
 * rules for turning a label answer into shipment data. FillIntlLabel copies the parameters into
 * the common fields, and WriteIntl later emits those that a request names, handing names it does
 * not know to a callback. The remaining functions settle what a caller gets on failure: a refusal
 * before sending, an entry for an unreadable answer, or a label kept beside an error entry.
 */
#include "usps/service/labels_common.h"

#include <utility>

#include "helpers/helpers.h"

namespace zv::usps {
namespace {

using Texts = std::pair<std::string_view, std::string IntlLabelCommon::*>;

// WriteIntl finds an element name here and writes the member beside it, so the order of the rows
// does not affect the output. Each name may appear only once: the lookup runs on after a match,
// and a second row would write the element twice.
const Texts kTexts[] = {
    {"Option", &IntlLabelCommon::Option},
    {"Revision", &IntlLabelCommon::Revision},
    {"ImageParameters", &IntlLabelCommon::ImageParameters},
    {"FromFirstName", &IntlLabelCommon::FromFirstName},
    {"FromMiddleInitial", &IntlLabelCommon::FromMiddleInitial},
    {"FromLastName", &IntlLabelCommon::FromLastName},
    {"FromFirm", &IntlLabelCommon::FromFirm},
    {"FromAddress1", &IntlLabelCommon::FromAddress1},
    {"FromAddress2", &IntlLabelCommon::FromAddress2},
    {"FromUrbanization", &IntlLabelCommon::FromUrbanization},
    {"FromCity", &IntlLabelCommon::FromCity},
    {"FromState", &IntlLabelCommon::FromState},
    {"FromZip5", &IntlLabelCommon::FromZip5},
    {"FromZip4", &IntlLabelCommon::FromZip4},
    {"FromPhone", &IntlLabelCommon::FromPhone},
    {"FromCustomsReference", &IntlLabelCommon::FromCustomsReference},
    {"ToName", &IntlLabelCommon::ToName},
    {"ToFirstName", &IntlLabelCommon::ToFirstName},
    {"ToLastName", &IntlLabelCommon::ToLastName},
    {"ToFirm", &IntlLabelCommon::ToFirm},
    {"ToAddress1", &IntlLabelCommon::ToAddress1},
    {"ToAddress2", &IntlLabelCommon::ToAddress2},
    {"ToAddress3", &IntlLabelCommon::ToAddress3},
    {"ToCity", &IntlLabelCommon::ToCity},
    {"ToProvince", &IntlLabelCommon::ToProvince},
    {"ToCountry", &IntlLabelCommon::ToCountry},
    {"ToPostalCode", &IntlLabelCommon::ToPostalCode},
    {"ToPOBoxFlag", &IntlLabelCommon::ToPOBoxFlag},
    {"ToPhone", &IntlLabelCommon::ToPhone},
    {"ToFax", &IntlLabelCommon::ToFax},
    {"ToEmail", &IntlLabelCommon::ToEmail},
    {"NonDeliveryOption", &IntlLabelCommon::NonDeliveryOption},
    {"FirstClassMailType", &IntlLabelCommon::FirstClassMailType},
    {"Container", &IntlLabelCommon::Container},
    {"Insured", &IntlLabelCommon::Insured},
    {"InsuredNumber", &IntlLabelCommon::InsuredNumber},
    {"ContentType", &IntlLabelCommon::ContentType},
    {"ContentTypeOther", &IntlLabelCommon::ContentTypeOther},
    {"Agreement", &IntlLabelCommon::Agreement},
    {"Comments", &IntlLabelCommon::Comments},
    {"LicenseNumber", &IntlLabelCommon::LicenseNumber},
    {"CertificateNumber", &IntlLabelCommon::CertificateNumber},
    {"InvoiceNumber", &IntlLabelCommon::InvoiceNumber},
    {"ImageType", &IntlLabelCommon::ImageType},
    {"ImageLayout", &IntlLabelCommon::ImageLayout},
    {"CustomerRefNo", &IntlLabelCommon::CustomerRefNo},
    {"POZipCode", &IntlLabelCommon::POZipCode},
    {"LabelDate", &IntlLabelCommon::LabelDate},
    {"HoldForManifest", &IntlLabelCommon::HoldForManifest},
    {"Size", &IntlLabelCommon::Size},
    {"Length", &IntlLabelCommon::Length},
    {"Width", &IntlLabelCommon::Width},
    {"Height", &IntlLabelCommon::Height},
    {"Girth", &IntlLabelCommon::Girth},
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

void WriteDomesticParty(xml::Element& e, std::string_view prefix, const DomesticParty& party) {
  // A string_view cannot be joined to a literal with +, hence the copy. With prefix "From" the
  // first element becomes FromName.
  const std::string p(prefix);
  e.Leaf(p + "Name", party.Name);
  e.Leaf(p + "Firm", party.Firm);
  e.Leaf(p + "Address1", party.Address1);
  e.Leaf(p + "Address2", party.Address2);
  e.Leaf(p + "City", party.City);
  e.Leaf(p + "State", party.State);
  e.Leaf(p + "Zip5", party.Zip5);
  e.Leaf(p + "Zip4", party.Zip4);
}

xml::Element IntlLabelCommon::WriteIntl(std::string root, const std::vector<std::string_view>& order,
                                        const OwnElement& own) const {
  xml::Element e(std::move(root));
  e.Attr("USERID", UserID);
  // The caller's list alone decides which elements appear and in what sequence; a field that is
  // filled but not listed is left out of the request.
  for (std::string_view name : order) {
    if (name == "ShippingContents") {
      auto& contents = e.Child("ShippingContents");
      for (const auto& d : ShippingContents) contents.Append(d.ToXML());
    } else if (name == "GrossOunces") {
      e.Leaf("GrossOunces", GrossOunces);
    } else if (name == "ExtraServices") {
      auto& extra = e.Child("ExtraServices");
      for (const auto& s : ExtraServices) extra.Leaf("ExtraService", s);
    } else {
      bool shared = false;
      for (const auto& [text_name, member] : kTexts) {
        if (text_name != name) continue;
        e.Leaf(std::string(name), this->*member);
        shared = true;
      }
      // Family elements such as GrossPounds arrive here, and so does a misspelt name in `order`,
      // which is not reported by this function.
      if (!shared) own(e, name);
    }
  }
  return e;
}

// Expects a fresh record, because customs lines are appended to ShippingContents and a second call
// would double them. On false the record is partly filled: if the second of three lines fails, one
// line is present and ContentType and ImageType are not yet set, so the caller must drop it.
bool FillIntlLabel(const shipping::Params& p, IntlLabelCommon& r) {
  r.UserID = p.Username;
  r.FromFirm = p.Shipper;
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.FromPhone = p.ShipPhone;
  r.ToFirm = p.ToCompany;
  // The two lines cross over: ToAddr1 goes to ToAddress2 and ToAddr2 to ToAddress1. This matches
  // the shipper above, whose ShipAddr1 goes to FromAddress2.
  r.ToAddress1 = p.ToAddr2;
  r.ToAddress2 = p.ToAddr1;
  r.ToCity = p.ToCity;
  r.ToProvince = p.ToState;
  std::string country = helpers::CountryName(p.ToCountry);
  // A country without a known name is sent exactly as the parameters gave it.
  r.ToCountry = country.empty() ? p.ToCountry : country;
  r.ToPostalCode = p.ToCode;
  for (const auto& line : p.Customs) {
    ItemDetail d;
    d.Description = line.CustomsDescription;
    d.Quantity = line.CustomsQuantity;
    d.Value = line.CustomsValue;
    auto weight = helpers::WeightToLbsOunces(line.CustomsWeight);
    if (!weight) return false;
    d.NetPounds = static_cast<double>(weight->first);
    d.NetOunces = static_cast<double>(weight->second);
    r.ShippingContents.push_back(std::move(d));
  }
  r.ContentType = p.CustomsContentType;
  r.ImageType = p.ImageType;
  return true;
}

// Err stays unset and no transaction is recorded, so the refusal shows only in the Errors of the
// shipment.
shipping::OpResult RefuseWeight() {
  shipping::Shipment s;
  s.Errors.push_back(ReadFailure(std::string(kWeightOutOfRange)));
  shipping::OpResult result;
  result.Response.Data = std::move(s);
  return result;
}

// Only the emptiness of `errors` is tested, so the carrier's own entries must be added before this
// is called.
shipping::Error AnswerFailure(const shipping::List<shipping::Error>& errors, std::string_view why) {
  if (!errors.empty()) return ReadFailure(std::string(why));
  return UnconfirmedFailure(why);
}

bool AddReadLabel(const LabelAnswer& answer, const std::string& why, std::string_view image_type,
                  shipping::Shipment& into) {
  if (!why.empty()) {
    // Either one is enough to keep the answer: a tracking number without an image still goes into
    // the shipment.
    if (answer.TrackingNumber.empty() && answer.Label.empty()) return false;
    into.Errors.push_back(ReadFailure(why));
  }
  AddLabel(answer, image_type, into);
  return true;
}

}  // namespace zv::usps
