#include <map>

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
  // Rates by CLASSID, in the order first quoted.
  std::vector<shipping::Rate> table;
  std::map<std::string, size_t> index;
  for (const domestic::Package& pkg : answer.Packages) {
    for (const domestic::Postage& q : pkg.Postage) {
      double price = service == "ONLINE" ? q.CommercialRate : q.Rate;
      auto it = index.find(q.CLASSID);
      if (it == index.end()) {
        shipping::Rate r;
        r.Desc = SanatizeUSPSDesc(q.MailService);
        r.Rate = price;
        r.Currency = "USD";
        r.ServiceCode = q.CLASSID;
        r.EstDeliveryTime = q.CommitmentDate;
        if (q.ServiceInformation == "MoneyBackGuarantee") r.Guaranteed = true;
        else if (q.ServiceInformation == "NoGuarantee") r.Guaranteed = false;
        index.emplace(q.CLASSID, table.size());
        table.push_back(std::move(r));
      } else {
        // The same service for a further package: the sum, without the
        // per-package estimate and guarantee.
        const shipping::Rate& stored = table[it->second];
        shipping::Rate r;
        r.Desc = UnescapeHTML(stored.Desc);
        r.Rate = stored.Rate + price;
        r.Currency = "USD";
        r.ServiceCode = q.CLASSID;
        table[it->second] = std::move(r);
      }
    }
    if (pkg.Error) out.Errors.push_back(InlineError(*pkg.Error));
  }
  for (auto& r : table) out.Rates.push_back(std::move(r));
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
