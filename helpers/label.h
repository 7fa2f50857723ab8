#pragma once
// Label image and PDF conversions. None of them reports an error: each
// returns a defined value when it cannot convert (see each function). The
// "Try" forms say whether the conversion worked, for callers that must not
// lose a label.
#include <optional>
#include <string>
#include <string_view>

namespace zv::helpers {

// Base64 image -> Base64 PNG turned a quarter clockwise; input on failure.
std::string RotateBase64Image90(std::string_view base64);
// Base64 image -> Base64 PNG of the same picture; input on failure.
std::string ConvertToPng(std::string_view base64);
// Image bytes -> the input when portrait, else a GIF (landscape turned
// upright); empty on failure.
std::string RotateLandscape(std::string_view bytes);
// Base64 GIF label -> Base64 one-page A4 PDF; empty on failure.
std::string ImageToPDF(std::string_view base64);
// Base64 GIF label -> Base64 one-page 4 x 6 inch PDF; empty on failure.
std::string ImageTo4x6PDF(std::string_view base64);
// The same conversions; nullopt (and the reason) when they fail.
std::optional<std::string> TryImageToPDF(std::string_view base64, std::string* why = nullptr);
std::optional<std::string> TryImageTo4x6PDF(std::string_view base64, std::string* why = nullptr);

}  // namespace zv::helpers
