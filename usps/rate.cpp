#include <algorithm>
#include <functional>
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

// An answer that is neither the rate answer nor the carrier's error
// document quotes nothing: one entry says what came instead.
bool NotARateAnswer(const std::string& root, std::string_view expected, shipping::Rates& out) {
  if (root == expected || root == "Error") return false;
  out.Errors.push_back(ReadFailure(ForeignRoot(root, expected)));
  return true;
}

// A rate answer that quotes nothing and says nothing is no "nothing found".
void NothingQuoted(shipping::Rates& out) {
  if (out.Rates.empty() && out.Errors.empty()) out.Errors.push_back({"", std::string(shipping::kAnswerHoldsNoRates), ""});
}

// An answer that quotes some of the packages sent, but not all (packages are
// counted, not matched by their ID: recorded answers number them all "0"),
// says so in one entry. Returns the number of packages every service must
// be quoted for: those sent, or those quoted when the answer holds more.
size_t PackagesToQuote(size_t quoted, size_t sent, shipping::Rates& out) {
  if (quoted > 0 && quoted < sent) {
    out.Errors.push_back(ReadFailure("the answer quotes " + std::to_string(quoted) + " of the " +
                                     std::to_string(sent) + " packages sent"));
  }
  return std::max(quoted, sent);
}

// The entry of a service quoted for only some of the packages.
shipping::Error PartlyQuoted(const std::string& name, const std::string& id, size_t quoted, size_t packages) {
  return {"",
          name + " (" + id + ") was quoted for " + std::to_string(quoted) + " of " + std::to_string(packages) +
              " packages; it is left out",
          ""};
}

// A service's quotes summed across the packages of an answer. A service is
// its id together with its cleaned name (one USPS CLASSID can stand for
// several services: a letter, a large envelope and a parcel are all CLASSID
// 0); a package that quotes the same service twice keeps both, matched by
// their order. A service is priced for the shipment only when every package
// quoted it, at the sum of its prices in cents (3.05 + 2.56 is 5.61, not
// 5.609999999999999): a partial sum would undercharge.
class ServiceSums {
 public:
  // Called before the quotes of each package.
  void NextPackage() { seen_.clear(); }
  // One quote of the current package. `rate` is the rate as first quoted
  // (its Rate the price); `further`, when given, reshapes the kept rate once
  // a later package adds to it (its Rate already the sum).
  void Add(const std::string& id, const std::string& name, shipping::Rate rate,
           const std::function<void(shipping::Rate&)>& further = {}) {
    size_t nth = seen_[{id, name}]++;
    auto key = std::make_tuple(id, name, nth);
    auto it = index_.find(key);
    if (it == index_.end()) {
      index_.emplace(std::move(key), table_.size());
      table_.push_back({name, id, std::move(rate), 1});
      return;
    }
    Quoted& stored = table_[it->second];
    stored.Rate.Rate = helpers::RoundCents(stored.Rate.Rate + rate.Rate);
    if (further) further(stored.Rate);
    ++stored.Packages;
  }
  // The services quoted for all `packages` become rates, in the order first
  // quoted; each other one an entry naming it by `id_label` ("CLASSID").
  void Report(size_t packages, std::string_view id_label, shipping::Rates& out) {
    for (Quoted& q : table_) {
      if (q.Packages == packages) {
        out.Rates.push_back(std::move(q.Rate));
      } else {
        out.Errors.push_back(PartlyQuoted(q.Name, std::string(id_label) + " " + q.ID, q.Packages, packages));
      }
    }
  }

 private:
  struct Quoted {
    std::string Name;
    std::string ID;
    shipping::Rate Rate;
    size_t Packages = 0;
  };
  std::vector<Quoted> table_;  // in the order first quoted
  std::map<std::tuple<std::string, std::string, size_t>, size_t> index_;
  std::map<std::pair<std::string, std::string>, size_t> seen_;  // occurrences in the current package
};

// The services quoted without a price, each named once in the order met;
// one entry names them all (the one every adapter gives).
class Unpriced {
 public:
  void Add(std::string service) {
    if (std::find(names_.begin(), names_.end(), service) == names_.end()) names_.push_back(std::move(service));
  }
  void Report(shipping::Rates& out) const {
    if (!names_.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(names_));
  }

 private:
  std::vector<std::string> names_;
};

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
                          std::string_view service, size_t packages_sent) {
  shipping::Rates out;
  if (NotARateAnswer(answer.Root, "RateV4Response", out)) return out;
  const bool commercial = service == "ONLINE";
  ServiceSums sums;
  Unpriced unpriced;
  for (const domestic::Package& pkg : answer.Packages) {
    sums.NextPackage();
    for (const domestic::Postage& q : pkg.Postage) {
      std::string name = SanatizeUSPSDesc(q.MailService);
      // Negotiated prices where the carrier gives one; a service without a
      // commercial price is sold at its retail price. The carrier answers
      // 0.00 (or nothing) for a price it does not sell at, such as the
      // retail price of a service sold only commercially: that is no price.
      double price = commercial && q.HasCommercialRate && q.CommercialRate != 0 ? q.CommercialRate : q.Rate;
      if (price == 0) {
        unpriced.Add(name + " (CLASSID " + q.CLASSID + ")");
        continue;
      }
      shipping::Rate r;
      r.Desc = name;
      r.Rate = price;
      r.Currency = "USD";
      r.ServiceCode = q.CLASSID;
      r.EstDeliveryTime = q.CommitmentDate;
      if (q.ServiceInformation == "MoneyBackGuarantee") r.Guaranteed = true;
      else if (q.ServiceInformation == "NoGuarantee") r.Guaranteed = false;
      // A further package adds to the sum, without the per-package estimate
      // and guarantee.
      sums.Add(q.CLASSID, name, std::move(r), [](shipping::Rate& sum) {
        shipping::Rate plain;
        plain.Desc = UnescapeHTML(sum.Desc);
        plain.Rate = sum.Rate;
        plain.Currency = "USD";
        plain.ServiceCode = sum.ServiceCode;
        sum = std::move(plain);
      });
    }
    if (pkg.Error) out.Errors.push_back(InlineError(*pkg.Error));
  }
  sums.Report(PackagesToQuote(answer.Packages.size(), packages_sent, out), "CLASSID", out);
  unpriced.Report(out);
  if (!answer_error.Number.empty()) out.Errors.push_back(InlineError(answer_error));
  NothingQuoted(out);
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

shipping::Rates MapIntlRateV2(const international::IntlRateV2Response& answer, const USPSError& answer_error,
                              size_t packages_sent) {
  shipping::Rates out;
  if (NotARateAnswer(answer.Root, "IntlRateV2Response", out)) return out;
  if (!answer_error.Number.empty()) out.Errors.push_back(InlineError(answer_error));
  // As for the domestic quotes: a service (its ID and cleaned description)
  // is priced for the shipment only when every package is quoted for it, at
  // the sum of its prices. A package quoting the same service twice keeps
  // both, matched by their order.
  ServiceSums sums;
  Unpriced unpriced;
  for (const international::IntRespPackage& pkg : answer.Packages) {
    if (pkg.Error) out.Errors.push_back(InlineError(*pkg.Error));
    sums.NextPackage();
    for (const international::Service& s : pkg.Services) {
      // A refused service has no price (its Postage reads 0): its reasons
      // are the entries.
      if (!s.ServiceErrors.empty()) {
        for (const auto& e : s.ServiceErrors) out.Errors.push_back({e.Id, e.Description, ""});
        continue;
      }
      std::string name = SanatizeUSPSDesc(s.SvcDescription);
      if (!s.HasPostage) {
        unpriced.Add(name + " (ID " + s.ID + ")");
        continue;
      }
      shipping::Rate r;
      r.Desc = name;
      r.Rate = s.Postage;
      r.Currency = "USD";
      r.ServiceCode = s.ID;
      r.PackageType = s.MailType;
      sums.Add(s.ID, name, std::move(r));
    }
  }
  sums.Report(PackagesToQuote(answer.Packages.size(), packages_sent, out), "ID", out);
  unpriced.Report(out);
  NothingQuoted(out);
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
    shipping::Rates rates = MapRateV4(*answer, *answer_error, DomesticService(p), record.Packages.size());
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
  result.Response.Data = MapIntlRateV2(*answer, *answer_error, record.Packages.size());
  return result;
}

}  // namespace zv::usps
