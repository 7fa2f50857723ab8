// Feeds arbitrary bytes to the label image decoders through the two
// conversions that read any format: the landscape turn (raw bytes) and the
// PNG re-encoding (Base64 of the same bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "helpers/base64.h"
#include "helpers/label.h"
#include "helpers/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every undecodable input writes a log line; keep the fuzzer's output clean.
  zv::log::Discard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string upright = zv::helpers::RotateLandscape(bytes);
  // A result other than the input itself must be a GIF.
  if (!upright.empty() && upright != bytes && upright.compare(0, 3, "GIF") != 0) __builtin_trap();
  const std::string base64 = zv::helpers::EncodeBase64(bytes);
  const std::string png = zv::helpers::ConvertToPng(base64);
  if (png != base64 && png.compare(0, 4, "iVBO") != 0) __builtin_trap();  // Base64 of a PNG signature
  return 0;
}
