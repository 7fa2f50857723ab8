/*
 * Encodes bytes as padded Base64 and decodes it strictly, one quantum of four digits at a time.
 */
#include "helpers/base64.h"

#include <array>
#include <cstdint>

namespace zv::helpers {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet. Bytes outside it get -1, "=" and line breaks included, so the decoder
// handles those before its lookup.
constexpr std::array<int8_t, 256> MakeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kTable = MakeTable();
}  // namespace

std::string EncodeBase64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs under two bytes.
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left gives two digits and "==", as "M" gives "TQ=="; two bytes give three digits and
  // "=".
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  int quad[4];
  int n = 0;
  // 0 before any "=", then the number of "=" in the closing quantum, and -1 once that quantum is
  // complete.
  int pad = 0;
  for (char c : text) {
    if (c == '\n' || c == '\r') continue;
    if (pad > 0) {
      // Only more padding may follow the first "=" inside the same quantum.
      if (c != '=' || n == 0) return std::nullopt;
      ++pad;
      ++n;
    } else if (c == '=') {
      // A single digit holds only 6 bits, less than a byte, so padding needs at least two digits
      // before it.
      if (n < 2) return std::nullopt;
      pad = 1;
      ++n;
    } else {
      int v = kTable[static_cast<unsigned char>(c)];
      if (v < 0) return std::nullopt;
      quad[n++] = v;
    }
    if (n == 4) {
      // "TWE=" has 3 data digits and gives the two bytes "Ma".
      int data = 4 - pad;
      uint32_t v = 0;
      for (int k = 0; k < data; ++k) v |= uint32_t(quad[k]) << (18 - 6 * k);
      out += char((v >> 16) & 0xff);
      if (data > 2) out += char((v >> 8) & 0xff);
      if (data > 3) out += char(v & 0xff);
      if (pad > 0) {
        n = 0;
        // Nothing but line breaks may follow the padding.
        pad = -1;
        continue;
      }
      n = 0;
    }
    if (pad == -1) return std::nullopt;
  }
  if (n != 0) return std::nullopt;
  return out;
}

}  // namespace zv::helpers
