#pragma once
// Display helpers of the request explorer: they turn the texts the page shows
// (responses, carrier exchanges) into something readable, find Base64 labels
// and documents in them and make HTML snippets of those. None of them reports
// an error to its caller.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/fields.h"

namespace zv::helpers {

// True for every character except '<'.
bool isNotAngleBracket(char c);

// Readable form of a text: the part from its first '<' re-indented as XML
// (prefixes and attributes dropped, character data of 500 bytes or more cut),
// or, when no XML comes out, TruncateJSONValues(text, 140).
std::string PrettyPrint(std::string_view text);

// A JSON object re-printed with sorted keys, two blanks per level and string
// values of n characters or more cut to n characters and "..." (n = 0: no
// cut). Anything but an object gives "{}"; the text null gives "null".
std::string TruncateJSONValues(std::string_view text, size_t n);

// The JSON text re-indented by two blanks, members and values as written; a
// text that is not valid JSON comes back unchanged.
std::string JsonPrettyprint(std::string_view text);

// Character data of an XML text that is Base64, in document order (reads at
// most kMaxXmlTokens tokens; stops at the first token it cannot read).
std::vector<std::string> ExtractBase64(std::string_view text);

// Every string token of a JSON text, keys included, in order (reads at most
// kMaxJsonTokens tokens; stops at the first error).
std::vector<std::string> ExtractStringsFromJSON(std::string_view text);

// The strings of ExtractStringsFromJSON that are Base64.
std::vector<std::string> ExtractBase64FromJSON(std::string_view text);

// An HTML snippet showing a Base64 PDF (link) or PNG, GIF or JPEG image
// (inline); the empty text for anything else. The snippet holds only the
// validated Base64 text and a fixed media type.
std::string embedImage(std::string_view base64);

// Non-empty snippets of embedImage over ExtractBase64 / ExtractBase64FromJSON.
std::vector<std::string> EmbededImagesFromXML(std::string_view text);
std::vector<std::string> EmbededImagesFromJSON(std::string_view text);

inline constexpr size_t kMaxXmlTokens = 95000;
inline constexpr size_t kMaxJsonTokens = 5000;
inline constexpr size_t kMaxXmlCharData = 500;
inline constexpr size_t kMaxJsonString = 140;

// Adds every field of the record under its declared name with its kind word
// ("string", "bool", "int", "float64", "slice"), replacing entries of the
// same name, and returns the map.
template <json::Record T>
std::map<std::string, std::string>& GetFieldTypesFromStruct(const T&, std::map<std::string, std::string>& types) {
  for (const auto& field : T::JsonFields()) types[std::string(field.name)] = field.kind;
  return types;
}

}  // namespace zv::helpers
