/*
 * Turns a freight rate answer into a flat record of total charge, billable weight and rate
 * factors. Decoding stops with nullopt at a wrong root or the first amount that cannot be read, so
 * no partly filled record gets out. Whether an amount was given is recorded next to its value,
 * which lets the mapping tell a missing price from zero.
 */
#include "ups/service/freight/freight.h"

#include "ups/ups.h"

namespace zv::ups::freight {

std::optional<FreightRateResponse> FreightRateResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "FreightRateResponse", kFreightRateNS, error)) return std::nullopt;
  FreightRateResponse r;
  r.ServiceCode = root.Text("Service/Code");
  r.CurrencyCode = root.Text("TotalShipmentCharge/CurrencyCode");
  const xml::Node value = root.Path("TotalShipmentCharge/MonetaryValue");
  r.HasMonetaryValue = HasNumberText(value);
  auto total = ReadAmount(value, error);
  if (!total) return std::nullopt;
  r.MonetaryValue = *total;
  auto weight = ReadAmount(root.Path("BillableShipmentWeight/Value"), error);
  if (!weight) return std::nullopt;
  r.BillableWeight = *weight;
  for (const xml::Node& rate : root.Children("Rate")) {
    RateFactor f;
    f.TypeCode = rate.Text("Type/Code");
    const xml::Node factor = rate.Path("Factor/Value");
    auto v = ReadAmount(factor, error);
    if (!v) return std::nullopt;
    f.Value = *v;
    f.HasValue = HasNumberText(factor);
    f.UnitCode = rate.Text("Factor/UnitOfMeasurement/Code");
    r.Rates.push_back(std::move(f));
  }
  return r;
}

}  // namespace zv::ups::freight
