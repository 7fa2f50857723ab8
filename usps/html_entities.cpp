#include "usps/html_entities.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "helpers/utf8.h"

namespace zv::usps {
namespace {

struct NamedReference {
  std::string_view name;  // without ";"
  char32_t first;
  char32_t second;        // 0 when the reference stands for one code point
  bool legacy;            // also recognised without ";"
};

constexpr NamedReference kReferences[] = {
#include "usps/html_entities_table.inc"
};

// The longest name without ";" in the table ("middot", "plusmn"...).
constexpr size_t LongestLegacyName() {
  size_t n = 0;
  for (const auto& r : kReferences)
    if (r.legacy && r.name.size() > n) n = r.name.size();
  return n;
}
constexpr size_t kLongestLegacy = LongestLegacyName();

const NamedReference* Find(std::string_view name) {
  auto it = std::lower_bound(std::begin(kReferences), std::end(kReferences), name,
                             [](const NamedReference& r, std::string_view n) { return r.name < n; });
  if (it == std::end(kReferences) || it->name != name) return nullptr;
  return &*it;
}

// Code points 0x80 to 0x9F of a numeric reference, read as Windows-1252.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};


bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the reference that starts with the "&" at text[at]; returns the
// number of bytes it used (0 when there is no reference there).
size_t DecodeReference(std::string_view text, size_t at, std::string& out) {
  size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    size_t digits_from = i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
      int d = hex ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
      if (d < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      if (value > 0x10FFFF) value = 0x110000;  // stays out of range however long it goes on
    }
    if (i == digits_from) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    char32_t cp = value;
    if (cp >= 0x80 && cp <= 0x9F) cp = kWindows1252[cp - 0x80];
    else if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    helpers::AppendUTF8(out, cp);
    return i - at;
  }

  size_t name_from = i;
  while (i < text.size() && IsAlnum(text[i])) ++i;
  std::string_view name = text.substr(name_from, i - name_from);
  if (name.empty()) return 0;
  if (i < text.size() && text[i] == ';') {
    if (const NamedReference* r = Find(name)) {
      helpers::AppendUTF8(out, r->first);
      if (r->second) helpers::AppendUTF8(out, r->second);
      return i + 1 - at;
    }
  }
  // Without a ";" (or with a name the table lacks): the longest legacy name
  // the text starts with, as in "&notit;" -> "¬it;".
  for (size_t n = std::min(name.size(), kLongestLegacy); n >= 2; --n) {
    const NamedReference* r = Find(name.substr(0, n));
    if (r && r->legacy) {
      helpers::AppendUTF8(out, r->first);
      if (r->second) helpers::AppendUTF8(out, r->second);
      return 1 + n;
    }
  }
  return 0;
}

}  // namespace

std::string UnescapeHTML(std::string_view text) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, amp));
  size_t i = amp;
  while (i < text.size()) {
    if (text[i] != '&') {
      size_t next = text.find('&', i);
      if (next == std::string_view::npos) next = text.size();
      out.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    size_t used = DecodeReference(text, i, out);
    if (used == 0) {
      out += '&';
      ++i;
    } else {
      i += used;
    }
  }
  return out;
}

}  // namespace zv::usps
