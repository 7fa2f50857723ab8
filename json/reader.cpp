#include "json/reader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace zv::json {

namespace {
// Deeper nesting than this is refused before parsing.
constexpr int kMaxDepth = 1000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the four hexadecimal digits at s, or -1.
int Hex4(const char* s) {
  int v = 0;
  for (int k = 0; k < 4; ++k) {
    int d = HexDigit(s[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// One pass over the text before parsing: false when it nests deeper than
// kMaxDepth. Inside strings, an escaped UTF-16 surrogate that is not part of
// a high-low pair is rewritten as \ufffd (same length, so error offsets stay
// true), so that every lone surrogate reads as U+FFFD. buf ends with a NUL.
bool Prepare(std::string& buf) {
  int depth = 0;
  bool in_string = false;
  const size_t n = buf.size();
  char* s = buf.data();
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\') {
        if (i + 5 < n && s[i + 1] == 'u') {
          int unit = Hex4(s + i + 2);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = i + 11 < n && s[i + 6] == '\\' && s[i + 7] == 'u' ? Hex4(s + i + 8) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
              i += 11;
              continue;
            }
          }
          if (unit >= 0xD800 && unit <= 0xDFFF) s[i + 2] = 'f', s[i + 3] = 'f', s[i + 4] = 'f', s[i + 5] = 'd';
          if (unit >= 0) {
            i += 5;
            continue;
          }
        }
        ++i;
      }
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// The power of ten of the first significant digit of a JSON number token
// (exponent included); 0 for a token without one.
int64_t DecimalMagnitude(std::string_view t) {
  size_t i = t.starts_with('-') ? 1 : 0;
  int64_t int_digits = 0, first = -1, index = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++index, ++int_digits)
    if (first < 0 && t[i] != '0') first = index;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++index)
      if (first < 0 && t[i] != '0') first = index;
  if (first < 0) return 0;
  int64_t exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    for (; i < t.size(); ++i) exp = std::min<int64_t>(exp * 10 + (t[i] - '0'), int64_t{1} << 40);
    if (negative) exp = -exp;
  }
  return int_digits - 1 - first + exp;
}

// Builds the document from the reader's events. Numbers arrive as their
// token text and are converted here: integers that fit into 64 bits stay
// integers, every other number becomes the nearest double.
class Builder {
 public:
  explicit Builder(rapidjson::Document::AllocatorType& a) : alloc_(a) { stack_.reserve(64); }

  bool Null() { return Add(rapidjson::Value()); }
  bool Bool(bool b) { return Add(rapidjson::Value(b)); }
  bool Int(int i) { return Add(rapidjson::Value(i)); }
  bool Uint(unsigned u) { return Add(rapidjson::Value(u)); }
  bool Int64(int64_t i) { return Add(rapidjson::Value(i)); }
  bool Uint64(uint64_t u) { return Add(rapidjson::Value(u)); }
  bool Double(double d) { return Add(rapidjson::Value(d)); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const char* end = s + n;
    if (std::string_view(s, n).find_first_of(".eE") == std::string_view::npos) {
      int64_t i = 0;
      if (auto r = std::from_chars(s, end, i); r.ec == std::errc() && r.ptr == end) return Add(rapidjson::Value(i));
      uint64_t u = 0;
      if (auto r = std::from_chars(s, end, u); r.ec == std::errc() && r.ptr == end) return Add(rapidjson::Value(u));
    }
    const auto d = NumberValue(std::string_view(s, n));
    if (!d) {
      too_big_ = true;
      return false;
    }
    return Add(rapidjson::Value(*d));
  }
  bool String(const char* s, rapidjson::SizeType n, bool) { return Add(rapidjson::Value(s, n, alloc_)); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    stack_.emplace_back(s, n, alloc_);
    return true;
  }
  bool StartObject() { return true; }
  bool EndObject(rapidjson::SizeType members) {
    rapidjson::Value obj(rapidjson::kObjectType);
    const size_t base = stack_.size() - 2 * size_t{members};
    for (size_t k = base; k < stack_.size(); k += 2) obj.AddMember(stack_[k], stack_[k + 1], alloc_);
    stack_.resize(base);
    return Add(std::move(obj));
  }
  bool StartArray() { return true; }
  bool EndArray(rapidjson::SizeType elements) {
    rapidjson::Value arr(rapidjson::kArrayType);
    arr.Reserve(elements, alloc_);
    const size_t base = stack_.size() - elements;
    for (size_t k = base; k < stack_.size(); ++k) arr.PushBack(stack_[k], alloc_);
    stack_.resize(base);
    return Add(std::move(arr));
  }

  bool too_big() const { return too_big_; }
  rapidjson::Value& root() { return stack_.back(); }

 private:
  bool Add(rapidjson::Value v) {
    stack_.push_back(std::move(v));
    return true;
  }
  rapidjson::Document::AllocatorType& alloc_;
  std::vector<rapidjson::Value> stack_;
  bool too_big_ = false;
};

}  // namespace

std::optional<double> NumberValue(std::string_view token) {
  double v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (end != token.data() + token.size()) return std::nullopt;
  if (ec == std::errc()) return v;
  // Out of range: too small for a double reads as zero, too large is none.
  if (ec != std::errc::result_out_of_range || DecimalMagnitude(token) >= 0) return std::nullopt;
  return token.starts_with('-') ? -0.0 : 0.0;
}

const char* JsonTypeName(const rapidjson::Value& v) {
  switch (v.GetType()) {
    case rapidjson::kNullType: return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return "bool";
    case rapidjson::kObjectType: return "object";
    case rapidjson::kArrayType: return "array";
    case rapidjson::kStringType: return "string";
    case rapidjson::kNumberType: return "number";
  }
  return "value";
}

std::string NotAnObject(const rapidjson::Value& v) {
  return std::string("cannot unmarshal ") + JsonTypeName(v) + " into a value of type object";
}

void Reader::Mismatch(const Node& n, const char* into) {
  if (mismatch_) return;
  std::string path;
  for (const auto& p : path_) {
    if (!path.empty()) path += '.';
    path += p;
  }
  std::string what = JsonTypeName(n.v);
  if (n.v.IsNumber() && !n.v.IsInt64()) {
    const double d = n.v.GetDouble();
    // 2^63 and beyond, and as far below zero, cannot be an int64 however
    // the number is written.
    const bool beyond = n.v.IsUint64() || (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) >= 0x1p63);
    what = beyond ? "number outside the int64 range" : "number with a fraction or exponent";
  }
  mismatch_ = "cannot unmarshal " + what + " into field " + (path.empty() ? "(root)" : path) + " of type " + into;
}

std::optional<std::string> Parse(std::string_view text, rapidjson::Document& doc) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::string("unexpected end of JSON input");
  // The text is parsed in place in a copy of its own: strings are decoded
  // there and numbers handed over as text (see Builder), so that the parser
  // needs no working stack and no number conversion of its own.
  std::string buf(text);
  if (!Prepare(buf)) return std::string("exceeded max depth");
  Builder builder(doc.GetAllocator());
  rapidjson::InsituStringStream in(buf.data());
  rapidjson::Reader reader;
  reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag>(in, builder);
  if (reader.HasParseError()) {
    rapidjson::ParseErrorCode code = reader.GetParseErrorCode();
    size_t offset = reader.GetErrorOffset();
    if (code == rapidjson::kParseErrorTermination && builder.too_big()) code = rapidjson::kParseErrorNumberTooBig;
    if (code == rapidjson::kParseErrorValueInvalid && offset >= text.size())
      return std::string("unexpected end of JSON input");
    return std::string(rapidjson::GetParseError_En(code)) + " (at offset " + std::to_string(offset) + ")";
  }
  // The parser takes a NUL byte for the end of the text (it stops there,
  // blanks after the value skipped); a value that ends before one has text
  // after it all the same.
  if (size_t end = in.Tell(); end < text.size()) {
    return std::string(rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)) +
           " (at offset " + std::to_string(end) + ")";
  }
  static_cast<rapidjson::Value&>(doc).Swap(builder.root());
  return std::nullopt;
}

std::optional<std::string> DecodeString(std::string_view token) {
  rapidjson::Document doc;
  if (Parse(token, doc) || !doc.IsString()) return std::nullopt;
  return std::string(doc.GetString(), doc.GetStringLength());
}

}  // namespace zv::json
