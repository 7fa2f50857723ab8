// The decoders, encoders, the quarter turn and the Plan 9 reduction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

#include "helpers/image_codec.h"
#include "tests/label/images.h"

namespace zv::labeltest {
namespace {

namespace img = helpers::image;

// Two of the shapes have unequal sides, so swapped axes cannot go unnoticed. Widths of 60 and 90
// do not fill whole bytes at one bit per pixel: 60 pixels take seven and a half, which tests the
// padding at the end of a row.
struct Shape {
  const char* name;
  uint32_t w, h;
};
const Shape kShapes[] = {{"portrait", 60, 90}, {"landscape", 90, 60}, {"square", 64, 64}};

// One row ties a writer to what the decoder should make of its output. The kind of picture has to
// suit the format: with a tolerance of 0 each pixel must survive exactly, so a palette format
// needs a picture with few enough colours.
struct FormatCase {
  const char* name;
  img::Format format;
  Kind kind;
  std::function<std::string(const Image&)> write;
  double tolerance;  // mean channel difference allowed; 0: lossless
  bool paletted;  // what the decoder should report
};

// Grey pictures are expected to be reported as paletted, even from PNG and JPEG, which store them
// without a palette. 16-bit bitmaps get a tolerance because two bytes cannot hold three full 8-bit
// channels.
std::vector<FormatCase> Formats() {
  return {
      {"png_rgb", img::Format::kPng, Kind::kRgb, [](const Image& i) { return Png(i, PngForm::kRgb); }, 0, false},
      {"png_rgba", img::Format::kPng, Kind::kRgb, [](const Image& i) { return Png(i, PngForm::kRgba); }, 0, false},
      {"png_grey", img::Format::kPng, Kind::kGrey, [](const Image& i) { return Png(i, PngForm::kGrey); }, 0, true},
      {"png_palette", img::Format::kPng, Kind::kColour, [](const Image& i) { return Png(i, PngForm::kPalette); }, 0, true},
      {"gif", img::Format::kGif, Kind::kColour, [](const Image& i) { return Gif(i); }, 0, true},
      {"gif_interlaced", img::Format::kGif, Kind::kColour, [](const Image& i) { return Gif(i, true); }, 0, true},
      {"jpeg_rgb", img::Format::kJpeg, Kind::kRgb, [](const Image& i) { return Jpeg(i, false); }, 4, false},
      {"jpeg_grey", img::Format::kJpeg, Kind::kGrey, [](const Image& i) { return Jpeg(i, true); }, 2, true},
      {"tiff_g4", img::Format::kTiff, Kind::kBilevel, [](const Image& i) { return Tiff(i, TiffForm::kG4); }, 0, true},
      {"tiff_rgb_lzw", img::Format::kTiff, Kind::kRgb, [](const Image& i) { return Tiff(i, TiffForm::kRgbLzw); }, 0, false},
      {"tiff_palette", img::Format::kTiff, Kind::kColour, [](const Image& i) { return Tiff(i, TiffForm::kPalette); }, 0, true},
      {"bmp1", img::Format::kBmp, Kind::kBilevel, [](const Image& i) { return Bmp(i, 1); }, 0, true},
      {"bmp4", img::Format::kBmp, Kind::kColour, [](const Image& i) { return Bmp(i, 4); }, 0, true},
      {"bmp8", img::Format::kBmp, Kind::kColour, [](const Image& i) { return Bmp(i, 8); }, 0, true},
      {"bmp8_top_down", img::Format::kBmp, Kind::kColour, [](const Image& i) { return Bmp(i, 8, true); }, 0, true},
      {"bmp16", img::Format::kBmp, Kind::kRgb, [](const Image& i) { return Bmp(i, 16); }, 3, false},
      {"bmp24", img::Format::kBmp, Kind::kRgb, [](const Image& i) { return Bmp(i, 24); }, 0, false},
      {"bmp32", img::Format::kBmp, Kind::kRgb, [](const Image& i) { return Bmp(i, 32); }, 0, false},
  };
}

// Mean channel difference between two pictures of the same size.
double MeanDifference(const Image& a, const Image& b) {
  // The loop runs over the bytes of the first picture and indexes the second alike, so sizes must
  // be checked before the call. Alpha counts as a channel: an error of 4 in one channel of each
  // pixel gives a mean of 1. An empty picture would divide by zero.
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(a.rgba.size());
}

TEST(LabelDecode, EveryFormatAndShapeDecodesToItsPicture) {
  for (const auto& f : Formats())
    for (const auto& s : kShapes) {
      SCOPED_TRACE(std::string(f.name) + " " + s.name);
      // The drawn picture is both the input of the writer and the expected result, so a mismatch
      // may come from the writer as well as from the decoder.
      const Image want = Picture(s.w, s.h, f.kind);
      const std::string bytes = f.write(want);
      EXPECT_EQ(img::SniffFormat(bytes), f.format);
      std::string why;
      auto got = img::Decode(bytes, &why);
      ASSERT_TRUE(got) << why;
      // Wrong dimensions end the test here, because the comparisons below rely on both buffers
      // having the same length.
      ASSERT_EQ(got->width, s.w);
      ASSERT_EQ(got->height, s.h);
      EXPECT_EQ(got->paletted, f.paletted);
      if (f.tolerance == 0) {
        EXPECT_EQ(got->rgba, want.rgba);
      } else {
        EXPECT_LE(MeanDifference(*got, want), f.tolerance);
      }
      // The dark top-left corner survives every format, lossy ones too.
      EXPECT_LT(At(*got, 2, 2)[0], 40);
      // A point a third of the way in must be light. The wide gap between 40 and 200 leaves room
      // for JPEG loss but still catches inverted colours.
      EXPECT_GT(At(*got, s.w / 3, s.h / 3 + 1)[0], 200);
    }
}

TEST(LabelDecode, BitmapAlphaAndZeroAlphaMask) {
  Image pic = Picture(40, 30, Kind::kRgb);
  // One half-transparent pixel shows that stored alpha is used as it is and not forced to opaque.
  Set(pic, 5, 5, 10, 20, 30, 128);
  auto got = img::Decode(Bmp(pic, 32));
  ASSERT_TRUE(got);
  EXPECT_EQ(At(*got, 5, 5)[3], 128);
  EXPECT_EQ(got->rgba, pic.rgba);

  // A mask declared but every alpha byte zero: the writer meant opaque.
  for (size_t i = 3; i < pic.rgba.size(); i += 4) pic.rgba[i] = 0;
  // All alpha bytes are now zero, and the decoder is expected to give 255 instead, or the whole
  // picture would be invisible.
  got = img::Decode(Bmp(pic, 32));
  ASSERT_TRUE(got);
  EXPECT_EQ(At(*got, 5, 5)[3], 255);
  EXPECT_EQ(At(*got, 0, 0)[0], 255);  // red top row, visible
}

TEST(LabelDecode, DamagedFilesFailWithAMessage) {
  const Image pic = Picture(50, 40, Kind::kColour);
  const std::string files[] = {Png(pic, PngForm::kRgb), Gif(pic), Jpeg(pic, false), Tiff(pic, TiffForm::kPalette),
                               Bmp(pic, 8)};
  // The first four bytes, used as the trace, tell which format failed.
  for (const auto& whole : files) {
    SCOPED_TRACE(whole.substr(0, 4));
    // Cut off after the header: each decoder must notice the missing data.
    const std::string cut = whole.substr(0, whole.size() / 3);
    std::string why;
    EXPECT_FALSE(img::Decode(cut, &why));
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_FALSE(img::Decode("plain text, not a picture", &why));
  EXPECT_EQ(why, "image: unknown format");
  EXPECT_FALSE(img::Decode("", &why));
  // A bare signature is enough to look like a format but has no header behind it, so the decoder
  // must fail on the missing bytes.
  EXPECT_FALSE(img::Decode("GIF89a", &why));
  EXPECT_FALSE(img::Decode("BM", &why));
}

// Headers that claim a picture past the label limits are refused before
// any pixel memory is taken.
TEST(LabelDecode, OversizedHeadersAreRefused) {
  // Each case starts from a small valid file and changes only the size in its header, except for
  // the TIFF, which is built by hand. The pixel data stays tiny, so a refusal can only come from
  // the claimed size.
  const Image small = Picture(16, 16, Kind::kColour);
  std::vector<std::pair<std::string, std::string>> cases;
  // 20001 breaks the limit on one side. In the next case 10000 is allowed for a side, but the
  // product of 100 million pixels is not.
  cases.emplace_back("png side", PatchPngSize(Png(small, PngForm::kRgb), 20001, 16));
  cases.emplace_back("png pixels", PatchPngSize(Png(small, PngForm::kRgb), 10000, 10000));
  {
    std::string gif = Gif(small);  // logical screen size at bytes 6..9
    // GIF stores the low byte first: 0x30, 0x75 is 0x7530, or 30000.
    gif[6] = char(0x30), gif[7] = char(0x75), gif[8] = char(0x30), gif[9] = char(0x75);  // 30000 x 30000
    cases.emplace_back("gif screen", gif);
  }
  {
    std::string jpeg = Jpeg(small, false);
    // Finds the baseline frame header. Two length bytes and one precision byte follow the marker,
    // so the height is at +5 and the width at +7, high byte first: 0xEA60 is 60000.
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xEA), jpeg[sof + 6] = char(0x60);  // height 60000
    jpeg[sof + 7] = char(0xEA), jpeg[sof + 8] = char(0x60);  // width 60000
    cases.emplace_back("jpeg", jpeg);
  }
  {
    std::string bmp = Bmp(small, 24);
    std::string w, h;
    Put32(w, 10000), Put32(h, 10000);
    // In the bitmap header the width is at byte 18 and the height at byte 22, four bytes each with
    // the low byte first.
    bmp.replace(18, 4, w), bmp.replace(22, 4, h);
    cases.emplace_back("bmp", bmp);
  }
  {
    // A minimal little-endian TIFF whose one directory claims 50000 x 50000.
    std::string t("II*\0", 4);
    // The directory starts at byte 8, straight after this header.
    Put32(t, 8);
    // Pairs of tag and value type, matched by position with the values below; type 3 is a 16-bit
    // number and type 4 a 32-bit one. Tags 256 and 257 are width and height. TIFF wants the tags
    // in ascending order.
    const uint16_t entries[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {278, 4}, {279, 4}};
    const uint32_t values[] = {50000, 50000, 1, 4, 0, 200, 50000, 16};
    Put16(t, 8);
    for (int i = 0; i < 8; ++i) {
      Put16(t, entries[i][0]), Put16(t, entries[i][1]), Put32(t, 1);
      // The value field is four bytes wide whatever the type, so a 16-bit value goes first and two
      // zero bytes fill the rest.
      if (entries[i][1] == 3) Put16(t, values[i]), Put16(t, 0);
      else Put32(t, values[i]);
    }
    // A zero offset means that no further directory follows.
    Put32(t, 0);
    // So far the file has 8 + 2 + 8 * 12 + 4 = 110 bytes. Padding it to 256 puts the declared
    // strip, 16 bytes at offset 200, inside the file, so the size remains the reason to refuse it.
    t.append(256 - t.size(), '\0');
    cases.emplace_back("tiff", t);
  }
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(img::Decode(bytes, &why));
    // The message matters: a complaint about missing data would mean that the size was not checked
    // first.
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
  }
}

TEST(LabelDecode, SizeLimitsAreInclusive) {
  std::string why;
  EXPECT_TRUE(img::CheckSize(img::kMaxSide, 2, &why));
  // 40 million pixels with one side at 20000 are still accepted.
  EXPECT_TRUE(img::CheckSize(2000, 20000, &why));
  EXPECT_FALSE(img::CheckSize(img::kMaxSide + 1, 1, &why));
  EXPECT_FALSE(img::CheckSize(7000, 7000, &why));  // 49 million pixels
  // A side of zero is refused as well, not taken as an empty picture.
  EXPECT_FALSE(img::CheckSize(0, 10, &why));
  // A picture at the side limit still decodes.
  const Image wide = Picture(20000, 2, Kind::kBilevel);
  auto got = img::Decode(Gif(wide));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 20000u);
}

TEST(LabelDecode, GifWithTransparencyAndOffsetFrame) {
  // A 6 x 4 screen whose 2 x 2 picture at (3, 1) has a transparent entry.
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &err);
  GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 6, 4, 1, 0, map);
  // The first byte turns transparency on, the next two are a delay of zero, and the last names
  // palette entry 1 as the transparent one.
  const GifByteType control[4] = {0x01, 0, 0, 1};
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  // Position 3, 1 and size 2 x 2; without a colour map of its own the picture uses the one of the
  // screen.
  EGifPutImageDesc(gif, 3, 1, 2, 2, false, nullptr);
  // Entry 0 is red and entry 1 is blue but transparent, so the first row puts red at (3, 1) and a
  // clear pixel at (4, 1).
  GifPixelType row1[2] = {0, 1}, row2[2] = {1, 0};
  EGifPutLine(gif, row1, 2);
  EGifPutLine(gif, row2, 2);
  GifFreeMapObject(map);
  // Closing writes the end of the file, so the bytes in out are complete only after this.
  ASSERT_EQ(EGifCloseFile(gif, &err), GIF_OK);

  auto got = img::Decode(out);
  ASSERT_TRUE(got);
  // The result has the size of the screen, not of the smaller picture placed on it.
  EXPECT_EQ(got->width, 6u);
  EXPECT_EQ(got->height, 4u);
  EXPECT_EQ(At(*got, 0, 0)[3], 0);   // outside the picture
  EXPECT_EQ(At(*got, 3, 1)[0], 255);  // red
  EXPECT_EQ(At(*got, 3, 1)[3], 255);
  EXPECT_EQ(At(*got, 4, 1)[3], 0);    // the transparent entry

  // Re-encoded, the transparent pixels stay transparent.
  auto again = img::EncodeGif(*got);
  ASSERT_TRUE(again);
  auto back = img::Decode(*again);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, got->rgba);
}

TEST(LabelRotate, TopRowBecomesRightmostColumn) {
  const Image pic = Picture(200, 100, Kind::kRgb);
  const Image turned = img::RotateClockwise(pic);
  ASSERT_EQ(turned.width, 100u);
  ASSERT_EQ(turned.height, 200u);
  // A pixel at (x, y) must land at (height - 1 - y, x). With a height of 100, the top-left corner
  // (0, 0) goes to (99, 0) and the top-right corner (199, 0) to (99, 199), so the top row runs
  // down the right edge.
  for (uint32_t y = 0; y < pic.height; ++y)
    for (uint32_t x = 0; x < pic.width; ++x)
      ASSERT_EQ(0, std::memcmp(At(pic, x, y), At(turned, pic.height - 1 - y, x), 4)) << x << "," << y;
  // Four turns give the picture back.
  EXPECT_EQ(img::RotateClockwise(img::RotateClockwise(img::RotateClockwise(turned))).rgba, pic.rgba);
}

TEST(LabelEncode, PngKeepsPixelsInEveryLayout) {
  Image translucent = Picture(33, 21, Kind::kRgb);
  Set(translucent, 1, 1, 9, 8, 7, 100);
  // The three pictures differ in what a file must hold for them: grey alone, full colour, and
  // colour with alpha. Whatever layout the encoder picks, no pixel may change.
  for (const Image& pic : {Picture(33, 21, Kind::kGrey), Picture(33, 21, Kind::kRgb), translucent}) {
    auto png = img::EncodePng(pic);
    ASSERT_TRUE(png);
    auto back = img::DecodePng(*png, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, pic.rgba);
  }
}

TEST(LabelEncode, GifKeepsAPaletteAndReducesTheRest) {
  // The colours of this picture fit into a palette, so it must come back exactly, without
  // dithering.
  const Image few = Picture(70, 50, Kind::kColour);
  auto gif = img::EncodeGif(few);
  ASSERT_TRUE(gif);
  auto back = img::Decode(*gif);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, few.rgba);

  // An 8-bit grey picture keeps its greys exactly (they fit a palette).
  const Image grey = Picture(70, 50, Kind::kGrey);
  back = img::Decode(*img::EncodeGif(grey));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, grey.rgba);

  // A full-colour picture comes back in Plan 9 colours only.
  const Image many = Picture(70, 50, Kind::kRgb);
  back = img::Decode(*img::EncodeGif(many));
  ASSERT_TRUE(back);
  std::set<uint32_t> plan9;
  const auto& map = img::Plan9Palette();
  // Packs each colour into one number, red highest, so that it can be looked up in a set: 0x88,
  // 0x44, 0x00 becomes 0x884400.
  for (int i = 0; i < 256; ++i) plan9.insert((uint32_t(map[i * 3]) << 16) | (map[i * 3 + 1] << 8) | map[i * 3 + 2]);
  // Steps over four bytes per pixel but looks at the first three, as the palette has no alpha.
  for (size_t i = 0; i < back->rgba.size(); i += 4) {
    const uint8_t* p = &back->rgba[i];
    ASSERT_TRUE(plan9.count((uint32_t(p[0]) << 16) | (p[1] << 8) | p[2]));
  }
  // Black and white are in the palette: the text-like parts stay exact.
  EXPECT_EQ(0, std::memcmp(At(*back, 2, 2), At(many, 2, 2), 4));
  EXPECT_EQ(0, std::memcmp(At(*back, 0, 0), At(many, 0, 0), 4));
}

TEST(LabelPlan9, PaletteHasTheStandardColours) {
  const auto& map = img::Plan9Palette();
  ASSERT_EQ(map.size(), 256u * 3);
  std::set<uint32_t> colours;
  for (int i = 0; i < 256; ++i) colours.insert((uint32_t(map[i * 3]) << 16) | (map[i * 3 + 1] << 8) | map[i * 3 + 2]);
  // The set drops duplicates, so this proves that no palette entry is repeated.
  EXPECT_EQ(colours.size(), 256u);
  // Steps through the sixteen greys from 0x000000 over 0x111111 to 0xFFFFFF.
  for (uint32_t g = 0; g <= 255; g += 0x11) EXPECT_TRUE(colours.count(g << 16 | g << 8 | g)) << g;
  for (uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x000044u, 0x00DDDDu, 0x884400u}) EXPECT_TRUE(colours.count(c)) << c;
}

TEST(LabelPlan9, ErrorDiffusionKeepsTheAverageColour) {
  // A flat colour not in the palette: each dithered pixel is a palette
  // colour, and the average over the area stays close to the original.
  const uint32_t w = 64, h = 64;
  const uint8_t want[3] = {100, 150, 210};
  std::vector<uint8_t> rgb;
  for (uint32_t i = 0; i < w * h; ++i) rgb.insert(rgb.end(), want, want + 3);
  // The input has three bytes per pixel without alpha, and the result is one palette index per
  // pixel.
  const auto idx = img::DitherToPlan9(rgb.data(), w, h);
  const auto& map = img::Plan9Palette();
  double sum[3] = {0, 0, 0};
  std::set<uint8_t> used(idx.begin(), idx.end());
  // An index has to be multiplied by three to find its colour in the flat palette.
  for (uint8_t i : idx)
    for (int c = 0; c < 3; ++c) sum[c] += map[i * 3 + c];
  // Dividing the sum by the 4096 pixels gives the mean of the channel, which may be off by at most
  // 2 of 255 levels; some error is lost at the borders.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / (w * h), want[c], 2.0) << c;
  EXPECT_GT(used.size(), 1u);  // diffused, not the single nearest colour

  // A palette colour needs no diffusion.
  std::vector<uint8_t> exact(w * h * 3);
  // This is 0x884400, which the palette test above shows to be an entry. Its error is zero, so
  // nothing spreads to the neighbours and a single index is used throughout.
  for (size_t i = 0; i < exact.size(); i += 3) exact[i] = 0x88, exact[i + 1] = 0x44, exact[i + 2] = 0;
  const auto same = img::DitherToPlan9(exact.data(), w, h);
  EXPECT_EQ(std::set<uint8_t>(same.begin(), same.end()).size(), 1u);
}

}  // namespace
}  // namespace zv::labeltest
