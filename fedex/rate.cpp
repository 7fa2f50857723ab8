// Rating (Rate Service v18) and the service tables the other operations share.
#include <algorithm>
#include <map>

#include "fedex/carrier.h"

namespace zv::fedex {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// Built once on the first call and shared by reference afterwards. The transparent comparator of
// Table lets find take a string_view without making a temporary string.
const Table& ServiceNames() {
  static const Table names = {
      {"EUROPE_FIRST_INTERNATIONAL_PRIORITY", "FedEx Europe First International Priority\u00ae"},
      {"FEDEX_1_DAY_FREIGHT", "FedEx 1Day\u00ae Freight"},
      {"FEDEX_2_DAY", "FedEx 2Day\u00ae"},
      {"FEDEX_2_DAY_AM", "FedEx 2Day\u00ae A.M."},
      {"FEDEX_2_DAY_FREIGHT", "FedEx 2Day\u00ae Freight"},
      {"FEDEX_3_DAY_FREIGHT", "FedEx 3Day\u00ae Freight"},
      {"FEDEX_EXPRESS_SAVER", "FedEx Express Saver\u00ae"},
      {"FEDEX_FIRST_FREIGHT", "FedEx First\u00ae Freight"},
      {"FEDEX_FREIGHT_ECONOMY", "FedEx Freight\u00ae Economy"},
      {"FEDEX_FREIGHT_PRIORITY", "FedEx Freight\u00ae Priority"},
      {"FEDEX_GROUND", "FedEx Ground\u00ae"},
      {"FIRST_OVERNIGHT", "FedEx First Overnight\u00ae"},
      {"GROUND_HOME_DELIVERY", "FedEx Home Delivery\u00ae"},
      {"INTERNATIONAL_ECONOMY", "FedEx International Economy\u00ae"},
      {"INTERNATIONAL_ECONOMY_FREIGHT", "FedEx International Economy\u00ae Freight"},
      {"INTERNATIONAL_FIRST", "FedEx International First\u00ae"},
      {"INTERNATIONAL_PRIORITY", "FedEx International Priority\u00ae"},
      {"INTERNATIONAL_PRIORITY_FREIGHT", "FedEx International Priority\u00ae Freight"},
      {"PRIORITY_OVERNIGHT", "FedEx Priority Overnight\u00ae"},
      {"SMART_POST", "FedEx SmartPost\u00ae"},
      {"STANDARD_OVERNIGHT", "FedEx Standard Overnight\u00ae"},
      {"INTERNATIONAL_PRIORITY_DISTRIBUTION", "FedEx International Priority Distribution"},
      {"INTERNATIONAL_DISTRIBUTION_FREIGHT", "FedEx International Distribution Freight"},
  };
  return names;
}

// Maps the plain freight class of a package to the code the rate request carries, such as "50" to
// "CLASS_050". FreightClassCode does the lookup and handles classes that are not listed.
const Table& FreightClasses() {
  static const Table codes = {
      {"50", "CLASS_050"},   {"55", "CLASS_055"},   {"60", "CLASS_060"},  {"65", "CLASS_065"},
      {"70", "CLASS_070"},   {"75", "CLASS_0775"},  {"85", "CLASS_085"},  {"100", "CLASS_100"},
      {"110", "CLASS_110"},  {"125", "CLASS_125"},  {"150", "CLASS_150"}, {"175", "CLASS_175"},
      {"200", "CLASS_200"},  {"250", "CLASS_250"},  {"300", "CLASS_300"}, {"400", "CLASS_400"},
      {"500", "CLASS_500"},  {"925", "CLASS_0925"},
  };
  return codes;
}

// Turns the spelled-out transit times into numbers from 1 to 20. No entry has the value 0, which
// leaves 0 free for TransitDays to mean "not a known word".
const std::map<std::string, int64_t, std::less<>>& TransitDayCounts() {
  static const std::map<std::string, int64_t, std::less<>> days = {
      {"ONE_DAY", 1},        {"TWO_DAYS", 2},        {"THREE_DAYS", 3},     {"FOUR_DAYS", 4},
      {"FIVE_DAYS", 5},      {"SIX_DAYS", 6},        {"SEVEN_DAYS", 7},     {"EIGHT_DAYS", 8},
      {"NINE_DAYS", 9},      {"TEN_DAYS", 10},       {"ELEVEN_DAYS", 11},   {"TWELVE_DAYS", 12},
      {"THIRTEEN_DAYS", 13}, {"FOURTEEN_DAYS", 14},  {"FIFTEEN_DAYS", 15},  {"SIXTEEN_DAYS", 16},
      {"SEVENTEEN_DAYS", 17}, {"EIGHTEEN_DAYS", 18}, {"NINETEEN_DAYS", 19}, {"TWENTY_DAYS", 20},
  };
  return days;
}

// "2017-04-10T10:30:00": a timestamp without zone.
bool IsLocalTimestamp(std::string_view v) {
  // 19 is the exact length of the form above, so a fraction of a second or a zone suffix already
  // fails here.
  if (v.size() != 19) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    // Dashes stand at 4 and 7, the T at 10 and colons at 13 and 16; the remaining fourteen
    // positions must hold digits.
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep) {
      const char want = (i == 4 || i == 7) ? '-' : (i == 10 ? 'T' : ':');
      if (c != want) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // The date and the clock must exist.
  std::string with_zone = std::string(v) + "Z";
  // The Z is added to a copy for this check alone; the caller's text is not changed.
  return ParseTimestamp(with_zone).has_value();
}

// Adds the detail that goes with the HOLD_AT_LOCATION type. The contact is the recipient, from the
// To fields, while the address is the place of holding, from the Hold fields. The two phone
// numbers differ in the same way: HoldPhone belongs to the detail, ToPhone to the contact.
void HoldAtLocation(xml::Element& services, const shipping::Params& p) {
  xml::Element& hold = services.Child("HoldAtLocationDetail");
  hold.Opt("PhoneNumber", p.HoldPhone);
  xml::Element& loc = hold.Child("LocationContactAndAddress");
  xml::Element& contact = loc.Child("Contact");
  contact.Leaf("ContactId", "123");
  contact.Opt("PersonName", p.ToName)
      .Opt("CompanyName", p.ToCompany)
      .Opt("PhoneNumber", p.ToPhone)
      .Opt("EMailAddress", p.ToEmail);
  xml::Element& a = loc.Child("Address");
  StreetLines(a, p.HoldAddr1, p.HoldAddr2);
  PlaceTail(a, p.HoldCity, p.HoldState, p.HoldCode, p.HoldCountry);
  hold.Leaf("LocationType", "FEDEX_GROUND_TERMINAL");
}

}  // namespace

// --- tables --------------------------------------------------------------------------

std::string ServiceDescription(std::string_view code) {
  // An unknown code gives a fixed text instead of an empty one, so a rate for a new service still
  // gets a description.
  auto it = ServiceNames().find(code);
  return it == ServiceNames().end() ? std::string("Unknown service code") : it->second;
}

std::string FreightClassCode(std::string_view freight_class) {
  // A class that is not in the table passes through unchanged, so a caller may also give the
  // carrier's own code, such as "CLASS_050".
  auto it = FreightClasses().find(freight_class);
  return it == FreightClasses().end() ? std::string(freight_class) : it->second;
}

int64_t TransitDays(std::string_view word) {
  // An unknown or empty word gives 0, which callers test with "> 0" before they use the count.
  auto it = TransitDayCounts().find(word);
  return it == TransitDayCounts().end() ? 0 : it->second;
}

int64_t FormatDeliveryDays(std::string_view word) { return TransitDays(word); }

// Accepts either kind of delivery text. A transit word is counted from today, so "TWO_DAYS" gives
// the date two days on; "2017-04-10T10:30:00" comes back as "2017-04-10T10:30:00-00:00"; anything
// else is returned as it came.
std::string FormatDeliveryTime(std::string_view value, const helpers::ZonedTime& today) {
  if (int64_t days = FormatDeliveryDays(value); days > 0) return DatePlusDays(today, days);
  if (IsLocalTimestamp(value)) return std::string(value) + "-00:00";
  return std::string(value);
}

// --- request -------------------------------------------------------------------------

std::string RateShipTimestamp(const shipping::Params& p, const helpers::ZonedTime& now) {
  // The ship date wins whenever it is filled. PickupDate is read only if it is empty, not if it
  // fails to parse.
  const std::string& text = p.ShipDate.empty() ? p.PickupDate : p.ShipDate;
  if (text.empty()) return FormatTimestamp(now);
  // A full timestamp is tried first, then a bare date. Text that is neither falls through to the
  // current time, so the request has a ship time in each case.
  if (auto t = ParseTimestamp(text)) return FormatTimestamp(*t);
  if (auto d = ParseDate(text)) return FormatTimestamp(*d);
  return FormatTimestamp(now);
}

// Builds the request in one of two shapes. With a freight account number, the packages go as
// LineItems of FreightShipmentDetail and the sender's payment is added; without one, they go as
// RequestedPackageLineItems. The elements are appended in the order of the statements, so moving a
// block changes the order in the XML.
xml::Element BuildRateRequest(const shipping::Params& params, const helpers::ZonedTime& now) {
  // Works on a copy because the billing fields are filled in below; the caller's parameters keep
  // their empty ones.
  shipping::Params p = params;
  const bool freight = !p.FreightAccountNumber.empty();
  if (freight) {
    // Fills a billing field from the shipper only where it is empty. Each field is decided on its
    // own, so a given BillName stays even when the rest comes from the shipper.
    auto fill = [](std::string& field, const std::string& from) {
      if (field.empty()) field = from;
    };
    fill(p.BillCompany, p.Shipper);
    fill(p.BillName, p.ShipContact);
    fill(p.BillPhone, p.ShipPhone);
    fill(p.BillAddr1, p.ShipAddr1);
    fill(p.BillAddr2, p.ShipAddr2);
    fill(p.BillCity, p.ShipCity);
    fill(p.BillState, p.ShipState);
    fill(p.BillCode, p.ShipCode);
    fill(p.BillCountry, p.ShipCountry);
  }

  xml::Element req = NewRequest(kRateService, "RateRequest", p);
  req.Leaf("ReturnTransitAndCommit", "true");
  xml::Element& s = req.Child("RequestedShipment");
  s.Leaf("ShipTimestamp", RateShipTimestamp(p, now));
  // An empty drop-off type is sent as a regular pickup.
  s.Leaf("DropoffType", p.DropoffType.empty() ? std::string("REGULAR_PICKUP") : p.DropoffType);
  s.Opt("ServiceType", p.Service);
  s.Opt("PackagingType", p.PackagingType);
  {
    xml::Element& a = s.Child("Shipper").Child("Address");
    StreetLines(a, p.ShipAddr1, p.ShipAddr2);
    PlaceTail(a, p.ShipCity, p.ShipState, p.ShipCode, p.ShipCountry);
  }
  {
    xml::Element& a = s.Child("Recipient").Child("Address");
    StreetLines(a, p.ToAddr1, p.ToAddr2);
    PlaceTail(a, p.ToCity, p.ToState, p.ToCode, p.ToCountry);
    a.Opt("Residential", p.Residential);
  }
  if (freight) {
    // Freight charges are billed to the sender, under the same account number that selected the
    // freight form.
    xml::Element& pay = s.Child("ShippingChargesPayment");
    pay.Leaf("PaymentType", "SENDER");
    pay.Child("Payor").Child("ResponsibleParty").Opt("AccountNumber", p.FreightAccountNumber);
  }
  {
    // Each flag adds its own type; both flags together send both.
    xml::Element& services = s.Child("SpecialServicesRequested");
    if (p.FedexOneRate) services.Leaf("SpecialServiceTypes", "FEDEX_ONE_RATE");
    if (p.LiftGateRequired) services.Leaf("SpecialServiceTypes", "LIFTGATE_DELIVERY");
    if (p.HoldAtLocation) {
      // The type and its detail belong together, so both are added under the one flag.
      services.Leaf("SpecialServiceTypes", "HOLD_AT_LOCATION");
      HoldAtLocation(services, p);
    }
  }
  if (freight) {
    xml::Element& f = s.Child("FreightShipmentDetail");
    f.Opt("FedExFreightAccountNumber", p.FreightAccountNumber);
    xml::Element& billing = f.Child("FedExFreightBillingContactAndAddress");
    billing.Child("Contact")
        .Opt("PersonName", p.BillName)
        .Opt("CompanyName", p.BillCompany)
        .Opt("PhoneNumber", p.BillPhone);
    xml::Element& a = billing.Child("Address");
    StreetLines(a, p.BillAddr1, p.BillAddr2);
    PlaceTail(a, p.BillCity, p.BillState, p.BillCode, p.BillCountry);
    f.Leaf("Role", "SHIPPER");
    for (const shipping::Package& pkg : p.Packages) {
      xml::Element& item = f.Child("LineItems");
      // The class goes through the table first, so a package with class "100" is sent as
      // "CLASS_100".
      item.Opt("FreightClass", FreightClassCode(pkg.FreightClass));
      item.Opt("Packaging", pkg.PackagingType);
      // The unit comes from the request and the weight from the package, so all packages of a
      // request share one weight unit.
      item.Child("Weight").Opt("Units", p.WeightUnit).Opt("Value", pkg.Weight);
      item.Child("Dimensions");
    }
  }
  // Customs details need both a positive value and a currency; with either missing the whole block
  // is left out.
  if (p.CustomsValue > 0 && !p.Currency.empty()) {
    xml::Element& c = s.Child("CustomsClearanceDetail");
    Money(c, "CustomsValue", p.Currency, p.CustomsValue);
    c.Child("CommercialInvoice").Opt("Purpose", p.Purpose);
  }
  if (p.Service == "SMART_POST")
    s.Child("SmartPostDetail").Opt("Indicia", p.SmartPostIndicia).Opt("HubId", p.SmartPostHubID);
  s.Leaf("RateRequestTypes", "LIST");
  // Counts the packages for both shapes of the request, freight or not.
  s.Opt("PackageCount", static_cast<int64_t>(p.Packages.size()));
  // Freight packages were already sent as LineItems above, so listing them here would send them
  // twice.
  if (!freight) {
    int64_t n = 0;
    for (const shipping::Package& pkg : p.Packages) {
      xml::Element& item = s.Child("RequestedPackageLineItems");
      // Raised before use, so numbering starts at 1. Each package is its own group of one: three
      // packages give the sequence 1, 2, 3, with a group count of 1 each and a PackageCount of 3.
      item.Leaf("SequenceNumber", ++n);
      item.Leaf("GroupPackageCount", int64_t{1});
      // The insured value falls back to US dollars when the package names no currency, whatever
      // the currency of the request is.
      Money(item, "InsuredValue", pkg.InsuredCurrency.empty() ? std::string("USD") : pkg.InsuredCurrency,
            pkg.InsuredValue);
      item.Child("Weight").Opt("Units", p.WeightUnit).Opt("Value", pkg.Weight);
      item.Child("Dimensions")
          .Opt("Length", pkg.Length)
          .Opt("Width", pkg.Width)
          .Opt("Height", pkg.Height)
          .Opt("Units", p.LengthUnit);
      // The carrier rates the direct signature whatever kind was asked for.
      if (!pkg.SignatureType.empty())
        item.Child("SpecialServicesRequested").Child("SignatureOptionDetail").Leaf("OptionType", "DIRECT");
    }
  }
  return req;
}

// --- reply ---------------------------------------------------------------------------

namespace {

// The entry for a surcharge or tax line of `service` whose amount the
// answer does not give: the line stays, its amount shown as 0.
shipping::Error LineWithoutAmount(std::string_view kind, std::string_view type, std::string_view service,
                                  std::string_view element, std::string_view field) {
  // The wording covers a missing service as well as a missing type. "surcharge", "FUEL" and
  // "FEDEX_GROUND" give "the FUEL surcharge of FEDEX_GROUND"; without the type it is "a surcharge
  // of FEDEX_GROUND without a type".
  const std::string of = " of " + (service.empty() ? std::string("a service without a code") : std::string(service));
  const std::string what = type.empty() ? "a " + std::string(kind) + of + " without a type"
                                        : "the " + std::string(type) + " " + std::string(kind) + of;
  return shipping::NoChargeEntry(what, element, field);
}

// Entries count as equal when their descriptions match; the other fields are not compared. A reply
// can rate one service in several details, and the same gap in each of them would otherwise be
// reported again and again.
void AddOnce(json::List<shipping::Error>& errors, shipping::Error e) {
  for (const shipping::Error& have : errors)
    if (have.Description == e.Description) return;
  errors.push_back(std::move(e));
}

}  // namespace

// Adds the parts of the price to a rate. Duties, surcharges and the base charge go to RateDetail
// in that order, while the single taxes go to Taxes. The caller must set rate.ServiceCode first,
// because the entries about missing amounts name the service.
void SetRateDetails(shipping::Rate& rate, const rating::ShipmentRateDetail& d, json::List<shipping::Error>& errors) {
  // The totals are listed only when present and above zero, unlike the surcharges and taxes, which
  // are listed whatever their amount.
  if (d.TotalDutiesAndTaxes.Present && d.TotalDutiesAndTaxes.Amount > 0)
    rate.RateDetail.push_back({d.TotalDutiesAndTaxes.Amount, d.TotalDutiesAndTaxes.Currency, "TotalDutiesAndTaxes"});
  for (const rating::Surcharge& s : d.Surcharges) {
    rate.RateDetail.push_back({s.Amount.Amount, s.Amount.Currency, s.SurchargeType});
    // HasAmount separates a missing amount from a real 0; a surcharge of 0 that the carrier did
    // state adds no entry.
    if (!s.Amount.HasAmount)
      AddOnce(errors, LineWithoutAmount("surcharge", s.SurchargeType, rate.ServiceCode, "Surcharges/Amount",
                                        "its rate_detail amount"));
  }
  // A missing or zero weight leaves BillingWeight at its default.
  if (d.TotalBillingWeight.Present && d.TotalBillingWeight.Value > 0) rate.BillingWeight = d.TotalBillingWeight.Value;
  if (d.TotalBaseCharge.Present && d.TotalBaseCharge.Amount > 0)
    rate.RateDetail.push_back({d.TotalBaseCharge.Amount, d.TotalBaseCharge.Currency, "TotalBaseCharge"});
  for (const rating::Tax& t : d.Taxes) {
    shipping::Tax tax;
    tax.Amount = t.Amount.Amount;
    tax.Currency = t.Amount.Currency;
    tax.Type = t.TaxType;
    tax.Desc = t.Description;
    // The tax is moved away here, so the check below reads from t and not from the local copy.
    rate.Taxes.push_back(std::move(tax));
    if (!t.Amount.HasAmount)
      AddOnce(errors, LineWithoutAmount("tax", t.TaxType, rate.ServiceCode, "Taxes/Amount", "its taxes amount"));
  }
}

// Tells whether a rate detail is of the kind the caller wants. The two payor list types are list
// rates, and any other type counts as negotiated. The result is true when exactly one of the two
// flags is set: a "PAYOR_LIST_PACKAGE" detail matches if negotiated_rates is false and is passed
// over if it is true.
bool IsKindAsked(const rating::ShipmentRateDetail& d, bool negotiated_rates) {
  const bool list = d.RateType == "PAYOR_LIST_PACKAGE" || d.RateType == "PAYOR_LIST_SHIPMENT";
  return negotiated_rates != list;
}

// Returns the first unreadable text among the details of the kind asked for, or nullopt. A broken
// number in a detail of the other kind is ignored, since MapRateReply does not use that detail
// either.
std::optional<std::string> UnreadableRateDetail(const rating::RateReply& reply, bool negotiated_rates) {
  for (const rating::RateReplyDetail& d : reply.RateReplyDetails)
    for (const rating::RatedShipmentDetail& rs : d.RatedShipmentDetails)
      if (rs.ShipmentRateDetail && IsKindAsked(*rs.ShipmentRateDetail, negotiated_rates) &&
          !rs.ShipmentRateDetail->Unreadable.empty())
        return rs.ShipmentRateDetail->Unreadable;
  return std::nullopt;
}

// Turns the reply into quotes, one for each rated detail of the kind asked for that has a net
// charge, so one service can appear more than once. Notifications come first in the errors, then
// gaps in single lines, then the services without a price.
shipping::Rates MapRateReply(const rating::RateReply& reply, bool negotiated_rates, const helpers::ZonedTime& now) {
  shipping::Rates out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  std::vector<std::string> unpriced;  // service codes, each once
  for (const rating::RateReplyDetail& d : reply.RateReplyDetails) {
    int64_t commit_days = 0;
    for (const rating::CommitDetail& c : d.CommitDetails) commit_days = FormatDeliveryDays(c.TransitTime);

    for (const rating::RatedShipmentDetail& rs : d.RatedShipmentDetails) {
      // The detail is optional; without it there is neither a type nor a price to read.
      if (!rs.ShipmentRateDetail) continue;
      const rating::ShipmentRateDetail& srd = *rs.ShipmentRateDetail;
      // A detail of the other kind is passed over with whatever it holds.
      if (!IsKindAsked(srd, negotiated_rates)) continue;
      // A service the carrier gives no price for (no amount, or an empty or
      // blank one) is not quoted, at 0 or at all.
      if (!srd.TotalNetFedExCharge.HasAmount) {
        // Remembers a service once however many of its details lack a price, in the order of the
        // reply. Only this detail is skipped; another one of the same service may still be quoted.
        if (std::find(unpriced.begin(), unpriced.end(), d.ServiceType) == unpriced.end())
          unpriced.push_back(d.ServiceType);
        continue;
      }

      shipping::Rate rate;
      rate.Desc = ServiceDescription(d.ServiceType);
      rate.ServiceCode = d.ServiceType;
      rate.PackageType = d.PackagingType;
      // The net charge: freight, surcharges and fuel, the same element a
      // booked shipment's charges come from. Taxes are not in it; the reply
      // lists them beside it (Taxes, TotalDutiesAndTaxes).
      rate.Rate = srd.TotalNetFedExCharge.Amount;
      rate.Currency = srd.TotalNetFedExCharge.Currency;
      // An exact delivery timestamp is preferred to the transit word, which only yields a date
      // counted from now.
      if (!d.DeliveryTimestamp.empty())
        rate.EstDeliveryTime = FormatDeliveryTime(d.DeliveryTimestamp, now);
      else if (!d.TransitTime.empty())
        rate.EstDeliveryTime = FormatDeliveryTime(d.TransitTime, now);
      // The transit word gives the number of days only when there is no timestamp. A word outside
      // the table counts as 0 and leaves EstDeliveryDays unset.
      if (d.DeliveryTimestamp.empty() && !d.TransitTime.empty()) {
        if (int64_t days = FormatDeliveryDays(d.TransitTime); days > 0) rate.EstDeliveryDays = days;
      }
      // A count from the commit details replaces the one from the transit word: "TWO_DAYS" there
      // and "THREE_DAYS" in the commit details give 3.
      if (commit_days > 0) rate.EstDeliveryDays = commit_days;
      // Needs the service code set above and has to run before the rate is moved into the list.
      SetRateDetails(rate, srd, out.Errors);
      out.Rates.push_back(std::move(rate));
    }
  }
  // Added before the check for an empty answer, so a reply whose services all lack a price is
  // explained by this entry and gets no second one.
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  // An answer that quotes nothing and says nothing is no "no rates": one
  // without a service answered nothing; one whose services hold no rate of
  // the kind asked for (list or negotiated) says so.
  if (out.Rates.empty() && out.Errors.empty()) {
    // Services were returned in the other branches, so a refusal found in the notifications is
    // reported first, and the plain no-rate text is used only when there is none.
    if (reply.RateReplyDetails.empty())
      out.Errors.push_back(NothingFoundEntry(reply));
    else if (auto refused = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications))
      out.Errors.push_back(std::move(*refused));
    else
      out.Errors.push_back(ErrorEntry(std::string(kNoRateOfKindAsked)));
  }
  return out;
}

// Fills the request defaults, calls the rate service and maps the reply. The defaults go into the
// stored request before the copy is taken, so the call, the builder and the mapping all see the
// completed values.
shipping::OpResult Carrier::GetAllRates() {
  ApplyRequestDefaults(request_.Params);
  const shipping::Params p = request_.Params;
  // The clock is read once, so the default ship time in the request and the delivery dates in the
  // answer count from the same moment.
  const helpers::ZonedTime now = helpers::ZonedTime::Now();
  auto call = CallService<rating::RateReply>(kRateService, rating::kGetRates, p, BuildRateRequest(p, now));
  // Has to precede the reads of the reply below, which dereference it.
  if (!call.Ex.ok()) return Failed<shipping::Rates>(call.Ex);
  // A number that does not read in a rate of the kind asked for fails the
  // answer as any unreadable answer does.
  if (auto bad = UnreadableRateDetail(*call.Reply, p.NegotiatedRates)) return FailedWith<shipping::Rates>(call.Ex, *bad);
  return Answer(call.Ex, MapRateReply(*call.Reply, p.NegotiatedRates, now));
}

}  // namespace zv::fedex
