#include "helpers/label.h"

#include "helpers/base64.h"
#include "helpers/image_codec.h"
#include "helpers/log.h"
#include "helpers/pdf_label.h"

namespace zv::helpers {
namespace {

// Base64 image -> Base64 PNG, turned or not; the input on any failure.
std::string ToPng(std::string_view base64, bool turn) {
  const auto bytes = DecodeBase64(base64);
  if (!bytes) return std::string(base64);
  auto img = image::Decode(*bytes);
  if (!img) return std::string(base64);
  const auto png = image::EncodePng(turn ? image::RotateClockwise(*img) : *img);
  if (!png) return std::string(base64);
  return EncodeBase64(*png);
}

// The input when portrait, else a GIF of the picture upright; empty (and
// why) on failure. A picture that cannot be read is logged, as the one
// diagnostic of these conversions.
std::string Upright(std::string_view bytes, std::string* why) {
  auto img = image::Decode(bytes, why);
  if (!img) {
    log::Line(*why);
    return {};
  }
  if (img->width < img->height) return std::string(bytes);
  const auto gif = image::EncodeGif(img->width > img->height ? image::RotateClockwise(*img) : *img, why);
  return gif ? *gif : std::string();
}

std::optional<std::string> ToPdf(std::string_view base64, const pdf::PageGeometry& page, std::string* why) {
  const auto bytes = DecodeBase64(base64);
  if (!bytes) {
    if (why) *why = "label is not Base64";
    return std::nullopt;
  }
  std::string fault;
  const std::string upright = Upright(*bytes, &fault);
  if (upright.empty()) {
    if (why) *why = fault;
    return std::nullopt;
  }
  auto doc = pdf::LabelPdf(upright, page, why);
  if (!doc) return std::nullopt;
  return EncodeBase64(*doc);
}

}  // namespace

std::string RotateBase64Image90(std::string_view base64) { return ToPng(base64, true); }

std::string ConvertToPng(std::string_view base64) { return ToPng(base64, false); }

std::string RotateLandscape(std::string_view bytes) {
  std::string why;
  return Upright(bytes, &why);
}

std::optional<std::string> TryImageToPDF(std::string_view base64, std::string* why) {
  return ToPdf(base64, pdf::kA4, why);
}

std::optional<std::string> TryImageTo4x6PDF(std::string_view base64, std::string* why) {
  return ToPdf(base64, pdf::k4x6, why);
}

std::string ImageToPDF(std::string_view base64) { return TryImageToPDF(base64).value_or(std::string()); }

std::string ImageTo4x6PDF(std::string_view base64) { return TryImageTo4x6PDF(base64).value_or(std::string()); }

}  // namespace zv::helpers
