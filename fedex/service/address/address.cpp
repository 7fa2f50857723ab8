/*
 * Turns the XML answer of an address validation call into plain records. The root is checked
 * first, then the severity, the notifications and one result per AddressResults element are copied
 * in document order. A failure on the way gives nullopt, never a partly filled reply.
 */
#include "fedex/service/address/address.h"

namespace zv::fedex::address {

std::optional<AddressValidationReply> AddressValidationReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "AddressValidationReply", kAddressService, error)) return std::nullopt;
  AddressValidationReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& n : root.Children("AddressResults")) {
    AddressValidationResult res;
    res.Classification = n.Text("Classification");
    xml::Node a = n.Child("EffectiveAddress");
    for (const xml::Node& l : a.Children("StreetLines")) res.EffectiveAddress.StreetLines.push_back(l.Text());
    res.EffectiveAddress.City = a.Text("City");
    res.EffectiveAddress.StateOrProvinceCode = a.Text("StateOrProvinceCode");
    res.EffectiveAddress.PostalCode = a.Text("PostalCode");
    res.EffectiveAddress.CountryCode = a.Text("CountryCode");
    for (const xml::Node& at : n.Children("Attributes")) {
      // An attribute whose Value cannot be read as a flag fails the whole reply, so results
      // decoded before it are dropped too.
      auto v = ReadFlag(at.Child("Value"), error);
      if (!v) return std::nullopt;
      AddressAttribute attr;
      attr.Name = at.Text("Name");
      attr.Value = *v;
      res.Attributes.push_back(std::move(attr));
    }
    r.AddressResults.push_back(std::move(res));
  }
  return r;
}

}  // namespace zv::fedex::address
