/*
 * Percent-encodes and decodes text byte by byte, for URL paths, queries and form bodies. One
 * template does all the escaping, given the set of bytes to keep and the treatment of blanks. The
 * two decoders share the hex lookup and differ only on malformed escapes.
 */
#include "transport/url.h"

#include <cctype>

namespace zv::transport {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Unlike Unreserved, this keeps '*' and escapes '~', which becomes "%7E".
bool FormSafe(unsigned char c) { return std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_'; }

template <bool (*Keep)(unsigned char), bool kBlankIsPlus>
std::string Escape(std::string_view v) {
  std::string out;
  out.reserve(v.size() * 3 / 2);
  // Bytes are taken as unsigned: a negative char would be invalid for isalnum and would index
  // outside kHex.
  for (unsigned char c : v) {
    if (Keep(c)) out += static_cast<char>(c);
    else if (kBlankIsPlus && c == ' ') out += '+';
    else AppendEscaped(out, c);
  }
  return out;
}

}  // namespace

std::string PathEscape(std::string_view v) { return Escape<Unreserved, false>(v); }
std::string QueryEscape(std::string_view v) { return Escape<Unreserved, true>(v); }
std::string FormEncode(std::string_view v) { return Escape<FormSafe, true>(v); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> QueryUnescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out += ' ';
    } else if (v[i] == '%') {
      // Two characters must follow the '%': for "%4", i + 2 equals the size 2, so decoding fails
      // before reading past the end.
      if (i + 2 >= v.size()) return std::nullopt;
      const int hi = HexValue(v[i + 1]), lo = HexValue(v[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Never fails: a '%' without two hex digits is kept and scanning goes on with the next character,
// so "%4G+" gives "%4G ".
std::string QueryUnescapeLenient(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out += ' ';
    } else if (v[i] == '%' && i + 2 < v.size() && HexValue(v[i + 1]) >= 0 && HexValue(v[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(v[i + 1]) * 16 + HexValue(v[i + 2]));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

}  // namespace zv::transport
