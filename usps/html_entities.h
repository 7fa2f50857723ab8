#pragma once
// HTML character-reference decoding with the full HTML5 table of named
// references (generated into html_entities_table.inc).
#include <string>
#include <string_view>

namespace zv::usps {

// Decodes the character references of an HTML text as a browser does in
// text content: named references by the HTML5 list (the legacy names such
// as "&amp" also without ";", matched by the longest such prefix), decimal
// and hexadecimal references with or without ";" (0x80-0x9F read as
// Windows-1252, zero, surrogates and values beyond U+10FFFF as U+FFFD).
// Anything that is not a reference, such as a lone "&", is kept as it is.
std::string UnescapeHTML(std::string_view text);

}  // namespace zv::usps
