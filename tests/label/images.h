/*
 * Draws one synthetic RGBA picture and encodes it into the bytes of a PNG, GIF, JPEG, TIFF or BMP
 * file held in a string. Picture paints through Set, and each writer then reads the Image it is
 * given without changing it. Palette forms first go through ToIndexed, which assigns colour
 * numbers and refuses a picture of more than 256 colours. No state is kept between calls, so one
 * picture can be encoded in several formats and every decoded result compared with the same
 * source.
 */
#pragma once
// Label pictures made in code and written in each format with the format's
// own library (or, for BMP, by hand), independently of the decoders tested.
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "helpers/image_codec.h"
#include "tests/support/paths.h"

namespace zv::labeltest {

using helpers::image::Image;

enum class Kind {
  kBilevel,  // black and white only
  kGrey,     // black, white and a grey ramp
  kColour,   // a handful of colours (fits a palette)
  kRgb,      // a full colour gradient (does not fit a palette)
};

inline void Set(Image& img, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  // Rows are stored top to bottom, 4 bytes a pixel with no padding: at width 200, pixel (3, 2)
  // starts at byte (2 * 200 + 3) * 4 = 1612. There is no range check, so x and y must lie inside
  // the picture.
  uint8_t* p = &img.rgba[(size_t{y} * img.width + x) * 4];
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}
// The pointer refers into img.rgba and stays valid while that buffer lives and is not reallocated.
inline const uint8_t* At(const Image& img, uint32_t x, uint32_t y) {
  return &img.rgba[(size_t{y} * img.width + x) * 4];
}

// A label-like picture: white, a dark block in the top-left quarter, bars
// like lines of text, a marked top row (red where colour is allowed, else
// black), and in the bottom-right quarter a patch that shows the kind.
inline Image Picture(uint32_t w, uint32_t h, Kind kind) {
  Image img;
  helpers::image::Allocate(img, w, h);
  // At most 256 greys, or nine colours for kColour, fit a palette.
  img.paletted = kind != Kind::kRgb;
  const bool colour = kind == Kind::kColour || kind == Kind::kRgb;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t v = 255;
      if (x < w / 4 && y < h / 4) v = 0;
      // Three rows in every twelve, 30 columns in every 40, right of the left third.
      if (y % 12 >= 4 && y % 12 < 7 && x % 40 < 30 && x > w / 3) v = 0;
      Set(img, x, y, v, v, v);
      // Painted after the bars, so the patch covers them; kBilevel leaves them visible.
      if (x >= w / 2 && y >= h / 2) {
        switch (kind) {
          case Kind::kBilevel: break;
          case Kind::kGrey: {
            // The ramp wraps: x = 40, y = 30 gives 290 % 256 = 34.
            const uint8_t g = uint8_t((x * 5 + y * 3) % 256);
            Set(img, x, y, g, g, g);
            break;
          }
          case Kind::kColour: {
            static const uint8_t kColours[6][3] = {{0, 0, 255}, {0, 160, 0}, {200, 100, 0},
                                                   {90, 90, 90}, {255, 255, 0}, {120, 0, 120}};
            // Tiles of 8 x 8 pixels in diagonal stripes: x = 40, y = 24 gives (5 + 3) % 6 = 2, the
            // entry {200, 100, 0}.
            const auto* c = kColours[(x / 8 + y / 8) % 6];
            Set(img, x, y, c[0], c[1], c[2]);
            break;
          }
          case Kind::kRgb: Set(img, x, y, uint8_t(x * 3), uint8_t(y * 2), uint8_t(x + y)); break;
        }
      }
    }
  // Runs last so that the mark also covers the top of the dark block; the picture has no symmetry
  // that could hide a wrong turn or flip.
  for (uint32_t x = 0; x < w; ++x) Set(img, x, 0, colour ? 255 : 0, 0, 0);
  return img;
}

// Indices and palette of a picture of at most 256 colours.
struct Indexed {
  // One byte a pixel, row by row, each the number of an entry in rgb.
  std::vector<uint8_t> index;
  std::vector<uint8_t> rgb;  // 3 bytes an entry
};
inline Indexed ToIndexed(const Image& img) {
  Indexed out;
  std::map<uint32_t, uint8_t> seen;
  out.index.resize(size_t{img.width} * img.height);
  for (size_t i = 0; i < out.index.size(); ++i) {
    const uint8_t* p = &img.rgba[i * 4];
    // Alpha is left out of the key, so pixels that differ in alpha alone share an entry.
    const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    auto it = seen.find(key);
    if (it == seen.end()) {
      // Checked before adding, so the highest index given out is 255 and fits a byte.
      if (seen.size() == 256) throw std::runtime_error("more than 256 colours");
      // The size before insertion becomes the index: entries are numbered from 0 in order of first
      // appearance, matching the order in which rgb grows.
      it = seen.emplace(key, uint8_t(seen.size())).first;
      out.rgb.insert(out.rgb.end(), {p[0], p[1], p[2]});
    }
    out.index[i] = it->second;
  }
  return out;
}

enum class PngForm { kRgb, kRgba, kGrey, kPalette };

inline std::string Png(const Image& img, PngForm form) {
  png_image png{};
  // libpng's simplified API needs the version set and the other fields zeroed before its first
  // call.
  png.version = PNG_IMAGE_VERSION;
  png.width = img.width;
  png.height = img.height;
  std::vector<uint8_t> pixels;
  Indexed indexed;
  const void* colormap = nullptr;
  const size_t n = size_t{img.width} * img.height;
  switch (form) {
    case PngForm::kRgba:
      png.format = PNG_FORMAT_RGBA;
      pixels = img.rgba;
      break;
    case PngForm::kRgb:
      png.format = PNG_FORMAT_RGB;
      for (size_t i = 0; i < n; ++i) pixels.insert(pixels.end(), &img.rgba[i * 4], &img.rgba[i * 4 + 3]);
      break;
    case PngForm::kGrey:
      png.format = PNG_FORMAT_GRAY;
      // Grey is taken from the red channel, which equals the other two in kBilevel and kGrey
      // pictures; a red top row would come out white.
      for (size_t i = 0; i < n; ++i) pixels.push_back(img.rgba[i * 4]);
      break;
    case PngForm::kPalette:
      png.format = PNG_FORMAT_RGB_COLORMAP;
      // The colour map pointer refers into indexed, which is therefore declared outside the switch
      // to outlive both write calls.
      indexed = ToIndexed(img);
      pixels = indexed.index;
      png.colormap_entries = png_uint_32(indexed.rgb.size() / 3);
      colormap = indexed.rgb.data();
      break;
  }
  png_alloc_size_t size = 0;
  // With a null buffer libpng just reports the size needed; the second call writes. A row stride
  // of 0 means rows packed without gaps.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, colormap))
    throw std::runtime_error(png.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, colormap))
    throw std::runtime_error(png.message);
  out.resize(size);
  return out;
}

// giflib's output callback: UserData is the string pointer handed to EGifOpen, and returning the
// full length reports success.
inline int AppendGif(GifFileType* gif, const GifByteType* buf, int len) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(buf), size_t(len));
  return len;
}

// A palette GIF; interlaced on request.
inline std::string Gif(const Image& img, bool interlaced = false) {
  const Indexed ix = ToIndexed(img);
  // A GIF colour table holds a power of two entries, at least 2. Nine colours give bits = 4, so 16
  // entries, the last seven left black.
  int bits = 1;
  while ((1u << bits) < ix.rgb.size() / 3) ++bits;
  std::vector<GifColorType> colours(size_t{1} << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < ix.rgb.size() / 3; ++i)
    colours[i] = GifColorType{ix.rgb[i * 3], ix.rgb[i * 3 + 1], ix.rgb[i * 3 + 2]};
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &err);
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  // The table goes into the screen descriptor as the global one, which is why the image descriptor
  // passes none of its own.
  EGifPutScreenDesc(gif, int(img.width), int(img.height), bits, 0, map);
  EGifPutImageDesc(gif, 0, 0, int(img.width), int(img.height), interlaced, nullptr);
  std::vector<uint32_t> rows;
  // giflib writes lines in the order received, so the four interlace passes are laid out here. For
  // 8 rows the order is 0, 4, 2, 6, 1, 3, 5, 7.
  if (interlaced) {
    for (uint32_t y = 0; y < img.height; y += 8) rows.push_back(y);
    for (uint32_t y = 4; y < img.height; y += 8) rows.push_back(y);
    for (uint32_t y = 2; y < img.height; y += 4) rows.push_back(y);
    for (uint32_t y = 1; y < img.height; y += 2) rows.push_back(y);
  } else {
    for (uint32_t y = 0; y < img.height; ++y) rows.push_back(y);
  }
  for (uint32_t y : rows)
    EGifPutLine(gif, const_cast<GifByteType*>(&ix.index[size_t{y} * img.width]), int(img.width));
  GifFreeMapObject(map);
  // Closing writes the GIF trailer, so out is complete after this and must outlive the handle.
  if (EGifCloseFile(gif, &err) != GIF_OK) throw std::runtime_error("gif write failed");
  return out;
}

// JPEG, colour or grey, at quality 95.
inline std::string Jpeg(const Image& img, bool grey) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = img.width;
  c.image_height = img.height;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; quality then adjusts the default
  // tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t{img.width} * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (c.next_scanline < img.height) {
    for (uint32_t x = 0; x < img.width; ++x) {
      const uint8_t* p = At(img, x, c.next_scanline);
      if (grey) row[x] = p[0];
      else row[x * 3] = p[0], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[2];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing flushes the last bytes and settles mem and size, so the copy comes after it. The
  // buffer belongs to the caller: jpeg_destroy_compress does not release it, hence the free.
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

enum class TiffForm { kG4, kRgbLzw, kPalette };

// TIFF through a temporary file: 1-bit CCITT G4 (black where the picture is
// dark), LZW-compressed RGB, or an 8-bit palette picture.
inline std::string Tiff(const Image& img, TiffForm form) {
  // A writable array, because mkstemp replaces the X characters in place; the name is then
  // reopened by TIFFOpen.
  char path[] = "/tmp/zv-label-tiff-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  TIFF* t = TIFFOpen(path, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, img.height);
  std::vector<uint8_t> row;
  Indexed ix;
  if (form == TiffForm::kG4) {
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Here a 0 bit means white, so the row loop sets a bit for each dark pixel.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // Rounded up to whole bytes: 57 pixels need 8.
    row.resize((img.width + 7) / 8);
  } else if (form == TiffForm::kRgbLzw) {
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    row.resize(size_t{img.width} * 3);
  } else {
    ix = ToIndexed(img);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    // TIFF wants 256 entries a channel for 8-bit samples, each 16 bits wide. Multiplying by 257
    // maps 0..255 onto 0..65535 exactly: 160 becomes 0xA0A0.
    std::vector<uint16_t> r(256), g(256), b(256);
    for (size_t i = 0; i < ix.rgb.size() / 3; ++i)
      r[i] = uint16_t(ix.rgb[i * 3] * 257), g[i] = uint16_t(ix.rgb[i * 3 + 1] * 257),
      b[i] = uint16_t(ix.rgb[i * 3 + 2] * 257);
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    row.resize(img.width);
  }
  for (uint32_t y = 0; y < img.height; ++y) {
    // The G4 branch ORs bits in, so without clearing, dark pixels of the previous row would
    // remain.
    std::fill(row.begin(), row.end(), 0);
    for (uint32_t x = 0; x < img.width; ++x) {
      const uint8_t* p = At(img, x, y);
      if (form == TiffForm::kG4) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (p[0] < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else if (form == TiffForm::kRgbLzw) {
        std::memcpy(&row[size_t{x} * 3], p, 3);
      } else {
        row[x] = ix.index[size_t{y} * img.width + x];
      }
    }
    TIFFWriteScanline(t, row.data(), y, 0);
  }
  // Closing writes out the remaining data and the directory, so it must precede reading the file
  // back.
  TIFFClose(t);
  std::string out = zv::test::ReadFile(path);
  unlink(path);
  return out;
}

// Low byte first, as BMP requires: 0x07E0 is stored as E0 07.
inline void Put16(std::string& s, uint32_t v) { s += char(v & 255), s += char((v >> 8) & 255); }
inline void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A Windows bitmap of 1, 4, 8 (palette), 24, 16 (5-6-5 bit fields) or 32
// (bit fields with alpha) bits a pixel, bottom-up unless top_down.
inline std::string Bmp(const Image& img, int bpp, bool top_down = false) {
  Indexed ix;
  if (bpp <= 8) ix = ToIndexed(img);
  if (bpp <= 8 && ix.rgb.size() / 3 > (1u << bpp)) throw std::runtime_error("too many colours for bmp");
  const bool fields = bpp == 16 || bpp == 32;
  // The 108-byte header has room for an alpha mask, which the 40-byte one lacks.
  const uint32_t header = bpp == 32 ? 108 : 40;
  const uint32_t colours = bpp <= 8 ? uint32_t(ix.rgb.size() / 3) : 0;
  // With the 40-byte header the three colour masks follow it; the longer header contains its
  // masks.
  const uint32_t masks = (fields && header == 40) ? 12 : 0;
  // Start of the pixels: 14 + 40 + 12 = 66 at 16 bits, 14 + 108 = 122 at 32 bits, 14 + 40 + 8 = 62
  // for two colours at 1 bit.
  const uint32_t offset = 14 + header + masks + colours * 4;
  // Rows are padded to a multiple of 4 bytes: 30 pixels at 24 bits take 90 bytes, stored as 92.
  const uint32_t stride = ((img.width * bpp + 31) / 32) * 4;
  std::string s = "BM";
  Put32(s, offset + stride * img.height);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, header);
  Put32(s, img.width);
  // A negative height, in two's complement, marks the rows as top-down.
  Put32(s, top_down ? uint32_t(-int32_t(img.height)) : img.height);
  Put16(s, 1);
  Put16(s, uint32_t(bpp));
  Put32(s, fields ? 3 : 0);
  Put32(s, stride * img.height);
  Put32(s, 2835), Put32(s, 2835);
  Put32(s, colours), Put32(s, 0);
  if (bpp == 16) Put32(s, 0xF800), Put32(s, 0x07E0), Put32(s, 0x001F);
  if (bpp == 32) {
    Put32(s, 0x00FF0000), Put32(s, 0x0000FF00), Put32(s, 0x000000FF), Put32(s, 0xFF000000);
    // 40 bytes of fields and 16 of masks are written by now; zeros fill the other 52.
    s.append(header - 56, '\0');
  }
  for (uint32_t i = 0; i < colours; ++i) s += char(ix.rgb[i * 3 + 2]), s += char(ix.rgb[i * 3 + 1]),
                                         s += char(ix.rgb[i * 3]), s += '\0';
  for (uint32_t r = 0; r < img.height; ++r) {
    const uint32_t y = top_down ? r : img.height - 1 - r;
    std::string row(stride, '\0');
    for (uint32_t x = 0; x < img.width; ++x) {
      const uint8_t* p = At(img, x, y);
      if (bpp <= 8) {
        const uint32_t idx = ix.index[size_t{y} * img.width + x];
        const uint32_t bit = x * bpp;
        // Pixels fill a byte from the high bits down. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 0, the low half. At 8 bits the shift is 0 throughout.
        row[bit / 8] = char(uint8_t(row[bit / 8]) | (idx << (8 - bpp - bit % 8)));
      } else if (bpp == 24) {
        row[x * 3] = char(p[2]), row[x * 3 + 1] = char(p[1]), row[x * 3 + 2] = char(p[0]);
      } else if (bpp == 16) {
        // Low bits are dropped, so the original values are not fully kept: (200, 100, 0) becomes
        // 25, 25, 0, or 0xCB20.
        const uint32_t v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
        row[x * 2] = char(v & 255), row[x * 2 + 1] = char(v >> 8);
      } else {
        row[x * 4] = char(p[2]), row[x * 4 + 1] = char(p[1]), row[x * 4 + 2] = char(p[0]),
                row[x * 4 + 3] = char(p[3]);
      }
    }
    s += row;
  }
  return s;
}

// The PNG with its header's width and height replaced (CRC kept valid).
inline std::string PatchPngSize(std::string png, uint32_t w, uint32_t h) {
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 255);
  };
  put(16, w);
  put(20, h);
  // The CRC covers the 4 type bytes and 13 data bytes, so it is computed after both sizes are in
  // place.
  put(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

}  // namespace zv::labeltest
