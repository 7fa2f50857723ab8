// The PDF forms, read back with poppler's command-line tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "helpers/base64.h"
#include "helpers/label.h"
#include "tests/label/images.h"

namespace zv::labeltest {
namespace {

using helpers::EncodeBase64;

// A PDF in a temporary file, removed afterwards.
class PdfFile {
 public:
  explicit PdfFile(const std::string& base64) {
    auto bytes = helpers::DecodeBase64(base64);
    if (!bytes) throw std::runtime_error("PDF result is not Base64");
    if (bytes->substr(0, 5) != "%PDF-") throw std::runtime_error("not a PDF");
    char path[] = "/tmp/zv-label-pdf-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    if (write(fd, bytes->data(), bytes->size()) != ssize_t(bytes->size())) throw std::runtime_error("write");
    close(fd);
    path_ = path;
  }
  ~PdfFile() {
    unlink(path_.c_str());
    unlink((path_ + ".pgm").c_str());
  }
  const std::string& path() const { return path_; }

  // Output of a poppler tool run on the file (the command is fixed; only
  // the temporary path made above is added to it).
  std::string Run(const std::string& tool, const std::string& after = "") const {
    const std::string command = tool + " '" + path_ + "'" + after + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("popen " + tool);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (status != 0) throw std::runtime_error(tool + " failed (install poppler-utils): " + out);
    return out;
  }

  // "Page size:      288 x 432 pts" -> "288 x 432"; and the page count.
  std::string PageSize() const { return Field(Run("pdfinfo"), "Page size:"); }
  std::string Pages() const { return Field(Run("pdfinfo"), "Pages:"); }

  // The one image of the page: width, height, colour, x-ppi, y-ppi.
  struct Listed {
    int width = 0, height = 0;
    std::string colour;
    int x_ppi = 0, y_ppi = 0;
    int count = 0;
  };
  Listed Images() const {
    std::istringstream lines(Run("pdfimages -list"));
    std::string line;
    Listed l;
    int row = 0;
    while (std::getline(lines, line)) {
      if (++row <= 2 || line.empty()) continue;  // heading and rule
      ++l.count;
      std::istringstream f(line);
      std::string page, num, type, comp, bpc, enc, interp, object, id;
      f >> page >> num >> type >> l.width >> l.height >> l.colour >> comp >> bpc >> enc >> interp >> object >> id >>
          l.x_ppi >> l.y_ppi;
    }
    return l;
  }

  // The page rendered in grey at the given resolution.
  Image Render(int dpi) const {
    const std::string prefix = path_;
    Run("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile", " '" + prefix + "'");
    const std::string pgm = zv::test::ReadFile(prefix + ".pgm");
    std::istringstream in(pgm);
    std::string magic;
    int w, h, max;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P5" || max != 255) throw std::runtime_error("unexpected pgm");
    Image img;
    helpers::image::Allocate(img, uint32_t(w), uint32_t(h));
    const size_t start = size_t(in.tellg());
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      const uint8_t v = uint8_t(pgm[start + i]);
      img.rgba[i * 4] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = v;
      img.rgba[i * 4 + 3] = 255;
    }
    return img;
  }

 private:
  static std::string Field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    size_t from = text.find_first_not_of(' ', at + key.size());
    std::string value = text.substr(from, text.find('\n', from) - from);
    const size_t pts = value.find(" pts");
    if (pts != std::string::npos) value.resize(pts);
    return value;
  }
  std::string path_;
};

TEST(LabelPdf, FourBySixPageFilledByAPortraitLabel) {
  const std::string pdf = helpers::ImageTo4x6PDF(EncodeBase64(Gif(Picture(800, 1200, Kind::kColour))));
  ASSERT_FALSE(pdf.empty());
  PdfFile file(pdf);
  EXPECT_EQ(file.Pages(), "1");
  EXPECT_EQ(file.PageSize(), "288 x 432");
  const auto image = file.Images();
  EXPECT_EQ(image.count, 1);
  EXPECT_EQ(image.width, 800);
  EXPECT_EQ(image.height, 1200);
  EXPECT_EQ(image.colour, "rgb");
  EXPECT_EQ(image.x_ppi, 200);
  EXPECT_EQ(image.y_ppi, 200);
  EXPECT_NE(file.Run("pdffonts").find("Helvetica"), std::string::npos);
}

TEST(LabelPdf, FourBySixTurnsALandscapeLabelUpright) {
  const std::string pdf = helpers::ImageTo4x6PDF(EncodeBase64(Gif(Picture(1200, 800, Kind::kColour))));
  ASSERT_FALSE(pdf.empty());
  PdfFile file(pdf);
  EXPECT_EQ(file.PageSize(), "288 x 432");
  const auto image = file.Images();
  EXPECT_EQ(image.width, 800);
  EXPECT_EQ(image.height, 1200);
  EXPECT_EQ(image.x_ppi, 200);
}

TEST(LabelPdf, A4PageWithTheLabelUprightAt180Dpi) {
  const std::string pdf = helpers::ImageToPDF(EncodeBase64(Gif(Picture(1200, 800, Kind::kColour))));
  ASSERT_FALSE(pdf.empty());
  PdfFile file(pdf);
  EXPECT_EQ(file.PageSize(), "595.276 x 841.89");
  const auto image = file.Images();
  EXPECT_EQ(image.width, 800);  // 800 / 180 inches wide
  EXPECT_EQ(image.height, 1200);
  EXPECT_EQ(image.x_ppi, 180);
  EXPECT_EQ(image.y_ppi, 180);
}

TEST(LabelPdf, LabelSitsInTheTopLeftCornerUnscaled) {
  // 800 x 1200 at 180 dpi on A4: 320 x 480 points from the top-left corner.
  // Rendered at 72 dpi one pixel is one point; the label's dark block is its
  // top-left quarter (200 x 300 pixels: 80 x 120 points).
  const std::string pdf = helpers::ImageToPDF(EncodeBase64(Gif(Picture(800, 1200, Kind::kBilevel))));
  ASSERT_FALSE(pdf.empty());
  const Image page = PdfFile(pdf).Render(72);
  ASSERT_NEAR(page.width, 595.3, 1);
  ASSERT_NEAR(page.height, 841.9, 1);
  auto grey = [&](uint32_t x, uint32_t y) { return int(At(page, x, y)[0]); };
  EXPECT_LT(grey(2, 2), 60);     // the dark block touches the top-left corner
  EXPECT_LT(grey(75, 115), 60);  // and ends where it should
  EXPECT_GT(grey(90, 115), 200);
  EXPECT_GT(grey(40, 130), 200);
  // Nothing beyond 320 x 480 points: the label is not stretched to the page.
  for (uint32_t y = 0; y < page.height; y += 7)
    for (uint32_t x = 0; x < page.width; x += 7) {
      if (x > 325 || y > 485) {
        ASSERT_GT(grey(x, y), 250) << x << "," << y;
      }
    }
}

TEST(LabelPdf, AnUprightLandscapeLabelStartsAtTheTopLeft) {
  // On a 4 x 6 page at 50 dpi a 1200 x 800 label turned clockwise: its dark
  // top-left block ends up at the top-right of the page.
  const std::string pdf = helpers::ImageTo4x6PDF(EncodeBase64(Gif(Picture(1200, 800, Kind::kBilevel))));
  ASSERT_FALSE(pdf.empty());
  const Image page = PdfFile(pdf).Render(50);
  ASSERT_EQ(page.width, 200u);
  ASSERT_EQ(page.height, 300u);
  EXPECT_LT(At(page, 195, 5)[0], 60);
  EXPECT_GT(At(page, 5, 295)[0], 200);
}

TEST(LabelPdf, PortraitLabelThatIsNotAGifGivesNoPdf) {
  const std::string png = EncodeBase64(Png(Picture(800, 1200, Kind::kColour), PngForm::kRgb));
  EXPECT_EQ(helpers::ImageToPDF(png), "");
  EXPECT_EQ(helpers::ImageTo4x6PDF(png), "");
  std::string why;
  EXPECT_FALSE(helpers::TryImageToPDF(png, &why));
  EXPECT_EQ(why, "pdf: label image is not a GIF");
}

TEST(LabelPdf, LandscapeLabelsOfOtherFormatsAreConverted) {
  const Image pic = Picture(600, 400, Kind::kBilevel);
  for (const std::string& file : {Tiff(pic, TiffForm::kG4), Png(pic, PngForm::kGrey), Jpeg(pic, true), Bmp(pic, 1)}) {
    auto pdf = helpers::TryImageTo4x6PDF(EncodeBase64(file));
    ASSERT_TRUE(pdf);
    const auto image = PdfFile(*pdf).Images();
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 600);
  }
}

TEST(LabelPdf, FailuresGiveTheEmptyTextAndAReason) {
  const std::string gif = Gif(Picture(40, 60, Kind::kColour));
  const struct {
    std::string input;
    std::string reason;
  } cases[] = {
      {"", "image: unknown format"},
      {"not base64 at all!", "label is not Base64"},
      {EncodeBase64("just some text"), "image: unknown format"},
      {EncodeBase64(gif.substr(0, 40)), "gif:"},
      {EncodeBase64(PatchPngSize(Png(Picture(8, 8, Kind::kRgb), PngForm::kRgb), 20001, 8)), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(helpers::ImageToPDF(c.input), "");
    EXPECT_EQ(helpers::ImageTo4x6PDF(c.input), "");
    for (auto* op : {&helpers::TryImageToPDF, &helpers::TryImageTo4x6PDF}) {
      std::string why;
      EXPECT_FALSE(op(c.input, &why));
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace zv::labeltest
