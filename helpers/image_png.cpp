// PNG through libpng. Reading uses the simplified interface, which reports
// errors in the image record instead of printing them and handles every
// colour type and bit depth (palette, grey, 16-bit, interlaced, tRNS).
// Writing uses the full interface, to choose the row filter.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

bool Fail(std::string* why, const png_image& img, const char* what) {
  if (why) {
    *why = std::string("png: ") + what;
    if (img.message[0] != '\0') *why += std::string(": ") + img.message;
  }
  return false;
}

}  // namespace

std::optional<Image> DecodePng(std::string_view bytes, std::string* why) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    Fail(why, png, "cannot read header");
    return std::nullopt;
  }
  if (!CheckSize(png.width, png.height, why)) {
    png_image_free(&png);
    return std::nullopt;
  }
  // The format as stored: palette pictures and grey of at most 8 bits without
  // transparency hold at most 256 colours.
  const png_uint_32 stored = png.format;
  const bool paletted =
      (stored & PNG_FORMAT_FLAG_COLORMAP) != 0 ||
      (stored & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA | PNG_FORMAT_FLAG_LINEAR)) == 0;

  Image img;
  Allocate(img, png.width, png.height);
  img.paletted = paletted;
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
    Fail(why, png, "cannot read picture");
    png_image_free(&png);
    return std::nullopt;
  }
  return img;
}

namespace {

struct PngOutput {
  std::string bytes;
  char message[200];
};

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngOutput*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}
void FlushPng(png_structp) {}
void OnPngError(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->message, sizeof out->message, "%s", message);
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// Writes the rows; libpng's errors leave through longjmp, so this step owns
// no C++ objects: the row buffer and the output belong to the caller.
bool WriteRows(png_structp png, png_infop info, const Image& img, int colour_type, uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, img.width, img.height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Label rows repeat the row above far more often than not: the "up"
  // filter compresses them as well as trying every filter, at half the cost.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  // RGB rows are written from the RGBA picture with the alpha byte skipped.
  if (colour_type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (uint32_t y = 0; y < img.height; ++y) {
    const uint8_t* src = img.rgba.data() + size_t{y} * img.width * 4;
    if (colour_type == PNG_COLOR_TYPE_GRAY) {
      for (uint32_t x = 0; x < img.width; ++x) row[x] = src[size_t{x} * 4];
      png_write_row(png, row);
    } else {
      png_write_row(png, const_cast<png_bytep>(src));
    }
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::optional<std::string> EncodePng(const Image& img, std::string* why) {
  if (!CheckSize(img.width, img.height, why)) return std::nullopt;
  const size_t n = size_t{img.width} * img.height;
  const uint8_t* p = img.rgba.data();
  bool opaque = true, grey = true;
  for (size_t i = 0; i < n && (opaque || grey); ++i, p += 4) {
    opaque = opaque && p[3] == 255;
    grey = grey && p[0] == p[1] && p[1] == p[2];
  }
  // The smallest exact layout: grey, RGB or RGBA.
  const int colour_type = !opaque ? PNG_COLOR_TYPE_RGB_ALPHA : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;

  PngOutput out;
  out.message[0] = '\0';
  out.bytes.reserve(n / 16 + 1024);
  std::vector<uint8_t> row(img.width);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    if (why) *why = "png: out of memory";
    return std::nullopt;
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  const bool ok = WriteRows(png, info, img, colour_type, row.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    if (why) *why = std::string("png: cannot write picture: ") + out.message;
    return std::nullopt;
  }
  return std::move(out.bytes);
}

}  // namespace zv::helpers::image
