#pragma once
// Standard Base64 (RFC 4648 alphabet with + and /, padded with =).
#include <optional>
#include <string>
#include <string_view>

namespace zv::helpers {

std::string EncodeBase64(std::string_view bytes);
// Strict decoding: the length must be completed by "=" to a multiple of four;
// line feeds and carriage returns anywhere are skipped; any other character
// outside the alphabet, or missing padding, fails.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace zv::helpers
