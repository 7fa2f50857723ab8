#pragma once
// Masking of credentials carried in URLs, for recorded exchanges and logs.
#include <string>
#include <string_view>

namespace zv::transport {

// The mask written in place of a credential.
inline constexpr std::string_view kMask = "****";

// The URL with the value of every query parameter named `param` (matched
// exactly, before or after percent-decoding of the name) replaced by "****".
// Empty values stay empty; the rest of the URL, the fragment included, is
// kept as it was.
std::string MaskQueryValue(std::string_view url, std::string_view param);

}  // namespace zv::transport
