// Address validation (Address Validation Service v4).
#include "fedex/carrier.h"

namespace zv::fedex {

xml::Element BuildAddressValidationRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  xml::Element req = NewRequest(kAddressService, "AddressValidationRequest", p);
  req.Leaf("InEffectAsOfTimestamp", FormatTimestamp(now));
  xml::Element& a = req.Child("AddressesToValidate").Child("Address");
  a.Leaf("StreetLines", p.ToAddr1);
  a.Opt("StreetLines", p.ToAddr2);
  a.Opt("StreetLines", p.ToAddr3);
  PlaceTail(a, p.ToCity, p.ToState, p.ToCode, p.ToCountry);
  return req;
}

shipping::AddressValidation MapAddressValidationReply(const shipping::Params& p,
                                                      const address::AddressValidationReply& reply) {
  shipping::AddressValidation out;
  // Under kDefault warnings and notes become entries too, so a reply holding only a note and no
  // address already has its entry, and NothingFoundEntry is added only when this step left
  // nothing.
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  if (reply.AddressResults.empty()) {
    if (out.Errors.empty()) out.Errors.push_back(NothingFoundEntry(reply));
    return out;
  }
  const address::AddressValidationResult& r = reply.AddressResults.front();
  const address::Address& a = r.EffectiveAddress;
  out.Name = p.ToName;
  if (a.StreetLines.size() > 0) out.Addr1 = a.StreetLines[0];
  if (a.StreetLines.size() > 1) out.Addr2 = a.StreetLines[1];
  if (a.StreetLines.size() > 2) out.Addr3 = a.StreetLines[2];
  out.City = a.City;
  out.State = a.StateOrProvinceCode;
  const std::string& code = a.PostalCode;
  const size_t dash = code.find('-');
  // Without a dash find gives npos and substr keeps the whole code. "38017-1234" splits into
  // "38017" and "1234"; for "38017-1234-56" dash is 5 and second is 10, so the add-on takes 10 - 5
  // - 1 = 4 characters and the rest is dropped.
  out.ZipCode = code.substr(0, dash);
  if (dash != std::string::npos) {
    const size_t second = code.find('-', dash + 1);
    out.ZipCodeAddon = code.substr(dash + 1, second == std::string::npos ? std::string::npos : second - dash - 1);
  }
  out.Country = a.CountryCode;
  out.Residential = r.Classification == "RESIDENTIAL";
  for (const address::AddressAttribute& attr : r.Attributes) {
    if (attr.Name == "POBox" && attr.Value) out.POBox = true;
    // The address matched when the carrier resolved it.
    if (attr.Name == "Resolved" && attr.Value) out.Match = true;
    // Each attribute is recorded, false ones included, whether or not it set a flag above.
    shipping::Check check;
    check.Type = attr.Name;
    check.Result = attr.Value;
    out.Checks.push_back(std::move(check));
  }
  return out;
}

shipping::OpResult Carrier::ValidateAddress() {
  const shipping::Params p = request_.Params;
  auto call = CallService<address::AddressValidationReply>(kAddressService, address::kAddressValidation, p,
                                                           BuildAddressValidationRequest(p, helpers::ZonedTime::Now()));
  // Reply is set only when the exchange succeeded, so this return must stay ahead of the
  // dereference below.
  if (!call.Ex.ok()) return Failed<shipping::AddressValidation>(call.Ex);
  return Answer(call.Ex, MapAddressValidationReply(p, *call.Reply));
}

}  // namespace zv::fedex
