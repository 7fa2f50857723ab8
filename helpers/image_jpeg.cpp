// JPEG through libjpeg-turbo. Its fatal errors leave through longjmp, so the
// decoding step keeps no C++ objects of its own: the caller owns the picture.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "helpers/image_codec.h"

namespace zv::helpers::image {
namespace {

// A progressive file can ask for an unbounded number of scans over the same
// coefficients; real pictures use a dozen.
constexpr int kMaxScans = 256;
constexpr long kMaxDecoderMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  // Warnings are not printed; a file cut short is an error for a label,
  // which would otherwise print with a grey lower part.
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "too many scans");
    std::longjmp(err->jump, 1);
  }
}

// Fills img; returns false with a message in err->message.
bool Run(jpeg_decompress_struct* cinfo, ErrorManager* err, std::string_view bytes, Image* img,
         std::string* why) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);
  if (!CheckSize(cinfo->image_width, cinfo->image_height, why)) {
    std::snprintf(err->message, sizeof err->message, "%s", why ? why->c_str() : "too large");
    return false;
  }
  const J_COLOR_SPACE in = cinfo->jpeg_color_space;
  const bool cmyk = in == JCS_CMYK || in == JCS_YCCK;
  const bool grey = in == JCS_GRAYSCALE;
  cinfo->out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);

  const uint32_t w = cinfo->output_width, h = cinfo->output_height;
  Allocate(*img, w, h);
  img->paletted = grey;
  const int comps = cinfo->output_components;
  // Adobe writers store CMYK inverted.
  const bool inverted = cmyk && cinfo->saw_Adobe_marker;
  JSAMPARRAY line = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                w * comps, 1);
  while (cinfo->output_scanline < h) {
    uint8_t* out = img->rgba.data() + size_t{cinfo->output_scanline} * w * 4;
    if (comps == 4 && !cmyk) {
      jpeg_read_scanlines(cinfo, &out, 1);
      continue;
    }
    jpeg_read_scanlines(cinfo, line, 1);
    const uint8_t* s = line[0];
    for (uint32_t x = 0; x < w; ++x, out += 4) {
      if (grey) {
        out[0] = out[1] = out[2] = s[x];
      } else {
        const uint8_t* p = s + size_t{x} * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[0] = static_cast<uint8_t>(c * k / 255);
        out[1] = static_cast<uint8_t>(m * k / 255);
        out[2] = static_cast<uint8_t>(y * k / 255);
      }
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(cinfo);
  if (err->truncated) {
    std::snprintf(err->message, sizeof err->message, "premature end of data");
    return false;
  }
  return true;
}

}  // namespace

std::optional<Image> DecodeJpeg(std::string_view bytes, std::string* why) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  ErrorManager err;
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  cinfo.progress = &progress;

  Image img;
  std::string size_fault;
  const bool ok = Run(&cinfo, &err, bytes, &img, &size_fault);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    if (why) *why = size_fault.empty() ? std::string("jpeg: ") + err.message : size_fault;
    return std::nullopt;
  }
  return img;
}

}  // namespace zv::helpers::image
