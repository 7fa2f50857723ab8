#include "fedex/service/rating/rating.h"

namespace zv::fedex::rating {

namespace {

bool ReadMoney(const xml::Node& n, Money* out, std::string* error, bool price = false) {
  out->Present = n.exists();
  out->Currency = n.Text("Currency");
  out->HasAmount = n.Child("Amount").exists();
  auto v = price ? ReadPrice(n.Child("Amount"), error) : ReadAmount(n.Child("Amount"), error);
  if (!v) return false;
  out->Amount = *v;
  return true;
}

bool ReadWeight(const xml::Node& n, Weight* out, std::string* error) {
  out->Present = n.exists();
  out->Units = n.Text("Units");
  auto v = ReadAmount(n.Child("Value"), error);
  if (!v) return false;
  out->Value = *v;
  return true;
}

bool ReadShipmentRateDetail(const xml::Node& n, ShipmentRateDetail* d, std::string* error) {
  d->RateType = n.Text("RateType");
  if (!ReadWeight(n.Child("TotalBillingWeight"), &d->TotalBillingWeight, error) ||
      !ReadMoney(n.Child("TotalBaseCharge"), &d->TotalBaseCharge, error) ||
      !ReadMoney(n.Child("TotalNetFreight"), &d->TotalNetFreight, error) ||
      !ReadMoney(n.Child("TotalNetFedExCharge"), &d->TotalNetFedExCharge, error, /*price=*/true) ||
      !ReadMoney(n.Child("TotalDutiesAndTaxes"), &d->TotalDutiesAndTaxes, error))
    return false;
  for (const xml::Node& s : n.Children("Surcharges")) {
    Surcharge sc;
    sc.SurchargeType = s.Text("SurchargeType");
    sc.Level = s.Text("Level");
    sc.Description = s.Text("Description");
    if (!ReadMoney(s.Child("Amount"), &sc.Amount, error)) return false;
    d->Surcharges.push_back(std::move(sc));
  }
  for (const xml::Node& t : n.Children("Taxes")) {
    Tax tax;
    tax.TaxType = t.Text("TaxType");
    tax.Description = t.Text("Description");
    if (!ReadMoney(t.Child("Amount"), &tax.Amount, error)) return false;
    d->Taxes.push_back(std::move(tax));
  }
  return true;
}

}  // namespace

std::optional<RateReply> RateReply::Decode(const xml::Node& root, std::string* error) {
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
      if (xml::Node srd = s.Child("ShipmentRateDetail")) {
        ShipmentRateDetail detail;
        if (!ReadShipmentRateDetail(srd, &detail, error)) return std::nullopt;
        rs.ShipmentRateDetail = std::move(detail);
      }
      d.RatedShipmentDetails.push_back(std::move(rs));
    }
    r.RateReplyDetails.push_back(std::move(d));
  }
  return r;
}

}  // namespace zv::fedex::rating
