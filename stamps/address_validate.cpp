// Address cleansing (CleanseAddress).
#include "stamps/carrier.h"

namespace zv::stamps {

namespace {
// Sends the recipient's address for cleansing and maps the answer to the shared validation record.
// The name is not taken from the answer: request and result both derive it from the parameters,
// with the same default when it is empty. A failed call, an empty answer and an answer without an
// address each end in a record holding one error, and only the remaining case reaches the mapping.
std::string NameOf(const shipping::Params& p) { return p.ToName.empty() ? std::string(kDefaultName) : p.ToName; }
}  // namespace

xml::Element BuildCleanseAddressRequest(const shipping::Params& p, std::string_view integration_id) {
  xml::Element req = NewRequest("CleanseAddress", p, integration_id);
  xml::Element& a = req.Child("Address");
  a.Opt("FullName", NameOf(p));
  a.Opt("Address1", p.ToAddr1).Opt("Address2", p.ToAddr2).Opt("Address3", p.ToAddr3);
  a.Opt("City", p.ToCity).Opt("State", p.ToState).Opt("ZIPCode", p.ToCode);
  a.Opt("PhoneNumber", p.ToPhone);
  return req;
}

std::optional<CleanseAddressResponse> CleanseAddressResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "CleanseAddressResponse", error)) return std::nullopt;
  AnswerReader r;
  CleanseAddressResponse out;
  // A missing Address is no decoding failure; it is only noted in HasAddress, and the caller
  // decides what it means.
  xml::Node a = root.Child("Address");
  out.HasAddress = a.exists();
  out.Address1 = a.Text("Address1");
  out.Address2 = a.Text("Address2");
  out.Address3 = a.Text("Address3");
  out.City = a.Text("City");
  out.State = a.Text("State");
  out.ZIPCode = a.Text("ZIPCode");
  out.ZIPCodeAddOn = a.Text("ZIPCodeAddOn");
  // The two match flags and the residential indicator are read from the root, beside Address and
  // not inside it.
  out.AddressMatch = r.Bool(root, "AddressMatch");
  out.CityStateZipOK = r.Bool(root, "CityStateZipOK");
  out.ResidentialDeliveryIndicator = root.Text("ResidentialDeliveryIndicator");
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return out;
}

shipping::AddressValidation MapCleanseAddress(const shipping::Params& p, const CleanseAddressResponse& answer) {
  shipping::AddressValidation out;
  out.Errors.MakePresent();
  out.Name = NameOf(p);
  out.Addr1 = answer.Address1;
  out.Addr2 = answer.Address2;
  out.Addr3 = answer.Address3;
  out.City = answer.City;
  out.State = answer.State;
  out.ZipCode = answer.ZIPCode;
  out.ZipCodeAddon = answer.ZIPCodeAddOn;
  // A false flag is a result, not an error: an address that does not match still comes back with
  // an empty error list.
  out.Match = answer.AddressMatch;
  out.CityStateZipMatch = answer.CityStateZipOK;
  // Only the exact text "Yes" counts, so "yes" or a missing indicator gives false.
  out.Residential = answer.ResidentialDeliveryIndicator == "Yes";
  out.Country = "US";
  return out;
}

shipping::OpResult Carrier::ValidateAddress() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p);
  auto call = port.CleanseAddress(BuildCleanseAddressRequest(p, IntegrationID()));
  shipping::OpResult r;
  // Recorded before the outcome is looked at, so failed calls keep their transaction too.
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (!call.ok()) {
    shipping::AddressValidation out;
    out.Errors.push_back(ErrorEntry(*call.Ex.Error));
    r.Response.Data = std::move(out);
    return r;
  }
  // An answer without an address checked nothing.
  if (call.Empty || !call.Reply->HasAddress) {
    shipping::AddressValidation out;
    // Empty picks the text here just as it is tested first above, so Reply is not read for an
    // empty answer.
    out.Errors.push_back(ErrorEntry(std::string(call.Empty ? kAddressNotChecked : kAnswerHoldsNoAddress)));
    r.Response.Data = std::move(out);
    return r;
  }
  r.Response.Data = MapCleanseAddress(p, *call.Reply);
  return r;
}

}  // namespace zv::stamps
