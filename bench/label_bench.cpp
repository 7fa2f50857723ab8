// The label conversions on a 4 x 6 inch label at 203 dpi (812 x 1218 pixels),
// in GIF and PNG, drawn in code: a frame, lines of text-like black bars and a
// barcode on white. The landscape forms (1218 x 812) are what the turn and the
// PDF forms do real work on; "colour" adds a full-colour logo, which the GIF
// encoder must reduce to the Plan 9 palette.
//
//   label_bench [benchmark flags]
//   label_bench --write_inputs=DIR   writes the inputs to DIR and exits
//                                    (bench/label_vs_convert.sh uses them)
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/base64.h"
#include "helpers/image_codec.h"
#include "helpers/label.h"
#include "helpers/log.h"

namespace {

namespace img = zv::helpers::image;

constexpr uint32_t kWidth = 812, kHeight = 1218;

void Fill(img::Image& im, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t y = y0; y < y1 && y < im.height; ++y)
    for (uint32_t x = x0; x < x1 && x < im.width; ++x) {
      uint8_t* p = &im.rgba[(size_t{y} * im.width + x) * 4];
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
}

img::Image Label(bool colour) {
  img::Image im;
  img::Allocate(im, kWidth, kHeight);
  im.paletted = !colour;
  Fill(im, 0, 0, kWidth, kHeight, 255, 255, 255);
  // Frame and section rules.
  Fill(im, 10, 10, kWidth - 10, 16, 0, 0, 0);
  Fill(im, 10, kHeight - 16, kWidth - 10, kHeight - 10, 0, 0, 0);
  Fill(im, 10, 10, 16, kHeight - 10, 0, 0, 0);
  Fill(im, kWidth - 16, 10, kWidth - 10, kHeight - 10, 0, 0, 0);
  for (uint32_t y : {300u, 620u, 900u}) Fill(im, 10, y, kWidth - 10, y + 4, 0, 0, 0);
  // Lines of "words": bars of varying width, 22 pixels high, 34 apart.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (uint32_t y = 40; y + 22 < 600; y += 34) {
    if (y > 280 && y < 330) continue;
    for (uint32_t x = 40; x < kWidth - 60;) {
      const uint32_t w = 12 + next() % 60;
      Fill(im, x, y, x + w, y + 22, 0, 0, 0);
      x += w + 10 + next() % 10;
    }
  }
  // A barcode: bars of 3 to 12 pixels.
  for (uint32_t x = 60; x < kWidth - 60;) {
    const uint32_t w = 3 + next() % 10;
    if (next() % 2) Fill(im, x, 650, x + w, 880, 0, 0, 0);
    x += w;
  }
  // A big routing code block.
  Fill(im, 60, 940, 360, 1180, 0, 0, 0);
  if (colour) {
    // A shaded logo in the lower right.
    for (uint32_t y = 940; y < 1180; ++y)
      for (uint32_t x = 420; x < 760; ++x) {
        uint8_t* p = &im.rgba[(size_t{y} * im.width + x) * 4];
        p[0] = uint8_t(x - 420), p[1] = uint8_t((y - 940) + 10), p[2] = uint8_t(200 - (x - 420) / 2);
      }
  }
  return im;
}

// An RGB PNG as most carriers send it (re-encoding it is real work: the
// conversions write the smallest exact layout, grey for this label).
std::string RgbPng(const img::Image& im) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t{im.width} * im.height * 3);
  for (size_t i = 0; i < im.rgba.size(); i += 4) rgb.insert(rgb.end(), &im.rgba[i], &im.rgba[i + 3]);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = im.width;
  png.height = im.height;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

struct Inputs {
  std::string gif, png, gif_landscape, png_landscape, png_colour_landscape;
};

const Inputs& Files() {
  static const Inputs inputs = [] {
    const img::Image label = Label(false);
    const img::Image landscape = img::RotateClockwise(img::RotateClockwise(img::RotateClockwise(label)));
    const img::Image colour = img::RotateClockwise(img::RotateClockwise(img::RotateClockwise(Label(true))));
    Inputs in;
    in.gif = *img::EncodeGif(label);
    in.png = RgbPng(label);
    in.gif_landscape = *img::EncodeGif(landscape);
    in.png_landscape = RgbPng(landscape);
    in.png_colour_landscape = RgbPng(colour);
    return in;
  }();
  return inputs;
}

const std::string& Pick(const std::string& name) {
  const Inputs& f = Files();
  if (name == "gif") return f.gif;
  if (name == "png") return f.png;
  if (name == "gif_landscape") return f.gif_landscape;
  if (name == "png_landscape") return f.png_landscape;
  return f.png_colour_landscape;
}

template <typename Op>
void RunBase64(benchmark::State& state, const std::string& input, Op op) {
  const std::string base64 = zv::helpers::EncodeBase64(Pick(input));
  size_t out = 0;
  for (auto _ : state) {
    std::string result = op(base64);
    if (result.empty() || result == base64) state.SkipWithError("conversion failed");
    out = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["out_bytes"] = double(out);
  state.SetBytesProcessed(int64_t(state.iterations() * base64.size()));
}

void Register() {
  for (const char* in : {"gif", "png"}) {
    benchmark::RegisterBenchmark((std::string("Rotate90/") + in).c_str(), [in](benchmark::State& s) {
      RunBase64(s, in, [](const std::string& b) { return zv::helpers::RotateBase64Image90(b); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ConvertToPng/") + in).c_str(), [in](benchmark::State& s) {
      RunBase64(s, in, [](const std::string& b) { return zv::helpers::ConvertToPng(b); });
    })->Unit(benchmark::kMillisecond);
  }
  // The PDF forms take GIF labels; a landscape PNG is turned into one first.
  for (const char* in : {"gif", "gif_landscape", "png_landscape"}) {
    benchmark::RegisterBenchmark((std::string("ImageTo4x6PDF/") + in).c_str(), [in](benchmark::State& s) {
      RunBase64(s, in, [](const std::string& b) { return zv::helpers::ImageTo4x6PDF(b); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ImageToPDF/") + in).c_str(), [in](benchmark::State& s) {
      RunBase64(s, in, [](const std::string& b) { return zv::helpers::ImageToPDF(b); });
    })->Unit(benchmark::kMillisecond);
  }
  for (const char* in : {"gif_landscape", "png_landscape", "png_colour_landscape"}) {
    benchmark::RegisterBenchmark((std::string("RotateLandscape/") + in).c_str(), [in](benchmark::State& s) {
      const std::string& bytes = Pick(in);
      for (auto _ : s) {
        std::string gif = zv::helpers::RotateLandscape(bytes);
        if (gif.empty()) s.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(gif);
      }
      s.SetBytesProcessed(int64_t(s.iterations() * bytes.size()));
    })->Unit(benchmark::kMillisecond);
  }
}

bool WriteInputs(const std::string& dir) {
  const Inputs& f = Files();
  const std::pair<const char*, const std::string*> files[] = {
      {"label.gif", &f.gif},
      {"label.png", &f.png},
      {"label_landscape.gif", &f.gif_landscape},
      {"label_landscape.png", &f.png_landscape},
      {"label_colour_landscape.png", &f.png_colour_landscape}};
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << *bytes;
    if (!out) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char kWrite[] = "--write_inputs=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kWrite, sizeof kWrite - 1) == 0) return WriteInputs(argv[i] + sizeof kWrite - 1) ? 0 : 1;
  zv::log::Discard();
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
