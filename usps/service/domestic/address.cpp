/*
 * Converts addresses between the Address record and the carrier's XML, using the same record for
 * what is sent and what comes back. Only a body that ParseAnswer rejects fails the read; a refusal
 * of one address travels in that address's own Error.
 */
#include "usps/service/domestic/address.h"

namespace zv::usps::domestic {

xml::Element Address::ToXML() const {
  xml::Element e("Address");
  e.Leaf("FirmName", FirmName);
  e.Leaf("Address1", Address1);
  e.Leaf("Address2", Address2);
  e.Leaf("City", City);
  e.Leaf("State", State);
  e.Leaf("Zip5", Zip5);
  e.Leaf("Zip4", Zip4);
  return e;
}

xml::Element AddressValidateRequest::ToXML() const {
  xml::Element e("AddressValidateRequest");
  e.Attr("USERID", UserID);
  e.Append(Address.ToXML());
  return e;
}

std::optional<AddressValidateResponse> ParseAddressValidateResponse(std::string_view body, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  AddressValidateResponse out;
  // A document without Address elements gives an empty list and still counts as read, so success
  // here does not mean an address was found.
  for (const xml::Node& an : doc->Root().Children("Address")) {
    domestic::Address a;
    a.FirmName = an.Text("FirmName");
    a.Address1 = an.Text("Address1");
    a.Address2 = an.Text("Address2");
    a.City = an.Text("City");
    a.State = an.Text("State");
    a.Zip5 = an.Text("Zip5");
    a.Zip4 = an.Text("Zip4");
    if (xml::Node en = an.Child("Error")) a.Error = ReadErrorElement(en);
    out.Addresses.push_back(std::move(a));
  }
  return out;
}

}  // namespace zv::usps::domestic
