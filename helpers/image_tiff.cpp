// TIFF through libtiff, read from memory: the first page, any compression
// and photometric interpretation libtiff's RGBA interface reads (bilevel G3
// and G4 faxes, grey, palette, RGB, CMYK, YCbCr, JPEG- and LZW-compressed).
// Messages go to the decoder's own handlers, never to the terminal.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

// libtiff refuses any single allocation above this, 256 << 20 = 268435456 bytes, so a huge size
// field in a damaged file fails the decode instead of using up memory.
constexpr tmsize_t kMaxSingleAlloc = 256 << 20;

// Passed to libtiff both as the I/O handle and as the error handler's user pointer. It must
// outlive the TIFF, whose closing calls CloseProc with it; bytes is a view, so the caller's buffer
// must last as long.
struct Source {
  std::string_view bytes;
  toff_t pos = 0;
  std::string error;
};

// Copies what is left when len asks for more: with 10 bytes and pos 8, a read of 4 returns 2.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t len) {
  auto* s = static_cast<Source*>(h);
  if (len <= 0 || s->pos >= s->bytes.size()) return 0;
  const size_t n = std::min<size_t>(size_t(len), s->bytes.size() - size_t(s->pos));
  std::memcpy(buf, s->bytes.data() + s->pos, n);
  s->pos += n;
  return tmsize_t(n);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
// toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps it back:
// SEEK_END with -4 on 100 bytes gives 96.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return toff_t(-1);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
  // A position past the end (or wrapped before the start) reads nothing.
  s->pos = base + off;
  return s->pos;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<Source*>(h)->bytes.size(); }
// Hands libtiff the caller's buffer itself, without a copy, so UnmapProc has nothing to release.
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Source*>(h);
  *base = const_cast<char*>(s->bytes.data());
  *size = s->bytes.size();
  return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first message, cut to 511 characters; later ones are dropped.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* s = static_cast<Source*>(user);
  if (s->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    s->error = text;
  }
  return 1;  // handled: nothing is printed
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

std::optional<Image> DecodeTiff(std::string_view bytes, std::string* why) {
  Source src;
  src.bytes = bytes;
  auto fail = [&](const char* what) {
    if (why) {
      *why = std::string("tiff: ") + what;
      if (!src.error.empty()) *why += ": " + src.error;
    }
    return std::nullopt;
  };
  // The handlers are set before opening because reading the header can already report errors.
  // libtiff copies the options, so they are freed right after the open, whether it worked or not.
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &src);
  std::unique_ptr<TIFF, CloseTiff> tif(TIFFClientOpenExt("label", "r", &src, ReadProc, WriteProc, SeekProc,
                                                         CloseProc, SizeProc, MapProc, UnmapProc, opts));
  TIFFOpenOptionsFree(opts);
  if (!tif) return fail("cannot open");

  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
    return fail("no picture size");
  // Must come before raster is allocated, which takes four bytes for each pixel the file claims.
  if (!CheckSize(w, h, why)) return std::nullopt;
  char reason[1024] = {0};
  if (!TIFFRGBAImageOK(tif.get(), reason)) {
    // A message caught by OnError takes precedence over the reason given here.
    if (src.error.empty()) src.error = reason;
    return fail("unsupported picture");
  }
  uint16_t photometric = 0, bits = 1, samples = 1;
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);

  std::vector<uint32_t> raster(size_t{w} * h);
  // The last argument makes a damaged strip or tile fail the whole picture. Top-left orientation
  // gives the top row first, the order in which the loop below fills img.
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
    return fail("cannot read picture");

  Image img;
  Allocate(img, w, h);
  // One sample of at most 8 bits can take at most 256 values.
  img.paletted = samples == 1 && bits <= 8 &&
                 (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISWHITE ||
                  photometric == PHOTOMETRIC_MINISBLACK);
  // The RGBA interface returns premultiplied alpha; the picture keeps it
  // straight.
  uint8_t* out = img.rgba.data();
  for (const uint32_t px : raster) {
    const uint32_t a = TIFFGetA(px);
    uint32_t r = TIFFGetR(px), g = TIFFGetG(px), b = TIFFGetB(px);
    // Dividing by alpha undoes the premultiplication, with a / 2 added to round: r = 64 at a = 128
    // gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and 255 changes nothing.
    if (a != 255 && a != 0) {
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b), out[3] = uint8_t(a);
    out += 4;
  }
  return img;
}

}  // namespace zv::helpers::image
