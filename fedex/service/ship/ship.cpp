/*
 * Builds the carrier's requests to book and to cancel a shipment from shipping::Params, decodes
 * the replies and folds them into one shipping::Shipment. The builders write the fields as they
 * stand, so defaults must be filled in beforehand. A parcel request carries one package, and the
 * master tracking number that ApplyProcessShipmentReply hands back ties the next request to it; a
 * freight request carries all packages at once. The Shipment and the master string are the state
 * kept from reply to reply, and the last functions judge from it and from the reply which error
 * entries are due.
 */
#include "fedex/service/ship/ship.h"

namespace zv::fedex::ship {

// --- parameters ----------------------------------------------------------------

namespace {

// Empty is the only sign of "not given", so a caller cannot ask for an empty value in a field that
// has a default.
void Default(std::string& field, std::string_view value) {
  if (field.empty()) field = std::string(value);
}

}  // namespace

// Changes p in place and touches only empty fields, so running it twice gives the same result.
void ApplyShipmentDefaults(shipping::Params& p) {
  // The default service depends on Residential: true gives GROUND_HOME_DELIVERY, false gives
  // FEDEX_GROUND. A service that was given is kept whatever Residential says.
  Default(p.Service, p.Residential ? "GROUND_HOME_DELIVERY" : "FEDEX_GROUND");
  Default(p.DropoffType, "REGULAR_PICKUP");
  Default(p.ToPhone, "1231231234");
  Default(p.ShipCountry, "US");
  Default(p.ToCountry, "US");
  Default(p.WeightUnit, "LB");
  Default(p.LengthUnit, "IN");
  Default(p.ImageType, "PNG");
  Default(p.LabelStockType, "PAPER_4X6");
  Default(p.ShipTaxIDType, "BUSINESS_NATIONAL");
  // A recipient named like its company is sent with the company name alone.
  if (p.ToName == p.ToCompany) p.ToName.clear();
}

// The freight account number alone decides between the two kinds of shipment; it selects the
// paying account, the special services, the label format and where the packages are written.
bool IsFreight(const shipping::Params& p) { return !p.FreightAccountNumber.empty(); }

// Each billing field falls back to the shipper's on its own, so a partly filled billing address is
// completed line by line with the shipper's data. BillCountry copies ShipCountry as it is now: the
// "US" default reaches it only when ApplyShipmentDefaults has run before.
void ApplyFreightBillingDefaults(shipping::Params& p) {
  Default(p.BillCompany, p.Shipper);
  Default(p.BillName, p.ShipContact);
  Default(p.BillPhone, p.ShipPhone);
  Default(p.BillAddr1, p.ShipAddr1);
  Default(p.BillAddr2, p.ShipAddr2);
  Default(p.BillCity, p.ShipCity);
  Default(p.BillState, p.ShipState);
  Default(p.BillCode, p.ShipCode);
  Default(p.BillCountry, p.ShipCountry);
}

// Makes one package out of the shipment-level fields. Fields not copied here, such as FreightClass
// or SignatureType, keep the defaults of shipping::Package.
shipping::Package SynthesizePackage(const shipping::Params& p) {
  shipping::Package pkg;
  pkg.Weight = p.Weight;
  pkg.Length = p.Length;
  pkg.Width = p.Width;
  pkg.Height = p.Height;
  // A reference code is carried over only together with its value; a code alone is dropped, as the
  // value is what the request writers test.
  if (!p.ReferenceValue.empty()) {
    pkg.ReferenceCode = p.ReferenceCode;
    pkg.ReferenceValue = p.ReferenceValue;
  }
  if (!p.ReferenceValue2.empty()) {
    pkg.ReferenceCode2 = p.ReferenceCode2;
    pkg.ReferenceValue2 = p.ReferenceValue2;
  }
  if (!p.ReferenceValue3.empty()) {
    pkg.ReferenceCode3 = p.ReferenceCode3;
    pkg.ReferenceValue3 = p.ReferenceValue3;
  }
  // The currency goes along only with a positive insured value, the same test PackageLineItem
  // makes before it writes InsuredValue.
  if (p.InsuredValue > 0) {
    pkg.InsuredCurrency = p.InsuredCurrency;
    pkg.InsuredValue = p.InsuredValue;
  }
  pkg.CodAmount = p.CodAmount;
  return pkg;
}

// Adds the plain numbers without converting units: all packages share the shipment's WeightUnit,
// which labels the sum. Weights of 10 and 5.5 give 15.5, and an empty list gives 0.
double CalculateTotalWeight(const std::vector<shipping::Package>& packages) {
  double total = 0;
  for (const shipping::Package& pkg : packages) total += pkg.Weight;
  return total;
}

// A ShipDate that cannot be parsed is not an error here: the shipment is then stamped with the
// current time passed in as now.
std::string ShipTimestamp(const shipping::Params& p, const helpers::ZonedTime& now) {
  if (auto t = ParseTimestamp(p.ShipDate)) return FormatTimestamp(*t);
  return FormatTimestamp(now);
}

// A domestic shipment needs customs data only within India: US to CA is true, IN to IN is true, US
// to US is false. The country codes are compared as text, so both must be filled in and written
// the same way.
bool NeedsCustoms(const shipping::Params& p) {
  return p.ShipCountry != p.ToCountry || (p.ShipCountry == "IN" && p.ToCountry == "IN");
}

// --- request writers ---------------------------------------------------------------

namespace {

xml::Element& Contact(xml::Element& parent, std::string_view person, std::string_view company, std::string_view phone,
                      std::string_view email = {}) {
  xml::Element& c = parent.Child("Contact");
  c.Opt("PersonName", person).Opt("CompanyName", company).Opt("PhoneNumber", phone).Opt("EMailAddress", email);
  return c;
}

// An address with both street lines always written.
xml::Element& Address(xml::Element& parent, std::string_view line1, std::string_view line2, std::string_view city,
                      std::string_view state, std::string_view code, std::string_view country,
                      std::string name = "Address") {
  xml::Element& a = parent.Child(std::move(name));
  StreetLines(a, line1, line2);
  PlaceTail(a, city, state, code, country);
  return a;
}

// The element name is a parameter because the same units and value pair also serves as the
// shipment's TotalWeight.
void Weight(xml::Element& parent, std::string_view units, double value, std::string name = "Weight") {
  parent.Child(std::move(name)).Opt("Units", units).Opt("Value", value);
}

// Each call adds one more Tins record to the party; callers test that the number is not empty
// before they call.
void Tin(xml::Element& party, std::string_view type, std::string_view number) {
  party.Child("Tins").Opt("TinType", type).Opt("Number", number);
}

// The sold-to party (also the importer of record): tax id, contact, address.
void SoldToParty(xml::Element& party, const shipping::Params& p) {
  if (!p.SoldTaxID.empty()) Tin(party, "BUSINESS_NATIONAL", p.SoldTaxID);
  Contact(party, p.SoldName, p.SoldCompany, p.SoldPhone);
  Address(party, p.SoldAddr1, p.SoldAddr2, p.SoldCity, p.SoldState, p.SoldCode, p.SoldCountry);
}

// A name or a company is enough. The same test guards SoldTo and ImporterOfRecord, so on a
// shipment with customs data the two parties appear together or not at all.
bool HasSoldTo(const shipping::Params& p) { return !p.SoldCompany.empty() || !p.SoldName.empty(); }

// ShippingChargesPayment: the sender pays (with the freight account on a
// freight shipment), unless a transportation entry bills a third party (the
// last such entry wins).
void ShippingChargesPayment(xml::Element& rs, const shipping::Params& p) {
  // Points into p.Billing, which stays unchanged during this call. The loop has no break, which is
  // what lets a later matching entry replace an earlier one.
  const shipping::Billing* third = nullptr;
  for (const shipping::Billing& b : p.Billing)
    if (b.Type == "transportation" && b.PaymentType == "third_party") third = &b;
  xml::Element& payment = rs.Child("ShippingChargesPayment");
  if (third) {
    payment.Leaf("PaymentType", "THIRD_PARTY");
    xml::Element& party = payment.Child("Payor").Child("ResponsibleParty");
    party.Opt("AccountNumber", third->Account);
    party.Child("Contact").Opt("CompanyName", third->Company);
    party.Child("Address").Opt("CountryCode", third->CountryCode);
    // The third party replaces the sender completely; neither the shipper's account nor the
    // freight account is written in this case.
    return;
  }
  payment.Leaf("PaymentType", "SENDER");
  xml::Element& party = payment.Child("Payor").Child("ResponsibleParty");
  party.Opt("AccountNumber", IsFreight(p) ? p.FreightAccountNumber : p.AccountNumber);
  party.Child("Contact").Opt("CompanyName", p.Shipper);
  // The payor's country is taken from the first billing entry, whatever its type, and is US when
  // there is no entry or its country is empty. It does not follow ShipCountry.
  std::string_view country = "US";
  if (!p.Billing.empty() && !p.Billing.front().CountryCode.empty()) country = p.Billing.front().CountryCode;
  party.Child("Address").Opt("CountryCode", country);
}

// Describes the whole freight shipment in one record: references of all packages first, then the
// totals, then one line item per package. The billing party comes from the Bill fields, which
// ApplyFreightBillingDefaults fills from the shipper.
void FreightShipmentDetail(xml::Element& rs, const shipping::Params& p) {
  xml::Element& f = rs.Child("FreightShipmentDetail");
  f.Opt("FedExFreightAccountNumber", p.FreightAccountNumber);
  xml::Element& billing = f.Child("FedExFreightBillingContactAndAddress");
  Contact(billing, p.BillName, p.BillCompany, p.BillPhone);
  Address(billing, p.BillAddr1, p.BillAddr2, p.BillCity, p.BillState, p.BillCode, p.BillCountry);
  for (const shipping::Package& pkg : p.Packages) {
    // The two references are tested separately, so a package with only the second one still gets
    // it printed.
    if (!pkg.ReferenceValue.empty())
      f.Child("PrintedReferences").Opt("Type", pkg.ReferenceCode).Opt("Value", pkg.ReferenceValue);
    if (!pkg.ReferenceValue2.empty())
      f.Child("PrintedReferences").Opt("Type", pkg.ReferenceCode2).Opt("Value", pkg.ReferenceValue2);
  }
  f.Leaf("Role", "SHIPPER");
  // Must agree with the line items below, which count one handling unit each: three packages give
  // a total of 3 and three LineItems.
  f.Leaf("TotalHandlingUnits", static_cast<int64_t>(p.Packages.size()));
  f.Opt("Comment", p.SpecialInstructions);
  // Says who pays for the lift gate. The service itself is requested at shipment level in
  // BuildProcessShipmentRequest, under the same flag.
  if (p.LiftGateRequired) {
    xml::Element& payment = f.Child("SpecialServicePayments");
    payment.Leaf("SpecialService", "LIFTGATE_DELIVERY");
    payment.Leaf("PaymentType", "SHIPPER");
  }
  for (const shipping::Package& pkg : p.Packages) {
    xml::Element& item = f.Child("LineItems");
    item.Opt("FreightClass", FreightClassCode(pkg.FreightClass));
    item.Leaf("HandlingUnits", int64_t{1});
    item.Opt("Packaging", pkg.PackagingType).Opt("Pieces", pkg.Pieces);
    item.Opt("PurchaseOrderNumber", pkg.PONumber).Opt("Description", pkg.Description);
    Weight(item, p.WeightUnit, pkg.Weight);
    item.Child("Dimensions")
        .Opt("Length", pkg.Length)
        .Opt("Width", pkg.Width)
        .Opt("Height", pkg.Height)
        .Opt("Units", p.LengthUnit);
  }
}

// The duties payer: the recipient across a border, else what the last
// "duties" billing entry says; the recipient when "billing" is empty.
std::optional<std::string> DutiesPaymentType(const shipping::Params& p) {
  std::optional<std::string> type;
  if (p.ShipCountry != p.ToCountry) type = "RECIPIENT";
  // Has to come before the loop and the final return: a domestic shipment that needs customs data,
  // IN to IN, would otherwise have no payer when billing is empty.
  if (p.Billing.empty()) return std::string("RECIPIENT");
  for (const shipping::Billing& b : p.Billing)
    if (b.Type == "duties") type = helpers::ToUpper(b.PaymentType);
  // Stays empty for a domestic shipment whose billing entries include none for duties;
  // CustomsClearanceDetail then leaves DutiesPayment out. From US to CA with a duties entry of
  // "sender" the result is "SENDER", as the entry overrides the border rule.
  return type;
}

// Called only when NeedsCustoms holds. The customs value and the commodity prices are all written
// in the shipment's one Currency.
void CustomsClearanceDetail(xml::Element& rs, const shipping::Params& p) {
  xml::Element& c = rs.Child("CustomsClearanceDetail");
  if (HasSoldTo(p)) SoldToParty(c.Child("ImporterOfRecord"), p);
  if (auto duties = DutiesPaymentType(p)) c.Child("DutiesPayment").Opt("PaymentType", *duties);
  Money(c, "CustomsValue", p.Currency, p.CustomsValue, true);
  c.Child("CommercialInvoice").Opt("Purpose", p.Purpose);
  for (const shipping::CustomsLine& line : p.Customs) {
    xml::Element& item = c.Child("Commodities");
    // A count of 0 means it was not given and is sent as 1.
    item.Leaf("NumberOfPieces",
              line.NumberOfPackagesPerCommodity == 0 ? int64_t{1} : line.NumberOfPackagesPerCommodity);
    item.Opt("Description", line.CustomsDescription).Opt("CountryOfManufacture", line.CountryOfManufacture);
    // A customs line may carry its own weight unit; without one it is taken to be in the
    // shipment's unit.
    Weight(item, line.CustomsWeightUnit.empty() ? p.WeightUnit : line.CustomsWeightUnit, line.CustomsWeight);
    item.Opt("Quantity", line.CustomsQuantity).Opt("QuantityUnits", line.CustomsQuantityUnits);
    Money(item, "UnitPrice", p.Currency, line.CustomsLineAmount, true);
  }
}

// The package's special services: every one that applies, in one record
// (signature, alcohol, collect on delivery).
void PackageSpecialServices(xml::Element& item, const shipping::Package& pkg, const shipping::Params& p) {
  const bool signature = !pkg.SignatureType.empty();
  const bool cod = pkg.CodAmount > 0;
  // Leaves before the element is created, so a package without special services gets no empty
  // SpecialServicesRequested.
  if (!signature && !pkg.Alcohol && !cod) return;
  xml::Element& s = item.Child("SpecialServicesRequested");
  if (signature) s.Leaf("SpecialServiceTypes", "SIGNATURE_OPTION");
  if (pkg.Alcohol) s.Leaf("SpecialServiceTypes", "ALCOHOL");
  // COD is the last of the three types, which keeps the SpecialServiceTypes leaves together ahead
  // of the detail records. A new service type should go above this block and its detail below it.
  if (cod) {
    s.Leaf("SpecialServiceTypes", "COD");
    xml::Element& detail = s.Child("CodDetail");
    Money(detail, "CodCollectionAmount", p.Currency, pkg.CodAmount, true);
    xml::Element& charges = detail.Child("AddTransportationChargesDetail");
    charges.Leaf("RateTypeBasis", "LIST");
    charges.Leaf("ChargeBasis", "NET_FREIGHT");
    charges.Leaf("ChargeBasisLevel", "SUM_OF_PACKAGES");
    detail.Opt("CollectionType", p.CodFundType);
  }
  // The carrier knows one kind of signature option here, whatever was asked.
  if (signature) s.Child("SignatureOptionDetail").Leaf("OptionType", "DIRECT");
  if (pkg.Alcohol) s.Child("AlcoholDetail").Leaf("RecipientType", "CONSUMER");
}

// The index counts from 0 and must be below p.Packages.size(); it is not checked here but by
// BuildProcessShipmentRequest. The sequence number counts from 1, so index 0 is sent as 1.
void PackageLineItem(xml::Element& rs, const shipping::Params& p, size_t index) {
  const shipping::Package& pkg = p.Packages[index];
  xml::Element& item = rs.Child("RequestedPackageLineItems");
  item.Leaf("SequenceNumber", static_cast<int64_t>(index + 1));
  item.Leaf("GroupPackageCount", int64_t{1});
  if (pkg.InsuredValue > 0) Money(item, "InsuredValue", pkg.InsuredCurrency, pkg.InsuredValue, true);
  Weight(item, p.WeightUnit, pkg.Weight);
  // Length alone decides whether dimensions are written; a width or height without a length is
  // left out.
  if (pkg.Length > 0)
    item.Child("Dimensions")
        .Opt("Length", pkg.Length)
        .Opt("Width", pkg.Width)
        .Opt("Height", pkg.Height)
        .Opt("Units", p.LengthUnit);
  // The first reference opens the block: the second and third are looked at only when the first
  // has a value.
  if (!pkg.ReferenceValue.empty()) {
    auto ref = [&](std::string_view code, std::string_view value) {
      item.Child("CustomerReferences").Opt("CustomerReferenceType", code).Opt("Value", value);
    };
    ref(pkg.ReferenceCode, pkg.ReferenceValue);
    if (!pkg.ReferenceValue2.empty()) ref(pkg.ReferenceCode2, pkg.ReferenceValue2);
    if (!pkg.ReferenceValue3.empty()) ref(pkg.ReferenceCode3, pkg.ReferenceValue3);
  }
  PackageSpecialServices(item, pkg, p);
}

// The shipment's special services of a parcel shipment (always written).
void ShipmentSpecialServices(xml::Element& rs, const shipping::Params& p) {
  xml::Element& s = rs.Child("SpecialServicesRequested");
  // Each flag is worked out once because it is used twice, for the type leaf and for the detail
  // record further down; the two uses must stay in step. Saturday delivery has a type but no
  // detail.
  const bool email = !p.Notify.empty();
  const bool cod = p.CodAmount > 0;
  const bool ret = !p.ReturnCode.empty();
  // Electronic trade documents need both a list of documents and PaperlessCustoms. With the list
  // alone the documents are still requested, through ShippingDocumentSpecification, but not
  // announced as electronic.
  const bool etd = !p.GenerateDocs.empty() && p.PaperlessCustoms;
  if (email) s.Leaf("SpecialServiceTypes", "EMAIL_NOTIFICATION");
  if (cod) s.Leaf("SpecialServiceTypes", "COD");
  if (p.SaturdayDelivery) s.Leaf("SpecialServiceTypes", "SATURDAY_DELIVERY");
  if (ret) s.Leaf("SpecialServiceTypes", "RETURN_SHIPMENT");
  if (p.HoldAtLocation) s.Leaf("SpecialServiceTypes", "HOLD_AT_LOCATION");
  if (etd) s.Leaf("SpecialServiceTypes", "ELECTRONIC_TRADE_DOCUMENTS");
  if (cod) {
    xml::Element& detail = s.Child("CodDetail");
    Money(detail, "CodCollectionAmount", p.Currency, p.CodAmount, true);
    detail.Opt("CollectionType", p.CodFundType);
  }
  if (p.HoldAtLocation) {
    xml::Element& hold = s.Child("HoldAtLocationDetail");
    hold.Opt("PhoneNumber", p.HoldPhone);
    xml::Element& where = hold.Child("LocationContactAndAddress");
    // The contact is the recipient, who is to collect the parcel, while the address below is that
    // of the holding location.
    xml::Element& contact = where.Child("Contact");
    contact.Leaf("ContactId", "123");
    contact.Opt("PersonName", p.ToName).Opt("CompanyName", p.ToCompany);
    contact.Opt("PhoneNumber", p.ToPhone).Opt("EMailAddress", p.ToEmail);
    Address(where, p.HoldAddr1, p.HoldAddr2, p.HoldCity, p.HoldState, p.HoldCode, p.HoldCountry);
    hold.Leaf("LocationType", "FEDEX_GROUND_TERMINAL");
  }
  if (email) {
    xml::Element& detail = s.Child("EMailNotificationDetail");
    // Each notification entry becomes its own recipient record, so one address listed with two
    // event types is written twice.
    for (const shipping::Notification& n : p.Notify) {
      xml::Element& r = detail.Child("Recipients");
      r.Leaf("EMailNotificationRecipientType", "RECIPIENT");
      r.Opt("EMailAddress", n.Email).Opt("NotificationEventsRequested", n.Type);
      r.Leaf("Format", "HTML");
      r.Child("Localization").Leaf("LanguageCode", "EN");
    }
  }
  if (ret) s.Child("ReturnShipmentDetail").Leaf("ReturnType", "PRINT_RETURN_LABEL");
  if (etd) {
    xml::Element& detail = s.Child("EtdDetail");
    for (const std::string& doc : p.GenerateDocs) detail.Opt("RequestedDocumentCopies", doc);
  }
}

void DocumentFormat(xml::Element& parent, std::string name, std::string_view image_type, std::string_view stock) {
  parent.Child(std::move(name)).Child("Format").Opt("ImageType", image_type).Opt("StockType", stock);
}

}  // namespace

// For a parcel shipment, index (from 0) picks the one package this request carries, while
// PackageCount still gives the size of the whole shipment: index 1 of three packages sends
// SequenceNumber 2 and PackageCount 3. master is the tracking number from an earlier reply, empty
// when there is none yet. A freight request ignores index, as FreightShipmentDetail lists all
// packages.
xml::Element BuildProcessShipmentRequest(const shipping::Params& p, std::string_view ship_timestamp, size_t index,
                                         std::string_view master) {
  const bool freight = IsFreight(p);
  xml::Element req = NewRequest(kShipService, "ProcessShipmentRequest", p);
  xml::Element& rs = req.Child("RequestedShipment");
  rs.Leaf("ShipTimestamp", ship_timestamp);
  rs.Opt("DropoffType", p.DropoffType).Opt("ServiceType", p.Service).Opt("PackagingType", p.PackagingType);
  // The total is left out only within the US. A domestic shipment elsewhere, such as CA to CA,
  // carries it although NeedsCustoms is false for it.
  if (!(p.ShipCountry == "US" && p.ToCountry == "US"))
    Weight(rs, p.WeightUnit, CalculateTotalWeight(p.Packages), "TotalWeight");

  xml::Element& shipper = rs.Child("Shipper");
  if (!p.ShipTaxID.empty()) Tin(shipper, p.ShipTaxIDType, p.ShipTaxID);
  Contact(shipper, p.ShipContact, p.Shipper, p.ShipPhone, p.ShipEmail);
  Address(shipper, p.ShipAddr1, p.ShipAddr2, p.ShipCity, p.ShipState, p.ShipCode, p.ShipCountry);

  xml::Element& recipient = rs.Child("Recipient");
  Contact(recipient, p.ToName, p.ToCompany, p.ToPhone, p.ToEmail);
  // Address returns the element it made, which lets the residential flag be added to the
  // recipient's address only.
  Address(recipient, p.ToAddr1, p.ToAddr2, p.ToCity, p.ToState, p.ToCode, p.ToCountry)
      .Opt("Residential", p.Residential);

  if (HasSoldTo(p)) SoldToParty(rs.Child("SoldTo"), p);
  ShippingChargesPayment(rs, p);
  // The parcel services are not written for freight, where the lift gate is the one shipment-level
  // service; without it no SpecialServicesRequested appears.
  if (!freight)
    ShipmentSpecialServices(rs, p);
  else if (p.LiftGateRequired)
    rs.Child("SpecialServicesRequested").Leaf("SpecialServiceTypes", "LIFTGATE_DELIVERY");
  if (freight) FreightShipmentDetail(rs, p);
  rs.Opt("DeliveryInstructions", p.SpecialInstructions);
  if (NeedsCustoms(p)) CustomsClearanceDetail(rs, p);
  if (!p.SmartPostIndicia.empty())
    rs.Child("SmartPostDetail")
        .Opt("Indicia", p.SmartPostIndicia)
        .Opt("AncillaryEndorsement", p.SmartPostEndorsement)
        .Opt("HubId", p.SmartPostHubID);

  xml::Element& label = rs.Child("LabelSpecification");
  // Freight fixes the main document as a PDF bill of lading on letter paper, so the caller's
  // ImageType applies to the separate address label below, and LabelStockType is not used.
  if (freight) {
    label.Leaf("LabelFormatType", "FEDEX_FREIGHT_STRAIGHT_BILL_OF_LADING");
    label.Leaf("ImageType", "PDF");
    label.Leaf("LabelStockType", "PAPER_LETTER");
  } else {
    label.Leaf("LabelFormatType", "COMMON2D");
    label.Opt("ImageType", p.ImageType).Opt("LabelStockType", p.LabelStockType);
    label.Leaf("LabelPrintingOrientation", "TOP_EDGE_OF_TEXT_FIRST");
  }

  if (freight) {
    xml::Element& docs = rs.Child("ShippingDocumentSpecification");
    docs.Leaf("ShippingDocumentTypes", "FREIGHT_ADDRESS_LABEL");
    DocumentFormat(docs, "FreightAddressLabelDetail", p.ImageType, "PAPER_4X6");
  } else if (!p.GenerateDocs.empty()) {
    xml::Element& docs = rs.Child("ShippingDocumentSpecification");
    for (const std::string& doc : p.GenerateDocs) docs.Opt("ShippingDocumentTypes", doc);
    DocumentFormat(docs, "CommercialInvoiceDetail", "PDF", "PAPER_LETTER");
    DocumentFormat(docs, "NaftaCertificateOfOriginDetail", "PDF", "PAPER_LETTER");
  }

  // Links this package to the shipment already begun; with an empty master the element is left out
  // and the request starts a shipment of its own.
  if (!master.empty()) rs.Child("MasterTrackingId").Leaf("TrackingNumber", master);
  rs.Leaf("PackageCount", static_cast<int64_t>(p.Packages.size()));
  // An index past the end, as with an empty package list, gives a request without a line item
  // rather than a read out of range.
  if (!freight && index < p.Packages.size()) PackageLineItem(rs, p, index);
  return req;
}

// The timestamp is the time of cancelling, not the ship date. One tracking number stands for the
// shipment, and DELETE_ALL_PACKAGES extends the cancelling to all its packages.
xml::Element BuildDeleteShipmentRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  xml::Element req = NewRequest(kShipService, "DeleteShipmentRequest", p);
  req.Leaf("ShipTimestamp", FormatTimestamp(now));
  xml::Element& id = req.Child("TrackingId");
  // Both arms are string_view, so the choice copies no string; the view points into p, which
  // outlives the call.
  id.Leaf("TrackingIdType", p.TrackingIDType.empty() ? std::string_view("GROUND") : std::string_view(p.TrackingIDType));
  id.Leaf("FormId", "String");
  id.Opt("TrackingNumber", p.ShipmentID);
  req.Leaf("DeletionControl", "DELETE_ALL_PACKAGES");
  return req;
}

// --- replies -------------------------------------------------------------------

namespace {

// Parts keep the order of the reply, one string for each Parts element, even when its image is
// empty. A document can therefore have parts and still no content, which the label checks below
// test for.
ShippingDocument ReadDocument(const xml::Node& n) {
  ShippingDocument d;
  d.Type = n.Text("Type");
  d.ImageType = n.Text("ImageType");
  for (const xml::Node& part : n.Children("Parts")) d.Parts.push_back(part.Text("Image"));
  return d;
}

// A number of the reply; an unreadable one is noted and read as 0.
double Lenient(const xml::Node& n, std::vector<std::string>& unreadable) {
  std::string error;
  if (auto v = ReadDecimal(n, &error)) return *v;
  unreadable.push_back(error);
  return 0;
}

}  // namespace

// Fails only when CheckReply rejects the root. A reply without CompletedShipmentDetail still
// decodes, so that its severity and notifications can explain what happened; the lookups below
// then find nothing.
std::optional<ProcessShipmentReply> ProcessShipmentReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "ProcessShipmentReply", kShipService, error)) return std::nullopt;
  ProcessShipmentReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  const xml::Node detail = root.Child("CompletedShipmentDetail");
  r.HasCompletedShipmentDetail = detail.exists();
  // Set whenever the element is there, even with an empty number, which is why readers test both
  // the optional and the string.
  if (xml::Node master = detail.Child("MasterTrackingId")) r.MasterTrackingNumber = master.Text("TrackingNumber");
  for (const xml::Node& rd : detail.Path("ShipmentRating").Children("ShipmentRateDetails")) {
    ShipmentRateDetail d;
    // An empty or blank amount is no charge, as an absent one, not an
    // unreadable number.
    const xml::Node charge = rd.Path("TotalNetFedExCharge/Amount");
    if (HasNumberText(charge)) {
      // Lenient returns 0 both for a real zero and for a failure; a grown list is how the two are
      // told apart. A charge of "0" thus counts as a charge, an unreadable one does not.
      const size_t before = r.Unreadable.size();
      d.TotalNetFedExCharge = Lenient(charge, r.Unreadable);
      d.HasCharge = r.Unreadable.size() == before;
    }
    d.TotalBillingWeight = Lenient(rd.Path("TotalBillingWeight/Value"), r.Unreadable);
    r.ShipmentRateDetails.push_back(d);
  }
  for (const xml::Node& d : detail.Children("ShipmentDocuments")) r.ShipmentDocuments.push_back(ReadDocument(d));
  for (const xml::Node& a : detail.Children("AssociatedShipments")) {
    const xml::Node label = a.Child("Label");
    // A shipment without a label keeps its place as nullopt, so the list stays in step with the
    // AssociatedShipments elements.
    r.AssociatedShipmentLabels.push_back(label ? std::optional<ShippingDocument>(ReadDocument(label)) : std::nullopt);
  }
  for (const xml::Node& c : detail.Children("CompletedPackageDetails")) {
    CompletedPackageDetail pkg;
    for (const xml::Node& t : c.Children("TrackingIds")) pkg.TrackingNumbers.push_back(t.Text("TrackingNumber"));
    if (xml::Node label = c.Child("Label")) pkg.Label = ReadDocument(label);
    for (const xml::Node& d : c.Children("PackageDocuments")) pkg.PackageDocuments.push_back(ReadDocument(d));
    r.CompletedPackageDetails.push_back(std::move(pkg));
  }
  return r;
}

// Decodes the answer to a cancel request. It holds nothing but severity and notifications, so
// success or failure is read from those alone.
std::optional<ShipmentReply> ShipmentReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "ShipmentReply", kShipService, error)) return std::nullopt;
  ShipmentReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  return r;
}

// No entries in Errors is the only sign of success that this result carries.
shipping::VoidShipment MapShipmentReply(const ShipmentReply& reply) {
  shipping::VoidShipment out;
  AppendChangeReplyEntries(out.Errors, reply);
  return out;
}

// --- the Shipment record --------------------------------------------------------

namespace {

// The document must have at least one part, since front() on an empty vector is undefined; callers
// test HasParts first. Only the first part is taken.
shipping::Document ToDocument(const ShippingDocument& d) {
  shipping::Document out;
  out.Code = d.Type;
  out.Type = helpers::ConvertLabelTypeToMIME(d.ImageType);
  out.Media = d.Parts.front();
  return out;
}

}  // namespace

// Adds one reply to a shipment that may already hold earlier packages: lists are appended to,
// while master, charges and billing weight are overwritten. first_package is the number of the
// reply's first package as shown in messages; with 3 and two packages in the reply, they are
// called 3 and 4.
void ApplyProcessShipmentReply(const ProcessShipmentReply& reply, shipping::Shipment& shipment, std::string& master,
                                size_t first_package) {
  AppendNotificationErrors(shipment.Errors, reply.Notifications, NotificationRule::kDefault);
  for (const std::string& why : reply.Unreadable)
    shipment.Errors.push_back(ErrorEntry("the answer holds a value that is not a number (read as 0): " + why));

  // Every package the carrier booked stays in the answer: one without a label
  // keeps its tracking number (and goes on as the master number as any
  // other), one without a tracking number keeps its label; each says what is
  // missing.
  size_t number = first_package;
  for (const CompletedPackageDetail& c : reply.CompletedPackageDetails) {
    // The number moves on before the skip below, so an entry without tracking number and label
    // still uses up its number and later messages name the right package.
    const size_t this_package = number++;
    const std::string tracking = c.TrackingNumbers.empty() ? std::string() : c.TrackingNumbers.front();
    const bool labelled = c.Label && c.Label->HasParts() && !c.Label->Parts.front().empty();
    // Nothing usable came for this entry, so no package is recorded; UnconfirmedPassEntry applies
    // the same two tests when it looks for a booked package.
    if (tracking.empty() && !labelled) continue;
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = tracking;
    if (!tracking.empty()) {
      // master follows the latest package, whereas the shipment's own number stays with the first.
      // Packages A and B on a new shipment leave TrackingNumber A and master B, unless the reply
      // names a master number, which then replaces both.
      master = tracking;
      if (shipment.TrackingNumber.empty()) {
        shipment.TrackingNumber = tracking;
        shipment.ShipmentId = tracking;
      }
    } else {
      shipment.Errors.push_back(
          ErrorEntry("the carrier sent no tracking number for package " + std::to_string(this_package)));
    }
    if (labelled) {
      pkg.LabelFormat = helpers::ConvertLabelTypeToMIME(c.Label->ImageType);
      pkg.Label = c.Label->Parts.front();
    } else {
      shipment.Errors.push_back(ErrorEntry(shipping::SentNoLabelFor(this_package)));
    }
    // Documents without parts are dropped without an error entry, unlike a missing label.
    for (const ShippingDocument& d : c.PackageDocuments)
      if (d.HasParts()) pkg.Documents.push_back(ToDocument(d));
    shipment.Packages.push_back(std::move(pkg));
  }

  // A master tracking id without a number leaves the numbers known so far.
  if (reply.MasterTrackingNumber && !reply.MasterTrackingNumber->empty()) {
    // Comes after the package loop on purpose: the carrier's own master number must win over those
    // taken from single packages, including ones set by an earlier reply.
    master = *reply.MasterTrackingNumber;
    shipment.TrackingNumber = master;
    shipment.ShipmentId = master;
  }

  for (const ShippingDocument& d : reply.ShipmentDocuments)
    if (d.HasParts()) shipment.Documents.push_back(ToDocument(d));
  for (const auto& label : reply.AssociatedShipmentLabels)
    if (label && label->HasParts()) shipment.Documents.push_back(ToDocument(*label));

  // Only the first rate detail counts. Its values are assigned, not added, so of several replies
  // the last one with rate details stands, and a reply without any leaves the earlier values
  // alone.
  if (!reply.ShipmentRateDetails.empty()) {
    shipment.Charges = reply.ShipmentRateDetails.front().TotalNetFedExCharge;
    shipment.BillingWeight = reply.ShipmentRateDetails.front().TotalBillingWeight;
  }
}

shipping::Error EmptyAnswerEntry(size_t number) {
  return UnconfirmedEntry(std::string(kAnsweredNothing) + " for package " + std::to_string(number));
}

// Returns an entry when the reply neither shows a booked package nor explains why not. number only
// names the package in the text. The order matters: proof of a booking ends the search, then come
// the refusal that needs explaining, the empty answer and the refusal that explains itself.
std::optional<shipping::Error> UnconfirmedPassEntry(const ProcessShipmentReply& reply, size_t number, bool freight) {
  // A freight reply may prove the booking by its master number alone; for a parcel that number
  // says nothing about this package, so a tracking number or label is needed.
  if (freight && reply.MasterTrackingNumber && !reply.MasterTrackingNumber->empty()) return std::nullopt;
  for (const CompletedPackageDetail& c : reply.CompletedPackageDetails) {
    if (!c.TrackingNumbers.empty() && !c.TrackingNumbers.front().empty()) return std::nullopt;
    if (c.Label && c.Label->HasParts() && !c.Label->Parts.front().empty()) return std::nullopt;
  }
  // Nothing booked: a plain refusal says so itself.
  if (auto refused = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications)) return refused;
  // Tested before the generic entry at the end so that an answer with no content gets its own
  // wording.
  if (reply.Empty()) return EmptyAnswerEntry(number);
  // The notifications already tell of the refusal and reach the caller through
  // ApplyProcessShipmentReply, so a second entry would only repeat it.
  if (AnyRefusal(reply.Notifications)) return std::nullopt;
  return UnconfirmedEntry("the answer holds no booked package for package " + std::to_string(number));
}

// Three answers: nullopt when the reply has no rate details, false when the first has no readable
// charge, true when it has one. It looks at the same first detail that ApplyProcessShipmentReply
// takes the charge from.
std::optional<bool> RatedCharge(const ProcessShipmentReply& reply) {
  if (reply.ShipmentRateDetails.empty()) return std::nullopt;
  return reply.ShipmentRateDetails.front().HasCharge;
}

// Nothing is reported for a shipment that was never booked, as no charge is expected there. For a
// booked one, nullopt and false in last_rated both count as a missing charge, while a charge of
// zero that was really sent does not.
std::optional<shipping::Error> MissingChargeEntry(const shipping::Shipment& shipment, std::optional<bool> last_rated) {
  if (shipment.Packages.empty() && shipment.TrackingNumber.empty()) return std::nullopt;
  if (last_rated.value_or(false)) return std::nullopt;
  return shipping::NoChargeEntry("the shipment", "TotalNetFedExCharge", "charges");
}

// Tells the caller which packages already exist with the carrier when a later step failed; nullopt
// means none was booked. Packages numbered A, blank and B end the text with ": A, B", and if no
// package has a number the text stands without a list.
std::optional<shipping::Error> BookedBeforeFailure(const shipping::Shipment& shipment) {
  if (shipment.Packages.empty()) return std::nullopt;
  // Packages booked without a tracking number are kept too, but not listed.
  std::string numbers;
  for (const shipping::ShipmentPackage& pkg : shipment.Packages) {
    if (pkg.TrackingNumber.empty()) continue;
    if (!numbers.empty()) numbers += ", ";
    numbers += pkg.TrackingNumber;
  }
  std::string text = "packages booked before the failure, labels kept in packages";
  if (!numbers.empty()) text += ": " + numbers;
  return ErrorEntry(std::move(text));
}

}  // namespace zv::fedex::ship
