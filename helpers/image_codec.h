#pragma once
// Decoding and encoding of label images. Every decoder turns its format into
// one 8-bit RGBA picture (straight alpha, rows top to bottom) and checks the
// size the header declares against the label limits before it allocates the
// picture, so a small file that claims an enormous picture fails cleanly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::helpers::image {

// A decoded picture.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  // width * height pixels of R, G, B, A bytes; alpha is not premultiplied.
  std::vector<uint8_t> rgba;
  // True when the source held its colours in a palette of at most 256
  // entries (an indexed picture, or grey of at most 8 bits). The GIF encoder
  // then keeps those colours instead of reducing them to a fixed palette.
  bool paletted = false;
};

enum class Format { kUnknown, kPng, kJpeg, kGif, kBmp, kTiff };

// Largest label accepted: a label is at most a few thousand pixels a side.
inline constexpr uint64_t kMaxSide = 20000;
inline constexpr uint64_t kMaxPixels = 40'000'000;

// Format recognised by the leading bytes.
Format SniffFormat(std::string_view bytes);

// Checks a declared size against the limits; false (and why) when the size is
// zero or too large.
bool CheckSize(uint64_t width, uint64_t height, std::string* why);
// Allocates the picture of a checked size (all pixels transparent black).
void Allocate(Image& img, uint32_t width, uint32_t height);

// Decodes any of the supported formats, chosen by content. On failure returns
// nullopt and, when why is given, the decoder's message.
std::optional<Image> Decode(std::string_view bytes, std::string* why = nullptr);
std::optional<Image> DecodePng(std::string_view bytes, std::string* why);
std::optional<Image> DecodeJpeg(std::string_view bytes, std::string* why);
std::optional<Image> DecodeGif(std::string_view bytes, std::string* why);
std::optional<Image> DecodeBmp(std::string_view bytes, std::string* why);
std::optional<Image> DecodeTiff(std::string_view bytes, std::string* why);

// The picture turned a quarter clockwise: the top row becomes the rightmost
// column. The result has the same colours (and so stays paletted).
Image RotateClockwise(const Image& img);

// PNG of the picture (grey, RGB or RGBA, whichever holds it exactly).
std::optional<std::string> EncodePng(const Image& img, std::string* why = nullptr);
// GIF of the picture: a paletted picture keeps its colours (one transparent
// entry for fully transparent pixels); any other picture is reduced to the
// Plan 9 palette with Floyd-Steinberg error diffusion, over white.
std::optional<std::string> EncodeGif(const Image& img, std::string* why = nullptr);

// The 256 colours of the Plan 9 palette, as R, G, B triples.
const std::vector<uint8_t>& Plan9Palette();
// Indices into Plan9Palette() for an opaque RGB picture (3 bytes a pixel),
// with Floyd-Steinberg error diffusion.
std::vector<uint8_t> DitherToPlan9(const uint8_t* rgb, uint32_t width, uint32_t height);

// R, G, B bytes of the picture laid over white (for writers without alpha).
std::vector<uint8_t> FlattenOnWhite(const Image& img);

}  // namespace zv::helpers::image
