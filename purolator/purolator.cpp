/*
 * Holds the pure steps on either side of the Purolator estimate call: choosing the address,
 * building the request from the parameters, and mapping the decoded answer to carrier-neutral
 * rates. Nothing is sent from here. The mapping never hides a gap: an estimate without a total
 * price is left out and named in an entry, and a price part without an amount is listed at 0 with
 * an entry beside it.
 */
#include "purolator/purolator.h"

#include "transport/http.h"

namespace zv::purolator {

std::string EstimatingURL(bool debug_mode) {
  return transport::EndpointURL("purolator", debug_mode, debug_mode ? kDevelopmentURL : kProductionURL) +
         std::string(kEstimatingPath);
}

GetFullEstimateRequestContainer BuildFullEstimateRequest(const shipping::Params& p, std::string_view today) {
  GetFullEstimateRequestContainer req;
  Shipment& s = req.Shipment;

  SenderInformation sender;
  sender.Address.Name = p.Shipper;
  sender.Address.StreetNumber = "1";
  sender.Address.StreetName = p.ShipAddr1;
  sender.Address.City = p.ShipCity;
  sender.Address.Province = p.ShipState;
  sender.Address.Country = p.ShipCountry;
  sender.Address.PostalCode = p.ShipCode;
  sender.Address.PhoneNumber = PhoneNumber{"1", "905", "5555555", ""};
  s.SenderInformation = std::move(sender);

  ReceiverInformation receiver;
  receiver.Address.Name = p.ToName;
  receiver.Address.StreetNumber = "1";
  receiver.Address.StreetName = p.ToAddr1;
  receiver.Address.City = p.ToCity;
  receiver.Address.Province = p.ToState;
  receiver.Address.Country = p.ToCountry;
  receiver.Address.PostalCode = p.ToCode;
  receiver.Address.PhoneNumber = PhoneNumber{"1", "604", "2982181", ""};
  s.ReceiverInformation = std::move(receiver);

  s.ShipmentDate = std::string(today);

  PackageInformation pkg;
  pkg.ServiceID = p.Service;
  // An empty package list gives weight 0 instead of reading a missing first element. Further
  // packages are not added up, which is why TotalPieces is fixed at 1.
  pkg.TotalWeight.Value = p.Packages.empty() ? 0 : p.Packages.front().Weight;
  pkg.TotalWeight.WeightUnit = p.WeightUnit;
  pkg.TotalPieces = 1;
  s.PackageInformation = std::move(pkg);

  s.PaymentInformation.PaymentType = "Sender";
  // The same account is both registered and billed, matching the payment type "Sender".
  s.PaymentInformation.RegisteredAccountNumber = p.AccountNumber;
  s.PaymentInformation.BillingAccountNumber = p.AccountNumber;
  s.PickupInformation.PickupType = p.PickupType;
  req.ShowAlternativeServicesIndicator = true;
  return req;
}

shipping::Rates MapFullEstimate(const GetFullEstimateResponseContainer& answer) {
  shipping::Rates out;
  for (const ResponseError& e : answer.ResponseInformation.Errors) {
    shipping::Error entry;
    entry.Code = e.Code;
    entry.Description = e.Description;
    // "Bad code" with additional information "H0H" becomes "Bad code (H0H)"; with no description,
    // the additional information stands alone.
    if (!e.AdditionalInformation.empty())
      entry.Description += entry.Description.empty() ? e.AdditionalInformation : " (" + e.AdditionalInformation + ")";
    out.Errors.push_back(std::move(entry));
  }
  std::vector<std::string> unpriced;  // services the answer gives no price for: never listed at 0
  for (const ShipmentEstimate& s : answer.ShipmentEstimates) {
    // Skipping before the rate is built also drops this service's price parts, so its missing
    // surcharges raise no entries of their own.
    if (!s.TotalPriceGiven) {
      unpriced.push_back(s.ServiceID);
      continue;
    }
    shipping::Rate r;
    r.Desc = s.ServiceID;
    r.ServiceCode = s.ServiceID;
    r.Rate = s.TotalPrice;
    r.Currency = std::string(kCurrency);
    r.EstDeliveryTime = s.ExpectedDeliveryDate;
    r.DeliveryDays = s.EstimatedTransitDays;
    // Every part of the price is listed; one whose amount the answer does
    // not give is shown as 0 and said.
    auto detail = [&](double amount, const std::string& type, bool given, const std::string& what,
                      std::string_view element) {
      r.RateDetail.push_back({amount, std::string(kCurrency), type});
      if (!given)
        out.Errors.push_back(shipping::NoChargeEntry(what + " of " + s.ServiceID, element, "its rate_detail amount"));
    };
    // Words the entry for a part with or without a name: "the Fuel surcharge" or "a surcharge".
    auto named = [](const std::string& name, const char* kind) {
      return name.empty() ? std::string("a ") + kind : "the " + name + " " + kind;
    };
    detail(s.BasePrice, "BasePrice", s.BasePriceGiven, "the base price", "BasePrice");
    for (const Charge& c : s.Surcharges)
      detail(c.Amount, c.Type, c.AmountGiven, named(c.Type, "surcharge"), "Surcharge/Amount");
    for (const Charge& c : s.Taxes) detail(c.Amount, c.Type, c.AmountGiven, named(c.Type, "tax"), "Tax/Amount");
    for (const OptionPrice& o : s.OptionPrices)
      detail(o.Amount, o.ID, o.AmountGiven, named(o.ID, "option"), "OptionPrice/Amount");
    out.Rates.push_back(std::move(r));
  }
  // All unpriced services share one entry. It must be added before the emptiness test below, or an
  // answer with only unpriced services would also be reported as holding no estimate.
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  if (out.Errors.empty() && out.Rates.empty()) {
    shipping::Error entry;
    entry.Description = std::string(kEmptyEstimate);
    out.Errors.push_back(std::move(entry));
  }
  return out;
}

}  // namespace zv::purolator
