/*
 * Checks the helper functions one at a time, mostly with tables that pair an input with the result
 * wanted. Each test calls its helper directly and shares no state with the others; At builds the
 * zoned times for the business day test. The tables lean on edges: input that cannot be converted
 * is expected back unchanged, as an empty result or as an empty optional, depending on the helper,
 * so a change in fallback behaviour fails here just as a wrong value does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "helpers/base64.h"
#include "helpers/helpers.h"

namespace zv::helpers {
namespace {

TEST(RandStr, LengthAlphabetAndConcurrency) {
  EXPECT_EQ(RandStr(0), "");
  for (int n : {12, 19, 20, 35, 128}) {
    std::string s = RandStr(n);
    ASSERT_EQ(s.size(), static_cast<size_t>(n));
    for (char c : s) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << c;
  }
  // Calls at the same moment from many threads never repeat.
  std::vector<std::string> out(32);
  std::vector<std::thread> ts;
  // Each thread writes only its own element of a vector sized beforehand, so no lock is needed.
  // The index is captured by value because the loop moves on while the thread runs.
  for (size_t i = 0; i < out.size(); ++i) ts.emplace_back([&, i] { out[i] = RandStr(20); });
  for (auto& t : ts) t.join();
  // The set drops duplicates, so equal sizes mean 32 different strings.
  EXPECT_EQ(std::set<std::string>(out.begin(), out.end()).size(), out.size());
  // Both halves of the alphabet are drawn.
  std::string big = RandStr(2000);
  EXPECT_NE(big.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_NE(big.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

// The arguments are wall clock time at the given offset; subtracting the offset gives the UTC
// instant. At(2017, 4, 8, 23, 30, -5) holds 04:30 UTC on 9 April with an offset of -5 hours.
ZonedTime At(int y, unsigned m, unsigned d, int h, int mi, int offset_hours) {
  using namespace std::chrono;
  auto local = sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi};
  return ZonedTime{local - hours{offset_hours}, hours{offset_hours}};
}

TEST(GetNextBusinessDay, WeekendsMoveToMonday) {
  // The weekday must come from local time. Monday 00:30 at +2 is Sunday 22:30 in UTC, yet it has
  // to stay on 10 April.
  struct Case {
    ZonedTime in;
    std::string want_date;
  } cases[] = {
      {At(2017, 4, 8, 10, 30, 0), "2017-04-10"},   // Saturday
      {At(2017, 4, 9, 10, 30, 0), "2017-04-10"},   // Sunday
      {At(2017, 4, 5, 10, 30, 0), "2017-04-05"},   // Wednesday
      {At(2017, 4, 8, 23, 30, -5), "2017-04-10"},  // Saturday evening west of UTC (Sunday in UTC)
      {At(2017, 4, 10, 0, 30, 2), "2017-04-10"},   // Monday early east of UTC (Sunday in UTC)
  };
  for (const auto& c : cases) {
    auto out = GetNextBusinessDay(c.in);
    EXPECT_EQ(out.Date(), c.want_date);
    EXPECT_EQ(out.offset, c.in.offset);
    // Clock time kept.
    EXPECT_EQ((out.time - c.in.time) % std::chrono::hours(24), std::chrono::seconds(0));
  }
}

TEST(ConvertTimeToISO, Layouts) {
  // Text that does not fit the layout or names no real date or time comes back unchanged: month
  // 13, 30 February, hour 24. 29 February 2016 passes because that is a leap year.
  struct Case {
    const char* value;
    std::string_view layout;
    const char* want;
  } cases[] = {
      {"20170407", kLayoutDate, "2017-04-07T00:00:00-00:00"},
      {"20170407153000", kLayoutDateTime, "2017-04-07T15:30:00-00:00"},
      {"2017-04-07", kLayoutDate, "2017-04-07"},
      {"20171307", kLayoutDate, "20171307"},
      {"20170230", kLayoutDate, "20170230"},
      {"20160229", kLayoutDate, "2016-02-29T00:00:00-00:00"},
      {"2017040", kLayoutDate, "2017040"},
      {"20170407246000", kLayoutDateTime, "20170407246000"},
      {"", kLayoutDate, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertTimeToISO(c.value, c.layout), c.want) << c.value;
}

// Letter case is ignored, and an unknown type is returned in lower case rather than refused.
TEST(ConvertLabelTypeToMIME, Table) {
  EXPECT_EQ(ConvertLabelTypeToMIME("PDF"), "application/pdf");
  EXPECT_EQ(ConvertLabelTypeToMIME("png"), "image/png");
  EXPECT_EQ(ConvertLabelTypeToMIME("Gif"), "image/gif");
  EXPECT_EQ(ConvertLabelTypeToMIME("ZPL"), "application/zpl");
  EXPECT_EQ(ConvertLabelTypeToMIME("epl"), "application/epl");
  EXPECT_EQ(ConvertLabelTypeToMIME("PNG8"), "png8");
  EXPECT_EQ(ConvertLabelTypeToMIME(""), "");
}

TEST(Base64, StrictDecoding) {
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64("f"), "Zg==");
  EXPECT_EQ(EncodeBase64("fo"), "Zm8=");
  EXPECT_EQ(EncodeBase64("foo"), "Zm9v");
  // Line breaks are skipped, even between two padding signs, but a space is an error, as "Zm 9v"
  // below shows.
  EXPECT_EQ(*DecodeBase64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(*DecodeBase64("Zg=\n="), "f");
  EXPECT_EQ(*DecodeBase64(""), "");
  // Covers missing padding, foreign characters, too much padding, text after the padding and the
  // URL alphabet.
  for (const char* bad : {"Zg", "Zg=", "Zm9", "Zm9v!", "Z===", "Zg==Zg==x", "Zg==A", "Zm 9v", "-_8="})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
  EXPECT_FALSE(DecodeBase64("Zg==Zg=="));  // nothing may follow the padding
  EXPECT_TRUE(IsBase64(""));
  EXPECT_FALSE(IsBase64("not base64"));
  // All 256 byte values, beginning with NUL, so both directions must work by length and not stop
  // at a terminator.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(*DecodeBase64(EncodeBase64(all)), all);
}

TEST(DetectContentType, SignaturesFromShortPrefixes) {
  using namespace std::string_literals;
  struct Case {
    // Rows containing NUL need the s suffix, since a plain literal would be cut at the first one.
    // The video row is split after \x18 because the f that follows would be read as another hex
    // digit.
    std::string bytes;
    const char* want;
  } cases[] = {
      {"%PDF-1.4\n", "application/pdf"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
      {"GIF89a\x01\x00"s, "image/gif"},
      {"GIF87a", "image/gif"},
      {"\xff\xd8\xff\xe0"s, "image/jpeg"},
      {"BM\x36\x00"s, "image/bmp"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"  <!DOCTYPE html><html>", "text/html; charset=utf-8"},
      {"<HtMl>", "text/html; charset=utf-8"},
      {"<htmlx", "text/plain; charset=utf-8"},
      {"<?xml version=\"1.0\"?>", "text/xml; charset=utf-8"},
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\xef\xbb\xbfhello"s, "text/plain; charset=utf-8"},
      {"\xfe\xff\0h"s, "text/plain; charset=utf-16be"},
      {"PK\x03\x04rest"s, "application/zip"},
      {"\x1f\x8b\x08\0"s, "application/x-gzip"},
      {"wOFF\0\1\0\0"s, "font/woff"},
      {"\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom"s, "video/mp4"},
      {"ID3\x03", "audio/mpeg"},
      {"OggS\0\2"s, "application/ogg"},
      {"^XA^FO50,50^FDlabel^FS^XZ", "text/plain; charset=utf-8"},
      {"\x00\x01\x02\x03"s, "application/octet-stream"},
      {"", "text/plain; charset=utf-8"},
      {"II*\0"s, "application/octet-stream"},  // TIFF has no signature of its own here
  };
  for (const auto& c : cases) EXPECT_EQ(DetectContentType(c.bytes), c.want) << c.bytes;
  // The argument is decoded from base64 before its type is detected; text that does not decode
  // gives an empty type.
  EXPECT_EQ(GetMimeType(EncodeBase64("%PDF-1.7 ...")), "application/pdf");
  EXPECT_EQ(GetMimeType("*not base64*"), "");
  // Only the first 512 bytes are looked at.
  EXPECT_EQ(DetectContentType(std::string(600, 'a') + '\x01'), "text/plain; charset=utf-8");
}

TEST(WeightToLbsOunces, CarriesSixteenOunces) {
  // The fraction is counted in ounces and rounded up: 2.01 leaves 0.16 ounces and gives 1. 2.99
  // leaves 15.84, which becomes 16 and carries to 3 pounds 0.
  struct Case {
    double w;
    int64_t lb, oz;
  } cases[] = {{2.99, 3, 0}, {2.01, 2, 1}, {2.0, 2, 0}, {0.5, 0, 8}, {1.1, 1, 2}, {3, 3, 0}, {0, 0, 0}, {15.999, 16, 0}};
  for (const auto& c : cases) {
    auto w = WeightToLbsOunces(c.w);
    ASSERT_TRUE(w) << c.w;
    EXPECT_EQ(w->first, c.lb) << c.w;
    EXPECT_EQ(w->second, c.oz) << c.w;
  }
  // No integer form: refused, never converted.
  for (double w : {-0.5, -1e19, 1e19, 9223372036854775808.0, 1e300, std::nan(""), double(INFINITY), -double(INFINITY)})
    EXPECT_FALSE(WeightToLbsOunces(w)) << w;
  // This is 2^63 - 1024, the largest double below 2^63, so the last value that still fits.
  EXPECT_EQ(WeightToLbsOunces(9223372036854774784.0), (std::pair<int64_t, int64_t>{9223372036854774784, 0}));
}

TEST(SplitFullname, Cases) {
  // The split is at the last space only: "A  B" keeps one space in the first part. Without a space
  // the whole text is the first part.
  struct Case {
    const char* in;
    const char* first;
    const char* last;
  } cases[] = {{"A B C", "A B", "C"}, {"Single", "Single", ""}, {"Trail ", "Trail", ""}, {"", "", ""},
               {"A  B", "A ", "B"}};
  for (const auto& c : cases) {
    auto [f, l] = SplitFullname(c.in);
    EXPECT_EQ(f, c.first) << c.in;
    EXPECT_EQ(l, c.last) << c.in;
  }
}

TEST(UpCaseFirstLetter, Cases) {
  EXPECT_EQ(UpCaseFirstLetter(""), "");
  // The letters after the first are lowered too.
  EXPECT_EQ(UpCaseFirstLetter("GIF"), "Gif");
  EXPECT_EQ(UpCaseFirstLetter("zpl"), "Zpl");
}

TEST(CountryNames, Table) {
  // Codes match in upper case only, and a code that is not in the table gives an empty name.
  EXPECT_EQ(CountryNames().size(), 248u);
  EXPECT_EQ(CountryName("GB"), "United Kingdom");
  EXPECT_EQ(CountryName("SS"), "");
  EXPECT_EQ(CountryName("gb"), "");
  EXPECT_EQ(CountryName("CI"), "C\xc3\xb4te d\"Ivoire");
  EXPECT_EQ(CountryName("LA"), "Lao People\"s Democratic Republic");
  EXPECT_EQ(CountryName("RS"), "Serbia");
  EXPECT_EQ(CountryName("AX"), "\xc3\x85land Islands");
}

}  // namespace
}  // namespace zv::helpers
