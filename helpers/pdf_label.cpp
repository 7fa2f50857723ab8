#include "helpers/pdf_label.h"

#include <hpdf.h>

#include <cstdio>
#include <memory>
#include <type_traits>

#include "helpers/image_codec.h"

namespace zv::helpers::pdf {
namespace {

// The first error the writer reports for one document.
struct WriterState {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void OnWriterError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* state = static_cast<WriterState*>(user);
  if (error == HPDF_STREAM_EOF) return;  // reading the finished document to its end
  if (state->error == HPDF_OK) {
    state->error = error;
    state->detail = detail;
  }
}

struct FreeDoc {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

std::string WriterMessage(const WriterState& s) {
  char text[64];
  std::snprintf(text, sizeof text, "pdf: writer error 0x%04X (detail %u)", unsigned(s.error),
                unsigned(s.detail));
  return text;
}

}  // namespace

std::optional<std::string> LabelPdf(std::string_view gif, const PageGeometry& geometry, std::string* why) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  // The label is registered as a GIF: anything else is refused, whatever
  // else it may decode as.
  if (gif.empty()) return fail("pdf: no label image");
  if (image::SniffFormat(gif) != image::Format::kGif) return fail("pdf: label image is not a GIF");
  std::string decode_error;
  auto label = image::DecodeGif(gif, &decode_error);
  if (!label) return fail("pdf: " + decode_error);
  const std::vector<uint8_t> rgb = image::FlattenOnWhite(*label);

  WriterState state;
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, FreeDoc> doc(HPDF_New(OnWriterError, &state));
  if (!doc) return fail("pdf: cannot start a document");
  auto failed = [&] { return state.error != HPDF_OK; };

  HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  HPDF_Page page = HPDF_AddPage(doc.get());
  if (failed() || page == nullptr) return fail(WriterMessage(state));
  HPDF_Page_SetWidth(page, HPDF_REAL(geometry.width_pt));
  HPDF_Page_SetHeight(page, HPDF_REAL(geometry.height_pt));
  // Helvetica is the standard PDF face with Arial's metrics; the page holds
  // no text, the font is only selected.
  HPDF_Font font = HPDF_GetFont(doc.get(), "Helvetica", nullptr);
  if (failed() || font == nullptr) return fail(WriterMessage(state));
  HPDF_Page_SetFontAndSize(page, font, 11);

  HPDF_Image image = HPDF_LoadRawImageFromMem(doc.get(), rgb.data(), label->width, label->height,
                                              HPDF_CS_DEVICE_RGB, 8);
  if (failed() || image == nullptr) return fail(WriterMessage(state));

  // Pixel size at the page's resolution; PDF puts the origin at the bottom
  // left, so the image's top edge is lined up with the page's top edge.
  const double w = label->width / geometry.dots_per_inch * 72.0;
  const double h = w * label->height / label->width;
  HPDF_Page_DrawImage(page, image, 0, HPDF_REAL(geometry.height_pt - h), HPDF_REAL(w), HPDF_REAL(h));
  if (failed()) return fail(WriterMessage(state));

  if (HPDF_SaveToStream(doc.get()) != HPDF_OK || failed()) return fail(WriterMessage(state));
  const HPDF_UINT32 size = HPDF_GetStreamSize(doc.get());
  std::string out(size, '\0');
  HPDF_UINT32 read = size;
  const HPDF_STATUS status = HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(out.data()), &read);
  if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || read != size || failed() || size == 0)
    return fail(WriterMessage(state));
  return out;
}

}  // namespace zv::helpers::pdf
