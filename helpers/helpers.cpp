/*
 * Converts dates, weights, names, letter case and label types from one form to another, and draws
 * random letters. Nothing is kept between calls except the generator in RandStr, which a mutex
 * guards, so the functions can be called in any order. Input that has no converted form is
 * answered by value: the date function hands the text back, GetMimeType gives an empty text and
 * the weight split gives nullopt. Calendar work is done on local time, which is the stored instant
 * plus its offset.
 */
#include "helpers/helpers.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>

#include "helpers/base64.h"

namespace zv::helpers {

std::string RandStr(int64_t n) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // One generator for the process, seeded once from the operating system, so
  // that calls made at the same moment still draw different letters.
  static std::mutex mu;
  static std::mt19937_64 gen{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  // Both bounds are inclusive: 0 is 'a' and 51 is 'Z'. Index 52, the terminating zero of kLetters,
  // is never drawn.
  std::uniform_int_distribution<int> pick(0, 51);
  std::string out;
  if (n <= 0) return out;
  out.reserve(static_cast<size_t>(n));
  // Each draw changes the state of the shared generator, so the lock is held for the whole loop.
  std::lock_guard lock(mu);
  for (int64_t i = 0; i < n; ++i) out += kLetters[pick(gen)];
  return out;
}

ZonedTime ZonedTime::Now() {
  ZonedTime t;
  t.time = std::chrono::system_clock::now();
  std::time_t tt = std::chrono::system_clock::to_time_t(t.time);
  std::tm local{};
  localtime_r(&tt, &local);
  // tm_gmtoff counts seconds east of UTC and includes daylight saving time if it is in force at
  // this moment.
  t.offset = std::chrono::seconds(local.tm_gmtoff);
  return t;
}

std::string ZonedTime::Date() const {
  // The offset is added before the cut to days, so 23:30 UTC at +1 hour already gives the next
  // date. floor also goes to the earlier day for times before 1970, where a cast would round
  // towards zero.
  auto local = std::chrono::floor<std::chrono::days>(time + offset);
  std::chrono::year_month_day ymd{local};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

ZonedTime GetNextBusinessDay(const ZonedTime& t) {
  // The weekday is judged in the zone of t, not in UTC; near midnight the two can differ.
  auto local_day = std::chrono::floor<std::chrono::days>(t.time + t.offset);
  std::chrono::weekday wd{local_day};
  ZonedTime out = t;
  if (wd == std::chrono::Sunday) out.time += std::chrono::days(1);
  else if (wd == std::chrono::Saturday) out.time += std::chrono::days(2);
  return out;
}

std::string ConvertTimeToISO(std::string_view value, std::string_view layout) {
  const bool with_time = layout == kLayoutDateTime;
  if (!with_time && layout != kLayoutDate) return std::string(value);
  if (value.size() != layout.size()) return std::string(value);
  for (char c : value)
    if (c < '0' || c > '9') return std::string(value);
  // Reads len digits from pos. The checks above guarantee digits only and the exact length, so no
  // index runs past the end and four digits cannot overflow.
  auto num = [&](size_t pos, size_t len) {
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (value[i] - '0');
    return v;
  };
  int y = num(0, 4), mo = num(4, 2), d = num(6, 2);
  int h = 0, mi = 0, s = 0;
  if (with_time) {
    h = num(8, 2);
    mi = num(10, 2);
    s = num(12, 2);
  }
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                  std::chrono::day(static_cast<unsigned>(d))};
  // ok() refuses days the calendar lacks, such as 20230229. A date without a time keeps 00:00:00.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::string(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d-00:00", y, mo, d, h, mi, s);
  return buf;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, so a byte above 127 must pass through
  // unsigned char first.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string ConvertLabelTypeToMIME(std::string_view type) {
  std::string t = ToLower(type);
  if (t == "png") return "image/png";
  if (t == "gif") return "image/gif";
  if (t == "zpl") return "application/zpl";
  if (t == "epl") return "application/epl";
  if (t == "pdf") return "application/pdf";
  return t;
}

std::string GetMimeType(std::string_view base64) {
  auto bytes = DecodeBase64(base64);
  if (!bytes) return "";
  return DetectContentType(*bytes);
}

bool IsBase64(std::string_view text) { return DecodeBase64(text).has_value(); }

// 5.609999999999999 * 100 rounds to 561, which gives 5.61. Halves go away from zero.
double RoundCents(double amount) { return std::round(amount * 100) / 100; }

bool FitsWholeCount(double value) {
  // 2^63: the first whole number a 64-bit count cannot hold. Converting a
  // double outside the range is undefined, so it is refused before.
  constexpr double kLimit = 9223372036854775808.0;
  return std::isfinite(value) && value >= 0 && value < kLimit;
}

std::optional<std::pair<int64_t, int64_t>> WeightToLbsOunces(double pounds) {
  if (!FitsWholeCount(pounds)) return std::nullopt;
  double whole = std::floor(pounds);
  // A begun ounce counts as a whole one: 2.01 lb leaves about 0.16 oz, which becomes 1.
  double ounces = std::ceil((pounds - whole) * 16);
  auto lb = static_cast<int64_t>(whole);
  auto oz = static_cast<int64_t>(ounces);
  // 16 ounces are a pound: 2.99 lb is 3 lb 0 oz, not 2 lb 16 oz.
  if (oz >= 16) {
    // The fraction is below 1, so ceil gives at most 16: the carry is one pound and leaves 0
    // ounces.
    lb += oz / 16;
    oz %= 16;
  }
  return std::pair<int64_t, int64_t>{lb, oz};
}

std::pair<std::string, std::string> SplitFullname(std::string_view name) {
  size_t last = name.rfind(' ');
  if (last == std::string_view::npos) return {std::string(name), ""};
  // Splitting at every blank and joining all but the last part with one
  // blank gives back the text before the last blank.
  return {std::string(name.substr(0, last)), std::string(name.substr(last + 1))};
}

std::string UpCaseFirstLetter(std::string_view text) {
  // The whole text is lowered first, so "new YORK" becomes "New york"; later words are not raised.
  std::string out = ToLower(text);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace zv::helpers
