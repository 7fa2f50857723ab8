// GIF through giflib. Only the first picture of a file is read; it is read
// record by record so that its declared size is checked before any pixel
// buffer exists.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

// Read position over the caller's bytes, handed to giflib as its user data. pos never exceeds
// bytes.size(), and the object must outlive the decoder that points to it.
struct Reader {
  std::string_view bytes;
  size_t pos = 0;
};

int ReadInput(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<Reader*>(gif->UserData);
  // Near the end fewer bytes are returned than asked for, which giflib treats as a read error. The
  // subtraction cannot wrap because pos only grows by what was left.
  const size_t n = std::min(static_cast<size_t>(len < 0 ? 0 : len), r->bytes.size() - r->pos);
  std::memcpy(buf, r->bytes.data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

int WriteOutput(GifFileType* gif, const GifByteType* buf, int len) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(buf), size_t(len));
  return len;
}

std::string GifMessage(int code) {
  // GifErrorString gives null for a code it does not know; the number is shown then.
  const char* text = GifErrorString(code);
  return std::string("gif: ") + (text ? text : "error " + std::to_string(code));
}

struct CloseDecoder {
  void operator()(GifFileType* gif) const {
    // giflib wants a place for the error code, but the result is dropped: by then the pixels are
    // copied or another error is being reported.
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

}  // namespace

std::optional<Image> DecodeGif(std::string_view bytes, std::string* why) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  Reader reader{bytes};
  int err = 0;
  // reader is declared before gif, so it is destroyed after it and stays valid while giflib
  // closes.
  std::unique_ptr<GifFileType, CloseDecoder> gif(DGifOpen(&reader, ReadInput, &err));
  if (!gif) return fail(GifMessage(err));

  // -1 matches no pixel index, as those run from 0 to 255. The value lasts from a graphic control
  // record until the picture that follows.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail(GifMessage(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return fail("gif: no picture in file");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail(GifMessage(gif->Error));
      // Graphic control: flags, delay (2 bytes), transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4)
        transparent = (ext[1] & 1) ? ext[4] : -1;
      // The remaining blocks of the extension must be consumed before the next record type can be
      // read; ext turns null at the end of the chain.
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(GifMessage(gif->Error));
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(GifMessage(gif->Error));
    const GifImageDesc& desc = gif->Image;
    // A picture's own colour table takes precedence over the one of the screen.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return fail("gif: no colour table");
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
      return fail("gif: bad picture bounds");
    // The logical screen holds the picture; files that declare no (or too
    // small a) screen get one that fits the picture.
    const uint64_t fw = uint64_t(desc.Width), fh = uint64_t(desc.Height);
    // A file with a 0 x 0 screen and a 100 x 50 picture at left 10, top 5 gets a canvas of 110 x
    // 55. As the canvas always covers the picture, put_row stays inside the buffer.
    const uint64_t cw = std::max<uint64_t>(uint64_t(gif->SWidth), uint64_t(desc.Left) + fw);
    const uint64_t ch = std::max<uint64_t>(uint64_t(gif->SHeight), uint64_t(desc.Top) + fh);
    // This also bounds fw by kMaxSide, so the int(fw) casts below lose nothing.
    if (!CheckSize(cw, ch, why)) return std::nullopt;

    Image img;
    // Starting from transparent black leaves the canvas around the picture, and the pixels put_row
    // skips, transparent.
    Allocate(img, uint32_t(cw), uint32_t(ch));
    img.paletted = true;
    std::vector<uint8_t> line(fw);
    auto put_row = [&](uint64_t y) {
      uint8_t* out = img.rgba.data() + ((uint64_t(desc.Top) + y) * cw + uint64_t(desc.Left)) * 4;
      for (uint64_t x = 0; x < fw; ++x, out += 4) {
        const int i = line[x];
        if (i == transparent) continue;  // stays transparent
        if (i < map->ColorCount) {
          const GifColorType& c = map->Colors[i];
          out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue;
        } else {
          out[0] = out[1] = out[2] = 0;  // index past the table: black
        }
        out[3] = 255;
      }
    };
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
      // then 1, 3, 5, 7, 9.
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (uint64_t y = kStart[pass]; y < fh; y += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR) return fail(GifMessage(gif->Error));
          put_row(y);
        }
    } else {
      for (uint64_t y = 0; y < fh; ++y) {
        if (DGifGetLine(gif.get(), line.data(), int(fw)) == GIF_ERROR) return fail(GifMessage(gif->Error));
        put_row(y);
      }
    }
    return img;
  }
}

std::optional<std::string> EncodeGif(const Image& img, std::string* why) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  // The limit also keeps both sides within the 16 bits GIF has for them.
  if (!CheckSize(img.width, img.height, why)) return std::nullopt;
  const size_t n = size_t{img.width} * img.height;
  std::vector<uint8_t> indices(n);
  std::vector<GifColorType> colours;
  int transparent = -1;

  bool kept = false;
  if (img.paletted) {
    // Keep the picture's own colours: one entry per distinct colour, one
    // entry for all fully transparent pixels; partly transparent colours are
    // laid over white, as GIF has no partial transparency.
    std::unordered_map<uint32_t, uint8_t> seen;
    // Keys go up to 0x1000000, so this start value equals none of them and the first pixel is
    // looked up. After that, a run of equal pixels skips the map.
    uint32_t last_key = 0xFFFFFFFFu;
    uint8_t last_index = 0;
    kept = true;
    const uint8_t* p = img.rgba.data();
    for (size_t i = 0; i < n && kept; ++i, p += 4) {
      uint32_t key;
      if (p[3] == 0) {
        key = 0x1000000u;  // not an RGB value
      } else if (p[3] == 255) {
        key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      } else {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k) c[k] = (p[k] * p[3] + 255u * (255u - p[3]) + 127u) / 255u;
        key = (c[0] << 16) | (c[1] << 8) | c[2];
      }
      if (key == last_key) {
        indices[i] = last_index;
        continue;
      }
      auto [it, added] = seen.try_emplace(key, uint8_t(0));
      if (added) {
        // The transparent entry counts among the 256. The test must precede the cast below, where
        // 256 would wrap to index 0.
        if (colours.size() == 256) {
          kept = false;
          break;
        }
        it->second = uint8_t(colours.size());
        if (key == 0x1000000u) {
          transparent = int(colours.size());
          colours.push_back(GifColorType{0, 0, 0});
        } else {
          colours.push_back(GifColorType{uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)});
        }
      }
      last_key = key;
      last_index = indices[i] = it->second;
    }
  }
  // The fallback replaces whatever the loop had collected. Transparent pixels have become white
  // here, so no transparent index may remain.
  if (!kept) {
    const std::vector<uint8_t> rgb = FlattenOnWhite(img);
    indices = DitherToPlan9(rgb.data(), img.width, img.height);
    const auto& map = Plan9Palette();
    colours.resize(256);
    for (int i = 0; i < 256; ++i) colours[i] = GifColorType{map[i * 3], map[i * 3 + 1], map[i * 3 + 2]};
    transparent = -1;
  }

  // The colour table has a power-of-two size of at least two entries.
  int bits = 1;
  while ((1u << bits) < colours.size()) ++bits;
  colours.resize(size_t{1} << bits, GifColorType{0, 0, 0});

  std::string out;
  int err = 0;
  // giflib appends to out through WriteOutput until it is closed, so out is complete only after
  // EGifCloseFile.
  GifFileType* gif = EGifOpen(&out, WriteOutput, &err);
  if (gif == nullptr) return fail(GifMessage(err));
  bool ok = true;
  // GifMakeMapObject returns null unless the number of colours is a power of two, which the
  // padding above ensures.
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  ok = map != nullptr;
  // Transparency needs the GIF89a version, and the version is written with the screen descriptor,
  // so it is set before that call.
  if (ok && transparent >= 0) EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, int(img.width), int(img.height), bits, 0, map) == GIF_OK;
  if (ok && transparent >= 0) {
    // Graphic control: transparency flag, no delay, the transparent index.
    const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparent)};
    // A graphic control applies to the picture after it, so it goes out before the image
    // descriptor.
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, int(img.width), int(img.height), false, nullptr) == GIF_OK;
  for (uint32_t y = 0; ok && y < img.height; ++y)
    ok = EGifPutLine(gif, indices.data() + size_t{y} * img.width, int(img.width)) == GIF_OK;
  // The code is saved now because closing frees gif.
  const int write_error = ok ? 0 : gif->Error;
  if (map) GifFreeMapObject(map);
  // Closing runs after success and failure alike, and its own error is reported only when nothing
  // failed earlier.
  if (EGifCloseFile(gif, &err) == GIF_ERROR && ok) return fail(GifMessage(err));
  // A failed colour map leaves no code in gif, so a zero here is reported as lack of memory.
  if (!ok) return fail(GifMessage(write_error ? write_error : E_GIF_ERR_NOT_ENOUGH_MEM));
  return out;
}

}  // namespace zv::helpers::image
