/*
 * Rebuilds a URL piece by piece, copying each query pair as written unless its name matches, so
 * that masking changes nothing but the matching values.
 */
#include "transport/mask.h"

#include "transport/url.h"

namespace zv::transport {

std::string MaskQueryValue(std::string_view url, std::string_view param) {
  size_t q = url.find('?');
  if (q == std::string_view::npos || param.empty()) return std::string(url);
  // The fragment is cut off here and appended again at the end; otherwise masking the last pair
  // would swallow it.
  size_t hash = url.find('#', q);
  std::string_view query = url.substr(q + 1, hash == std::string_view::npos ? std::string_view::npos : hash - q - 1);

  std::string out(url.substr(0, q + 1));
  size_t pos = 0;
  while (true) {
    size_t amp = query.find('&', pos);
    std::string_view pair = query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    size_t eq = pair.find('=');
    std::string_view name = pair.substr(0, eq);
    // For param "key", "%6Bey=abc" becomes "%6Bey=****": the name is decoded only for the
    // comparison.
    if (eq != std::string_view::npos && eq + 1 < pair.size() && (name == param || QueryUnescapeLenient(name) == param)) {
      out.append(name);
      out += '=';
      out.append(kMask);
    } else {
      out.append(pair);
    }
    if (amp == std::string_view::npos) break;
    out += '&';
    pos = amp + 1;
  }
  if (hash != std::string_view::npos) out.append(url.substr(hash));
  return out;
}

}  // namespace zv::transport
