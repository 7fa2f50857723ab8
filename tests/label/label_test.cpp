// The label conversions as the adapters call them: Base64 in, Base64 out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "helpers/base64.h"
#include "helpers/label.h"
#include "helpers/log.h"
#include "tests/label/images.h"

namespace zv::labeltest {
namespace {

namespace img = helpers::image;
using helpers::DecodeBase64;
using helpers::EncodeBase64;

// Throws rather than returning an empty picture; GoogleTest reports the exception as a failure of
// the calling test.
Image DecodeB64(const std::string& base64) {
  auto bytes = DecodeBase64(base64);
  if (!bytes) throw std::runtime_error("not base64");
  auto got = img::Decode(*bytes);
  if (!got) throw std::runtime_error("not an image");
  return *got;
}

// Alpha is compared too, so a decoder must give 255 for the opaque pictures drawn here.
bool SamePixels(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Inputs that no operation can convert: not Base64, and Base64 of bytes
// that are no picture (or a picture cut short).
std::vector<std::string> Unconvertible() {
  // This picture has 8 colours, so its colour table occupies bytes 13 to 36; cutting at 30 ends
  // the file inside the table.
  const std::string gif = Gif(Picture(40, 30, Kind::kColour));
  return {"", "not base64 at all!", "QUJD=ZZ", EncodeBase64("just some text"), EncodeBase64(gif.substr(0, 30)),
          EncodeBase64("\x89PNG\r\n\x1a\n garbage")};
}

TEST(LabelConvert, RotateBase64Image90TurnsAPngClockwise) {
  const Image pic = Picture(200, 100, Kind::kRgb);
  const std::string out = helpers::RotateBase64Image90(EncodeBase64(Png(pic, PngForm::kRgb)));
  auto bytes = DecodeBase64(out);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(img::SniffFormat(*bytes), img::Format::kPng);
  const Image turned = DecodeB64(out);
  // Sizes are asserted, not just expected, because the loop below reads column 99 and rows up to
  // 199 without a range check.
  ASSERT_EQ(turned.width, 100u);
  ASSERT_EQ(turned.height, 200u);
  // The former top row (red) is the rightmost column, read top to bottom.
  for (uint32_t x = 0; x < pic.width; ++x)
    ASSERT_EQ(0, std::memcmp(At(pic, x, 0), At(turned, 99, x), 4)) << x;
  EXPECT_TRUE(SamePixels(turned, img::RotateClockwise(pic)));
}

TEST(LabelConvert, RotateBase64Image90ReadsEveryFormat) {
  // Two colours survive all four formats exactly, including 1-bit TIFF and BMP, so the decoded
  // pixels can be compared for equality.
  const Image pic = Picture(30, 20, Kind::kBilevel);
  for (const std::string& file : {Gif(pic), Tiff(pic, TiffForm::kG4), Bmp(pic, 1), Png(pic, PngForm::kGrey)}) {
    const Image turned = DecodeB64(helpers::RotateBase64Image90(EncodeBase64(file)));
    EXPECT_TRUE(SamePixels(turned, img::RotateClockwise(pic)));
  }
}

TEST(LabelConvert, ConvertToPngKeepsSizeAndPixels) {
  struct Case {
    const char* name;
    Image pic;
    std::string file;
  };
  // The odd sizes 81 and 57 leave partly filled bytes at the end of a 1-bit row: 57 pixels use 8
  // bytes with 7 spare bits.
  const Image colour = Picture(81, 57, Kind::kColour), bilevel = Picture(57, 81, Kind::kBilevel),
              rgb = Picture(64, 64, Kind::kRgb);
  // Each format is paired with a kind of picture it stores without loss; JPEG is absent because
  // its pixels would not match exactly.
  const Case cases[] = {{"gif", colour, Gif(colour)},          {"tiff g4", bilevel, Tiff(bilevel, TiffForm::kG4)},
                        {"bmp 24", rgb, Bmp(rgb, 24)},          {"png palette", colour, Png(colour, PngForm::kPalette)},
                        {"tiff lzw", rgb, Tiff(rgb, TiffForm::kRgbLzw)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = helpers::ConvertToPng(EncodeBase64(c.file));
    auto bytes = DecodeBase64(out);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(img::SniffFormat(*bytes), img::Format::kPng);
    EXPECT_TRUE(SamePixels(DecodeB64(out), c.pic));
  }
}

TEST(LabelConvert, WrappedBase64IsRead) {
  // Carriers often wrap Base64 at 76 characters with CR LF.
  const Image pic = Picture(90, 60, Kind::kColour);
  const std::string flat = EncodeBase64(Gif(pic));
  std::string wrapped;
  // The last piece may be shorter than 76 characters and also gets a line break, so trailing white
  // space is covered too.
  for (size_t i = 0; i < flat.size(); i += 76) wrapped += flat.substr(i, 76) + "\r\n";
  EXPECT_EQ(helpers::ConvertToPng(wrapped), helpers::ConvertToPng(flat));
  EXPECT_EQ(helpers::RotateBase64Image90(wrapped), helpers::RotateBase64Image90(flat));
  EXPECT_EQ(helpers::ImageTo4x6PDF(wrapped), helpers::ImageTo4x6PDF(flat));
  // The checks above compare results with each other; this one ties them to the picture itself.
  EXPECT_TRUE(SamePixels(DecodeB64(helpers::ConvertToPng(wrapped)), pic));
}

// On failure these two return their argument unchanged, unlike RotateLandscape, which returns an
// empty string.
TEST(LabelConvert, PngFormsGiveTheInputBackWhenTheyCannotConvert) {
  for (const auto& in : Unconvertible()) {
    SCOPED_TRACE(in);
    EXPECT_EQ(helpers::RotateBase64Image90(in), in);
    EXPECT_EQ(helpers::ConvertToPng(in), in);
  }
}

TEST(LabelConvert, RotateLandscapeKeepsAPortraitFileAsItIs) {
  // RotateLandscape takes and returns raw file bytes, not Base64. A picture taller than wide comes
  // back byte for byte, whatever its format, with no re-encoding.
  const Image pic = Picture(800, 1200, Kind::kColour);
  for (const std::string& file : {Gif(pic), Png(pic, PngForm::kRgb), Jpeg(pic, false)})
    EXPECT_EQ(helpers::RotateLandscape(file), file);
}

TEST(LabelConvert, RotateLandscapeTurnsALandscapeGifUpright) {
  const Image pic = Picture(1200, 800, Kind::kColour);
  const std::string out = helpers::RotateLandscape(Gif(pic));
  ASSERT_EQ(img::SniffFormat(out), img::Format::kGif);
  auto got = img::Decode(out);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 800u);
  EXPECT_EQ(got->height, 1200u);
  // A palette picture keeps its colours exactly.
  EXPECT_TRUE(SamePixels(*got, img::RotateClockwise(pic)));
}

// Equal sides fall between the two cases: the file is not passed through as a portrait one is, but
// rewritten as a GIF with its orientation kept.
TEST(LabelConvert, RotateLandscapeReencodesASquareWithoutTurning) {
  const Image pic = Picture(300, 300, Kind::kGrey);
  const std::string out = helpers::RotateLandscape(Png(pic, PngForm::kGrey));
  ASSERT_EQ(img::SniffFormat(out), img::Format::kGif);
  auto got = img::Decode(out);
  ASSERT_TRUE(got);
  EXPECT_TRUE(SamePixels(*got, pic));  // grey fits a palette: exact, and not turned
}

TEST(LabelConvert, RotateLandscapeReducesFullColourToPlan9) {
  const Image pic = Picture(120, 80, Kind::kRgb);
  const std::string out = helpers::RotateLandscape(Png(pic, PngForm::kRgb));
  auto got = img::Decode(out);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->width, 80u);
  ASSERT_EQ(got->height, 120u);
  // A pixel (x, y) of the 120 x 80 source lands at (79 - y, x). The gradient patch, x from 60 and
  // y from 40, therefore ends up in columns 0 to 39 of rows 60 to 119.
  const Image want = img::RotateClockwise(pic);
  // Error diffusion runs right and down: the rows above the gradient patch
  // (black, white and the red former top row, all Plan 9 colours) are exact.
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 80; ++x) ASSERT_EQ(0, std::memcmp(At(*got, x, y), At(want, x, y), 4)) << x << "," << y;
  // The gradient keeps its average colour.
  double diff[3] = {0, 0, 0};
  // Differences keep their sign, so dithering errors in opposite directions cancel out and what
  // remains is a shift in the average.
  for (uint32_t y = 60; y < 120; ++y)
    for (uint32_t x = 0; x < 40; ++x)
      for (int c = 0; c < 3; ++c) diff[c] += int(At(*got, x, y)[c]) - int(At(want, x, y)[c]);
  // Over 60 x 40 = 2400 pixels, each channel's mean may be off by less than 3 levels.
  for (double d : diff) EXPECT_LT(std::abs(d) / (60 * 40), 3.0);
}

TEST(LabelConvert, RotateLandscapeOfATiffG4Label) {
  const Image pic = Picture(600, 400, Kind::kBilevel);
  auto got = img::Decode(helpers::RotateLandscape(Tiff(pic, TiffForm::kG4)));
  ASSERT_TRUE(got);
  EXPECT_TRUE(SamePixels(*got, img::RotateClockwise(pic)));
}

TEST(LabelConvert, RotateLandscapeLogsAnUnreadablePicture) {
  // Capture starts before the calls, and the text is copied before capture is switched off again.
  log::CaptureForTest(true);
  EXPECT_EQ(helpers::RotateLandscape("no picture here"), "");
  EXPECT_EQ(helpers::RotateLandscape(""), "");
  const std::string lines = log::CapturedForTest();
  log::CaptureForTest(false);
  EXPECT_NE(lines.find("image: unknown format"), std::string::npos) << lines;
  // One line a call: the text that is no picture and the empty input are both logged.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

TEST(LabelConvert, ConversionsRunConcurrently) {
  // A landscape GIF and portrait TIFF and JPEG inputs, so that different decoders run at the same
  // time.
  const std::string gif = EncodeBase64(Gif(Picture(300, 200, Kind::kColour)));
  const std::string tiff = EncodeBase64(Tiff(Picture(200, 300, Kind::kBilevel), TiffForm::kG4));
  const std::string jpeg = EncodeBase64(Jpeg(Picture(200, 300, Kind::kRgb), false));
  // Computed on one thread before the others start, as the reference for the parallel runs. The
  // lossy JPEG can be included because its result is compared with an earlier conversion of the
  // same bytes, not with the source picture.
  const std::string want[] = {helpers::RotateBase64Image90(gif), helpers::ConvertToPng(tiff),
                              helpers::ConvertToPng(jpeg), helpers::ImageTo4x6PDF(gif)};
  std::vector<std::thread> threads;
  // The workers just count mismatches, atomically since eight threads may add at once; the check
  // follows after all have joined.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 4; ++i) {
        if (helpers::RotateBase64Image90(gif) != want[0]) ++mismatches;
        if (helpers::ConvertToPng(tiff) != want[1]) ++mismatches;
        if (helpers::ConvertToPng(jpeg) != want[2]) ++mismatches;
        if (helpers::ImageTo4x6PDF(gif).empty()) ++mismatches;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace zv::labeltest
