/*
 * Builds the four pickup requests and turns their answers into shipping records. Each Decode first
 * checks the root element and then reads the fields; the matching Map function decides what a
 * missing or unwelcome value means to the caller. Decoding therefore fails only on a wrong root or
 * an unreadable amount, while an absent number or status travels on as a flag or an empty string.
 * Creation and cancellation need the most care, because their answers can leave it open whether
 * the carrier has acted.
 */
#include "ups/service/pickup/pickup.h"

#include "transport/http.h"
#include "ups/ups.h"

namespace zv::ups::pickup {

namespace {

std::string_view YesNo(bool on) { return on ? "Y" : "N"; }

xml::Element Root(std::string name) { return xml::Element(std::move(name), Namespace(kPickupNS)); }

}  // namespace

xml::Element BuildPickupRateRequest(const shipping::Params& p) {
  xml::Element req = Root("PickupRateRequest");
  xml::Element& address = req.Child("PickupAddress");
  address.Opt("AddressLine", p.PickupAddr1)
      .Opt("City", p.PickupCity)
      .Opt("StateProvince", p.PickupState)
      .Opt("PostalCode", p.PickupCode)
      .Opt("CountryCode", p.PickupCountry);
  // The indicators use Leaf instead of Opt, so a false flag is stated as "N" rather than left to
  // the carrier's default.
  address.Leaf("ResidentialIndicator", YesNo(p.PickupResidential));
  req.Leaf("AlternateAddressIndicator", YesNo(p.PickupAlternative));
  req.Leaf("ServiceDateOption", "02");
  return req;
}

xml::Element BuildPickupCreationRequest(const shipping::Params& p) {
  xml::Element req = Root("PickupCreationRequest");
  req.Leaf("RatePickupIndicator", "Y");
  req.Child("PickupDateInfo").Opt("CloseTime", p.CloseTime).Opt("ReadyTime", p.ReadyTime).Opt("PickupDate", p.PickupDate);
  xml::Element& address = req.Child("PickupAddress");
  address.Opt("CompanyName", p.PickupCompanyName)
      .Opt("ContactName", p.PickupContactName)
      .Opt("AddressLine", p.PickupAddr1)
      .Opt("City", p.PickupCity)
      .Opt("StateProvince", p.PickupState)
      .Opt("PostalCode", p.PickupCode)
      .Opt("CountryCode", p.PickupCountry);
  address.Leaf("ResidentialIndicator", YesNo(p.PickupResidential));
  address.Child("Phone").Opt("Number", p.PickupPhone);
  req.Leaf("AlternateAddressIndicator", YesNo(p.PickupAlternative));
  req.Child("PickupPiece")
      .Opt("ServiceCode", p.PickupServiceCode)
      .Opt("Quantity", p.PickupQuantity)
      .Opt("DestinationCountryCode", p.PickupDestination)
      .Opt("ContainerCode", p.PickupContainerCode);
  req.Opt("PaymentMethod", p.PaymentMethod);
  return req;
}

xml::Element BuildPickupPendingStatusRequest(const shipping::Params& p) {
  xml::Element req = Root("PickupPendingStatusRequest");
  req.Leaf("PickupType", "01");
  req.Opt("AccountNumber", p.AccountNumber);
  return req;
}

xml::Element BuildPickupCancelRequest(const shipping::Params& p) {
  xml::Element req = Root("PickupCancelRequest");
  req.Leaf("CancelBy", "02");
  // PickupID is sent as the PRN, the same number that MapPickupCreationResponse hands out as
  // PickupId.
  req.Opt("PRN", p.PickupID);
  return req;
}

std::optional<PickupRateResponse> PickupRateResponse::Decode(const xml::Node& root, std::string* error) {
  // The root is checked first because the reads below accept absent elements: a different document
  // would otherwise decode as a rate of 0.
  if (!CheckRoot(root, "PickupRateResponse", kPickupNS, error)) return std::nullopt;
  const xml::Node grand_total = root.Path("RateResult/GrandTotalOfAllCharge");
  auto total = ReadAmount(grand_total, error);
  if (!total) return std::nullopt;
  PickupRateResponse r;
  r.GrandTotalOfAllCharge = *total;
  // ReadAmount returns 0 both for a blank total and for a real zero, so presence is kept
  // separately: an absent element gives 0 and false, "0.00" gives 0 and true.
  r.HasGrandTotal = HasNumberText(grand_total);
  return r;
}

std::optional<PickupCreationResponse> PickupCreationResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "PickupCreationResponse", kPickupNS, error)) return std::nullopt;
  PickupCreationResponse r;
  // An answer without a PRN still decodes, with an empty string; MapPickupCreationResponse turns
  // that into an error entry.
  r.PRN = root.Text("PRN");
  return r;
}

std::optional<PickupPendingStatusResponse> PickupPendingStatusResponse::Decode(const xml::Node& root,
                                                                               std::string* error) {
  if (!CheckRoot(root, "PickupPendingStatusResponse", kPickupNS, error)) return std::nullopt;
  PickupPendingStatusResponse r;
  // An answer without PendingStatus elements is a success with an empty list.
  for (const xml::Node& n : root.Children("PendingStatus"))
    r.Pending.push_back({n.Text("PRN"), n.Text("PickupStatusMessage"), n.Text("ContactName"), n.Text("ReferenceNumber")});
  return r;
}

std::optional<PickupCancelResponse> PickupCancelResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "PickupCancelResponse", kPickupNS, error)) return std::nullopt;
  PickupCancelResponse r;
  const xml::Node status = root.Path("Response/ResponseStatus");
  // Whether Code exists is recorded apart from its text, since Text is empty in both cases and
  // MapPickupCancelResponse treats an absent code as canceled but a blank one as unknown.
  r.HasStatusCode = status.Child("Code").exists();
  r.StatusCode = status.Text("Code");
  r.StatusDescription = status.Text("Description");
  return r;
}

shipping::PickupRateResponse MapPickupRateResponse(const PickupRateResponse& answer) {
  shipping::PickupRateResponse out;
  out.TotalCharge = answer.GrandTotalOfAllCharge;
  // TotalCharge stays 0 here, and the entry is what tells this apart from a pickup that costs
  // nothing.
  if (!answer.HasGrandTotal)
    out.Errors.push_back(shipping::NoChargeEntry("the pickup", "GrandTotalOfAllCharge", "total_charge"));
  return out;
}

shipping::PickupCreateResponse MapPickupCreationResponse(const PickupCreationResponse& answer) {
  shipping::PickupCreateResponse out;
  // Trimming comes before the test, so a PRN of blanks alone counts as missing. The message goes
  // through MayHaveActed because the carrier did answer the creation request and a booking may
  // exist.
  out.PickupId = std::string(Trim(answer.PRN));
  if (out.PickupId.empty()) out.Errors.push_back(ErrorEntry(transport::MayHaveActed(kNoPRN)));
  return out;
}

shipping::PickupCancelResponse MapPickupCancelResponse(const PickupCancelResponse& answer, int64_t status) {
  shipping::PickupCancelResponse out;
  const std::string_view code = Trim(answer.StatusCode);
  // This test must precede the one for an empty code, because an absent Code has empty text too.
  // An absent code or " 1 " ends here as canceled, a blank code is reported as undecided, and "0"
  // falls through to the refusal at the end.
  if (!answer.HasStatusCode || code == "1") {
    out.Canceled = true;
    return out;
  }
  // A status element without a code states nothing: the pickup may be
  // canceled or not.
  if (code.empty()) {
    out.Errors.push_back(ErrorEntry(transport::MayHaveActed(kNoCancelStatus)));
    return out;
  }
  // The carrier states another outcome than success: its own words (under a
  // 5xx status they say nothing of whether the cancellation was made).
  std::string text = "the carrier did not confirm the cancellation: status " + std::string(code);
  // With code "0" and description "Not found" the text ends in "status 0 (Not found)"; without a
  // description the brackets are left out.
  if (!answer.StatusDescription.empty()) text += " (" + answer.StatusDescription + ")";
  // The status passed here is the HTTP status of the exchange, not the carrier's code that was put
  // into the text.
  out.Errors.push_back(ErrorEntry(transport::RefusalFailure(text, status)));
  return out;
}

shipping::PickupStatusResponse MapPickupPendingStatusResponse(const PickupPendingStatusResponse& answer) {
  shipping::PickupStatusResponse out;
  for (const PendingStatus& s : answer.Pending)
    out.Pickups.push_back({s.PRN, s.PickupStatusMessage, s.ContactName, s.ReferenceNumber});
  return out;
}

}  // namespace zv::ups::pickup
