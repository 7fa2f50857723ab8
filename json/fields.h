#pragma once
// Field declarations. Each record lists its fields once, in order, with the
// field's name, its JSON key and flags:
//
//   const json::Fields<Rate>& Rate::JsonFields() {
//     static const json::Fields<Rate> f = {
//         ZV_FIELD(Rate, Desc, "desc"),
//         ZV_FIELD_OMIT(Rate, NegotiatedRate, "negotiated_rate"), ...};
//     return f;
//   }
//
// The JSON reader, the JSON writer and the parameter-type listing all walk
// that one list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/value.h"

namespace zv::json {

class Writer;
class Reader;
struct Node;  // a parsed JSON value (reader.h)

enum FieldFlags : unsigned {
  kNone = 0,
  kOmitEmpty = 1,  // key left out when the value is 0, "", false or an empty list
};

template <class T>
concept Record = requires { T::JsonFields(); };

// Kind word of a field type, as the parameter-type listing shows it.
template <class V>
constexpr const char* KindOf() {
  if constexpr (std::is_same_v<V, std::string>) return "string";
  else if constexpr (std::is_same_v<V, bool>) return "bool";
  else if constexpr (std::is_same_v<V, int64_t>) return "int";
  else if constexpr (std::is_same_v<V, double>) return "float64";
  else if constexpr (requires(V v) { v.begin(); v.size(); }) return "slice";
  else if constexpr (std::is_same_v<V, std::optional<bool>>) return "ptr";
  else return "struct";
}

template <class T>
struct Field {
  std::string_view name;  // the record's field name (ShipCity)
  std::string_view key;   // the JSON key (ship_city)
  unsigned flags;
  const char* kind;
  void (*read)(T&, const Node&, Reader&);
  void (*write)(const T&, Writer&);
  bool (*empty)(const T&);
};

template <class T>
using Fields = std::vector<Field<T>>;

// Implemented in reader.h / writer.h.
template <class V>
void ReadValue(V& out, const Node& node, Reader& r);
template <class V>
void WriteValue(const V& v, Writer& w);
template <class V>
bool IsEmptyValue(const V& v);

template <auto M, class T, class V>
constexpr Field<T> MakeField(V T::*, std::string_view name, std::string_view key, unsigned flags) {
  return Field<T>{name,
                  key,
                  flags,
                  KindOf<V>(),
                  [](T& t, const Node& n, Reader& r) { ReadValue(t.*M, n, r); },
                  [](const T& t, Writer& w) { WriteValue(t.*M, w); },
                  [](const T& t) { return IsEmptyValue(t.*M); }};
}

}  // namespace zv::json

#define ZV_FIELD(T, name, key) ::zv::json::MakeField<&T::name>(&T::name, #name, key, ::zv::json::kNone)
#define ZV_FIELD_OMIT(T, name, key) \
  ::zv::json::MakeField<&T::name>(&T::name, #name, key, ::zv::json::kOmitEmpty)
