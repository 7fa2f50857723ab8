/*
 * Turns the XML of a rate reply into the plain records of rating.h. RateReply::Decode checks the
 * root first, then walks the reply details, and hands each shipment rate detail to
 * ReadShipmentRateDetail. A number that cannot be read does not stop decoding: its message travels
 * up through a shared string into the Unreadable field of the detail it belongs to, and the caller
 * decides what that means.
 */
#include "fedex/service/rating/rating.h"

namespace zv::fedex::rating {

namespace {

// A number of a rate detail; one that does not read is 0, and the first
// such failure of the detail is kept.
double Lenient(const xml::Node& n, std::string* unreadable) {
  std::string error;
  if (auto v = ReadAmount(n, &error)) return *v;
  // Only an empty string is filled, so the order in which the fields are read decides which
  // message survives when several numbers are bad.
  if (unreadable->empty()) *unreadable = error;
  return 0;
}

// HasAmount comes from the text being there, not from its being readable: an amount that fails to
// parse leaves HasAmount true and Amount 0, and only the unreadable message tells it from a real
// zero.
Money ReadMoney(const xml::Node& n, std::string* unreadable) {
  Money out;
  out.Present = n.exists();
  out.Currency = n.Text("Currency");
  const xml::Node amount = n.Child("Amount");
  out.Amount = Lenient(amount, unreadable);
  out.HasAmount = HasNumberText(amount);
  return out;
}

// Every number below reports to the same d.Unreadable, so one bad surcharge or tax amount marks
// the whole detail.
ShipmentRateDetail ReadShipmentRateDetail(const xml::Node& n) {
  ShipmentRateDetail d;
  d.RateType = n.Text("RateType");
  const xml::Node weight = n.Child("TotalBillingWeight");
  d.TotalBillingWeight.Present = weight.exists();
  d.TotalBillingWeight.Units = weight.Text("Units");
  d.TotalBillingWeight.Value = Lenient(weight.Child("Value"), &d.Unreadable);
  d.TotalBaseCharge = ReadMoney(n.Child("TotalBaseCharge"), &d.Unreadable);
  d.TotalNetFreight = ReadMoney(n.Child("TotalNetFreight"), &d.Unreadable);
  d.TotalNetFedExCharge = ReadMoney(n.Child("TotalNetFedExCharge"), &d.Unreadable);
  d.TotalDutiesAndTaxes = ReadMoney(n.Child("TotalDutiesAndTaxes"), &d.Unreadable);
  for (const xml::Node& s : n.Children("Surcharges")) {
    Surcharge sc;
    sc.SurchargeType = s.Text("SurchargeType");
    sc.Level = s.Text("Level");
    sc.Description = s.Text("Description");
    sc.Amount = ReadMoney(s.Child("Amount"), &d.Unreadable);
    d.Surcharges.push_back(std::move(sc));
  }
  for (const xml::Node& t : n.Children("Taxes")) {
    Tax tax;
    tax.TaxType = t.Text("TaxType");
    tax.Description = t.Text("Description");
    tax.Amount = ReadMoney(t.Child("Amount"), &d.Unreadable);
    d.Taxes.push_back(std::move(tax));
  }
  return d;
}

}  // namespace

std::optional<RateReply> RateReply::Decode(const xml::Node& root, std::string* error) {
  // The only way to get nullopt; a reply without details decodes to an empty list.
  if (!CheckReply(root, "RateReply", kRateService, error)) return std::nullopt;
  RateReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& n : root.Children("RateReplyDetails")) {
    RateReplyDetail d;
    d.ServiceType = n.Text("ServiceType");
    d.PackagingType = n.Text("PackagingType");
    d.DeliveryTimestamp = n.Text("DeliveryTimestamp");
    d.TransitTime = n.Text("TransitTime");
    for (const xml::Node& c : n.Children("CommitDetails"))
      d.CommitDetails.push_back({c.Text("ServiceType"), c.Text("CommitTimestamp"), c.Text("TransitTime")});
    for (const xml::Node& s : n.Children("RatedShipmentDetails")) {
      RatedShipmentDetail rs;
      // A rated shipment without this element still takes its place in the list, with the optional
      // left empty.
      if (xml::Node srd = s.Child("ShipmentRateDetail")) rs.ShipmentRateDetail = ReadShipmentRateDetail(srd);
      d.RatedShipmentDetails.push_back(std::move(rs));
    }
    r.RateReplyDetails.push_back(std::move(d));
  }
  return r;
}

}  // namespace zv::fedex::rating
