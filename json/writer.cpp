/*
 * Builds JSON text in one string while the caller issues calls in document order. Keys, values and
 * opening brackets go through BeforeValue, which places commas, line feeds and indentation from a
 * stack of entry counts, one per open container; Key sets a flag so that the next value stays on
 * its line. An End call needs a container that is still open, since it pops that stack. Strings
 * pass through AppendQuoted and decimals through FormatDecimal; a decimal that is not finite
 * records an error but leaves the text well formed.
 */
#include "json/writer.h"

#include <charconv>
#include <cstring>

namespace zv::json {

void Writer::BeforeValue() {
  // In an object the key is the counted entry, so its value only clears the flag.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  // The count before the increment decides: 0 gives no comma, 1 or more gives one.
  if (counts_.back()++ > 0) out_ += ',';
  if (!indent_.empty()) {
    out_ += '\n';
    for (size_t i = 0; i < counts_.size(); ++i) out_ += indent_;
  }
}

void Writer::BeginObject() {
  BeforeValue();
  out_ += '{';
  counts_.push_back(0);
}

void Writer::EndObject() {
  // Popped before indenting, so the closing brace lines up with the parent's depth. An empty
  // object stays "{}" on one line.
  int n = counts_.back();
  counts_.pop_back();
  if (n > 0 && !indent_.empty()) {
    out_ += '\n';
    for (size_t i = 0; i < counts_.size(); ++i) out_ += indent_;
  }
  out_ += '}';
}

void Writer::BeginArray() {
  BeforeValue();
  out_ += '[';
  counts_.push_back(0);
}

void Writer::EndArray() {
  int n = counts_.back();
  counts_.pop_back();
  if (n > 0 && !indent_.empty()) {
    out_ += '\n';
    for (size_t i = 0; i < counts_.size(); ++i) out_ += indent_;
  }
  out_ += ']';
}

void Writer::Key(std::string_view key) {
  BeforeValue();
  AppendQuoted(out_, key);
  out_ += indent_.empty() ? ":" : ": ";
  after_key_ = true;
}

void Writer::String(std::string_view s) {
  BeforeValue();
  AppendQuoted(out_, s);
}

void Writer::Int(int64_t v) {
  BeforeValue();
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::Double(double v) {
  BeforeValue();
  if (!std::isfinite(v)) {
    // The first such value is kept as the reason; Encode then drops the text.
    if (!error_) error_ = "unsupported value: " + std::string(std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf"));
    out_ += "null";
    return;
  }
  out_ += FormatDecimal(v);
}

void Writer::Bool(bool v) {
  BeforeValue();
  out_ += v ? "true" : "false";
}

void Writer::Null() {
  BeforeValue();
  out_ += "null";
}

void Writer::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
}

std::string FormatDecimal(double v) {
  char buf[64];
  double a = std::fabs(v);
  // Zero is below 1e-6 too, but must print as 0 and not in exponent form.
  bool exp = a != 0 && (a < 1e-6 || a >= 1e21);
  auto r = std::to_chars(buf, buf + sizeof buf, v, exp ? std::chars_format::scientific : std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (exp) {
    // e-07 -> e-7 (positive exponents keep their two digits: 1e+21)
    size_t n = s.size();
    // In "1e-07" n is 5, so the '0' at index 3 goes; "1e-10" has a '1' there and stays.
    if (n >= 4 && s[n - 4] == 'e' && s[n - 3] == '-' && s[n - 2] == '0') s.erase(n - 2, 1);
  }
  return s;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
size_t Utf8Len(std::string_view s, size_t i) {
  unsigned char c = s[i];
  size_t n = s.size() - i;
  // The bound is tested first, so a cut-off sequence is not read past its end.
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    unsigned char c1 = s[i + 1];
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 > 0x9F) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    unsigned char c1 = s[i + 1];
    // Below 0x90 is overlong; after 0xF4, above 0x8F lies beyond U+10FFFF.
    if (c == 0xF0 && c1 < 0x90) return 0;
    if (c == 0xF4 && c1 > 0x8F) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Copy the run of characters that need no escaping in one go.
    size_t run = i;
    while (run < s.size()) {
      unsigned char r = s[run];
      // Bytes from 0x80 end the run as well, because Utf8Len has to check them.
      if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\' || r == '<' || r == '>' || r == '&') break;
      ++run;
    }
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    unsigned char c = s[i];
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': case '>': case '&':
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
          break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    size_t len = Utf8Len(s, i);
    if (len == 0) {
      out += "\\ufffd";
      // One byte is skipped, so a valid character right after a stray byte survives.
      ++i;
      continue;
    }
    if (len == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out += '"';
}

}  // namespace zv::json
