#pragma once
// UTF-8 decoding and encoding of single code points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::helpers {

// Decodes the code point at s[i]; returns its length in bytes, or 0 for an
// invalid sequence (overlong forms, surrogates and values past U+10FFFF
// included), in which case cp is U+FFFD and one byte is to be skipped.
size_t DecodeUTF8(std::string_view s, size_t i, uint32_t& cp);

// Appends the UTF-8 form of a code point.
void AppendUTF8(std::string& out, uint32_t cp);

}  // namespace zv::helpers
