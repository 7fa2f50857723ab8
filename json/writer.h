#pragma once
// A JSON writer that writes the gateway's response format: keys in record
// order, two blanks of indentation, "<", ">", "&", U+2028 and U+2029 escaped,
// invalid UTF-8 as U+FFFD, decimals in the shortest form that reads back.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/fields.h"
#include "json/value.h"

namespace zv::json {

class Writer {
 public:
  // indent empty: compact output (no blanks, no line feeds).
  explicit Writer(std::string indent = "  ") : indent_(std::move(indent)) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view s);
  void Int(int64_t v);
  void Double(double v);
  void Bool(bool v);
  void Null();
  // Inserts already-encoded JSON as one value.
  void Raw(std::string_view json);

  // False when a value could not be written (a decimal that is not finite).
  bool ok() const { return !error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }
  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void BeforeValue();
  std::string indent_;
  std::string out_;
  std::vector<int> counts_;  // entries written per open container
  bool after_key_ = false;
  std::optional<std::string> error_;
};

// Appends s as a JSON string (with quotes) using the rules above.
void AppendQuoted(std::string& out, std::string_view s);
// Shortest decimal text that reads back to v: plain from 1e-6 to below 1e21.
std::string FormatDecimal(double v);

// --- writing values by type -------------------------------------------------

template <Record T>
void WriteRecord(const T& rec, Writer& w) {
  w.BeginObject();
  for (const auto& f : T::JsonFields()) {
    if ((f.flags & kOmitEmpty) && f.empty(rec)) continue;
    w.Key(f.key);
    f.write(rec, w);
  }
  w.EndObject();
}

template <class V>
void WriteValue(const V& v, Writer& w) {
  if constexpr (std::is_same_v<V, std::string>) {
    w.String(v);
  } else if constexpr (std::is_same_v<V, bool>) {
    w.Bool(v);
  } else if constexpr (std::is_integral_v<V>) {
    w.Int(static_cast<int64_t>(v));
  } else if constexpr (std::is_floating_point_v<V>) {
    w.Double(v);
  } else if constexpr (std::is_same_v<V, AnyData>) {
    v.Write(w);
  } else if constexpr (requires { v.present(); v.items(); }) {
    if (!v.present()) {
      w.Null();
      return;
    }
    w.BeginArray();
    for (const auto& e : v) WriteValue(e, w);
    w.EndArray();
  } else if constexpr (requires { typename V::value_type; v.has_value(); }) {
    if (!v.has_value()) w.Null();
    else WriteValue(*v, w);
  } else if constexpr (requires { v.begin(); v.size(); }) {
    // A plain vector: an empty one counts as never filled.
    if (v.empty()) {
      w.Null();
      return;
    }
    w.BeginArray();
    for (const auto& e : v) WriteValue(e, w);
    w.EndArray();
  } else {
    static_assert(Record<V>, "type has no JSON field declaration");
    WriteRecord(v, w);
  }
}

template <class V>
bool IsEmptyValue(const V& v) {
  if constexpr (std::is_same_v<V, std::string>) return v.empty();
  else if constexpr (std::is_same_v<V, bool>) return !v;
  else if constexpr (std::is_arithmetic_v<V>) return v == 0;
  else if constexpr (requires { v.has_value(); typename V::value_type; }) return !v.has_value();
  else if constexpr (requires { v.empty(); }) return v.empty();
  else return false;
}

template <class T>
void AnyData::WriteAs(Writer& w, const void* p) {
  WriteValue(*static_cast<const T*>(p), w);
}

inline void AnyData::Write(Writer& w) const {
  if (!ptr_) w.Null();
  else write_(w, ptr_.get());
}

// Encodes any value; nullopt plus the reason when it cannot be encoded.
template <class V>
std::optional<std::string> Encode(const V& v, std::string* why = nullptr, std::string indent = "  ") {
  Writer w(std::move(indent));
  WriteValue(v, w);
  if (!w.ok()) {
    if (why) *why = *w.error();
    return std::nullopt;
  }
  return w.take();
}

}  // namespace zv::json
