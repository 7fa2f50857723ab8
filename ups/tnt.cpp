// Time in transit (TimeInTransit v1.0).
#include <chrono>
#include <cstdio>

#include "helpers/helpers.h"
#include "ups/carrier.h"

namespace zv::ups {

namespace {

// An empty text counts as not numeric, so a field that passes has at least one digit and may go to
// Num.
bool Digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Does no checking of its own: callers run Digits first and pass at most four digits, which keeps
// the sum far inside an int. Leading zeros are harmless, "09" gives 9.
int Num(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// "2024-03-05" -> "20240305"; empty when the text is not such a date.
std::string PickupDate(std::string_view d) {
  // The length and dash test comes first so that the fixed substr positions below exist;
  // "2024-3-05" has nine characters and gives the empty text.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return "";
  std::string_view y = d.substr(0, 4), m = d.substr(5, 2), day = d.substr(8, 2);
  if (!Digits(y) || !Digits(m) || !Digits(day)) return "";
  std::chrono::year_month_day ymd{std::chrono::year(Num(y)), std::chrono::month(Num(m)), std::chrono::day(Num(day))};
  // Digits alone would let through days that the calendar lacks, such as 2023-02-29 or month 13;
  // ok() turns these away.
  if (!ymd.ok()) return "";
  return std::string(y) + std::string(m) + std::string(day);
}

// Seconds from 1 January of year 1 to 1 January 1970 (UTC).
constexpr int64_t kZeroInstant = -62135596800;

}  // namespace

xml::Element BuildTimeInTransitRequest(const shipping::Params& p, std::string_view today) {
  xml::Element req("TimeInTransitRequest", Namespace(kTnTNS));
  CommonRequest(req).Leaf("RequestAction", "TimeInTransit");
  req.Child("ShipFrom")
      .Child("Address")
      .Opt("City", p.ShipCity)
      .Opt("StateProvinceCode", p.ShipState)
      .Opt("CountryCode", p.ShipCountry)
      .Opt("PostalCode", p.ShipCode);
  req.Child("ShipTo")
      .Child("Address")
      .Opt("City", p.ToCity)
      .Opt("StateProvinceCode", p.ToState)
      .Opt("CountryCode", p.ToCountry)
      .Opt("PostalCode", p.ToCode);
  // A missing, misshapen or impossible pickup date falls back to `today` without an error. `today`
  // must already be in YYYYMMDD form, as it is written unchanged.
  std::string date = PickupDate(p.PickupDate);
  req.Child("Pickup").Opt("Date", date.empty() ? std::string(today) : date);
  if (p.Weight != 0) {
    xml::Element& w = req.Child("ShipmentWeight");
    w.Child("UnitOfMeasurement").Opt("Code", p.WeightUnit);
    w.Opt("Weight", p.Weight);
  }
  if (p.NumOfPackages > 0) req.Leaf("TotalPackagesInShipment", p.NumOfPackages);
  if (p.MonetaryValue != 0) req.Child("InvoiceLineTotal").Opt("CurrencyCode", p.Currency).Opt("MonetaryValue", p.MonetaryValue);
  if (p.DocumentsOnly) req.Leaf("DocumentsOnlyIndicator", "02");
  return req;
}

// The date and time are counted as if they were UTC, with no zone shift; FormatEta splits the
// number the same way, so the carrier's clock reading survives the round trip. "20240305" and
// "093000" give 19787 days, so 19787 * 86400 + 34200 = 1709631000. Unreadable input gives
// kZeroInstant.
int64_t ArrivalEta(std::string_view date, std::string_view time) {
  if (date.size() != 8 || time.size() != 6 || !Digits(date) || !Digits(time)) return kZeroInstant;
  std::chrono::year_month_day ymd{std::chrono::year(Num(date.substr(0, 4))), std::chrono::month(Num(date.substr(4, 2))),
                                  std::chrono::day(Num(date.substr(6, 2)))};
  int h = Num(time.substr(0, 2)), m = Num(time.substr(2, 2)), s = Num(time.substr(4, 2));
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) return kZeroInstant;
  int64_t days = std::chrono::sys_days(ymd).time_since_epoch().count();
  return days * 86400 + h * 3600 + m * 60 + s;
}

std::string FormatEta(int64_t eta) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  // Division truncates toward zero, so an instant before 1970 can leave a negative remainder;
  // borrowing a day repairs it. For -1 the result is day -1 and second 86399, 23:59:59 on 31
  // December 1969.
  int64_t days = eta / 86400, secs = eta % 86400;
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  std::chrono::sys_days sd{std::chrono::days(days)};
  std::chrono::year_month_day ymd(sd);
  std::chrono::weekday wd(sd);
  int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs % 3600 / 60);
  // Hours 0 and 12 both show as 12, and 13 shows as 1. The example above prints as "Tue March 5 by
  // 09:30 am".
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %s %u by %02d:%02d %s", kWeekdays[wd.c_encoding()],
                kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<unsigned>(ymd.day()), h12, minute,
                hour < 12 ? "am" : "pm");
  return buf;
}

shipping::TimeInTransitResponse MapTimeInTransitResponse(const tnt::TimeInTransitResponse& answer) {
  shipping::TimeInTransitResponse out;
  for (const tnt::ServiceSummary& s : answer.Services) {
    shipping::TimeInTransit t;
    t.Desc = s.Description;
    t.ServiceCode = s.Code;
    // A service without a readable arrival is still listed; its Eta is kZeroInstant and its text
    // is formatted from that instant.
    t.Eta = ArrivalEta(s.ArrivalDate, s.ArrivalTime);
    t.FormattedEta = FormatEta(t.Eta);
    out.Services.push_back(std::move(t));
  }
  return out;
}

shipping::OpResult Carrier::TimeInTransit() {
  const shipping::Params p = request_.Params;
  std::string today = helpers::ZonedTime::Now().Date();  // YYYY-MM-DD
  // Removing the dashes gives the YYYYMMDD form that the request builder expects as its fallback
  // date.
  std::erase(today, '-');
  auto call = CallService<tnt::TimeInTransitResponse>(kTnTService, p, BuildTimeInTransitRequest(p, today));
  return MapAnswer(call, MapTimeInTransitResponse);
}

}  // namespace zv::ups
