// The Plan 9 colour map and Floyd-Steinberg reduction to it.
#include <algorithm>
#include <array>
#include <memory>
#include <cstring>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

// The Plan 9 colour map is built from four 2-bit values r, g, b and v: a
// 4x4x4 cube of hues (r, g, b in 0..3) each in four shades v (0..3). With
// den = max(r, g, b), the colour is
//   den == 0: the grey 17 * v on every channel (v = 0..3: 0x00 .. 0x33);
//   den  > 0: each channel c = x * 17 * (4 * den + v) / den for x in r, g, b,
// so the brightest channel is 17 * (4 * den + v) and the others keep their
// ratio to it. That gives 256 colours from black (0, 0, 0) to white
// (255, 255, 255), with the greys 0x00, 0x11, ... 0xff among them. Here the
// colour of (r, g, b, v) sits at index 64 r + 16 v + 4 g + b.
std::vector<uint8_t> BuildPlan9() {
  std::vector<uint8_t> map(256 * 3);
  for (int r = 0; r < 4; ++r)
    for (int v = 0; v < 4; ++v)
      for (int g = 0; g < 4; ++g)
        for (int b = 0; b < 4; ++b) {
          const int i = 64 * r + 16 * v + 4 * g + b;
          int den = r;
          if (g > den) den = g;
          if (b > den) den = b;
          uint8_t* c = &map[size_t(i) * 3];
          if (den == 0) {
            c[0] = c[1] = c[2] = static_cast<uint8_t>(17 * v);
          } else {
            const int num = 17 * (4 * den + v);
            c[0] = static_cast<uint8_t>(r * num / den);
            c[1] = static_cast<uint8_t>(g * num / den);
            c[2] = static_cast<uint8_t>(b * num / den);
          }
        }
  return map;
}

// Nearest palette entry by squared distance, remembered in a small
// direct-mapped cache: a label has few distinct colours even after the
// diffused error is added.
class Nearest {
 public:
  explicit Nearest(const std::vector<uint8_t>& map) : map_(map) { keys_.fill(kEmpty); }

  uint8_t Find(int r, int g, int b) {
    const uint32_t key = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    const uint32_t slot = (key * 2654435761u) >> (32 - kBits);
    if (keys_[slot] == key) return values_[slot];
    int best = 0;
    int bestd = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const uint8_t* c = &map_[size_t(i) * 3];
      const int dr = r - c[0], dg = g - c[1], db = b - c[2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestd) {
        bestd = d;
        best = i;
        if (d == 0) break;
      }
    }
    keys_[slot] = key;
    values_[slot] = static_cast<uint8_t>(best);
    return static_cast<uint8_t>(best);
  }

 private:
  static constexpr int kBits = 14;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  const std::vector<uint8_t>& map_;
  std::array<uint32_t, 1u << kBits> keys_;
  std::array<uint8_t, 1u << kBits> values_{};
};

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

const std::vector<uint8_t>& Plan9Palette() {
  static const std::vector<uint8_t> map = BuildPlan9();
  return map;
}

std::vector<uint8_t> DitherToPlan9(const uint8_t* rgb, uint32_t width, uint32_t height) {
  const auto& map = Plan9Palette();
  auto nearest = std::make_unique<Nearest>(map);
  std::vector<uint8_t> out(size_t{width} * height);
  // Errors carried to this row and the next, in sixteenths, one slot of
  // padding on each side so the neighbours need no bounds checks.
  std::vector<int> cur((size_t{width} + 2) * 3, 0), next((size_t{width} + 2) * 3, 0);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    const uint8_t* row = rgb + size_t{y} * width * 3;
    uint8_t* dst = out.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      int* e = &cur[(size_t{x} + 1) * 3];
      const int r = Clamp(row[x * 3 + 0] + (e[0] + 8) / 16);
      const int g = Clamp(row[x * 3 + 1] + (e[1] + 8) / 16);
      const int b = Clamp(row[x * 3 + 2] + (e[2] + 8) / 16);
      const uint8_t idx = nearest->Find(r, g, b);
      dst[x] = idx;
      const uint8_t* c = &map[size_t{idx} * 3];
      const int err[3] = {r - c[0], g - c[1], b - c[2]};
      if ((err[0] | err[1] | err[2]) == 0) continue;
      int* right = e + 3;
      int* below = &next[(size_t{x} + 1) * 3];
      for (int k = 0; k < 3; ++k) {
        right[k] += err[k] * 7;
        below[k - 3] += err[k] * 3;
        below[k] += err[k] * 5;
        below[k + 3] += err[k] * 1;
      }
    }
    std::swap(cur, next);
  }
  return out;
}

}  // namespace zv::helpers::image
