// Feeds arbitrary text to the explorer's display helpers, which show carrier
// answers and exchanges: the readable form, the JSON re-printing and cutting,
// the Base64 search in XML and JSON, and the image and document snippets.
// The first byte picks the cut length of TruncateJSONValues.
//
// Checked on every input: PrettyPrint and TruncateJSONValues give at most
// kMaxShownText bytes; TruncateJSONValues gives "null" or an object, a JSON
// one when the text holds no escapes (keys are written as decoded) and was
// not cut; JsonPrettyprint gives the text back unchanged or as valid JSON; a
// snippet holds nothing of the text but Base64 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "helpers/display.h"
#include "fuzz/support/fail.h"
#include "helpers/log.h"

namespace {

bool IsJson(const std::string& text) {
  rapidjson::Document d;
  d.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !d.HasParseError();
}

bool Base64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=' || c == '\r' || c == '\n';
}

// The data URI's payload: between ";base64," and the closing quote.
void CheckSnippet(const std::string& s) {
  const size_t begin = s.find(";base64,");
  const size_t end = s.find('"', begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) zv::fuzz::Fail("a snippet without a data URI", s);
  for (size_t i = begin + 8; i < end; ++i)
    if (!Base64Char(s[i])) zv::fuzz::Fail("a snippet holds more than Base64", s);
  const std::string_view tail(s.data() + end, s.size() - end);
  if (tail != "\" target=\"blank\">View PDF</a></br>" && tail != "\" alt=\"\" class=\"img-responsive\" />")
    zv::fuzz::Fail("a snippet ends with something of the text", s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zv::log::Discard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cut = data[0] % 4 == 0 ? 0 : data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string shown = zv::helpers::PrettyPrint(text);
  if (shown.size() > zv::helpers::kMaxShownText) zv::fuzz::Fail("PrettyPrint gave more than the bound", shown);

  // Keys are written as decoded, not escaped: only a text without escapes
  // must come back as JSON, unless it was cut at the bound.
  const std::string truncated = zv::helpers::TruncateJSONValues(text, cut);
  if (truncated != "null" && !truncated.starts_with("{")) zv::fuzz::Fail("TruncateJSONValues gave no object", truncated);
  if (truncated.size() > zv::helpers::kMaxShownText)
    zv::fuzz::Fail("TruncateJSONValues gave more than the bound", truncated);
  const bool was_cut = zv::helpers::EndsWithNotShown(truncated);  // an object ends with "}"
  if (text.find('\\') == std::string_view::npos && truncated != "null" && !was_cut && !IsJson(truncated))
    zv::fuzz::Fail("TruncateJSONValues gave no JSON object", truncated);

  const std::string pretty = zv::helpers::JsonPrettyprint(text);
  if (pretty != text && !IsJson(pretty)) zv::fuzz::Fail("JsonPrettyprint gave neither the text nor JSON", pretty);
  if (pretty.size() > 2 * text.size() + 4096) zv::fuzz::Fail("JsonPrettyprint grew past its bound", pretty);

  (void)zv::helpers::ExtractStringsFromJSON(text);
  for (const std::string& s : zv::helpers::EmbededImagesFromXML(text)) CheckSnippet(s);
  for (const std::string& s : zv::helpers::EmbededImagesFromJSON(text)) CheckSnippet(s);
  const std::string direct = zv::helpers::embedImage(text);
  if (!direct.empty()) CheckSnippet(direct);
  return 0;
}
