#pragma once
// One-page PDF holding a GIF label, written with libharu.
#include <optional>
#include <string>
#include <string_view>

namespace zv::helpers::pdf {

// A portrait page and the resolution the label is placed at. Sizes are in
// PDF points (1/72 inch).
struct PageGeometry {
  double width_pt;
  double height_pt;
  double dots_per_inch;
};

// A4 (210 x 297 mm), the label at 180 dots per inch.
inline constexpr PageGeometry kA4{210.0 * 72.0 / 25.4, 297.0 * 72.0 / 25.4, 180.0};
// 4 x 6 inches, the label at 200 dots per inch.
inline constexpr PageGeometry k4x6{4.0 * 72.0, 6.0 * 72.0, 200.0};

// The PDF bytes of one page with the GIF label at its top-left corner, its
// size on the page its pixel size at the page's resolution (not scaled to
// fit), and Helvetica 11 pt selected. Fails (nullopt, and why) when the bytes
// are empty or not a readable GIF, or the writer reports an error.
std::optional<std::string> LabelPdf(std::string_view gif, const PageGeometry& page, std::string* why = nullptr);

}  // namespace zv::helpers::pdf
