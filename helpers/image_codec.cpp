/*
 * Chooses a decoder by the leading bytes of a picture and supplies the shared pixel work: size
 * check, allocation, quarter turn and flattening on white. CheckSize has to come before Allocate,
 * which applies no limit of its own. The pixel functions index rgba from width and height alone,
 * so they need a buffer of width * height * 4 bytes, as Allocate leaves it.
 */
#include "helpers/image_codec.h"

#include <algorithm>
#include <cstring>

namespace zv::helpers::image {

Format SniffFormat(std::string_view b) {
  // substr shortens itself at the end of the input, so a text shorter than the mark just compares
  // unequal. The TIFF marks carry a length because they contain a zero byte, where a plain literal
  // would end.
  auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Format::kPng;
  if (starts("\xFF\xD8\xFF")) return Format::kJpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::kGif;
  if (starts("BM")) return Format::kBmp;
  // Classic and big TIFF, in either byte order.
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
      starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
    return Format::kTiff;
  return Format::kUnknown;
}

bool CheckSize(uint64_t width, uint64_t height, std::string* why) {
  // The sides are tested before the product, so width * height cannot wrap. 20000 x 2000 is
  // exactly the pixel limit and passes; 20000 x 2001 does not.
  const char* fault = nullptr;
  if (width == 0 || height == 0)
    fault = "image: empty picture";
  else if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    fault = "image: picture too large for a label";
  if (fault == nullptr) return true;
  if (why) {
    *why = fault;
    *why += " (" + std::to_string(width) + " x " + std::to_string(height) + ")";
  }
  return false;
}

void Allocate(Image& img, uint32_t width, uint32_t height) {
  img.width = width;
  img.height = height;
  // Widening the first factor makes the whole product size_t. assign also clears the pixels of a
  // reused Image.
  img.rgba.assign(size_t{width} * height * 4, 0);
}

std::optional<Image> Decode(std::string_view bytes, std::string* why) {
  switch (SniffFormat(bytes)) {
    case Format::kPng: return DecodePng(bytes, why);
    case Format::kJpeg: return DecodeJpeg(bytes, why);
    case Format::kGif: return DecodeGif(bytes, why);
    case Format::kBmp: return DecodeBmp(bytes, why);
    case Format::kTiff: return DecodeTiff(bytes, why);
    case Format::kUnknown: break;
  }
  if (why) *why = "image: unknown format";
  return std::nullopt;
}

Image RotateClockwise(const Image& src) {
  Image dst;
  dst.paletted = src.paletted;
  const uint32_t w = src.width, h = src.height;
  // The sides are swapped. In a picture 3 wide and 2 high, pixel (0, 0) goes to (1, 0) and (2, 1)
  // goes to (0, 2).
  Allocate(dst, h, w);
  // Source pixel (x, y) goes to (h - 1 - y, x). Square tiles keep both the
  // reads and the writes within a few cache lines.
  constexpr uint32_t kTile = 32;
  const auto* in = reinterpret_cast<const uint8_t*>(src.rgba.data());
  auto* out = dst.rgba.data();
  for (uint32_t ty = 0; ty < h; ty += kTile) {
    const uint32_t ey = std::min(h, ty + kTile);
    for (uint32_t tx = 0; tx < w; tx += kTile) {
      const uint32_t ex = std::min(w, tx + kTile);
      for (uint32_t y = ty; y < ey; ++y) {
        const uint8_t* row = in + (size_t{y} * w) * 4;
        const uint32_t nx = h - 1 - y;
        for (uint32_t x = tx; x < ex; ++x)
          std::memcpy(out + (size_t{x} * h + nx) * 4, row + size_t{x} * 4, 4);
      }
    }
  }
  return dst;
}

std::vector<uint8_t> FlattenOnWhite(const Image& img) {
  const size_t n = size_t{img.width} * img.height;
  std::vector<uint8_t> rgb(n * 3);
  const uint8_t* p = img.rgba.data();
  uint8_t* q = rgb.data();
  for (size_t i = 0; i < n; ++i, p += 4, q += 3) {
    const unsigned a = p[3];
    // A shortcut only: the formula below gives the same bytes for alpha 255. Black at alpha 128
    // becomes 127, and alpha 0 becomes white.
    if (a == 255) {
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
    } else {
      // c * a + 255 * (1 - a), rounded.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((p[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  return rgb;
}

}  // namespace zv::helpers::image
