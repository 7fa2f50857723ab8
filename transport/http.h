#pragma once
// The one HTTP exchange every adapter uses (libcurl underneath; adapters never
// touch libcurl). TLS verification is always on; extra trust anchors come from
// the CA-bundle setting. Carrier hosts are settings.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipping/records.h"

namespace zv::transport {

struct BasicAuth {
  std::string Login;
  std::string Password;
};

// A client certificate and its private key, both PEM, held in memory.
struct ClientCert {
  std::string CertPEM;
  std::string KeyPEM;
};

enum class ProxyMode {
  kEnvironment,  // the process's proxy settings (http_proxy, https_proxy, no_proxy)
  kNone,         // never a proxy
  kExplicit,     // HttpRequest::ProxyURL
};

struct HttpRequest {
  std::string Method = "POST";  // POST or GET
  std::string URL;
  std::vector<std::pair<std::string, std::string>> Headers;  // sent as given
  std::string Body;
  std::optional<BasicAuth> Auth;
  // Connection time-out; zero keeps the platform's default.
  std::chrono::seconds ConnectTimeout{0};
  ProxyMode Proxy = ProxyMode::kEnvironment;
  std::string ProxyURL;  // for kExplicit: "http://host:port"
  // Pooled exchanges keep and reuse their connection; the others close it.
  bool KeepAlive = true;
  // Read-only exchanges (rates, tracking, address checks, locations, transit
  // times, token and login fetches) may go out on a kept-alive connection;
  // on such a connection libcurl silently sends the request again when the
  // carrier drops it before answering. Every other exchange (booking,
  // buying, cancelling, changing) goes on a fresh connection, so it is never
  // sent twice.
  bool Replayable = false;
  // The request carries credentials in its address, headers or body (basic
  // authentication counts by itself): it is only sent over https.
  bool CarriesCredentials = false;
  std::optional<ClientCert> Cert;
};

struct HttpResponse {
  // Empty when an answer was received (whatever its status); otherwise the
  // transport's failure text (no connection, TLS failure, closed mid-answer).
  std::string Error;
  int64_t StatusCode = 0;
  std::vector<std::pair<std::string, std::string>> Headers;  // names lower-cased
  std::string Body;  // gzip and deflate answers are inflated
  // On a failed exchange: what had arrived of the answer's body when it
  // failed (cut off, stalled, too large); empty otherwise. It is not an
  // answer: Body stays empty. Kept so the record of the exchange shows it.
  std::string PartialBody;
  // The request (some of it at least) was written to an open connection to
  // the carrier, so the carrier may have read and acted on it. False when
  // the exchange failed before that: refused before sending, name
  // resolution, connection, proxy, TLS handshake or verification.
  bool RequestSent = false;
  // The whole exchange, redirects included.
  std::chrono::nanoseconds Duration{0};
  // From sending until the status line and headers arrived (reading the body
  // not included), summed over redirect hops.
  std::chrono::nanoseconds HeadersDuration{0};

  bool ok() const { return Error.empty(); }
  // First header of that (lower-case) name, or empty.
  std::string Header(std::string_view name) const;
};

// Appended to the failure text of an exchange that books, buys or cancels
// when its request may have reached the carrier and no answer confirms or
// plainly refuses it: the caller must not take it as "nothing happened".
inline constexpr std::string_view kMayHaveActed = "; the carrier may have acted on it; check before sending again";

// What an operation reports when the carrier's answer holds no answer
// record at all (an empty body, an empty SOAP Body): it confirms nothing.
inline constexpr std::string_view kAnsweredNothing = "the carrier answered nothing";

// text + kMayHaveActed.
std::string MayHaveActed(std::string_view text);

// `error` followed by kMayHaveActed when `may_have_acted`, as it is
// otherwise: the one place that decides the wording.
std::string ChangeFailure(std::string_view error, bool may_have_acted);

// The carrier's own refusal text for an operation that books, buys or
// cancels, answered with HTTP `status`: a 5xx status (a gateway's time-out,
// an internal error) says nothing of whether the change was made, so the
// text is followed by kMayHaveActed; 2xx and 4xx refusals stay as they are.
std::string RefusalFailure(std::string_view text, int64_t status);
inline bool StatusLeavesOutcomeOpen(int64_t status) { return status >= 500 && status <= 599; }

// The failure text of a failed exchange (response.Error) for an operation
// that books, buys or cancels: followed by kMayHaveActed when the request
// was sent (response.RequestSent), as it is otherwise.
std::string ChangeFailure(const HttpResponse& response);

// Sends one request and waits for the whole answer. No time-out on the whole
// exchange, but one on silence: when no byte arrives for IdleTimeout()
// seconds the exchange fails ("no answer from the carrier for N s"). A
// decoded answer larger than kMaxAnswerBytes fails without growing further.
// At most kMaxRedirects redirects are followed; one more is a failure.
// Credentials are never sent on to another host on a redirect, redirects to
// plain http are refused, and a request carrying credentials is refused
// before anything is sent when its address is not https. A new connection
// resumes an earlier TLS session of the same host and port, client
// certificate (or none) and version of the CA bundle; anything else makes a
// full, verified handshake.
HttpResponse Exchange(const HttpRequest& request);

inline constexpr size_t kMaxAnswerBytes = size_t{64} << 20;
inline constexpr int kMaxRedirects = 10;

// The idle limit in seconds: setting ZV_CARRIER_IDLE_TIMEOUT, whole seconds
// of at least 1; unset, empty or invalid gives 120 (an invalid value is
// logged once).
int IdleTimeout();

// An address as error texts and log lines may name it: scheme, host (and
// port) and path, without user-info, query or fragment.
std::string AddressForText(std::string_view url);

// Endpoint settings. The carrier's public URL is the default; the variable
// ZV_<CARRIER>_HOST (production) or ZV_<CARRIER>_TEST_HOST (test), carrier
// upper-cased with "-" as "_", replaces its scheme and host (and port) when
// set: "https://127.0.0.1:8443" or "127.0.0.1:8443" (https kept).
std::string EndpointURL(std::string_view carrier, bool test, std::string_view default_url);

// The CA bundle of extra trust anchors (setting ZV_CA_BUNDLE), or empty.
std::string CABundle();

// The record of one exchange: the URL (already masked where it carries a
// credential, see transport/mask.h), the request text as the adapter masked
// it, and the answer's body, status and duration. For a failed exchange the
// response text is the part of the body that arrived (PartialBody); an
// adapter that masks answers masks that text the same way.
shipping::Transaction MakeTransaction(std::string url, std::string masked_request, const HttpResponse& response);

}  // namespace zv::transport
