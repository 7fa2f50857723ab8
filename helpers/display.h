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

// Bounds of every text the page shows: indentation stops deepening past
// kMaxShownDepth levels, and a text longer than kMaxShownText is cut (see
// CutText).
inline constexpr size_t kMaxShownDepth = 64;
inline constexpr size_t kMaxShownText = 256u << 10;

// The mark that ends a cut text: "… [n bytes not shown]".
std::string NotShown(size_t n);
// True when text ends with a NotShown mark.
bool EndsWithNotShown(std::string_view text);

// text itself when it is at most limit bytes long; otherwise its first
// bytes (whole UTF-8 characters) followed by NotShown(the bytes left out),
// limit bytes in all (the mark alone when limit is smaller than it).
std::string CutText(std::string_view text, size_t limit = kMaxShownText);

// True for every character except '<'.
bool isNotAngleBracket(char c);

// Readable form of a text: the part from its first '<' re-indented as XML
// (prefixes and attributes dropped, character data of 500 bytes or more cut),
// or, when no XML comes out, TruncateJSONValues(text, 140). A text that was
// cut already (EndsWithNotShown) is shown the same way without its mark,
// what is not an object shown as it is, and ends with one mark counting the
// bytes cut before and here. Indentation and size are bounded as
// kMaxShownDepth and kMaxShownText say.
std::string PrettyPrint(std::string_view text);

// A JSON object re-printed with sorted keys, two blanks per level (up to
// kMaxShownDepth levels) and string values of n characters or more cut to n
// characters and "..." (n = 0: no cut), the whole cut as CutText does past
// kMaxShownText. Anything but an object gives "{}"; the text null gives
// "null".
std::string TruncateJSONValues(std::string_view text, size_t n);

// The JSON text re-indented by two blanks per level (up to kMaxShownDepth
// levels), members and values as written; a text that is not valid JSON, or
// that indenting would make longer than twice its size plus 4 KiB, comes
// back unchanged. Nothing is cut: the text is the request itself.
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
