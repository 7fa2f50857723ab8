/*
 * Builds the XML requests for DHL Express quotes, capability, shipments and tracking, posts them,
 * and turns the XML answers into the shipping types. A request starts from a Moment, which
 * supplies the clock time and message reference, and goes through one of the Build functions to
 * Post. The body that comes back goes to ParseAnswer first, then ReadErrorAnswer collects the
 * carrier's conditions, and that list is handed to the parser for the operation, which adds its
 * own entries. The quote, capability and shipment builders write defaults into the caller's
 * Params, so the caller sees the completed values afterwards.
 */
#include "dhl/express.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <vector>

#include "transport/http.h"

namespace zv::dhl {
namespace {

namespace chr = std::chrono;

constexpr std::string_view kProductionURL = "https://xmlpi-ea.dhl.com/XMLShippingServlet";
constexpr std::string_view kTestURL = "https://xmlpitest-ea.dhl.com/XMLShippingServlet";

// Local wall-clock time of a zoned time, as a time point on the UTC axis.
chr::sys_time<chr::nanoseconds> Wall(const helpers::ZonedTime& t) {
  // Adding the offset lets the UTC calendar functions give local fields: 12:00 UTC with an offset
  // of +02:00 becomes 14:00. The result is no longer the real instant and serves only for
  // splitting into fields.
  return chr::time_point_cast<chr::nanoseconds>(t.time) + t.offset;
}

std::string TwoDigits(int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
  return buf;
}

// A time split into calendar and clock fields. CivilOf fills it, and FormatEta uses weekday and
// month as array indexes, so their ranges of 0 to 6 and 1 to 12 matter.
struct Civil {
  int year;
  unsigned month, day, weekday;  // weekday 0 = Sunday
  int64_t hour, minute, second, nanos;
};

Civil CivilOf(chr::sys_time<chr::nanoseconds> t) {
  // Floor rather than truncation keeps the time of day non-negative for moments before 1970 as
  // well.
  auto day = chr::floor<chr::days>(t);
  chr::year_month_day ymd(day);
  chr::hh_mm_ss hms(chr::floor<chr::nanoseconds>(t - day));
  return Civil{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
               chr::weekday(day).c_encoding(), hms.hours().count(), hms.minutes().count(),
               hms.seconds().count(), hms.subseconds().count()};
}

std::string DateText(const Civil& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", c.year, c.month, c.day);
  return buf;
}

// Reads exactly n decimal digits at pos. The length test comes before any indexing, and *out is
// written only on success, so a failed read leaves the caller's variable untouched.
bool Digits(std::string_view s, size_t pos, size_t n, int* out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

// Seconds since 1970 of a calendar date and clock time taken as UTC.
std::optional<int64_t> Epoch(int y, int mo, int d, int h, int mi, int s) {
  chr::year_month_day ymd{chr::year(y), chr::month(static_cast<unsigned>(mo)), chr::day(static_cast<unsigned>(d))};
  // ok() refuses dates such as 30 February. Only upper limits are tested for the clock, because
  // the callers pass numbers read by Digits, which are never negative. A leap second written as 60
  // is refused.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  // For 1970-01-02 01:00:00 this is 1 * 86400 + 3600 = 90000. The LL suffix makes the day product
  // 64-bit.
  return chr::sys_days(ymd).time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

// "YYYY-MM-DD" at the start of s.
bool ReadDate(std::string_view s, int* y, int* mo, int* d) {
  // The size test must stay first: the separators at 4 and 7 are indexed directly. Text after the
  // tenth character is left for the caller to check.
  return s.size() >= 10 && Digits(s, 0, 4, y) && s[4] == '-' && Digits(s, 5, 2, mo) && s[7] == '-' &&
         Digits(s, 8, 2, d);
}

// One entry per Condition under `parent` (a Status or a Note), in answer
// order; `keep(code, data)` says which conditions count.
template <class Keep>
void AddConditions(const xml::Node& parent, shipping::List<shipping::Error>& errors, const std::string& type,
                   Keep keep) {
  for (const xml::Node& c : parent.Children("Condition")) {
    std::string code = c.Text("ConditionCode"), data = c.Text("ConditionData");
    // The filter runs before the strings are moved from; the entry takes the code, the data and
    // the given type, in that order.
    if (keep(code, data)) errors.push_back({std::move(code), std::move(data), type});
  }
}

// Writes one Piece per package, numbered from 1 in list order. Without packages it writes a single
// piece carrying the shipment's own weight, which is why the callers give a piece count of 1 in
// that case.
void AddPieces(xml::Element& parent, const shipping::Params& p) {
  auto& pieces = parent.Child("Pieces");
  if (p.Packages.empty()) {
    auto& piece = pieces.Child("Piece");
    piece.Leaf("PieceID", int64_t{1});
    piece.Leaf("Weight", p.Weight);
    return;
  }
  int64_t id = 1;
  for (const auto& pkg : p.Packages) {
    auto& piece = pieces.Child("Piece");
    piece.Leaf("PieceID", id++);
    piece.Leaf("Weight", pkg.Weight);
  }
}

double TotalWeight(const shipping::Params& p) {
  if (p.Packages.empty()) return p.Weight;
  double sum = 0;
  for (const auto& pkg : p.Packages) sum += pkg.Weight;
  return sum;
}

// Fills only empty fields and changes p itself. BuildDCT relies on it having run, since it writes
// countries and units without checking them.
void QuoteDefaults(shipping::Params& p) {
  if (p.ShipCountry.empty()) p.ShipCountry = "US";
  if (p.ToCountry.empty()) p.ToCountry = "US";
  if (p.LengthUnit.empty()) p.LengthUnit = "IN";
  if (p.WeightUnit.empty()) p.WeightUnit = "LB";
}

// GetQuote and GetCapability share their layout; `capability` selects the
// differences.
xml::Element BuildDCT(shipping::Params& p, const Moment& m, bool capability) {
  // The "p:" prefix is declared by the attribute below, and Post compares this exact root name to
  // decide whether the request may be repeated.
  xml::Element root("p:DCTRequest");
  root.Attr("xmlns:p", std::string(kNamespace));
  auto& q = root.Child(capability ? "GetCapability" : "GetQuote");
  q.Child("Request").Append(ServiceHeader(p, m));

  auto& from = q.Child("From");
  from.Leaf("CountryCode", p.ShipCountry);
  from.Leaf("Postalcode", p.ShipCode);
  from.Leaf("City", p.ShipCity);

  auto& bkg = q.Child("BkgDetails");
  bkg.Leaf("PaymentCountryCode", p.ShipCountry);
  // A capability request asks about the given pickup date, or today when none is given; a quote
  // uses the next business day after m.Now and ignores PickupDate.
  if (capability)
    bkg.Leaf("Date", p.PickupDate.empty() ? m.Now.Date() : p.PickupDate);
  else
    bkg.Leaf("Date", helpers::GetNextBusinessDay(m.Now).Date());
  // Ready time is one hour after the local clock time, written as a duration from midnight: 09:15
  // gives PT10H15M.
  Civil ready = CivilOf(Wall(m.Now) + chr::hours(1));
  bkg.Leaf("ReadyTime", "PT" + TwoDigits(ready.hour) + "H" + TwoDigits(ready.minute) + "M");
  bkg.Leaf("ReadyTimeGMTOffset", "00:00");
  bkg.Leaf("DimensionUnit", p.LengthUnit);
  bkg.Leaf("WeightUnit", p.WeightUnit);
  if (capability) {
    bkg.Leaf("NumberOfPieces", int64_t{1});
    bkg.Leaf("ShipmentWeight", p.Weight);
    if (p.Packages.empty()) {
      AddPieces(bkg, p);
    } else {
      bkg.Child("Pieces");
    }
    bkg.Leaf("PaymentAccountNumber", "");
  } else {
    bkg.Leaf("NumberOfPieces", static_cast<int64_t>(p.Packages.empty() ? 1 : p.Packages.size()));
    bkg.Leaf("ShipmentWeight", TotalWeight(p));
    AddPieces(bkg, p);
    bkg.Leaf("PaymentAccountNumber", p.AccountNumber);
    // A non-zero shipment value wins; otherwise the last package's value is used if it is above 0.
    // With neither, both insurance elements are left out instead of being sent as 0.
    std::optional<double> insured;
    if (p.InsuredValue != 0)
      insured = p.InsuredValue;
    else if (!p.Packages.empty() && p.Packages.back().InsuredValue > 0)
      insured = p.Packages.back().InsuredValue;
    if (insured) {
      bkg.Leaf("InsuredValue", *insured);
      bkg.Leaf("InsuredCurrency", "USD");
    }
  }

  auto& to = q.Child("To");
  to.Leaf("CountryCode", p.ToCountry);
  to.Leaf("Postalcode", p.ToCode);
  return root;
}

// Tests that a number can be read and discards the value. The reader takes an absent element for
// 0, so absence passes here and callers that care test exists() themselves. `error` may be null.
bool CheckDecimal(const xml::Node& n, std::string_view what, std::string* error) {
  std::string why;
  if (xml::ReadDecimal(n, &why)) return true;
  if (error) *error = "cannot read " + std::string(what) + ": " + why;
  return false;
}

bool CheckInteger(const xml::Node& n, std::string_view what, std::string* error) {
  std::string why;
  if (xml::ReadInteger(n, &why)) return true;
  if (error) *error = "cannot read " + std::string(what) + ": " + why;
  return false;
}

// Every QtdShp of every BkgDetails under a response element, with its
// ShippingCharge checked.
std::optional<std::vector<xml::Node>> QuotedServices(const xml::Node& response, std::string* error) {
  // One unreadable charge rejects the whole answer rather than dropping a service quietly. An
  // absent charge passes, and an answer without BkgDetails gives an empty list, not a failure.
  std::vector<xml::Node> out;
  for (const xml::Node& bkg : response.Children("BkgDetails"))
    for (const xml::Node& q : bkg.Children("QtdShp")) {
      if (!CheckDecimal(q.Child("ShippingCharge"), "ShippingCharge", error)) return std::nullopt;
      out.push_back(q);
    }
  return out;
}

// The delivery moment of a nested DeliveryDate (DlvyDateTime "YYYY-MM-DD
// hh:mm[:ss]" and DeliveryDateTimeOffset "±hh:mm"): the instant, and the
// wall-clock time as if it were UTC (for the formatted text).
std::optional<std::pair<int64_t, int64_t>> ReadNestedDelivery(const xml::Node& date) {
  std::string s = date.Text("DlvyDateTime");
  // Seconds start at 0 because the 16-character form leaves them out; the other fields are set by
  // the checks below before they are used.
  int y, mo, d, h, mi, sec = 0;
  if (!ReadDate(s, &y, &mo, &d) || s.size() < 16 || s[10] != ' ' || !Digits(s, 11, 2, &h) || s[13] != ':' ||
      !Digits(s, 14, 2, &mi))
    return std::nullopt;
  // Anything beyond the minutes must be exactly ":ss", giving 19 characters in all; lengths 17 and
  // 18 and longer tails are refused.
  if (s.size() > 16 && (s.size() != 19 || s[16] != ':' || !Digits(s, 17, 2, &sec))) return std::nullopt;
  auto wall = Epoch(y, mo, d, h, mi, sec);
  if (!wall) return std::nullopt;
  // A missing offset leaves this at 0, so the wall-clock time is then taken as UTC. An offset that
  // is present but malformed fails the whole read.
  int64_t offset = 0;
  std::string off = date.Text("DeliveryDateTimeOffset");
  if (!off.empty()) {
    int oh, om;
    if (off.size() != 6 || (off[0] != '+' && off[0] != '-') || !Digits(off, 1, 2, &oh) || off[3] != ':' ||
        !Digits(off, 4, 2, &om))
      return std::nullopt;
    // The sign covers hours and minutes together: "-05:30" gives -(5 * 3600 + 30 * 60) = -19800
    // seconds.
    offset = (oh * 3600 + om * 60) * (off[0] == '-' ? -1 : 1);
  }
  // Local time minus offset is the instant: 10:30 at +02:00 is 08:30 UTC. The second value keeps
  // 10:30 for display.
  return std::make_pair(*wall - offset, *wall);
}

}  // namespace

// Takes the time and the random reference once, so the dates and times within one request all come
// from the same instant.
Moment Moment::Current() { return Moment{helpers::ZonedTime::Now(), helpers::RandStr(19)}; }

// Writes local time with its offset, such as 2024-03-05T10:30:00.12-05:30. The fraction appears
// only when it is not zero, and a zero offset is written as Z.
std::string FormatMessageTime(const helpers::ZonedTime& t) {
  Civil c = CivilOf(Wall(t));
  std::string out = DateText(c) + "T" + TwoDigits(c.hour) + ":" + TwoDigits(c.minute) + ":" + TwoDigits(c.second);
  if (c.nanos != 0) {
    char buf[16];
    // Nine padded digits keep the place value before trailing zeros are cut: 120000000 becomes
    // "12", while 5000000 becomes "005".
    std::snprintf(buf, sizeof buf, "%09lld", static_cast<long long>(c.nanos));
    std::string frac = buf;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  int64_t off = chr::duration_cast<chr::minutes>(t.offset).count();
  if (off == 0) return out + "Z";
  out += off < 0 ? '-' : '+';
  // The sign is already written, so the value is made positive before division; otherwise -330
  // minutes would give negative hour and minute parts instead of 05 and 30.
  if (off < 0) off = -off;
  return out + TwoDigits(off / 60) + ":" + TwoDigits(off % 60);
}

bool IsRFC3339(std::string_view s) {
  int y, mo, d, h, mi, sec;
  // The minimum of 20 characters covers the 19 up to the seconds plus at least one for the zone,
  // so s[19] can be read further down.
  if (!ReadDate(s, &y, &mo, &d) || s.size() < 20 || s[10] != 'T' || !Digits(s, 11, 2, &h) || s[13] != ':' ||
      !Digits(s, 14, 2, &mi) || s[16] != ':' || !Digits(s, 17, 2, &sec))
    return false;
  if (!Epoch(y, mo, d, h, mi, sec)) return false;
  size_t i = 19;
  if (s[i] == '.') {
    size_t start = ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // A point must be followed by at least one digit; the number of digits has no upper limit.
    if (i == start) return false;
  }
  if (i < s.size() && s[i] == 'Z') return i + 1 == s.size();
  int oh, om;
  // The exact length is tested before the indexing, so the offset must be the last six characters.
  // Hours up to 23 and minutes up to 59 are accepted.
  return i + 6 == s.size() && (s[i] == '+' || s[i] == '-') && Digits(s, i + 1, 2, &oh) && s[i + 3] == ':' &&
         Digits(s, i + 4, 2, &om) && oh < 24 && om < 60;
}

// The header common to the quote, capability, shipment and tracking requests. It holds the
// password in plain text, and Post masks it by the path ServiceHeader/Password, so renaming either
// element here would put the password into the recorded transaction.
xml::Element ServiceHeader(const shipping::Params& p, const Moment& m) {
  xml::Element h("ServiceHeader");
  h.Leaf("MessageTime", FormatMessageTime(m.Now));
  h.Leaf("MessageReference", "Zolverastone-" + m.Reference);
  h.Leaf("SiteID", p.Username);
  h.Leaf("Password", p.Password);
  return h;
}

xml::Element BuildQuoteRequest(shipping::Params& p, const Moment& m) {
  // Quotes turn "LBS" into "LB"; the other unit texts pass through unchanged. The capability
  // request does not do this conversion.
  if (p.WeightUnit.empty() || p.WeightUnit == "LBS") p.WeightUnit = "LB";
  QuoteDefaults(p);
  return BuildDCT(p, m, false);
}

xml::Element BuildCapabilityRequest(shipping::Params& p, const Moment& m) {
  QuoteDefaults(p);
  // A weight of 0 becomes 5.0 before the document is built, and stays so in the caller's p.
  if (p.Weight == 0) p.Weight = 5.0;
  return BuildDCT(p, m, true);
}

xml::Element BuildShipmentRequest(shipping::Params& p, const Moment& m) {
  if (p.LengthUnit.empty()) p.LengthUnit = "I";
  if (p.WeightUnit.empty()) p.WeightUnit = "L";
  if (p.Currency.empty()) p.Currency = "USD";
  if (p.ShipPhone.empty()) p.ShipPhone = "1231231234";
  if (p.ImageType.empty()) p.ImageType = "PDF";
  // Depends on the ImageType default just above: an empty image type has already become PDF and so
  // selects the A4 template. Other formats get the thermal one.
  if (p.LabelStockType.empty()) p.LabelStockType = p.ImageType == "PDF" ? "8X4_A4_PDF" : "6X4_thermal";
  // Compared as exact text, without country defaults or case folding. The result decides the
  // Dutiable block, the Contents element and the IsDutiable flag together.
  const bool dutiable = p.ToCountry != p.ShipCountry;

  xml::Element root("p:ShipmentRequest");
  root.Attr("schemaVersion", "1.0");
  root.Attr("xmlns:p", std::string(kNamespace));
  root.Child("Request").Append(ServiceHeader(p, m));
  root.Leaf("RegionCode", "AM");
  root.Leaf("RequestedPickupTime", "Y");
  root.Leaf("NewShipper", "Y");
  root.Leaf("LanguageCode", "en");
  root.Leaf("PiecesEnabled", "Y");

  auto& billing = root.Child("Billing");
  billing.Leaf("ShipperAccountNumber", p.AccountNumber);
  billing.Leaf("ShippingPaymentType", "S");
  billing.Leaf("BillingAccountNumber", p.AccountNumber);

  auto& consignee = root.Child("Consignee");
  consignee.Leaf("CompanyName", p.ToName);
  consignee.Leaf("AddressLine", p.ToAddr1);
  consignee.Leaf("AddressLine", p.ToAddr2);
  consignee.Leaf("City", p.ToCity);
  consignee.Leaf("Division", p.ToState);
  consignee.Leaf("DivisionCode", p.ToState);
  consignee.Leaf("PostalCode", p.ToCode);
  consignee.Leaf("CountryCode", p.ToCountry);
  consignee.Leaf("CountryName", p.ToCountry);
  auto& to_contact = consignee.Child("Contact");
  to_contact.Leaf("PersonName", p.ToName);
  to_contact.Leaf("PhoneNumber", p.ToPhone);

  if (dutiable) {
    auto& d = root.Child("Dutiable");
    d.Leaf("DeclaredValue", p.CustomsValue);
    d.Leaf("DeclaredCurrency", p.Currency);
    d.Opt("TermsOfTrade", p.TradeTerms);
  }
  if (!p.Packages.empty() && !p.Packages.front().ReferenceValue.empty())
    root.Child("Reference").Leaf("ReferenceID", p.Packages.front().ReferenceValue);

  auto& details = root.Child("ShipmentDetails");
  // Must match what AddPieces writes next, hence 1 for an empty package list.
  details.Leaf("NumberOfPieces", static_cast<int64_t>(p.Packages.empty() ? 1 : p.Packages.size()));
  AddPieces(details, p);
  details.Leaf("Weight", TotalWeight(p));
  // Only the first letter of the unit is sent, so "LB" and "LBS" both become "L" and "KG" becomes
  // "K". The defaults above keep the text from being empty.
  details.Leaf("WeightUnit", p.WeightUnit.substr(0, 1));
  details.Leaf("GlobalProductCode", p.Service);
  details.Leaf("LocalProductCode", p.Service);
  details.Leaf("Date", m.Now.Date());
  if (dutiable) details.Opt("Contents", p.ShipmentDescription);
  details.Leaf("DimensionUnit", p.LengthUnit.substr(0, 1));
  if (p.InsuredValue > 0) details.Leaf("InsuredAmount", p.InsuredValue);
  details.Leaf("IsDutiable", dutiable ? "Y" : "");
  details.Leaf("CurrencyCode", p.Currency);

  auto& shipper = root.Child("Shipper");
  shipper.Leaf("ShipperID", p.AccountNumber);
  shipper.Leaf("CompanyName", p.Shipper);
  shipper.Leaf("RegisteredAccount", p.AccountNumber);
  shipper.Leaf("AddressLine", p.ShipAddr1);
  shipper.Leaf("City", p.ShipCity);
  shipper.Leaf("PostalCode", p.ShipCode);
  shipper.Leaf("CountryCode", p.ShipCountry);
  shipper.Leaf("CountryName", p.ShipCountry);
  auto& from_contact = shipper.Child("Contact");
  from_contact.Leaf("PersonName", p.ShipContact);
  from_contact.Leaf("PhoneNumber", p.ShipPhone);

  root.Leaf("LabelImageFormat", p.ImageType);
  root.Leaf("RequestArchiveDoc", "N");
  auto& label = root.Child("Label");
  label.Leaf("LabelTemplate", p.LabelStockType);
  label.Leaf("Logo", "Y");
  return root;
}

// Changes nothing in p, unlike the other builders. The root name is one of the two that Post
// treats as repeatable.
xml::Element BuildTrackingRequest(const shipping::Params& p, const Moment& m) {
  xml::Element root("req:KnownTrackingRequest");
  root.Attr("xmlns:req", std::string(kNamespace));
  root.Child("Request").Append(ServiceHeader(p, m));
  root.Leaf("LanguageCode", "en");
  root.Leaf("AWBNumber", p.TrackingNumber);
  root.Leaf("LevelOfDetails", "ALL_CHECK_POINTS");
  return root;
}

std::string EndpointAddress(bool debug_mode) {
  return transport::EndpointURL("dhl", debug_mode, debug_mode ? kTestURL : kProductionURL);
}

CallResult Post(const xml::Element& request, bool debug_mode) {
  const std::string body = request.Compact();
  transport::HttpRequest http;
  http.Method = "POST";
  http.URL = EndpointAddress(debug_mode);
  http.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  http.Body = body;
  // Quotes, capability and tracking only ask for information and may be sent again. A shipment
  // request is left out because a repeat could book a second shipment.
  http.Replayable = request.name() == "p:DCTRequest" || request.name() == "req:KnownTrackingRequest";
  http.CarriesCredentials = true;
  transport::HttpResponse answer = transport::Exchange(http);

  CallResult out;
  // The recorded copy has the password masked, while the request that was sent used the unmasked
  // body.
  out.Transaction = transport::MakeTransaction(http.URL, xml::MaskElement(body, "ServiceHeader/Password"), answer);
  out.Transaction.StatusCode = 0;  // the status is not examined
  out.Transaction.Duration = 0;
  // Sent and Status are set before the failure test, so a caller can still tell whether a failed
  // call reached the carrier.
  out.Sent = answer.RequestSent;
  out.Status = answer.StatusCode;
  if (!answer.ok()) {
    out.Error = answer.Error;
    return out;
  }
  out.Body = answer.Body;
  return out;
}

// Accepts only a readable document whose root name, without its prefix, ends in "Response". The
// other cases return nullopt with a reason, if `error` is given.
std::optional<xml::Document> ParseAnswer(std::string_view body, std::string* error) {
  std::string why;
  auto doc = xml::Document::Parse(body, &why);
  if (!doc) {
    if (error) *error = why.empty() ? "cannot read the answer" : why;
    return std::nullopt;
  }
  const std::string root = doc->Root().LocalName();
  // Tested before the general name check so that an HTML page gets its own message; the
  // lower-casing also catches <HTML>.
  if (helpers::ToLower(root) == "html") {
    if (error) *error = "the answer is an HTML page, not a DHL Express document";
    return std::nullopt;
  }
  if (!root.ends_with("Response")) {
    if (error) *error = "the answer's document element is <" + root + ">, not a DHL Express answer";
    return std::nullopt;
  }
  return doc;
}

std::string UnreadableMessageTime(const xml::Document& doc) {
  // Returns the text for the first MessageTime that fails the check, or an empty string when none
  // does. An answer without any MessageTime passes.
  for (const xml::Node& response : doc.Root().Children("Response"))
    for (const xml::Node& header : response.Children("ServiceHeader"))
      for (const xml::Node& t : header.Children("MessageTime"))
        if (!IsRFC3339(t.Text())) return "cannot read MessageTime \"" + t.Text() + "\" as an RFC 3339 date-time";
  return {};
}

bool ReadErrorAnswer(const xml::Document& doc, shipping::List<shipping::Error>& errors, std::string* error,
                     bool check_times) {
  // The time check comes first, so when it fails nothing has been added to `errors`. Without
  // check_times the function cannot return false.
  if (check_times) {
    std::string why = UnreadableMessageTime(doc);
    if (!why.empty()) {
      if (error) *error = std::move(why);
      return false;
    }
  }
  // Conditions without a code are skipped even if they carry data; the notes of a quote are
  // filtered less strictly.
  for (const xml::Node& response : doc.Root().Children("Response"))
    for (const xml::Node& status : response.Children("Status"))
      AddConditions(status, errors, "", [](const std::string& code, const std::string&) { return !code.empty(); });
  return true;
}

std::optional<shipping::Rates> ParseQuoteAnswer(const xml::Document& doc, shipping::List<shipping::Error> errors,
                                               std::string* error) {
  shipping::Rates out;
  out.Errors = std::move(errors);
  xml::Node response = doc.Root().Child("GetQuoteResponse");
  auto services = QuotedServices(response, error);
  if (!services) return std::nullopt;
  std::vector<std::string> unpriced;  // services quoted without a price: never listed at 0
  for (const xml::Node& q : *services) {
    // QuotedServices lets an absent charge through, and reading it would give 0. Such a service is
    // named in the error list instead, as "short name (code)".
    if (!q.Child("ShippingCharge").exists()) {
      unpriced.push_back(q.Text("ProductShortName") + " (" + q.Text("GlobalProductCode") + ")");
      continue;
    }
    shipping::Rate r;
    r.Desc = q.Text("ProductShortName");
    // The dereference relies on QuotedServices having already read this same charge successfully.
    r.Rate = *xml::ReadDecimal(q.Child("ShippingCharge"));
    r.ServiceCode = q.Text("GlobalProductCode");
    out.Rates.push_back(std::move(r));
  }
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  // A Note without a condition (the carrier's "Success" note) is no problem.
  for (const xml::Node& note : response.Children("Note"))
    AddConditions(note, out.Errors, "",
                  [](const std::string& code, const std::string& data) { return !code.empty() || !data.empty(); });
  return out;
}

std::optional<shipping::TimeInTransitResponse> ParseCapabilityAnswer(const xml::Document& doc,
                                                                    shipping::List<shipping::Error> errors,
                                                                    std::string* error) {
  shipping::TimeInTransitResponse out;
  out.Errors = std::move(errors);
  auto services = QuotedServices(doc.Root().Child("GetCapabilityResponse"), error);
  if (!services) return std::nullopt;
  for (const xml::Node& q : *services) {
    shipping::TimeInTransit t;
    t.Desc = q.Text("LocalProductName");
    t.ServiceCode = q.Text("LocalProductCode");
    t.IsGuaranteed = false;
    xml::Node date = q.Child("DeliveryDate");
    // The flat form joins a date and a duration into "2024-03-05 PT10H30M". If that does not
    // parse, the nested form is tried; if neither does, the service is still listed, without a
    // delivery time.
    if (auto eta = ReadDeliveryTime(date.Text() + " " + q.Text("DeliveryTime"))) {
      t.Eta = *eta;
      t.FormattedEta = FormatEta(*eta);
    } else if (auto nested = ReadNestedDelivery(date)) {
      t.Eta = nested->first;
      // Eta gets the instant and the text gets the local time, so with an offset the two differ by
      // that offset.
      t.FormattedEta = FormatEta(nested->second);
    }
    out.Services.push_back(std::move(t));
  }
  return out;
}

// Always returns a Shipment: trouble is reported in its Errors, because a failed parse would hide
// a booking that the carrier may have made.
std::optional<shipping::Shipment> ParseShipmentAnswer(const xml::Document& doc,
                                                     shipping::List<shipping::Error> errors, std::string* /*error*/,
                                                     int64_t status) {
  xml::Node root = doc.Root();
  // Fields read only to check them: the booking stands whatever they hold.
  std::vector<std::string> unreadable;
  // Problems are held aside and added at the end. The branch for an empty waybill number tests
  // whether Errors is empty and rewrites its last entry, so it must see only the carrier's
  // messages.
  if (std::string why = UnreadableMessageTime(doc); !why.empty()) unreadable.push_back(std::move(why));
  for (const xml::Node& pieces : root.Children("Pieces"))
    for (const xml::Node& piece : pieces.Children("Piece")) {
      std::string why;
      if (!CheckInteger(piece.Child("PieceID"), "PieceID", &why)) unreadable.push_back(why);
      if (!CheckDecimal(piece.Child("Weight"), "Weight", &why)) unreadable.push_back(why);
    }

  shipping::Shipment out;
  out.Errors = std::move(errors);
  const std::string awb = root.Text("AirwayBillNumber");
  out.TrackingNumber = awb;
  out.ShipmentId = awb;
  // The one package repeats the waybill number and holds the label. It is added even when nothing
  // was booked, and its fields are then whatever the answer gave.
  shipping::ShipmentPackage pkg;
  pkg.TrackingNumber = awb;
  pkg.LabelFormat = root.Text("LabelImage/OutputFormat");
  pkg.Label = root.Text("LabelImage/OutputImage");
  if (awb.empty()) {
    // An answer that books nothing and says nothing must not pass for a
    // finished shipment; the carrier's refusal under a 5xx status leaves the
    // booking open.
    if (out.Errors.empty())
      out.Errors.push_back({"", transport::MayHaveActed("the answer holds no air waybill number"), "Error"});
    else
      out.Errors.back().Description = transport::RefusalFailure(out.Errors.back().Description, status);
  } else {
    // Nor may a booked shipment without its label.
    if (pkg.Label.empty())
      out.Errors.push_back({"", "the carrier booked air waybill " + awb + " but sent no label", "Error"});
    // The reader takes an absent number for 0: only a present one is read.
    const xml::Node charge = root.Child("ShippingCharge");
    if (auto amount = charge ? xml::ReadDecimal(charge) : std::nullopt)
      out.Charges = *amount;
    else
      out.Errors.push_back(shipping::NoChargeEntry("the shipment", "ShippingCharge", "charges"));
  }
  // Added as warnings after the booking has been judged, so an unreadable weight cannot be
  // mistaken for a refusal.
  for (std::string& why : unreadable) out.Errors.push_back({"", std::move(why), "Warning"});
  out.Packages.push_back(std::move(pkg));
  return out;
}

std::optional<shipping::TrackResponse> ParseTrackingAnswer(const xml::Document& doc,
                                                          shipping::List<shipping::Error> errors,
                                                          std::string_view awb, std::string* /*error*/) {
  shipping::TrackResponse out;
  out.Errors = std::move(errors);
  auto infos = doc.Root().Children("AWBInfo");
  // Without an AWBInfo there is nothing to track, and the result holds just the errors passed in.
  if (infos.empty()) return out;
  // The first entry is the fallback; the loop replaces it with the entry for the requested number,
  // if there is one.
  xml::Node info = infos.front();
  for (const xml::Node& i : infos)
    if (!awb.empty() && i.Text("AWBNumber") == awb) {
      info = i;
      break;
    }

  const std::string number = info.Text("AWBNumber");
  out.ShipmentId = number;
  xml::Node status = info.Child("Status");
  for (const xml::Node& c : status.Children("Condition")) {
    std::string code = c.Text("ConditionCode");
    // Condition 209 is reported as a warning and other non-empty codes as errors. Neither stops
    // the reading of events below.
    if (code == "209")
      out.Errors.push_back({"209", c.Text("ConditionData"), "Warning"});
    else if (!code.empty())  // such as 103, no shipment found
      out.Errors.push_back({code, c.Text("ConditionData"), "Error"});
  }

  // The status text belongs to the whole waybill, so every activity gets the same Description; the
  // event's own text goes to StatusDescription.
  const std::string action = status.Text("ActionStatus");
  for (const xml::Node& shipment_info : info.Children("ShipmentInfo"))
    for (const xml::Node& e : shipment_info.Children("ShipmentEvent")) {
      shipping::Activity a;
      a.Description = action;
      a.Time = e.Text("Date") + " " + e.Text("Time");
      a.StatusCode = e.Text("ServiceEvent/EventCode");
      a.StatusDescription = e.Text("ServiceEvent/Description");
      a.Signatory = e.Text("Signatory");
      // Each event becomes a package of its own with a single activity, in answer order, so three
      // events give three packages with the same tracking number.
      shipping::TrackingPackage pkg;
      pkg.TrackingNumber = number;
      pkg.Activity.push_back(std::move(a));
      out.Packages.push_back(std::move(pkg));
    }
  return out;
}

std::optional<int64_t> ReadDeliveryTime(std::string_view s) {
  int y, mo, d, h, mi;
  // The fixed length of 19 makes every index below valid. The layout is a date, " PT", two hour
  // digits, "H", two minute digits and "M".
  if (s.size() != 19 || !ReadDate(s, &y, &mo, &d) || s.substr(10, 3) != " PT" || !Digits(s, 13, 2, &h) ||
      s[15] != 'H' || !Digits(s, 16, 2, &mi) || s[18] != 'M')
    return std::nullopt;
  return Epoch(y, mo, d, h, mi, 0);
}

std::string FormatEta(int64_t seconds) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
  // Splits the seconds as UTC. A caller wanting local time in the text must pass wall-clock
  // seconds, as ParseCapabilityAnswer does for the nested form.
  Civil c = CivilOf(chr::sys_time<chr::nanoseconds>(chr::seconds(seconds)));
  // Twelve-hour clock: hour 0 gives 12 am, 12 gives 12 pm and 13 gives 01 pm.
  int64_t h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
  // Month is 1-based and the table 0-based, hence the -1. 2024-03-05 10:30 reads "Tue March 5 by
  // 10:30 am".
  return std::string(kDays[c.weekday]) + " " + kMonths[c.month - 1] + " " + std::to_string(c.day) + " by " +
         TwoDigits(h12) + ":" + TwoDigits(c.minute) + (c.hour < 12 ? " am" : " pm");
}

}  // namespace zv::dhl
