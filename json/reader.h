#pragma once
// Reading JSON into records by their field declarations:
//  1. a key matches the field whose key equals it, failing that the field whose
//     key equals it without regard to letter case;
//  2. keys that match no field are ignored;
//  3. null leaves a text, number or boolean as it was and empties a list;
//  4. a value of the wrong JSON type is a failure, but decoding goes on and
//     the first such failure is reported at the end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "json/fields.h"

namespace zv::json {

struct Node {
  const rapidjson::Value& v;
};

class Reader {
 public:
  // The first type mismatch met, as a message.
  const std::optional<std::string>& mismatch() const { return mismatch_; }

  void Mismatch(const Node& n, const char* into);
  void Push(std::string_view key) { path_.emplace_back(key); }
  void Pop() { path_.pop_back(); }

 private:
  std::optional<std::string> mismatch_;
  std::vector<std::string> path_;
};

// Name of a JSON value's type in messages ("string", "number", "object"...).
const char* JsonTypeName(const rapidjson::Value& v);

template <Record T>
struct KeyIndex {
  std::unordered_map<std::string, size_t> exact, folded;
  static const KeyIndex& Get() {
    static const KeyIndex idx = [] {
      KeyIndex k;
      const auto& fields = T::JsonFields();
      for (size_t i = 0; i < fields.size(); ++i) {
        std::string key(fields[i].key);
        k.exact.emplace(key, i);
        std::string low;
        for (char c : key) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        k.folded.emplace(low, i);  // the first field of that spelling wins
      }
      return k;
    }();
    return idx;
  }
};

template <Record T>
void ReadRecord(T& rec, const Node& n, Reader& r) {
  if (n.v.IsNull()) return;
  if (!n.v.IsObject()) {
    r.Mismatch(n, "object");
    return;
  }
  const auto& idx = KeyIndex<T>::Get();
  const auto& fields = T::JsonFields();
  for (auto it = n.v.MemberBegin(); it != n.v.MemberEnd(); ++it) {
    std::string key(it->name.GetString(), it->name.GetStringLength());
    size_t found = SIZE_MAX;
    if (auto e = idx.exact.find(key); e != idx.exact.end()) {
      found = e->second;
    } else {
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (auto f = idx.folded.find(key); f != idx.folded.end()) found = f->second;
    }
    if (found == SIZE_MAX) continue;
    r.Push(fields[found].key);
    fields[found].read(rec, Node{it->value}, r);
    r.Pop();
  }
}

template <class V>
void ReadValue(V& out, const Node& n, Reader& r) {
  const auto& v = n.v;
  if constexpr (std::is_same_v<V, std::string>) {
    if (v.IsNull()) return;
    if (!v.IsString()) return r.Mismatch(n, "string");
    out.assign(v.GetString(), v.GetStringLength());
  } else if constexpr (std::is_same_v<V, bool>) {
    if (v.IsNull()) return;
    if (!v.IsBool()) return r.Mismatch(n, "bool");
    out = v.GetBool();
  } else if constexpr (std::is_same_v<V, int64_t>) {
    if (v.IsNull()) return;
    if (!v.IsInt64()) return r.Mismatch(n, "int64");
    out = v.GetInt64();
  } else if constexpr (std::is_same_v<V, double>) {
    if (v.IsNull()) return;
    if (!v.IsNumber()) return r.Mismatch(n, "float64");
    out = v.GetDouble();
  } else if constexpr (std::is_same_v<V, AnyData>) {
    // Records of any type are written only, never read.
  } else if constexpr (requires { typename V::value_type; out.has_value(); out.emplace(); }) {
    if (v.IsNull()) {
      out.reset();
      return;
    }
    ReadValue(out.emplace(), n, r);
  } else if constexpr (requires { out.clear(); out.emplace_back(); }) {
    if (v.IsNull()) {
      out.clear();
      return;
    }
    if (!v.IsArray()) return r.Mismatch(n, "array");
    out.clear();
    for (auto& e : v.GetArray()) {
      ReadValue(out.emplace_back(), Node{e}, r);
    }
  } else {
    static_assert(Record<V>, "type has no JSON field declaration");
    ReadRecord(out, n, r);
  }
}

// Parses text and reads it into rec (over the values it already holds).
// Returns the failure message: a syntax error, or the first type mismatch.
template <Record T>
std::optional<std::string> Decode(std::string_view text, T& rec);

// Parsing alone; the message on a syntax error. Lone UTF-16 surrogates
// (\ud800 without its low half, or a low half alone) read as U+FFFD. A number
// without fraction or exponent that fits into 64 bits reads as an integer,
// any other as the nearest double (zero when too small for one); a number
// too large for a double is a syntax error.
std::optional<std::string> Parse(std::string_view text, rapidjson::Document& doc);

// The value of one JSON number token as the nearest double: zero of its
// sign when too small for one, nullopt when too large or not a number.
std::optional<double> NumberValue(std::string_view token);

// The text of one JSON string token (with its quotes), decoded as Parse
// decodes strings; nullopt when token is not exactly one string.
std::optional<std::string> DecodeString(std::string_view token);

// The failure of reading a value other than an object into a record.
std::string NotAnObject(const rapidjson::Value& v);

// Reads an already parsed document into rec; the first mismatch, if any.
template <Record T>
std::optional<std::string> DecodeParsed(const rapidjson::Document& doc, T& rec) {
  Reader r;
  if (!doc.IsObject() && !doc.IsNull()) return NotAnObject(doc);
  ReadRecord(rec, Node{doc}, r);
  return r.mismatch();
}

template <Record T>
std::optional<std::string> Decode(std::string_view text, T& rec) {
  rapidjson::Document doc;
  if (auto err = Parse(text, doc)) return err;
  return DecodeParsed(doc, rec);
}

}  // namespace zv::json
