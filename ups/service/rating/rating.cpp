/*
 * Decodes a rate answer into one RatedShipment for each RatedShipment element, in document order.
 * Charges go through ReadCharge, which keeps presence, currency and value apart, so a reader of
 * the records can tell an absent charge from a zero one. The first unreadable amount ends the
 * decoding and discards the shipments read so far.
 */
#include "ups/service/rating/rating.h"

#include "ups/ups.h"

namespace zv::ups::rating {

namespace {

// An absent charge is a success with Present false and value 0. On failure the fields set before
// the amount remain in *out, so callers must drop it, as Decode does.
bool ReadCharge(const xml::Node& n, Charge* out, std::string* error) {
  out->Present = n.exists();
  out->Code = n.Text("Code");
  out->CurrencyCode = n.Text("CurrencyCode");
  out->HasValue = HasNumberText(n.Child("MonetaryValue"));
  auto v = ReadAmount(n.Child("MonetaryValue"), error);
  if (!v) return false;
  out->MonetaryValue = *v;
  return true;
}

}  // namespace

std::optional<RateResponse> RateResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "RateResponse", kRateNS, error)) return std::nullopt;
  RateResponse r;
  for (const xml::Node& s : root.Children("RatedShipment")) {
    RatedShipment rs;
    rs.ServiceCode = s.Text("Service/Code");
    // The || chain stops at the first failing charge, leaving that charge's message in error.
    if (!ReadCharge(s.Child("TotalCharges"), &rs.TotalCharges, error) ||
        !ReadCharge(s.Child("TransportationCharges"), &rs.TransportationCharges, error) ||
        !ReadCharge(s.Child("ServiceOptionsCharges"), &rs.ServiceOptionsCharges, error))
      return std::nullopt;
    // Negotiated stays unset unless the element exists, which separates "no negotiated rates" from
    // negotiated rates of 0.
    if (xml::Node neg = s.Child("NegotiatedRateCharges")) {
      NegotiatedRateCharges nrc;
      if (!ReadCharge(neg.Child("TotalCharge"), &nrc.TotalCharge, error)) return std::nullopt;
      for (const xml::Node& t : neg.Children("TaxCharges")) {
        const xml::Node value = t.Child("MonetaryValue");
        auto v = ReadAmount(value, error);
        if (!v) return std::nullopt;
        nrc.TaxCharges.push_back({t.Text("Type"), *v, HasNumberText(value)});
      }
      rs.Negotiated = std::move(nrc);
    }
    rs.BusinessDaysInTransit = s.Text("GuaranteedDelivery/BusinessDaysInTransit");
    // A missing billing weight reads as 0; only text that is not a number fails.
    auto bw = ReadAmount(s.Path("BillingWeight/Weight"), error);
    if (!bw) return std::nullopt;
    rs.BillingWeight = *bw;
    xml::Node arrival = s.Path("TimeInTransit/ServiceSummary/EstimatedArrival/Arrival");
    rs.ArrivalDate = arrival.Text("Date");
    rs.ArrivalTime = arrival.Text("Time");
    for (const xml::Node& p : s.Children("RatedPackage")) {
      RatedPackage rp;
      for (const xml::Node& c : p.Children("ItemizedCharges")) {
        Charge ch;
        if (!ReadCharge(c, &ch, error)) return std::nullopt;
        rp.ItemizedCharges.push_back(std::move(ch));
      }
      if (!ReadCharge(p.Child("BaseServiceCharge"), &rp.BaseServiceCharge, error)) return std::nullopt;
      rs.RatedPackages.push_back(std::move(rp));
    }
    r.RatedShipments.push_back(std::move(rs));
  }
  return r;
}

}  // namespace zv::ups::rating
