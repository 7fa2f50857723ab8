#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "helpers/helpers.h"
#include "usps/carrier.h"
#include "usps/html_entities.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

void RemoveAll(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// The request's packages, or one made of the request-level values.
std::vector<shipping::Package> PackagesOf(const shipping::Params& p, int64_t default_dimension) {
  if (!p.Packages.empty()) return p.Packages;
  shipping::Package one;
  one.Weight = p.Weight;
  one.Length = p.Length == 0 ? default_dimension : p.Length;
  one.Width = p.Width == 0 ? default_dimension : p.Width;
  one.Height = p.Height == 0 ? default_dimension : p.Height;
  return {one};
}

shipping::OpResult Fail(std::string error) { return shipping::OpResult{{}, std::move(error)}; }

}  // namespace

std::string SanatizeUSPSDesc(std::string_view text) {
  std::string s = UnescapeHTML(text);
  RemoveAll(s, "<sup>");
  s = UnescapeHTML(s);
  RemoveAll(s, "</sup>");
  RemoveAll(s, "\u2122");
  RemoveAll(s, "\u00AE");
  return s;
}

bool IsDomestic(const shipping::Params& p) { return p.ToCountry.empty() || p.ToCountry == "US"; }

std::string DomesticService(const shipping::Params& p) {
  if (p.NegotiatedRates) return "ONLINE";
  return p.Service.empty() ? "ALL" : p.Service;
}

domestic::RateV4Request BuildRateV4Request(const shipping::Params& p, std::string_view ship_date) {
  domestic::RateV4Request r;
  r.UserID = UserID(p);
  std::string service = DomesticService(p);
  int n = 0;
  for (const shipping::Package& pkg : PackagesOf(p, 0)) {
    domestic::Package d;
    d.ID = std::to_string(++n);
    d.Service = service;
    d.FirstClassMailType = pkg.FirstClassMailType;
    d.ZipOrigination = p.ShipCode;
    d.ZipDestination = p.ToCode;
    d.Pounds = pkg.Weight;
    d.Container = p.PackagingType;
    d.Width = pkg.Width;
    d.Length = pkg.Length;
    d.Height = pkg.Height;
    if (pkg.InsuredValue > 0) d.SpecialServices.push_back("100");
    d.ShipDate = std::string(ship_date);
    r.Packages.push_back(std::move(d));
  }
  return r;
}

shipping::Rates MapRateV4(const domestic::RateV4Response& answer, const USPSError& answer_error,
                          std::string_view service) {
  shipping::Rates out;
  // One quote per service and package. A service is its CLASSID together
  // with its cleaned name: one CLASSID can stand for several services (a
  // letter, a large envelope and a parcel are all CLASSID 0). A package that
  // quotes the same service twice keeps both, matched by their order.
  struct Quoted {
    std::string Name;
    shipping::Rate Rate;
    size_t Packages = 0;
  };
  std::vector<Quoted> table;  // in the order first quoted
  std::map<std::tuple<std::string, std::string, size_t>, size_t> index;
  for (const domestic::Package& pkg : answer.Packages) {
    std::map<std::pair<std::string, std::string>, size_t> seen;  // occurrences in this package
    for (const domestic::Postage& q : pkg.Postage) {
      // Negotiated prices where the carrier gives one; a service without a
      // commercial price is sold at its retail price.
      double price = service == "ONLINE" && q.HasCommercialRate ? q.CommercialRate : q.Rate;
      std::string name = SanatizeUSPSDesc(q.MailService);
      size_t nth = seen[{q.CLASSID, name}]++;
      auto key = std::make_tuple(q.CLASSID, name, nth);
      auto it = index.find(key);
      if (it == index.end()) {
        Quoted one;
        one.Name = name;
        one.Packages = 1;
        shipping::Rate& r = one.Rate;
        r.Desc = name;
        r.Rate = price;
        r.Currency = "USD";
        r.ServiceCode = q.CLASSID;
        r.EstDeliveryTime = q.CommitmentDate;
        if (q.ServiceInformation == "MoneyBackGuarantee") r.Guaranteed = true;
        else if (q.ServiceInformation == "NoGuarantee") r.Guaranteed = false;
        index.emplace(std::move(key), table.size());
        table.push_back(std::move(one));
      } else {
        // The same service for a further package: the sum, without the
        // per-package estimate and guarantee.
        Quoted& stored = table[it->second];
        shipping::Rate r;
        r.Desc = UnescapeHTML(stored.Rate.Desc);
        // Prices are in cents: the sum is, too (3.05 + 2.56 is 5.61, not
        // 5.609999999999999).
        r.Rate = std::round((stored.Rate.Rate + price) * 100) / 100;
        r.Currency = "USD";
        r.ServiceCode = q.CLASSID;
        stored.Rate = std::move(r);
        ++stored.Packages;
      }
    }
    if (pkg.Error) out.Errors.push_back(InlineError(*pkg.Error));
  }
  // A service quoted for only some of the packages has no price for the
  // shipment: a partial sum would undercharge.
  const size_t packages = answer.Packages.size();
  for (auto& q : table) {
    if (q.Packages == packages) {
      out.Rates.push_back(std::move(q.Rate));
      continue;
    }
    out.Errors.push_back({"",
                          q.Name + " (CLASSID " + q.Rate.ServiceCode + ") was quoted for " +
                              std::to_string(q.Packages) + " of " + std::to_string(packages) +
                              " packages; it is left out",
                          ""});
  }
  if (!answer_error.Number.empty()) out.Errors.push_back(InlineError(answer_error));
  return out;
}

international::IntlRateV2Request BuildIntlRateV2Request(const shipping::Params& p) {
  international::IntlRateV2Request r;
  r.UserID = UserID(p);
  std::string country = helpers::CountryName(p.ToCountry);
  if (country.empty()) country = p.ToCountry;
  int n = 0;
  for (const shipping::Package& pkg : PackagesOf(p, 5)) {
    international::IntPackage i;
    i.ID = std::to_string(++n);
    i.Pounds = pkg.Weight;
    i.Country = country;
    i.Width = pkg.Width;
    i.Length = pkg.Length;
    i.Height = pkg.Height;
    i.OriginZip = p.ShipCode;
    r.Packages.push_back(std::move(i));
  }
  return r;
}

shipping::Rates MapIntlRateV2(const international::IntlRateV2Response& answer, const USPSError& answer_error) {
  shipping::Rates out;
  if (!answer_error.Number.empty()) out.Errors.push_back(InlineError(answer_error));
  for (const international::IntRespPackage& pkg : answer.Packages) {
    if (pkg.Error) out.Errors.push_back(InlineError(*pkg.Error));
    for (const international::Service& s : pkg.Services) {
      // A refused service has no price (its Postage reads 0): its reasons
      // are the entries.
      if (!s.ServiceErrors.empty()) {
        for (const auto& e : s.ServiceErrors) out.Errors.push_back({e.Id, e.Description, ""});
        continue;
      }
      shipping::Rate r;
      r.Desc = SanatizeUSPSDesc(s.SvcDescription);
      r.Rate = s.Postage;
      r.Currency = "USD";
      r.ServiceCode = s.ID;
      r.PackageType = s.MailType;
      out.Rates.push_back(std::move(r));
    }
  }
  return out;
}

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  std::string why;
  if (IsDomestic(p)) {
    auto record = BuildRateV4Request(p, helpers::ZonedTime::Now().Date());
    CallResult call = Post(Render("RateV4", record), EndpointAddress(EndpointFor("RateV4", p.DebugMode)));
    if (!call.ok()) return Fail(call.Error);
    auto answer_error = ReadUSPSError(call.Body, &why);
    if (!answer_error) return Fail(why);
    auto answer = domestic::ParseRateV4Response(call.Body, &why);
    if (!answer) return Fail(why);
    shipping::Rates rates = MapRateV4(*answer, *answer_error, DomesticService(p));
    result.Response.Transactions.push_back(call.Transaction);
    result.Response.Data = std::move(rates);
    return result;
  }

  auto record = BuildIntlRateV2Request(p);
  CallResult call = Post(Render("IntlRateV2", record), EndpointAddress(EndpointFor("IntlRateV2", p.DebugMode)));
  if (!call.ok()) return Fail(call.Error);
  auto answer_error = ReadUSPSError(call.Body, &why);
  if (!answer_error) return Fail(why);
  auto answer = international::ParseIntlRateV2Response(call.Body, &why);
  if (!answer) return Fail(why);
  result.Response.Transactions.push_back(call.Transaction);
  result.Response.Data = MapIntlRateV2(*answer, *answer_error);
  return result;
}

}  // namespace zv::usps
