/*
 * Writes the packages of a rate request as XML and reads the quotes of an answer back into the
 * same Package type. Reading prices is all or nothing, while a carrier error inside a package is
 * kept as data beside its quotes. The root's name is passed on unjudged, which leaves MapRateV4 to
 * decide whether the document is a rate answer.
 */
#include "usps/service/domestic/rate.h"

namespace zv::usps::domestic {

xml::Element Package::ToXML() const {
  xml::Element e("Package");
  e.Attr("ID", ID);
  e.Leaf("Service", Service);
  e.Opt("FirstClassMailType", FirstClassMailType);
  e.Leaf("ZipOrigination", ZipOrigination);
  e.Leaf("ZipDestination", ZipDestination);
  e.Leaf("Pounds", Pounds);
  e.Leaf("Ounces", Ounces);
  e.Leaf("Container", Container);
  e.Leaf("Size", Size);
  e.Leaf("Width", Width);
  e.Leaf("Length", Length);
  e.Leaf("Height", Height);
  // Child adds the wrapper element as soon as it is called, so the test has to come first.
  if (!SpecialServices.empty()) {
    auto& s = e.Child("SpecialServices");
    for (const auto& code : SpecialServices) s.Leaf("SpecialService", code);
  }
  e.Leaf("Machinable", Machinable);
  e.Leaf("ReturnServiceInfo", ReturnServiceInfo);
  e.Leaf("ShipDate", ShipDate);
  return e;
}

xml::Element RateV4Request::ToXML() const {
  xml::Element e("RateV4Request");
  e.Attr("USERID", UserID);
  e.Leaf("Revision", Revision);
  for (const auto& p : Packages) e.Append(p.ToXML());
  return e;
}

std::optional<RateV4Response> ParseRateV4Response(std::string_view body, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  RateV4Response out;
  out.Root = doc->Root().Name();
  for (const xml::Node& pn : doc->Root().Children("Package")) {
    Package p;
    p.ID = pn.Attr("ID");
    if (xml::Node en = pn.Child("Error")) p.Error = ReadErrorElement(en);
    for (const xml::Node& qn : pn.Children("Postage")) {
      domestic::Postage q;
      q.CLASSID = qn.Attr("CLASSID");
      q.MailService = qn.Text("MailService");
      auto rate = xml::ReadDecimal(qn.Child("Rate"), error);
      // One unreadable price drops the packages already read too; skipping just that quote would
      // make the service look as if it had not been offered.
      if (!rate) return std::nullopt;
      xml::Node commercial_node = qn.Child("CommercialRate");
      auto commercial = xml::ReadDecimal(commercial_node, error);
      if (!commercial) return std::nullopt;
      q.Rate = *rate;
      q.CommercialRate = *commercial;
      // Presence is kept apart from the value because 0 alone cannot tell an absent price from a
      // quoted 0.00.
      q.HasCommercialRate = static_cast<bool>(commercial_node);
      q.CommitmentDate = qn.Text("CommitmentDate");
      q.ServiceInformation = qn.Text("ServiceInformation");
      p.Postage.push_back(std::move(q));
    }
    out.Packages.push_back(std::move(p));
  }
  return out;
}

}  // namespace zv::usps::domestic
