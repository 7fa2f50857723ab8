// Feeds arbitrary text to the request decoder and the whole engine path that
// needs no carrier: decoding, routing errors, envelope encoding, history.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/dispatch.h"
#include "api/history.h"
#include "json/reader.h"
#include "shipping/request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  zv::shipping::Request r;
  (void)zv::json::Decode(text, r);
  (void)zv::api::MaskRequestText(text);
  // Keep the engine away from carriers: only unknown carriers reach routing.
  if (r.Carrier.empty() || r.Carrier.size() > 40) {
    std::string out = zv::api::DoRequest(text);
    if (out.empty() || out.front() != '{') __builtin_trap();
  }
  return 0;
}
