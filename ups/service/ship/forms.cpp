/*
 * Builds the parts of a shipment request that concern payment, notifications and customs forms.
 * Each public function returns its own element or list of elements, to be placed by the caller,
 * and reads only the parameters given to it. BuildNotifications groups addresses through
 * BuildEmailMap before writing a notice for each group. BuildInternationalForms writes the form's
 * own fields and contacts and lets AppendProduct add one product for each customs line.
 */
#include "ups/service/ship/forms.h"

#include "ups/ups.h"

namespace zv::ups::ship {

xml::Element BuildPaymentInformation(const shipping::Params& p) {
  xml::Element info("PaymentInformation");
  // Without billing entries the shipper pays: a single charge of type "01" on the account number.
  // The early return keeps this default from mixing with stated entries.
  if (p.Billing.empty()) {
    xml::Element& charge = info.Child("ShipmentCharge");
    charge.Leaf("Type", "01");
    charge.Child("BillShipper").Opt("AccountNumber", p.AccountNumber);
    return info;
  }
  for (const shipping::Billing& b : p.Billing) {
    xml::Element& charge = info.Child("ShipmentCharge");
    // Only "duties" selects "02"; an empty or different type falls to "01".
    charge.Leaf("Type", b.Type == "duties" ? "02" : "01");
    if (b.PaymentType == "recipient") {
      xml::Element& payer = charge.Child("BillReceiver");
      payer.Opt("AccountNumber", b.Account);
      payer.Child("Address").Opt("PostalCode", b.PostalCode);
    } else if (b.PaymentType == "third_party") {
      xml::Element& payer = charge.Child("BillThirdParty");
      payer.Opt("AccountNumber", b.Account);
      payer.Child("Address").Opt("PostalCode", b.PostalCode).Opt("CountryCode", b.CountryCode);
    } else if (b.PaymentType == "sender") {
      // The sender's charge takes the shipment's AccountNumber, whereas the two branches above
      // take the account of the billing entry.
      charge.Child("BillShipper").Opt("AccountNumber", p.AccountNumber);
    }
  }
  return info;
}

xml::Element BuildFRSPaymentInformation(const shipping::Params& p) {
  xml::Element info("FRSPaymentInformation");
  info.Child("Type").Leaf("Code", "01");
  info.Opt("AccountNumber", p.AccountNumber);
  return info;
}

// Groups addresses by type, keeping the types in order of first appearance and the addresses in
// input order. Entries (A, x), (B, y), (A, z) become A with x and z, then B with y. The search is
// linear, and repeated addresses are kept.
EmailMap BuildEmailMap(const std::vector<shipping::Notification>& notify) {
  EmailMap out;
  for (const shipping::Notification& n : notify) {
    auto it = out.begin();
    while (it != out.end() && it->first != n.Type) ++it;
    if (it == out.end()) {
      out.emplace_back(n.Type, std::vector<std::string>{});
      // Adding an element may move the storage and invalidate it, so the iterator is taken again
      // from the new end.
      it = out.end() - 1;
    }
    it->second.push_back(n.Email);
  }
  return out;
}

namespace {

xml::Element Notice(std::string_view code, const std::vector<std::string>& emails, std::string_view language,
                    std::string_view dialect) {
  xml::Element n("Notification");
  n.Opt("NotificationCode", code);
  xml::Element& email = n.Child("EMail");
  // One EMailAddress element is added for each address, so a single notice serves its whole group.
  for (const std::string& e : emails) email.Opt("EMailAddress", e);
  n.Child("Locale").Opt("Language", language).Opt("Dialect", dialect);
  return n;
}

// A text element in the forms namespace, left out when empty.
void OptIF(xml::Element& parent, std::string name, std::string_view text) {
  if (!text.empty()) parent.Child(std::move(name), Namespace(kIFNS)).SetText(text);
}

// Used for direct children of InternationalForms, which carry the forms namespace; elements
// further down are added with plain Child and Opt. Unlike OptIF, this adds the element whatever
// its content turns out to be.
xml::Element& ChildIF(xml::Element& parent, std::string name) { return parent.Child(std::move(name), Namespace(kIFNS)); }

// Shared by the consignee and the producer, which have one address line each. SoldTo writes its
// address itself because it has two.
void ContactAddress(xml::Element& contact, std::string_view line, std::string_view city, std::string_view state,
                    std::string_view code, std::string_view country) {
  contact.Child("Address")
      .Opt("AddressLine", line)
      .Opt("City", city)
      .Opt("StateProvinceCode", state)
      .Opt("PostalCode", code)
      .Opt("CountryCode", country);
}

// The product is attached to forms at once and filled through the reference, so nothing has to be
// returned or added afterwards.
void AppendProduct(xml::Element& forms, const shipping::CustomsLine& line) {
  xml::Element& product = ChildIF(forms, "Product");
  product.Opt("Description", line.InvoiceLineDescription);
  // A quantity of 0 is passed on as an empty string, which makes Opt leave Number out instead of
  // declaring zero units.
  xml::Element& unit = product.Child("Unit");
  // The number of units of the line is its quantity (the part number goes
  // into PartNumber below).
  unit.Opt("Number", line.CustomsQuantity != 0 ? xml::FormatNumber(line.CustomsQuantity) : std::string());
  unit.Opt("Value", line.InvoiceLineValue);
  unit.Child("UnitOfMeasurement").Opt("Code", line.CustomsQuantityUnits);
  product.Opt("CommodityCode", line.CommodityCode);
  product.Opt("PartNumber", line.InvoiceLinePartNumber);
  product.Opt("OriginCountryCode", line.InvoiceLineOriginCountryCode);
  product.Opt("NetCostCode", line.NetCostCode);
  product.Opt("PreferenceCriteria", line.PreferenceCriteria);
  product.Opt("ProducerInfo", line.ProducerInfo);
  product.Opt("NumberOfPackagesPerCommodity", line.NumberOfPackagesPerCommodity);
  xml::Element& weight = product.Child("ProductWeight");
  weight.Child("UnitOfMeasurement").Opt("Code", line.CustomsWeightUnit);
  weight.Opt("Weight", line.CustomsWeight);
  xml::Element& scheduleB = product.Child("ScheduleB");
  scheduleB.Opt("Number", line.ScheduleBNumber).Opt("Quantity", line.ScheduleBQty);
  scheduleB.Child("UnitOfMeasurement").Opt("Code", line.ScheduleBUnitCode);
  product.Opt("ExportType", line.ExportType);
  product.Opt("SEDTotalValue", line.SedTotalValue);
  product.Child("PackingListInfo")
      .Child("PackageAssociated")
      .Opt("PackageNumber", line.PackageNumber)
      .Opt("ProductAmount", line.ProductAmount);
}

}  // namespace

std::vector<xml::Element> BuildNotifications(const shipping::Params& p) {
  std::vector<xml::Element> out;
  // An alternate city is the sign for these two notices, both sent to ToEmail. They are not merged
  // with the Notify groups: with AltCity set and two types in Notify the result has four elements,
  // these two first.
  if (!p.AltCity.empty()) {
    out.push_back(Notice("012", {p.ToEmail}, "ENG", "US"));
    out.push_back(Notice("013", {p.ToEmail}, "ENG", "US"));
  }
  // The map is a temporary, but the range-for keeps it alive for the whole loop, so type and
  // emails can be references into it. Empty language and dialect leave the locale unstated for
  // these notices.
  for (const auto& [type, emails] : BuildEmailMap(p.Notify)) out.push_back(Notice(type, emails, "", ""));
  return out;
}

xml::Element BuildInternationalForms(const shipping::Params& p) {
  xml::Element forms("InternationalForms");
  // Without customs lines the bare element is returned, and other form parameters such as Invoice
  // or ExportDate have no effect.
  if (p.Customs.empty()) return forms;

  // Purpose takes precedence, and ReasonForExport is used only when it is empty.
  OptIF(forms, "ReasonForExport", !p.Purpose.empty() ? p.Purpose : p.ReasonForExport);
  OptIF(forms, "ExportDate", p.ExportDate);
  OptIF(forms, "ExportingCarrier", p.ExportingCarrier);

  xml::Element& contacts = ChildIF(forms, "Contacts");
  xml::Element& consignee = contacts.Child("UltimateConsignee");
  consignee.Opt("CompanyName", p.ConsigneeName);
  ContactAddress(consignee, p.ConsigneeAddr1, p.ConsigneeCity, p.ConsigneeState, p.ConsigneeCode,
                 p.ConsigneeCountry);
  xml::Element& producer = contacts.Child("Producer");
  producer.Opt("CompanyName", p.ProducerName);
  ContactAddress(producer, p.ProducerAddr1, p.ProducerCity, p.ProducerState, p.ProducerCode, p.ProducerCountry);
  xml::Element& sold = contacts.Child("SoldTo");
  sold.Opt("Name", p.SoldCompany).Opt("AttentionName", p.SoldName).Opt("TaxIdentificationNumber", p.SoldTaxID);
  sold.Child("Phone").Opt("Number", p.SoldPhone);
  // Both address lines use the same element name, so the second follows the first as a repeated
  // AddressLine.
  sold.Child("Address")
      .Opt("AddressLine", p.SoldAddr1)
      .Opt("AddressLine", p.SoldAddr2)
      .Opt("City", p.SoldCity)
      .Opt("StateProvinceCode", p.SoldState)
      .Opt("PostalCode", p.SoldCode)
      .Opt("CountryCode", p.SoldCountry);

  OptIF(forms, "FormType", p.CustomsForms);
  // Products are placed directly under forms, one for each customs line and in the order of
  // p.Customs, with no element around the group.
  for (const shipping::CustomsLine& line : p.Customs) AppendProduct(forms, line);
  OptIF(forms, "InvoiceDate", p.InvoiceDate);
  OptIF(forms, "CurrencyCode", p.Currency);
  OptIF(forms, "SEDFilingOption", "01");
  OptIF(forms, "InvoiceNumber", p.Invoice);
  OptIF(forms, "DeclarationStatement", kDeclarationStatement);
  // The guard is around ChildIF because that call creates the parent by itself. A discount of 5
  // gives Discount with a MonetaryValue, while 0 or a negative amount adds no Discount at all;
  // freight charges follow the same rule.
  if (p.CustomsDiscount > 0) ChildIF(forms, "Discount").Opt("MonetaryValue", p.CustomsDiscount);
  if (p.FreightCharges > 0) ChildIF(forms, "FreightCharges").Opt("MonetaryValue", p.FreightCharges);
  // No such guard here: BlanketPeriod, like License below, joins the tree even when its fields are
  // empty, and only the values inside are optional.
  ChildIF(forms, "BlanketPeriod").Opt("BeginDate", p.BlanketBeginDate).Opt("EndDate", p.BlanketEndDate);
  OptIF(forms, "InBondCode", p.InBondCode);
  OptIF(forms, "PointOfOrigin", p.PointOfOrigin);
  OptIF(forms, "ModeOfTransport", p.ModeOfTransport);
  OptIF(forms, "PartiesToTransaction", p.PartiesToTransaction);
  ChildIF(forms, "License").Opt("Number", p.LicenseNumber).Opt("Date", p.LicenseDate);
  return forms;
}

}  // namespace zv::ups::ship
