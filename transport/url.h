#pragma once
// Percent-escaping and unescaping of URL parts and form values.
#include <optional>
#include <string>
#include <string_view>

namespace zv::transport {

// Path-segment escaping: letters, digits and "-._~" stay, every other byte
// becomes %XX (upper-case hex).
std::string PathEscape(std::string_view v);

// Query-value escaping: letters, digits and "-._~" stay, a blank becomes
// "+", every other byte %XX.
std::string QueryEscape(std::string_view v);

// application/x-www-form-urlencoded serialisation of one value (WHATWG):
// letters, digits and "*-._" stay, a blank becomes "+", every other byte %XX.
std::string FormEncode(std::string_view v);

// The value of one hex digit (either case), or -1.
int HexValue(char c);

// Query decoding: "+" is a blank, %XX a byte; nullopt on a broken escape.
std::optional<std::string> QueryUnescape(std::string_view v);

// Lenient query decoding: as QueryUnescape, but a broken escape is kept as
// it was written.
std::string QueryUnescapeLenient(std::string_view v);

}  // namespace zv::transport
