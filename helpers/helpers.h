#pragma once
// Small stateless helpers the adapters share.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zv::helpers {

// n letters drawn uniformly from a-z and A-Z (safe for concurrent use).
std::string RandStr(int64_t n);

// A point in time together with the UTC offset of its zone.
struct ZonedTime {
  std::chrono::system_clock::time_point time;
  std::chrono::seconds offset{0};

  // The current time in the process's local zone.
  static ZonedTime Now();
  // Local calendar date as YYYY-MM-DD.
  std::string Date() const;
};

// Saturday and Sunday move forward to the Monday, keeping the clock time.
ZonedTime GetNextBusinessDay(const ZonedTime& t);

// Layouts understood by ConvertTimeToISO.
inline constexpr std::string_view kLayoutDate = "YYYYMMDD";
inline constexpr std::string_view kLayoutDateTime = "YYYYMMDDhhmmss";
// Re-writes a digits-only date (time) as 2017-04-07T15:30:00-00:00; an
// unreadable value comes back unchanged.
std::string ConvertTimeToISO(std::string_view value, std::string_view layout);

// "png" -> "image/png" and the like; anything else lower-cased.
std::string ConvertLabelTypeToMIME(std::string_view type);
// Media type sniffed from Base64 data; empty when it is not Base64.
std::string GetMimeType(std::string_view base64);
// Media type sniffed from raw bytes (WHATWG MIME sniffing).
std::string DetectContentType(std::string_view bytes);
// True when the text is standard padded Base64 (line breaks ignored).
bool IsBase64(std::string_view text);

// Whole pounds and ounces, 16 ounces carried into the next pound. nullopt
// for a weight that has no such form: negative, not finite (NaN, infinity)
// or too large for a 64-bit count of pounds.
std::optional<std::pair<int64_t, int64_t>> WeightToLbsOunces(double pounds);
// A number that converts to a 64-bit count without undefined behaviour:
// finite, not negative, below 2^63.
bool FitsWholeCount(double value);
// An amount of money brought to whole cents (3.05 + 2.56 is 5.61, not
// 5.609999999999999).
double RoundCents(double amount);
// The entry of a request refused before sending because a weight it would
// send as a whole number has none (negative, not finite, too large).
inline constexpr std::string_view kWeightOutOfRange = "weight out of range";
// "A B C" -> ("A B", "C"); a single word -> (word, "").
std::pair<std::string, std::string> SplitFullname(std::string_view name);
// "GIF" -> "Gif".
std::string UpCaseFirstLetter(std::string_view text);

// ISO 3166-1 alpha-2 code -> English name; empty when unknown.
const std::map<std::string, std::string>& CountryNames();
std::string CountryName(std::string_view code);

std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

}  // namespace zv::helpers
