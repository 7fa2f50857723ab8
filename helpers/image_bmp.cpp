// Windows bitmaps: uncompressed 1, 4 and 8-bit palette pictures, 16 and 32-bit
// pictures with or without bit-field masks, and 24-bit pictures, bottom-up or
// top-down, with the core (OS/2 1.x), info, V2, V3, V4 and V5 headers.
// Run-length compressed and embedded JPEG/PNG bitmaps are not read.
#include <array>
#include <cstring>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field pixel: its mask, shift and width.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Field(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // The channel scaled to 0..255.
  uint8_t Get(uint32_t px) const {
    if (bits == 0) return 0;
    const uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    const uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

std::optional<Image> DecodeBmp(std::string_view bytes, std::string* why) {
  auto fail = [&](const char* text) {
    if (why) *why = std::string("bmp: ") + text;
    return std::nullopt;
  };
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return fail("not a bitmap");
  const uint64_t pixel_offset = U32(d + 10);
  const uint32_t header = U32(d + 14);
  const uint8_t* h = d + 14;
  if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
    return fail("unsupported header");
  if (14 + uint64_t(header) > size) return fail("truncated header");

  int64_t width, height;
  uint32_t bpp, compression = kRgb, colours_used = 0;
  if (header == 12) {
    width = U16(h + 4);
    height = U16(h + 6);
    bpp = U16(h + 10);
  } else {
    width = S32(h + 4);
    height = S32(h + 8);
    bpp = U16(h + 14);
    compression = U32(h + 16);
    colours_used = U32(h + 32);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0) return fail("bad width");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return fail("unsupported bit depth");
  const bool masked = compression == kBitFields || compression == kAlphaBitFields;
  if (compression != kRgb && !(masked && (bpp == 16 || bpp == 32)))
    return fail("unsupported compression");
  if (!CheckSize(uint64_t(width), uint64_t(height), why)) return std::nullopt;

  // Channel layout of 16 and 32-bit pixels.
  Field red, green, blue, alpha;
  if (masked) {
    // Masks follow an info header, or are part of the longer headers.
    const uint64_t need = header == 40 ? 14 + 40 + (compression == kAlphaBitFields ? 16 : 12) : 14 + 52;
    if (need > size) return fail("truncated masks");
    const uint8_t* m = d + 14 + 40;
    red = Field(U32(m)), green = Field(U32(m + 4)), blue = Field(U32(m + 8));
    if (header >= 56 || compression == kAlphaBitFields) alpha = Field(U32(m + 12));
  } else if (bpp == 16) {
    red = Field(0x7C00), green = Field(0x03E0), blue = Field(0x001F);
  } else if (bpp == 32) {
    red = Field(0x00FF0000), green = Field(0x0000FF00), blue = Field(0x000000FF);
  }

  // Palette of 1, 4 and 8-bit pictures; missing entries are black.
  std::array<std::array<uint8_t, 3>, 256> palette{};
  if (bpp <= 8) {
    const uint32_t max = 1u << bpp;
    const uint32_t count = (colours_used == 0 || colours_used > max) ? max : colours_used;
    const uint32_t entry = header == 12 ? 3 : 4;
    uint64_t at = 14 + uint64_t(header);
    for (uint32_t i = 0; i < count; ++i, at += entry) {
      if (at + 3 > size || at + 3 > pixel_offset) break;
      palette[i] = {d[at + 2], d[at + 1], d[at]};
    }
  }

  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  if (pixel_offset > size || stride * uint64_t(height) > size - pixel_offset)
    return fail("truncated pixel data");

  Image img;
  Allocate(img, uint32_t(width), uint32_t(height));
  img.paletted = bpp <= 8;
  bool any_alpha = false;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = d + pixel_offset + stride * uint64_t(row);
    const int64_t y = top_down ? row : height - 1 - row;
    uint8_t* out = img.rgba.data() + uint64_t(y) * uint64_t(width) * 4;
    for (int64_t x = 0; x < width; ++x, out += 4) {
      out[3] = 255;
      switch (bpp) {
        case 1: case 4: case 8: {
          const uint64_t bit = uint64_t(x) * bpp;
          const uint32_t idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          std::memcpy(out, palette[idx].data(), 3);
          break;
        }
        case 24: {
          const uint8_t* p = src + x * 3;
          out[0] = p[2], out[1] = p[1], out[2] = p[0];
          break;
        }
        default: {
          const uint32_t px = bpp == 16 ? U16(src + x * 2) : U32(src + x * 4);
          out[0] = red.Get(px), out[1] = green.Get(px), out[2] = blue.Get(px);
          if (alpha.mask != 0) {
            out[3] = alpha.Get(px);
            any_alpha = any_alpha || out[3] != 0;
          }
        }
      }
    }
  }
  // Many writers declare an alpha mask and leave it zero: such a picture is
  // opaque, not invisible.
  if (alpha.mask != 0 && !any_alpha)
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace zv::helpers::image
