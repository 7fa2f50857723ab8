#pragma once
// The request explorer at "/": a page to pick or type a request, send it and
// see the answer, its labels and documents, and the server's recent requests
// with their carrier exchanges. Guarded by the API keys: the user name of the
// basic-authentication credentials must be an authorized key.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/history.h"
#include "http_server.h"
#include "server.h"

namespace zv::front {

// The data the page's templates show.
struct homeParams {
  std::string JSONBlob;  // the posted request, re-indented; empty on a GET
  std::string Out;       // the response of the posted request; empty on a GET
  std::vector<api::HistoryRecord> PreviousRequests;  // newest first, at most 10
  const std::map<std::string, std::string>* Examples = nullptr;
  std::string Version;
};

// How many history records the page shows.
inline constexpr size_t kRecentRequests = 10;
// The largest request the page runs (413 beyond, before anything runs);
// with the editor's bound on re-indenting this keeps a page within a few MB.
inline constexpr size_t kMaxFormRequest = 1u << 20;
// The largest form body read for it: a browser percent-encodes much of a
// JSON text, and an encoded byte takes at most three; the rest of the form
// has room besides. A longer body is refused before it is read.
inline constexpr size_t kMaxFormBody = 3 * kMaxFormRequest + 4096;

// Renders the page from the two templates ("layout" holding "content").
// nonce is the one value allowed to run inline script. On a failure returns
// nullopt and sets error.
std::optional<std::string> RenderExplorerPage(const homeParams& params, std::string_view layout,
                                              std::string_view content, std::string_view nonce,
                                              std::string& error);

// A span of time in the compact unit form: 250.5ms, 1.25s, 2m3.5s, 1h0m0s.
std::string FormatDuration(std::chrono::nanoseconds d);

// The value of one field of an application/x-www-form-urlencoded text, or
// nullopt when the field is absent.
std::optional<std::string> FormField(std::string_view encoded, std::string_view name);

// True when the request comes from a page of this server: its Origin header,
// or when there is none its Referer, names the scheme and Host of the request.
bool FromOwnPage(const http::Request& req);

// The handler of "/" (every path no other route takes). keys must outlive it.
http::Handler homeHandler(const KeyRing& keys);

}  // namespace zv::front
