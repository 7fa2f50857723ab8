/*
 * Checks a recipient address with the carrier's "Verify" call and maps the answer to
 * shipping::AddressValidation. ValidateAddress builds the request from the To fields, posts it,
 * then reads the same body twice, first for an error and then for addresses. A failed call or an
 * unreadable body ends in Err without Data, while refusals the carrier reports become entries in
 * Data.Errors.
 */
#include "usps/carrier.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

std::string TrimSpace(std::string_view s) {
  // Both loops test for empty first, because front() and back() are undefined on an empty view; an
  // all-blank text gives "".
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

domestic::AddressValidateRequest BuildAddressValidateRequest(const shipping::Params& p) {
  domestic::AddressValidateRequest r;
  r.UserID = UserID(p);
  r.Address.FirmName = p.ToName;
  r.Address.Address1 = p.ToAddr1;
  r.Address.Address2 = p.ToAddr2;
  r.Address.City = p.ToCity;
  r.Address.State = p.ToState;
  r.Address.Zip5 = p.ToCode;
  return r;
}

void MapAddressValidateResponse(const domestic::AddressValidateResponse& answer, shipping::AddressValidation& into) {
  // With two good addresses both become suggestions and the top-level fields keep the second,
  // since each pass overwrites them; a single one gives no suggestion.
  const bool suggest = answer.Addresses.size() != 1;
  for (const domestic::Address& a : answer.Addresses) {
    if (a.Error) {
      // A refused address adds only its error, so Match is not set by it.
      into.Errors.push_back({a.Error->Number, TrimSpace(a.Error->Description), ""});
      continue;
    }
    into.Name = a.FirmName;
    into.Addr1 = a.Address1;
    into.Addr2 = a.Address2;
    into.City = a.City;
    into.State = a.State;
    into.ZipCode = a.Zip5;
    into.ZipCodeAddon = a.Zip4;
    into.Match = true;
    into.CityStateZipMatch = true;
    into.Country = "US";
    if (suggest) {
      shipping::Address s;
      s.Name = a.FirmName;
      s.Addr1 = a.Address1;
      s.Addr2 = a.Address2;
      s.City = a.City;
      s.State = a.State;
      s.ZipCode = a.Zip5;
      s.ZipCodeAddon = a.Zip4;
      s.Country = "US";
      into.Suggestions.push_back(std::move(s));
    }
  }
}

shipping::OpResult Carrier::ValidateAddress() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  CallResult call =
      Post(Render("Verify", BuildAddressValidateRequest(p)), EndpointAddress(EndpointFor("Verify", p.DebugMode)));
  if (!call.ok()) {
    result.Err = call.Error;
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);

  std::string why;
  auto answer_error = ReadUSPSError(call.Body, &why);
  if (!answer_error) {
    result.Err = why;
    return result;
  }
  auto answer = domestic::ParseAddressValidateResponse(call.Body, &why);
  if (!answer) {
    result.Err = why;
    return result;
  }
  shipping::AddressValidation data;
  // An empty Number means there is no error to report.
  if (!answer_error->Number.empty()) data.Errors.push_back(InlineError(*answer_error));
  MapAddressValidateResponse(*answer, data);
  result.Response.Data = std::move(data);
  return result;
}

}  // namespace zv::usps
