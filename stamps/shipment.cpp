// Postage labels: GetRates, CreateIndicium and the label downloads.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "helpers/helpers.h"
#include "stamps/carrier.h"
#include "transport/http.h"

namespace zv::stamps {

namespace {

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void AppendFrom(xml::Element& req, const shipping::Params& p) {
  xml::Element& from = req.Child("From");
  from.Opt("Company", p.Shipper);
  from.Opt("Address1", p.ShipAddr1).Opt("Address2", p.ShipAddr2).Opt("Address3", p.ShipAddr3);
  from.Opt("City", p.ShipCity).Opt("State", p.ShipState).Opt("ZIPCode", p.ShipCode);
  from.Opt("PhoneNumber", p.ShipPhone);
}

// The postal code goes into one of two elements: ZIPCode for a domestic destination ("US", "90210
// " sends ZIPCode 90210), PostalCode for others. ZIPCodeAddOn stands between them in either case,
// which is why the test is made twice.
void AppendTo(xml::Element& req, const shipping::Params& p) {
  const bool domestic = IsDomestic(p.ToCountry);
  xml::Element& to = req.Child("To");
  to.Opt("FullName", p.ToName);
  to.Opt("Address1", p.ToAddr1).Opt("Address2", p.ToAddr2).Opt("Address3", p.ToAddr3);
  to.Opt("City", p.ToCity).Opt("State", Trim(p.ToState));
  if (domestic) to.Opt("ZIPCode", Trim(p.ToCode));
  to.Opt("ZIPCodeAddOn", p.ToCodeExtended);
  if (!domestic) to.Opt("PostalCode", Trim(p.ToCode));
  to.Opt("Country", p.ToCountry);
  to.Opt("PhoneNumber", p.ToPhone);
}

// Customs lines go with every label whose destination country differs
// from the sender's.
bool SendsCustoms(const shipping::Params& p) { return p.ToCountry != p.ShipCountry; }

// A whole number of pieces: negative, non-finite and values beyond the
// 64-bit range have none (and cutting them to an integer is undefined).
bool QuantityFits(double q) { return helpers::FitsWholeCount(q); }

// Once customs are due, Customs and CustomsLines are added even if there are no lines. A
// fractional quantity is cut, not rounded: 2.7 is sent as 2.
void AppendCustoms(xml::Element& req, const shipping::Params& p) {
  if (!SendsCustoms(p)) return;
  xml::Element& customs = req.Child("Customs");
  customs.Opt("ContentType", p.CustomsContentType);
  xml::Element& lines = customs.Child("CustomsLines");
  for (const shipping::CustomsLine& c : p.Customs) {
    xml::Element& line = lines.Child("CustomsLine", std::string(kNamespace));
    line.Opt("Description", c.CustomsDescription);
    // RefuseLabelRequest keeps quantities without a whole number out.
    if (QuantityFits(c.CustomsQuantity)) line.Opt("Quantity", static_cast<int64_t>(std::trunc(c.CustomsQuantity)));
    line.Opt("Value", c.CustomsValue);
    line.Opt("WeightLb", c.CustomsWeight);
  }
}

}  // namespace

// Decides the postal code element only. Customs follow SendsCustoms instead, so a label from "US"
// to "AP" is domestic here and still carries customs lines.
bool IsDomestic(std::string_view to_country) { return to_country.empty() || to_country == "US" || to_country == "AP"; }

std::string LabelImageType(std::string_view image_type) {
  return image_type.empty() ? std::string("Png") : ProperCaseImageType(image_type);
}

// The pointer leads into answer.Rates, so the answer must outlive it. The comparison is exact.
const RateV14* ChooseRate(const GetRatesResponse& answer, std::string_view service) {
  for (const RateV14& r : answer.Rates)
    if (r.ServiceType == service) return &r;
  return nullptr;
}

xml::Element BuildCreateIndiciumRequest(const shipping::Params& p, const RateV14& chosen,
                                        std::string_view integration_id, std::string_view integrator_tx_id) {
  const std::string image_type = LabelImageType(p.ImageType);
  RateV14 rate = chosen;
  // The answer lists the add-ons available with the rate, not those wanted, so they are replaced
  // by the requested ones. This works on a copy; the quote stays unchanged.
  rate.AddOns.clear();
  // The label buys the add-ons the quote priced.
  for (const std::string& code : RequestedAddOns(p)) {
    AddOnV6 a;
    a.AddOnType = code;
    rate.AddOns.push_back(std::move(a));
  }
  // For "Pdf" the layout that came with the rate is overridden; other image types keep it.
  if (image_type == "Pdf") rate.PrintLayout = "NormalRight";

  xml::Element req = NewRequest("CreateIndicium", p, integration_id);
  req.Opt("IntegratorTxID", integrator_tx_id);
  req.Append(rate.ToXML());
  AppendFrom(req, p);
  AppendTo(req, p);
  AppendCustoms(req, p);
  req.Opt("SampleOnly", p.DebugMode);
  req.Opt("ImageType", image_type);
  std::string memo = p.ReferenceValue;
  // The first package's reference wins over the shipment's: "A1" on the shipment and "B2" on the
  // package send "B2".
  if (!p.Packages.empty() && !p.Packages.front().ReferenceValue.empty()) memo = p.Packages.front().ReferenceValue;
  req.Opt("memo", memo);
  req.Leaf("PaperSize", "Letter85x11");
  return req;
}

// Uses the same two tests as AppendCustoms, so a quantity that would be dropped there is refused
// here first. When no customs are sent, the quantities are not looked at.
std::optional<std::string> RefuseLabelRequest(const shipping::Params& p) {
  if (SendsCustoms(p))
    for (const shipping::CustomsLine& c : p.Customs)
      if (!QuantityFits(c.CustomsQuantity)) return std::string(kCustomsQuantityOutOfRange);
  return std::nullopt;
}

// Runs of blanks are harmless: "u1  u2 " gives {"u1", "u2"}.
std::vector<std::string> SplitURLs(std::string_view urls) {
  std::vector<std::string> out;
  while (!urls.empty()) {
    auto blank = urls.find(' ');
    std::string_view one = urls.substr(0, blank);
    if (!one.empty()) out.emplace_back(one);
    if (blank == std::string_view::npos) break;
    urls.remove_prefix(blank + 1);
  }
  return out;
}

// Charges that do not read do not fail the decode: the label may be bought already, and a refusal
// would lose its tracking number and transaction id. The failures are kept for LabelWarnings.
std::optional<CreateIndiciumResponse> CreateIndiciumResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "CreateIndiciumResponse", error)) return std::nullopt;
  CreateIndiciumResponse out;
  out.TrackingNumber = root.Text("TrackingNumber");
  if (xml::Node rate = root.Child("Rate")) {
    // The charges first, on their own, so they are known to have read.
    AnswerReader charges;
    out.HasCharge = rate.Child("Amount").exists();
    out.RateAmount = charges.Decimal(rate, "Amount");
    double sum = out.RateAmount;
    for (const xml::Node& a : rate.Child("AddOns").Children("AddOnV6")) sum += charges.Decimal(a, "Amount");
    // One amount that does not read voids the whole sum, since a partial total would pass for the
    // real charge. 7.35 with add-ons of 2.10 and 3.05 gives 12.50; if the 3.05 does not read,
    // Charges is 0 and not 9.45.
    out.ChargesRead = out.HasCharge && charges.ok();
    out.Charges = out.ChargesRead ? helpers::RoundCents(sum) : 0;
    out.ChargeUnread = charges.failures;
    // The whole echo, for what else does not read.
    AnswerReader all;
    // Only the failures matter, so the rate itself is dropped. The amounts are read a second time
    // here, which puts a charge failure in both lists.
    RateV14::Read(rate, all);
    out.RateUnread = all.failures;
  }
  out.StampsTxID = root.Text("StampsTxID");
  out.URL = root.Text("URL");
  return out;
}

// A failure found in both lists concerns a charge and gets the suffix; one found in RateUnread
// alone, such as a bad Zone, does not. The texts are compared, so both readings must word a
// failure alike.
std::vector<std::string> LabelWarnings(const CreateIndiciumResponse& answer) {
  std::vector<std::string> out;
  for (const std::string& why : answer.RateUnread) {
    std::string text = "the answer's Rate does not read: " + why;
    if (std::find(answer.ChargeUnread.begin(), answer.ChargeUnread.end(), why) != answer.ChargeUnread.end())
      text += "; charges shown as 0";
    out.push_back(std::move(text));
  }
  if (!answer.HasCharge) out.push_back(shipping::NoChargeEntry("the label", "Rate/Amount", "charges").Description);
  return out;
}

// Quotes first, then buys the label with the matching rate, then downloads its images. Nothing is
// bought before CreateIndicium, so the returns above it leave no postage behind. `copy` is taken
// before BuildRateRequest completes request_.Params, yet the label asks for the quoted add-ons
// because RequestedAddOns derives the same list from either.
shipping::OpResult Carrier::SubmitShipment() {
  shipping::Params copy = request_.Params;
  if (copy.Service.empty()) copy.Service = std::string(kDefaultService);
  const std::string integration_id = IntegrationID();

  shipping::OpResult r;
  shipping::Shipment ship;
  std::vector<std::string> warnings;
  // Moves `ship` and `r` away, so it may be called only once, as the return value. Warnings are
  // appended last, behind the errors.
  auto finish = [&]() {
    for (std::string& w : warnings) ship.Errors.push_back(ErrorEntry(std::move(w), "Warning"));
    r.Response.Data = std::move(ship);
    return std::move(r);
  };
  if (auto why = RefuseLabelRequest(copy)) {
    ship.Errors.push_back(ErrorEntry(*why));
    return finish();
  }

  xml::Element rate_req = BuildRateRequest(request_.Params, integration_id, helpers::ZonedTime::Now().Date());
  SwsimV39Soap port(request_.Params);
  auto rates = port.GetRates(rate_req);
  r.Response.Transactions.push_back(rates.Ex.Transaction);
  if (!rates.ok()) {
    ship.Errors.push_back(ErrorEntry(*rates.Ex.Error));
    return finish();
  }
  if (auto why = NoRates(rates)) {
    ship.Errors.push_back(ErrorEntry(*why));
    return finish();
  }
  // Points into `rates`, which has to stay alive until the label request is built.
  const RateV14* chosen = ChooseRate(*rates.Reply, copy.Service);
  if (!chosen) {
    ship.Errors.push_back(ErrorEntry(std::string(kRateNotAvailable)));
    return finish();
  }

  const std::string image_type = LabelImageType(copy.ImageType);
  auto label = port.CreateIndicium(
      BuildCreateIndiciumRequest(copy, *chosen, integration_id, helpers::RandStr(kIntegratorTxIDLetters)));
  r.Response.Transactions.push_back(label.Ex.Transaction);
  if (!label.ok()) {
    // The quote above reports Ex.Error because it changes nothing; this call can spend postage and
    // reports ChangeError, as the other changing operations do.
    ship.Errors.push_back(ErrorEntry(*label.Ex.ChangeError, "Error"));
    return finish();
  }
  if (label.Empty) {
    ship.Errors.push_back(NotConfirmedEntry("label"));
    return finish();
  }
  const CreateIndiciumResponse& answer = *label.Reply;
  // Filled in before the URL is checked, so the returns below still carry the charges and ids.
  ship.Charges = answer.Charges;
  ship.TrackingNumber = answer.TrackingNumber;
  ship.ShipmentId = answer.StampsTxID;
  warnings = LabelWarnings(answer);

  // Postage may have been paid for by now: whatever keeps the label from
  // coming back is reported, with the ids needed to void or fetch it.
  const std::vector<std::string> urls = SplitURLs(answer.URL);
  if (urls.empty()) {
    // Without a tracking number or transaction id nothing says what was
    // bought, if anything.
    const bool booked = !answer.TrackingNumber.empty() || !answer.StampsTxID.empty();
    ship.Errors.push_back(ErrorEntry(booked ? std::string(kNoLabelURL) : transport::MayHaveActed(kNoLabelURL), "Error"));
    return finish();
  }
  std::mutex lock;
  MediaResult media = FetchMedia(urls, request_.Params, r.Response.Transactions, lock);
  // A failed download does not discard the others: the images that came still form the package,
  // beside the errors.
  for (const std::string& f : media.Failures) ship.Errors.push_back(ErrorEntry("label download failed: " + f, "Error"));
  if (!media.Texts.empty()) {
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = answer.TrackingNumber;
    pkg.LabelFormat = image_type;
    // The first image is the label itself; Documents holds every image, that one included. Several
    // images still make one package.
    pkg.Label = media.Texts.front();
    for (const std::string& t : media.Texts) {
      shipping::Document d;
      d.Media = t;
      pkg.Documents.push_back(std::move(d));
    }
    ship.Packages.push_back(std::move(pkg));
  }
  return finish();
}

}  // namespace zv::stamps
