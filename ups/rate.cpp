// Parcel rating (Rate v1.1) and its freight branch (FreightRate v1.0).
#include <cstdio>
#include <map>

#include "helpers/helpers.h"
#include "ups/carrier.h"

namespace zv::ups {

namespace {

// The transparent comparator std::less<> lets find take a string_view without building a string.
// The map is built once, on the first call, and shared by reference afterwards.
const std::map<std::string, std::string, std::less<>>& ServiceNames() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"01", "UPS Next Day Air"},         {"02", "UPS 2nd Day Air"},
      {"03", "UPS Ground"},               {"07", "UPS Worldwide Express"},
      {"08", "UPS Worldwide Expedited"},  {"11", "UPS Standard"},
      {"12", "UPS 3 Day Select"},         {"13", "UPS Next Day Air Saver"},
      {"14", "UPS Next Day Air Early AM"}, {"54", "UPS Worldwide Express Plus"},
      {"59", "UPS Second Day Air AM"},    {"65", "UPS Worldwide Saver"},
      {"82", "UPS Today Standard"},       {"83", "UPS Today Dedicated"},
      {"84", "UPS Today Intercity"},      {"85", "UPS Today Express"},
      {"86", "UPS Today Express Saver"},
  };
  return names;
}

// Separate from the parcel names, so a code is only known to its own lookup: "308" has a name
// here, while GetDescriptionFromServiceCode calls it unknown.
const std::map<std::string, std::string, std::less<>>& FreightServiceNames() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"308", "UPS Freight LTL"},
      {"309", "UPS Freight LTL - Guaranteed"},
      {"334", "UPS Freight LTL - Guaranteed A.M."},
      {"349", "UPS Standard LTL"},
  };
  return names;
}

constexpr std::string_view kUnknownService = "Unknown service code";
// The field a charge line not given is shown as 0 in.
constexpr std::string_view kDetailAmount = "the rate_detail amount";

// Two address lines, both always written (an empty one too).
void AddressLines(xml::Element& address, const std::string& line1, const std::string& line2) {
  address.Leaf("AddressLine", line1);
  address.Leaf("AddressLine", line2);
}

void PlaceTail(xml::Element& address, const std::string& city, const std::string& state, const std::string& code,
               const std::string& country) {
  address.Opt("City", city).Opt("StateProvinceCode", state).Opt("PostalCode", code).Opt("CountryCode", country);
}

// Serves both the package options and the shipment options. The DeliveryConfirmation element is
// added whatever the type, so callers first check that a signature was asked for.
void DeliveryConfirmation(xml::Element& options, std::string_view signature_type) {
  options.Child("DeliveryConfirmation").Opt("DCISType", DCISTypeCode(signature_type));
}

// "UPS Ground (service 03)".
std::string ServiceNamed(const std::string& description, const std::string& code) {
  // Keeps the code in the text because the description alone may not identify the service: code
  // "99" reads "Unknown service code (service 99)".
  return description + " (service " + code + ")";
}


}  // namespace

// --- defaults and tables ---------------------------------------------------

void SetDefaults(shipping::Params& p, std::string_view today) {
  // Only empty fields are filled, so values given by the caller win and a second call changes
  // nothing.
  if (p.PickupType.empty()) p.PickupType = "01";
  if (p.WeightUnit.empty()) p.WeightUnit = "LBS";
  if (p.LengthUnit.empty()) p.LengthUnit = "IN";
  // A freight account switches the packaging default and adds a service default. With both fields
  // empty, a freight request gets "PLT" and "308", while a parcel request gets "02" and its
  // Service stays empty.
  if (!p.FreightAccountNumber.empty()) {
    if (p.PackagingType.empty()) p.PackagingType = "PLT";
    if (p.Service.empty()) p.Service = "308";
  } else if (p.PackagingType.empty()) {
    p.PackagingType = "02";
  }
  if (p.ShipDate.empty()) p.ShipDate = std::string(today);
}

void Carrier::SetDefaults() { ups::SetDefaults(request_.Params, helpers::ZonedTime::Now().Date()); }

// Names and two-digit codes lead to the same result: "ADULT" and "03" both give "3". A value not
// in the table, such as "3" itself, passes through. "NO_SIGNATURE_REQUIRED" is in the table with
// an empty code, so it does not pass through as text.
std::string DCISTypeCode(std::string_view signature_type) {
  static const std::map<std::string, std::string, std::less<>> codes = {
      {"INDIRECT", "1"}, {"DIRECT", "2"}, {"ADULT", "3"}, {"USPS", "4"}, {"NO_SIGNATURE_REQUIRED", ""},
      {"01", "1"},       {"02", "2"},     {"03", "3"},    {"04", "4"},
  };
  auto it = codes.find(signature_type);
  return it == codes.end() ? std::string(signature_type) : it->second;
}

std::string GetDescriptionFromServiceCode(std::string_view code) {
  auto it = ServiceNames().find(code);
  return it == ServiceNames().end() ? std::string(kUnknownService) : it->second;
}

std::string FreightServiceName(std::string_view code) {
  auto it = FreightServiceNames().find(code);
  return it == FreightServiceNames().end() ? std::string(kUnknownService) : it->second;
}

// --- parcel rating ---------------------------------------------------------

xml::Element BuildRateRequest(const shipping::Params& p) {
  // An exact comparison of the shipper's and the recipient's country; the ShipFrom country plays
  // no part, and "US" against "us" counts as abroad. The flag decides where signatures go and
  // whether an invoice total is written.
  const bool domestic = p.ShipCountry == p.ToCountry;
  // A working copy: the package loop clears or replaces it, and what is left afterwards becomes
  // the shipment-level signature.
  std::string signature = p.SignatureType;

  xml::Element req("RateRequest", Namespace(kRateNS));
  // Ground freight asks about the one service written further down; other requests name no Service
  // at all. The GroundFreight tests in this function belong together: request option, payment and
  // service block, and FRS indicator must change as a set.
  CommonRequest(req)
      .Opt("RequestOption", p.GroundFreight ? "Rate" : "Shoptimeintransit")
      .Opt("SubVersion", "1701");
  req.Child("PickupType").Opt("Code", p.PickupType);

  xml::Element& shipment = req.Child("Shipment");
  {
    xml::Element& shipper = shipment.Child("Shipper");
    shipper.Opt("Name", p.Shipper).Opt("ShipperNumber", p.AccountNumber);
    xml::Element& a = shipper.Child("Address");
    AddressLines(a, p.ShipAddr1, p.ShipAddr2);
    PlaceTail(a, p.ShipCity, p.ShipState, p.ShipCode, p.ShipCountry);
  }
  {
    xml::Element& to = shipment.Child("ShipTo");
    to.Opt("Name", p.ToName);
    xml::Element& a = to.Child("Address");
    AddressLines(a, p.ToAddr1, p.ToAddr2);
    PlaceTail(a, p.ToCity, p.ToState, p.ToCode, p.ToCountry);
    if (p.Residential) a.Leaf("ResidentialAddressIndicator", "true");
  }
  // The postal code alone decides whether this block is written: a from-address with a city but no
  // code is left out.
  if (!p.FromCode.empty()) {
    xml::Element& from = shipment.Child("ShipFrom");
    from.Opt("Name", p.FromName);
    xml::Element& a = from.Child("Address");
    AddressLines(a, p.FromAddr1, p.FromAddr2);
    PlaceTail(a, p.FromCity, p.FromState, p.FromCode, p.FromCountry);
  }
  // Here the city is the switch, and there is just one address line.
  if (!p.AltCity.empty()) {
    xml::Element& alt = shipment.Child("AlternateDeliveryAddress");
    alt.Opt("Name", p.AltName);
    xml::Element& a = alt.Child("Address");
    a.Leaf("AddressLine", p.AltAddr1);
    PlaceTail(a, p.AltCity, p.AltState, p.AltCode, p.AltCountry);
  }
  if (p.GroundFreight) {
    xml::Element& frs = shipment.Child("FRSPaymentInformation");
    frs.Child("Type").Leaf("Code", "01");
    frs.Opt("AccountNumber", p.AccountNumber);
    xml::Element& service = shipment.Child("Service");
    service.Leaf("Code", "03");
    service.Leaf("Description", "Service Code");
  }
  if (p.DocumentsOnly) shipment.Leaf("DocumentsOnlyIndicator", "true");
  shipment.Leaf("NumOfPieces", static_cast<int64_t>(p.Packages.size()));

  double total_weight = 0;
  // Without a package list the request still describes one package, from the request-level
  // packaging and weight; no dimensions or package options are written for it.
  if (p.Packages.empty()) {
    xml::Element& pkg = shipment.Child("Package");
    pkg.Child("PackagingType").Opt("Code", p.PackagingType);
    xml::Element& w = pkg.Child("PackageWeight");
    w.Child("UnitOfMeasurement").Opt("Code", p.WeightUnit);
    w.Opt("Weight", p.Weight);
  }
  // Taken by value because the signature may be replaced below, while p is const and must stay as
  // it was given.
  for (shipping::Package package : p.Packages) {
    total_weight += package.Weight;
    xml::Element& pkg = shipment.Child("Package");
    pkg.Child("PackagingType").Opt("Code", p.PackagingType);
    // Dimensions are written all together or not at all: 10 x 5 x 0 sends none.
    if (package.Length > 0 && package.Width > 0 && package.Height > 0) {
      xml::Element& d = pkg.Child("Dimensions");
      d.Child("UnitOfMeasurement").Opt("Code", p.LengthUnit);
      d.Opt("Length", package.Length).Opt("Width", package.Width).Opt("Height", package.Height);
    }
    xml::Element& w = pkg.Child("PackageWeight");
    w.Child("UnitOfMeasurement").Opt("Code", p.WeightUnit);
    w.Opt("Weight", package.Weight);
    if (!package.FreightClass.empty()) pkg.Child("Commodity").Leaf("FreightClass", package.FreightClass);

    // The request-level signature goes to the first package of a domestic
    // shipment; abroad a package's own signature moves to the shipment.
    if (domestic) {
      // Clearing the signature after use keeps it from reaching later packages and the shipment
      // options. Domestic example: request "ADULT", packages "DIRECT" and "INDIRECT"; the first
      // package is sent as "3" because the request wins over its own value, the second as "1".
      if (!signature.empty()) {
        package.SignatureType = signature;
        signature.clear();
      }
    } else if (!package.SignatureType.empty()) {
      // Each package with its own signature replaces the earlier value, so the last one wins.
      // Abroad, request "ADULT" with packages "DIRECT" and none leaves "DIRECT", sent once for the
      // shipment as "2".
      signature = package.SignatureType;
    }
    // Created for each listed package, even when neither a signature nor a declared value follows.
    xml::Element& options = pkg.Child("PackageServiceOptions");
    if (domestic && !package.SignatureType.empty()) DeliveryConfirmation(options, package.SignatureType);
    if (package.InsuredValue > 0) {
      xml::Element& declared = options.Child("DeclaredValue");
      declared.Leaf("CurrencyCode", package.InsuredCurrency.empty() ? std::string("USD") : package.InsuredCurrency);
      declared.Opt("MonetaryValue", package.InsuredValue);
    }
  }

  // A domestic shipment with at least one listed package arrives here with an empty signature,
  // since the first package took it. Without listed packages the request's signature is still set
  // and goes out at this level.
  if (p.SaturdayDelivery || !signature.empty()) {
    xml::Element& options = shipment.Child("ShipmentServiceOptions");
    if (p.SaturdayDelivery) options.Leaf("SaturdayDeliveryIndicator", "true");
    if (!signature.empty()) DeliveryConfirmation(options, signature);
  }
  // The two indicators are independent; the parent is created only when at least one of them will
  // be written.
  if (p.NegotiatedRates || p.GroundFreight) {
    xml::Element& rating = shipment.Child("ShipmentRatingOptions");
    if (p.NegotiatedRates) rating.Leaf("NegotiatedRatesIndicator", "1");
    if (p.GroundFreight) rating.Leaf("FRSShipmentIndicator", "1");
  }
  if (!domestic) {
    char value[64];
    // A value of exactly zero is declared as 5.00. Other values are written with two decimals, so
    // 12.5 becomes "12.50".
    std::snprintf(value, sizeof value, "%.2f", p.MonetaryValue == 0 ? 5.0 : p.MonetaryValue);
    shipment.Child("InvoiceLineTotal")
        .Opt("CurrencyCode", p.Currency.empty() ? std::string("USD") : p.Currency)
        .Leaf("MonetaryValue", std::string_view(value));
  }
  shipment.Leaf("TaxInformationIndicator", "1");
  {
    xml::Element& total = shipment.Child("ShipmentTotalWeight");
    total.Child("UnitOfMeasurement").Opt("Code", p.WeightUnit);
    total.Opt("Weight", total_weight);
  }
  {
    xml::Element& dti = shipment.Child("DeliveryTimeInformation");
    dti.Leaf("PackageBillType", p.DocumentsOnly ? "02" : "03");
    dti.Child("Pickup").Opt("Date", p.ShipDate).Leaf("Time", "");
  }
  return req;
}

std::vector<shipping::Error> SetRateDetails(shipping::Rate& rate, const rating::RatedShipment& s) {
  // Built once up front, as each warning of this rate starts from the same service text.
  const std::string named = ServiceNamed(GetDescriptionFromServiceCode(s.ServiceCode), s.ServiceCode);
  std::vector<shipping::Error> entries;
  // A charge line the answer does not give (or a sum missing a part) is 0
  // and said.
  auto not_given = [&](std::string_view element, std::string_view field) {
    entries.push_back(shipping::NoChargeEntry(named, element, field));
  };
  // Service options are listed only when above zero, and are otherwise left out without a warning.
  // The transportation line is different: it is always listed, and a missing value is reported.
  if (s.ServiceOptionsCharges.MonetaryValue > 0)
    rate.RateDetail.push_back({s.ServiceOptionsCharges.MonetaryValue, s.ServiceOptionsCharges.CurrencyCode,
                               "ServiceOptionsCharges"});
  rate.RateDetail.push_back(
      {s.TransportationCharges.MonetaryValue, s.TransportationCharges.CurrencyCode, "TransportationCharges"});
  if (!s.TransportationCharges.HasValue) not_given("TransportationCharges", kDetailAmount);

  // Package charges summed by code, in the order the codes are first seen;
  // a sum that misses a package's part is none.
  struct Sum {
    shipping::RateDetail Detail;
    std::string Element;
    bool Given = true;
  };
  std::vector<Sum> charges;
  // Adds one charge to the sum of its code, or opens a new sum. The linear search keeps the codes
  // in first-seen order, which a sorted map would lose. Currency and element label are those of
  // the first charge with that code; later ones add only their amount and whether they had a
  // value.
  auto add = [&](const std::string& code, std::string element, const rating::Charge& c) {
    for (Sum& sum : charges) {
      if (sum.Detail.Type == code) {
        sum.Detail.Amount += c.MonetaryValue;
        // Once one part is missing the sum stays marked as not given, whatever follows.
        sum.Given = sum.Given && c.HasValue;
        return;
      }
    }
    charges.push_back({{c.MonetaryValue, c.CurrencyCode, code}, std::move(element), c.HasValue});
  };
  for (const rating::RatedPackage& pkg : s.RatedPackages) {
    for (const rating::Charge& c : pkg.ItemizedCharges) add(c.Code, "RatedPackage/ItemizedCharges " + c.Code, c);
    // The base charge has no code of its own here, so a fixed one makes the packages' base charges
    // add up to a single line.
    add("BaseServiceCharge", "RatedPackage/BaseServiceCharge", pkg.BaseServiceCharge);
  }
  // Example: base charges of 4.00 and 6.00 give one line of 10.00. If the second has no value, the
  // line shows 0 with one warning, not the partial 4.00 that would pass for a full sum.
  for (Sum& sum : charges) {
    if (!sum.Given) {
      sum.Detail.Amount = 0;
      not_given(sum.Element, kDetailAmount);
    }
    rate.RateDetail.push_back(std::move(sum.Detail));
  }

  // Taxes are taken only from the negotiated charges; an answer without them leaves rate.Taxes
  // untouched. A tax without a value is still listed, with a warning.
  if (s.Negotiated) {
    for (const rating::TaxCharge& t : s.Negotiated->TaxCharges) {
      shipping::Tax tax;
      tax.Amount = t.MonetaryValue;
      tax.Type = t.Type;
      rate.Taxes.push_back(std::move(tax));
      if (!t.HasValue) not_given("NegotiatedRateCharges/TaxCharges " + t.Type, "the taxes amount");
    }
  }
  return entries;
}

// Each rated shipment ends up either as a rate or as a name in the list of unpriced services, so
// one without a price does not hold back the others.
shipping::Rates MapRateResponse(const rating::RateResponse& answer) {
  shipping::Rates out;
  std::vector<std::string> unpriced;
  for (const rating::RatedShipment& s : answer.RatedShipments) {
    // A service the carrier gave no price for (absent, empty or blank) is
    // not quoted at 0.
    if (!s.TotalCharges.HasValue) {
      unpriced.push_back(ServiceNamed(GetDescriptionFromServiceCode(s.ServiceCode), s.ServiceCode));
      continue;
    }
    shipping::Rate rate;
    rate.Desc = GetDescriptionFromServiceCode(s.ServiceCode);
    rate.ServiceCode = s.ServiceCode;
    rate.Rate = s.TotalCharges.MonetaryValue;
    rate.Currency = s.TotalCharges.CurrencyCode;
    // Set only when the answer has negotiated charges; otherwise the field keeps its initial
    // value.
    if (s.Negotiated) rate.NegotiatedRate = s.Negotiated->TotalCharge.MonetaryValue;
    rate.DeliveryDays = ReadIntegerOrZero(s.BusinessDaysInTransit);
    rate.BillingWeight = s.BillingWeight;
    // Date and time are joined without a separator to match the single layout, for example
    // "20240305" and "143000" as "20240305143000".
    rate.EstDeliveryTime = helpers::ConvertTimeToISO(s.ArrivalDate + s.ArrivalTime, helpers::kLayoutDateTime);
    // Has to run before the rate is moved into the result, because it fills the rate's charge
    // lines and taxes.
    for (shipping::Error& e : SetRateDetails(rate, s)) out.Errors.push_back(std::move(e));
    out.Rates.push_back(std::move(rate));
  }
  // All unpriced services share one entry. It and the entry below exclude each other: an answer
  // without rated shipments has nothing to collect as unpriced.
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  if (answer.RatedShipments.empty()) out.Errors.push_back(ErrorEntry(std::string(shipping::kAnswerHoldsNoRates)));
  return out;
}

shipping::OpResult Carrier::GetAllRates() {
  // Must come before the copy below, or the request would be built without the defaults. They are
  // written into request_, so the freight branch, which takes its own copy, sees them too.
  SetDefaults();
  const shipping::Params p = request_.Params;
  if (!p.FreightAccountNumber.empty()) return GetAllFreightRates();

  auto call = CallService<rating::RateResponse>(kRateService, p, BuildRateRequest(p));
  return MapAnswer(call, MapRateResponse);
}

// --- freight rating --------------------------------------------------------

xml::Element BuildFreightRateRequest(const shipping::Params& p) {
  xml::Element req("FreightRateRequest", Namespace(kFreightRateNS));
  // The shipper's address is needed twice, for ShipFrom and for the payer, so both stay the same
  // by construction.
  auto ship_from_address = [&](xml::Element& parent) {
    xml::Element& a = parent.Child("Address");
    AddressLines(a, p.ShipAddr1, p.ShipAddr2);
    PlaceTail(a, p.ShipCity, p.ShipState, p.ShipCode, p.ShipCountry);
  };
  {
    xml::Element& from = req.Child("ShipFrom");
    from.Opt("Name", p.Shipper);
    ship_from_address(from);
  }
  {
    xml::Element& to = req.Child("ShipTo");
    to.Opt("Name", p.ToName);
    xml::Element& a = to.Child("Address");
    AddressLines(a, p.ToAddr1, p.ToAddr2);
    PlaceTail(a, p.ToCity, p.ToState, p.ToCode, p.ToCountry);
  }
  {
    xml::Element& pay = req.Child("PaymentInformation");
    xml::Element& payer = pay.Child("Payer");
    payer.Opt("Name", p.Shipper);
    ship_from_address(payer);
    payer.Opt("ShipperNumber", p.AccountNumber);
    pay.Child("ShipmentBillingOption").Leaf("Code", "10");
  }
  req.Child("Service").Opt("Code", p.Service);
  {
    // One handling unit is written however many packages there are, while each package becomes a
    // Commodity of one piece. Three packages give one unit and three commodities, all with the
    // same packaging type.
    xml::Element& hu = req.Child("HandlingUnitOne");
    hu.Leaf("Quantity", "1");
    hu.Child("Type").Opt("Code", p.PackagingType);
  }
  for (const shipping::Package& package : p.Packages) {
    xml::Element& c = req.Child("Commodity");
    c.Opt("Description", package.Description);
    xml::Element& w = c.Child("Weight");
    w.Opt("Value", package.Weight);
    w.Child("UnitOfMeasurement").Opt("Code", p.WeightUnit);
    c.Leaf("NumberOfPieces", int64_t{1});
    c.Child("PackagingType").Opt("Code", p.PackagingType);
    c.Opt("FreightClass", package.FreightClass);
  }
  return req;
}

// The answer describes a single service, so the result holds at most one rate.
shipping::Rates MapFreightRateResponse(const freight::FreightRateResponse& answer) {
  shipping::Rates out;
  // Without a total nothing is quoted: the result carries only the unpriced entry, and the rate
  // factors are not looked at.
  if (!answer.HasMonetaryValue) {
    const std::string service = ServiceNamed(FreightServiceName(answer.ServiceCode), answer.ServiceCode);
    out.Errors.push_back(shipping::UnpricedServicesEntry({service}));
    return out;
  }
  shipping::Rate rate;
  rate.Desc = FreightServiceName(answer.ServiceCode);
  rate.ServiceCode = answer.ServiceCode;
  rate.Rate = answer.MonetaryValue;
  rate.Currency = answer.CurrencyCode;
  rate.BillingWeight = answer.BillableWeight;
  for (const freight::RateFactor& f : answer.Rates) {
    // The middle field, which holds the currency for parcel charges, takes the factor's unit code
    // here. A factor without a value stays in the list and is reported as well.
    rate.RateDetail.push_back({f.Value, f.UnitCode, f.TypeCode});
    if (!f.HasValue)
      out.Errors.push_back(
          shipping::NoChargeEntry(ServiceNamed(rate.Desc, rate.ServiceCode), "Rate/Factor " + f.TypeCode, kDetailAmount));
  }
  // Moved only after the loop, whose warnings still read the rate's description and code.
  out.Rates.push_back(std::move(rate));
  return out;
}

// Uses request_ as it stands. GetAllRates fills the defaults before coming here; a direct caller
// has to run SetDefaults first if packaging type, units or service may be empty.
shipping::OpResult Carrier::GetAllFreightRates() {
  const shipping::Params p = request_.Params;
  auto call = CallService<freight::FreightRateResponse>(kFreightRateService, p, BuildFreightRateRequest(p));
  return MapAnswer(call, MapFreightRateResponse);
}

}  // namespace zv::ups
