// Rate quotes (GetRates) and the rate record shared with labels.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "helpers/helpers.h"
#include "stamps/carrier.h"

namespace zv::stamps {

namespace {

// Gives the texts in document order and keeps duplicates.
std::vector<std::string> Texts(const xml::Node& list, std::string_view item) {
  std::vector<std::string> out;
  for (const xml::Node& n : list.Children(item)) out.push_back(n.Text());
  return out;
}

// The outer list holds one entry per RequiresOneOf group, the inner list that group's codes: a
// group with A and B followed by a group with C reads as {{A, B}, {C}}. WriteRequiresAllOf writes
// the same shape back.
std::vector<std::vector<std::string>> ReadRequiresAllOf(const xml::Node& n) {
  std::vector<std::vector<std::string>> out;
  for (const xml::Node& one : n.Child("RequiresAllOf").Children("RequiresOneOf"))
    out.push_back(Texts(one, "AddOnTypeV6"));
  return out;
}

// Returns before Child is called, because Child adds the element: an empty list leaves no
// RequiresAllOf behind.
void WriteRequiresAllOf(xml::Element& parent, const std::vector<std::vector<std::string>>& all) {
  if (all.empty()) return;
  xml::Element& e = parent.Child("RequiresAllOf");
  for (const auto& one : all) {
    xml::Element& r = e.Child("RequiresOneOf");
    for (const std::string& t : one) r.Leaf("AddOnTypeV6", t);
  }
}

// The result is a view into the caller's text, valid only as long as that text. The casts are
// needed because std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// Reads on past values that do not read and leaves the failures in the reader, so the caller
// decides what they mean. Decode and RateV14::Read share it.
AddOnV6 AddOnV6::Read(const xml::Node& n, AnswerReader& r) {
  AddOnV6 a;
  a.Amount = r.Decimal(n, "Amount");
  a.AddOnType = r.Text(n, "AddOnType");
  a.RequiresAllOf = ReadRequiresAllOf(n);
  a.ProhibitedWithAnyOf = Texts(n.Child("ProhibitedWithAnyOf"), "AddOnTypeV6");
  a.MissingData = r.Text(n, "MissingData");
  return a;
}

// The strict form: one failure in the reader discards the whole add-on. `error` may be null.
std::optional<AddOnV6> AddOnV6::Decode(const xml::Node& n, std::string* error) {
  AnswerReader r;
  AddOnV6 a = Read(n, r);
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return a;
}

// Collects failures in the reader instead of stopping at the first. Two callers depend on that:
// RateV14::Decode turns a failure into a refusal, while CreateIndiciumResponse::Decode keeps the
// failures as warnings beside a label that may already be paid for. A field added here must also
// go into ToXML, or the label request will not carry it back.
RateV14 RateV14::Read(const xml::Node& n, AnswerReader& r) {
  RateV14 x;
  x.FromZIPCode = r.Text(n, "FromZIPCode");
  x.ToZIPCode = r.Text(n, "ToZIPCode");
  x.ToCountry = r.Text(n, "ToCountry");
  // Tells a rate without a price from one priced at 0; MapRates leaves the former out.
  x.HasAmount = n.Child("Amount").exists();
  x.Amount = r.Decimal(n, "Amount");
  x.MaxAmount = r.Decimal(n, "MaxAmount");
  x.ServiceType = r.Text(n, "ServiceType");
  x.PrintLayout = r.Text(n, "PrintLayout");
  x.DeliverDays = r.Text(n, "DeliverDays");
  x.WeightLb = r.Decimal(n, "WeightLb");
  x.WeightOz = r.Decimal(n, "WeightOz");
  x.PackageType = r.Text(n, "PackageType");
  x.RequiresAllOf = ReadRequiresAllOf(n);
  x.Length = r.Integer(n, "Length");
  x.Width = r.Integer(n, "Width");
  x.Height = r.Integer(n, "Height");
  x.ShipDate = r.Text(n, "ShipDate");
  x.DeliveryDate = r.Text(n, "DeliveryDate");
  x.InsuredValue = r.Decimal(n, "InsuredValue");
  x.RegisteredValue = r.Decimal(n, "RegisteredValue");
  x.CODValue = r.Decimal(n, "CODValue");
  x.DeclaredValue = r.Decimal(n, "DeclaredValue");
  x.NonMachinable = r.Bool(n, "NonMachinable");
  x.RectangularShaped = r.Bool(n, "RectangularShaped");
  x.Prohibitions = r.Text(n, "Prohibitions");
  x.Restrictions = r.Text(n, "Restrictions");
  x.Observations = r.Text(n, "Observations");
  x.Regulations = r.Text(n, "Regulations");
  x.GEMNotes = r.Text(n, "GEMNotes");
  x.MaxDimensions = r.Text(n, "MaxDimensions");
  x.DimWeighting = r.Text(n, "DimWeighting");
  // The add-ons share the rate's reader, so an add-on value that does not read also makes
  // RateV14::Decode refuse the rate around it.
  for (const xml::Node& a : n.Child("AddOns").Children("AddOnV6")) x.AddOns.push_back(AddOnV6::Read(a, r));
  x.EffectiveWeightInOunces = r.Integer(n, "EffectiveWeightInOunces");
  x.IsIntraBMC = r.Bool(n, "IsIntraBMC");
  x.Zone = r.Integer(n, "Zone");
  x.RateCategory = r.Integer(n, "RateCategory");
  x.ToState = r.Text(n, "ToState");
  x.CubicPricing = r.Bool(n, "CubicPricing");
  return x;
}

std::optional<RateV14> RateV14::Decode(const xml::Node& n, std::string* error) {
  AnswerReader r;
  RateV14 x = Read(n, r);
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return x;
}

// The counterpart of Read: the chosen rate of a quote goes back to the service in the
// CreateIndicium request. HasAmount is bookkeeping of the reading side and is not written.
xml::Element RateV14::ToXML() const {
  xml::Element e("Rate");
  e.Opt("FromZIPCode", FromZIPCode).Opt("ToZIPCode", ToZIPCode).Opt("ToCountry", ToCountry);
  e.Opt("Amount", Amount).Opt("MaxAmount", MaxAmount);
  e.Opt("ServiceType", ServiceType).Opt("PrintLayout", PrintLayout).Opt("DeliverDays", DeliverDays);
  e.Opt("WeightLb", WeightLb).Opt("WeightOz", WeightOz).Opt("PackageType", PackageType);
  WriteRequiresAllOf(e, RequiresAllOf);
  e.Opt("Length", Length).Opt("Width", Width).Opt("Height", Height);
  e.Opt("ShipDate", ShipDate).Opt("DeliveryDate", DeliveryDate);
  e.Opt("InsuredValue", InsuredValue).Opt("RegisteredValue", RegisteredValue);
  e.Opt("CODValue", CODValue).Opt("DeclaredValue", DeclaredValue);
  e.Opt("NonMachinable", NonMachinable).Opt("RectangularShaped", RectangularShaped);
  e.Opt("Prohibitions", Prohibitions).Opt("Restrictions", Restrictions).Opt("Observations", Observations);
  e.Opt("Regulations", Regulations).Opt("GEMNotes", GEMNotes).Opt("MaxDimensions", MaxDimensions);
  e.Opt("DimWeighting", DimWeighting);
  // Added even when the rate has no add-ons, unlike the RequiresAllOf and ProhibitedWithAnyOf
  // lists, which are left out when empty.
  xml::Element& addons = e.Child("AddOns");
  for (const AddOnV6& a : AddOns) {
    xml::Element& x = addons.Child("AddOnV6", std::string(kNamespace));
    x.Opt("Amount", a.Amount).Opt("AddOnType", a.AddOnType);
    WriteRequiresAllOf(x, a.RequiresAllOf);
    if (!a.ProhibitedWithAnyOf.empty()) {
      xml::Element& p = x.Child("ProhibitedWithAnyOf");
      for (const std::string& t : a.ProhibitedWithAnyOf) p.Leaf("AddOnTypeV6", t);
    }
    x.Opt("MissingData", a.MissingData);
  }
  e.Opt("EffectiveWeightInOunces", EffectiveWeightInOunces).Opt("IsIntraBMC", IsIntraBMC);
  e.Opt("Zone", Zone).Opt("RateCategory", RateCategory).Opt("ToState", ToState).Opt("CubicPricing", CubicPricing);
  return e;
}

// All or nothing: a single rate that does not read fails the whole answer, with that rate's error,
// so no shortened list of quotes is passed on as complete.
std::optional<GetRatesResponse> GetRatesResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "GetRatesResponse", error)) return std::nullopt;
  GetRatesResponse out;
  out.HasRates = root.Child("Rates").exists();
  for (const xml::Node& n : root.Child("Rates").Children("Rate")) {
    auto rate = RateV14::Decode(n, error);
    if (!rate) return std::nullopt;
    out.Rates.push_back(std::move(*rate));
  }
  return out;
}

// To be called only after call.ok(), since Reply is dereferenced. A Rates list that is there but
// empty gives nullopt, and MapRates then returns no quotes and no error.
std::optional<std::string> NoRates(const Outcome<GetRatesResponse>& call) {
  if (call.Empty) return std::string(kNoRatesRead);
  if (!call.Reply->HasRates) return std::string(kAnswerHoldsNoRates);
  return std::nullopt;
}

xml::Element BuildRateRequest(shipping::Params& p, std::string_view integration_id, std::string_view today) {
  xml::Element req = NewRequest("GetRates", p, integration_id);
  xml::Element& rate = req.Child("Rate");
  rate.Opt("FromZIPCode", p.ShipCode);
  rate.Opt("ToZIPCode", Trim(p.ToCode));
  rate.Opt("ToCountry", p.ToCountry.empty() ? std::string_view("US") : std::string_view(p.ToCountry));
  const bool declare = p.ToCountry != "US";
  // Without a package the request ends here and `p` stays as it came: neither the packaging type
  // nor the add-ons are completed.
  if (p.Packages.empty()) {
    if (declare) rate.Opt("DeclaredValue", p.CustomsValue);
    return req;
  }
  const shipping::Package& pkg = p.Packages.front();
  // The request's own type wins, then the first package's, then "Package". The result is stored in
  // `p` and not just sent, so later readers of the parameters see the type that was quoted.
  if (p.PackagingType.empty()) p.PackagingType = !pkg.PackagingType.empty() ? pkg.PackagingType : "Package";
  rate.Opt("WeightLb", pkg.Weight);
  rate.Opt("PackageType", p.PackagingType);
  rate.Opt("Length", pkg.Length).Opt("Width", pkg.Width).Opt("Height", pkg.Height);
  rate.Opt("ShipDate", today);
  if (pkg.InsuredValue > 0) rate.Opt("InsuredValue", pkg.InsuredValue);
  // GetAllRates hands p.Addons to MapRates, so without this step the insurance and signature
  // add-ons would be missing from the quoted price. Doing it twice is harmless, as RequestedAddOns
  // does not repeat a code.
  p.Addons = RequestedAddOns(p);
  if (declare) rate.Opt("DeclaredValue", p.CustomsValue);
  return req;
}

// Own add-ons {"US-A-SC", "US-A-SC"} on a first package insured for 50 with signature "DIRECT"
// give {"US-A-SC", "US-A-INS"}: the repeat is skipped, insurance is appended, and the signature
// code is already there. Quote and label both call this, which keeps them to the same list.
std::vector<std::string> RequestedAddOns(const shipping::Params& p) {
  std::vector<std::string> out;
  auto add = [&](std::string_view code) {
    if (std::find(out.begin(), out.end(), code) == out.end()) out.emplace_back(code);
  };
  for (const std::string& code : p.Addons) add(code);
  if (!p.Packages.empty()) {
    if (p.Packages.front().InsuredValue > 0) add(kInsuranceAddOn);
    if (p.Packages.front().SignatureType == "DIRECT") add(kSignatureAddOn);
  }
  return out;
}

// The match is exact and case-sensitive: "us-pm" is unknown.
std::string ServiceName(std::string_view t) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"US-PM", "USPS Priority Mail"},
      {"US-PMI", "USPS Priority Mail International"},
      {"US-XM", "USPS Express Mail"},
      {"US-EMI", "USPS Express Mail International"},
      {"US-PP", "USPS Parcel Post"},
      {"US-MM", "USPS Media Mail"},
      {"US-FC", "USPS First Class Mail"},
      {"US-FCI", "USPS First Class Mail International"},
      {"US-BP", "USPS Bound Printed Matter"},
      {"US-LM", "USPS Library Mail"},
      {"US-PS", "USPS Parcel Select"},
      {"US-CM", "USPS Critical Mail"},
  };
  for (const auto& [code, name] : kNames)
    if (code == t) return std::string(name);
  return "Unknown service code";
}

int64_t DeliveryDays(std::string_view s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // The number must reach the end of the text: "3" gives 3, while "1-3" stops at the dash and
  // gives 0. from_chars skips no blanks, so " 2" gives 0, and so does a number beyond 64 bits.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
  return v;
}

// The price is the rate's Amount plus the requested add-ons the answer lists. An add-on that was
// requested but is not listed for a service adds nothing and is not reported.
shipping::Rates MapRates(const GetRatesResponse& answer, const std::vector<std::string>& addons) {
  shipping::Rates out;
  out.Errors.MakePresent();
  out.Rates.MakePresent();
  std::vector<std::string> unpriced;  // the services the answer gives no price for
  for (const RateV14& r : answer.Rates) {
    // A service without its price is not quoted (at 0 or at its add-ons).
    if (!r.HasAmount) {
      // Reads like "USPS Priority Mail (US-PM)"; the code keeps services with an unknown name
      // apart.
      unpriced.push_back(ServiceName(r.ServiceType) + " (" + r.ServiceType + ")");
      continue;
    }
    shipping::Rate rate;
    rate.Desc = ServiceName(r.ServiceType);
    rate.Rate = r.Amount;
    rate.ServiceCode = r.ServiceType;
    rate.PackageType = r.PackageType;
    rate.EstDeliveryTime = r.DeliveryDate;
    rate.DeliveryDays = DeliveryDays(r.DeliverDays);
    std::vector<std::string_view> priced;  // each add-on code once
    for (const AddOnV6& a : r.AddOns) {
      if (std::find(addons.begin(), addons.end(), a.AddOnType) == addons.end()) continue;
      // When the answer lists a code twice, the first amount counts and the second is ignored.
      if (std::find(priced.begin(), priced.end(), a.AddOnType) != priced.end()) continue;
      priced.push_back(a.AddOnType);
      // Rounded after each addition so that binary fractions do not pile up: 7.35 with add-ons of
      // 2.10 and 3.05 goes to 9.45, then 12.50. RateDetail gets the same amounts, so it accounts
      // for the difference to the base price.
      rate.Rate = helpers::RoundCents(rate.Rate + a.Amount);
      rate.RateDetail.push_back({a.Amount, "USD", a.AddOnType});
    }
    out.Rates.push_back(std::move(rate));
  }
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  return out;
}

// `p` refers to the stored request on purpose: BuildRateRequest completes it, and MapRates below
// needs the completed add-ons. Building the request must therefore come first.
shipping::OpResult Carrier::GetAllRates() {
  shipping::Params& p = request_.Params;
  xml::Element req = BuildRateRequest(p, IntegrationID(), helpers::ZonedTime::Now().Date());
  SwsimV39Soap port(p);
  auto call = port.GetRates(req);
  shipping::OpResult r;
  if (!call.ok()) {
    // A failed quote keeps no transaction.
    shipping::Rates rates;
    rates.Errors.push_back(ErrorEntry(*call.Ex.Error));
    r.Response.Data = std::move(rates);
    return r;
  }
  // From here on the transaction stays, also when NoRates turns the answer into an error.
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (auto why = NoRates(call)) {
    shipping::Rates rates;
    rates.Errors.push_back(ErrorEntry(*why));
    r.Response.Data = std::move(rates);
    return r;
  }
  r.Response.Data = MapRates(*call.Reply, p.Addons);
  return r;
}

}  // namespace zv::stamps
