#include "json/reader.h"

#include <rapidjson/error/en.h>

namespace zv::json {

namespace {
// Deeper nesting than this is refused before parsing.
constexpr int kMaxDepth = 1000;

bool TooDeep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}
}  // namespace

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

void Reader::Mismatch(const Node& n, const char* into) {
  if (mismatch_) return;
  std::string path;
  for (const auto& p : path_) {
    if (!path.empty()) path += '.';
    path += p;
  }
  std::string what = JsonTypeName(n.v);
  if (n.v.IsNumber() && !n.v.IsInt64()) what = "number with a fraction or exponent";
  mismatch_ = "cannot unmarshal " + what + " into field " + (path.empty() ? "(root)" : path) + " of type " + into;
}

std::optional<std::string> Parse(std::string_view text, rapidjson::Document& doc) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return std::string("unexpected end of JSON input");
  if (TooDeep(text)) return std::string("exceeded max depth");
  doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    if (doc.GetParseError() == rapidjson::kParseErrorValueInvalid && doc.GetErrorOffset() >= text.size())
      return std::string("unexpected end of JSON input");
    return std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " (at offset " +
           std::to_string(doc.GetErrorOffset()) + ")";
  }
  return std::nullopt;
}

}  // namespace zv::json
