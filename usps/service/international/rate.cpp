/*
 * Writes an international rate request as XML and reads the carrier's answer back into records.
 * The request's ToXML appends one element per package in vector order, each built by the package's
 * own ToXML. Reading walks from packages down to their services and is all or nothing for postage:
 * one unreadable amount discards the whole answer, while carrier errors are kept as data on the
 * package or service they belong to.
 */
#include "usps/service/international/rate.h"

namespace zv::usps::international {

xml::Element IntPackage::ToXML() const {
  xml::Element e("Package");
  e.Attr("ID", ID);
  e.Leaf("Pounds", Pounds);
  e.Leaf("Ounces", Ounces);
  e.Leaf("Machinable", Machinable);
  e.Leaf("MailType", MailType);
  auto& gxg = e.Child("GXG");
  gxg.Leaf("POBoxFlag", GXG.POBoxFlag);
  gxg.Leaf("GiftFlag", GXG.GiftFlag);
  e.Leaf("ValueOfContents", ValueOfContents);
  e.Leaf("Country", Country);
  e.Leaf("Container", Container);
  e.Leaf("Size", Size);
  e.Leaf("Width", Width);
  e.Leaf("Length", Length);
  e.Leaf("Height", Height);
  e.Leaf("Girth", Girth);
  e.Leaf("OriginZip", OriginZip);
  return e;
}

xml::Element IntlRateV2Request::ToXML() const {
  xml::Element e("IntlRateV2Request");
  e.Attr("USERID", UserID);
  e.Leaf("Revision", Revision);
  for (const auto& p : Packages) e.Append(p.ToXML());
  return e;
}

std::optional<IntlRateV2Response> ParseIntlRateV2Response(std::string_view body, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  IntlRateV2Response out;
  out.Root = doc->Root().Name();
  for (const xml::Node& pn : doc->Root().Children("Package")) {
    IntRespPackage p;
    p.ID = pn.Attr("ID");
    if (xml::Node en = pn.Child("Error")) p.Error = ReadErrorElement(en);
    for (const xml::Node& sn : pn.Children("Service")) {
      Service s;
      s.ID = sn.Attr("ID");
      xml::Node postage_node = sn.Child("Postage");
      auto postage = xml::ReadDecimal(postage_node, error);
      if (!postage) return std::nullopt;
      s.Postage = *postage;
      // Postage alone cannot tell a quoted 0 from no quote, so the presence of the element is kept
      // separately. Code that compares prices has to check this flag first.
      s.HasPostage = static_cast<bool>(postage_node);
      s.SvcDescription = sn.Text("SvcDescription");
      s.MailType = sn.Text("MailType");
      for (const xml::Node& en : sn.Child("ServiceErrors").Children("ServiceError"))
        s.ServiceErrors.push_back({en.Text("Id"), en.Text("Description")});
      p.Services.push_back(std::move(s));
    }
    out.Packages.push_back(std::move(p));
  }
  return out;
}

}  // namespace zv::usps::international
