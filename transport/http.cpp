// The shared HTTP exchange over libcurl (OpenSSL backend).
//
// Connections: pooled exchanges (KeepAlive) check a CURL easy handle out of a
// process-wide pool and give it back afterwards, so the handle's connection
// cache carries the open connection to the next exchange. curl's share
// interface is not used for connections: sharing one cache between threads is
// unreliable. Exchanges without KeepAlive use a fresh handle that forbids
// reuse and is cleaned up (closing its connection) at the end.
//
// Trust: the system store (curl's built-in CA file and folder) is read once
// per process, and one X509 store holding it and the PEM certificates of the
// ZV_CA_BUNDLE file is built once per version of that file. The SSL_CTX
// callback hands that one store to every new TLS context, so the bundle is
// trusted in addition to the system store, and curl itself reads no CA file
// (with OpenSSL 3, parsing the system file costs tens of milliseconds per
// handshake, and filling a store with its anchors most of a millisecond).
// Verification of the peer and its host name is always on; there is no
// switch to turn it off.
//
// Sessions: each exchange still opens its own connection where it asks for
// one, but a TLS session made with the same origin under the same store and
// client identity is resumed, which saves the full handshake.
#include "transport/http.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "helpers/helpers.h"
#include "helpers/log.h"
#include "shipping/env.h"

namespace zv::transport {
namespace {

constexpr size_t kMaxPooledHandles = 64;
constexpr int kDefaultIdleSeconds = 120;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// ---- handle pool ---------------------------------------------------------

// Never destroyed: cleaning handles up during static destruction could run
// after OpenSSL has been torn down.
class HandlePool {
 public:
  static HandlePool& Get() {
    static HandlePool* pool = new HandlePool;
    return *pool;
  }
  CURL* Checkout() {
    {
      std::lock_guard lock(mu_);
      if (!free_.empty()) {
        CURL* h = free_.back();
        free_.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }
  void Return(CURL* h) {
    curl_easy_reset(h);  // keeps the connection cache
    {
      std::lock_guard lock(mu_);
      if (free_.size() < kMaxPooledHandles) {
        free_.push_back(h);
        return;
      }
    }
    curl_easy_cleanup(h);
  }

 private:
  std::mutex mu_;
  std::vector<CURL*> free_;
};

// A handle for one exchange: from the pool, or fresh and closed afterwards.
class Handle {
 public:
  explicit Handle(bool pooled) : pooled_(pooled) {
    h_ = pooled ? HandlePool::Get().Checkout() : curl_easy_init();
  }
  ~Handle() {
    if (!h_) return;
    if (pooled_) {
      HandlePool::Get().Return(h_);
    } else {
      curl_easy_cleanup(h_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  CURL* get() const { return h_; }

 private:
  CURL* h_ = nullptr;
  bool pooled_;
};

// ---- trust anchors ---------------------------------------------------------

struct Anchors {
  std::vector<X509*> certs;
  Anchors() = default;
  Anchors(const Anchors&) = delete;
  Anchors& operator=(const Anchors&) = delete;
  ~Anchors() {
    for (X509* c : certs) X509_free(c);
  }
};

std::shared_ptr<const Anchors> ReadPEMFile(const std::string& path) {
  auto anchors = std::make_shared<Anchors>();
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    while (X509* c = PEM_read_X509(f, nullptr, nullptr, nullptr)) anchors->certs.push_back(c);
    std::fclose(f);
  }
  ERR_clear_error();  // the end of the file reads as an error
  return anchors;
}

// The system store: curl's built-in CA file and folder, read once.
struct SystemStore {
  std::shared_ptr<const Anchors> certs;
  std::string folder;
};

const SystemStore& System() {
  static const SystemStore* system = [] {
    auto* s = new SystemStore;
    std::string file, folder;
    if (CURL* h = curl_easy_init()) {
      char* p = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_CAINFO, &p) == CURLE_OK && p) file = p;
      p = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_CAPATH, &p) == CURLE_OK && p) folder = p;
      curl_easy_cleanup(h);
    }
    if (file.empty() && folder.empty()) {
      file = X509_get_default_cert_file();
      folder = X509_get_default_cert_dir();
    }
    s->certs = file.empty() ? std::make_shared<Anchors>() : ReadPEMFile(file);
    s->folder = folder;
    return s;
  }();
  return *system;
}

// TLS sessions kept for resumption: one curl share per carrier origin and
// client identity, so a session is only ever offered again to the host it
// was made with and with the same client certificate (or again without one).
class SessionShare {
 public:
  SessionShare() : share_(curl_share_init()) {
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    if (curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
      curl_share_cleanup(share_);
      share_ = nullptr;
    }
  }
  ~SessionShare() {
    if (share_) curl_share_cleanup(share_);
  }
  SessionShare(const SessionShare&) = delete;
  SessionShare& operator=(const SessionShare&) = delete;
  CURLSH* get() const { return share_; }

 private:
  static std::mutex& MutexFor(void* self, curl_lock_data data) {
    auto* s = static_cast<SessionShare*>(self);
    size_t i = static_cast<size_t>(data);
    return s->mu_[i < kLocks ? i : 0];
  }
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) { MutexFor(self, data).lock(); }
  static void Unlock(CURL*, curl_lock_data data, void* self) { MutexFor(self, data).unlock(); }

  static constexpr size_t kLocks = CURL_LOCK_DATA_LAST;
  CURLSH* share_;
  std::mutex mu_[kLocks];
};

// The anchors every TLS context trusts (system store plus the ZV_CA_BUNDLE
// file), built once per version of the bundle file and shared by all
// contexts, with the session caches made under it. Never changed once
// built. A new version of the bundle gives a new Trust with empty session
// caches, so a session verified under the old anchors is not resumed.
class Trust {
 public:
  explicit Trust(const Anchors* bundle) {
    const SystemStore& system = System();
    store_ = X509_STORE_new();
    if (!store_) return;
    for (X509* c : system.certs->certs) X509_STORE_add_cert(store_, c);
    if (bundle) {
      for (X509* c : bundle->certs) X509_STORE_add_cert(store_, c);  // duplicates are ignored
    }
    if (!system.folder.empty()) X509_STORE_load_path(store_, system.folder.c_str());
    // curl would add the partial-chain flag to each context's store after
    // handing it over; it is set here once instead (and curl told not to),
    // so no handshake ever writes to the shared store.
    X509_STORE_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    ERR_clear_error();
  }
  ~Trust() {
    if (store_) X509_STORE_free(store_);
  }
  Trust(const Trust&) = delete;
  Trust& operator=(const Trust&) = delete;

  X509_STORE* store() const { return store_; }

  // The session cache for an origin and client identity, or null when too
  // many are kept already (the exchange then makes a full handshake).
  CURLSH* Sessions(const std::string& key) const {
    std::lock_guard lock(mu_);
    auto it = shares_.find(key);
    if (it == shares_.end()) {
      if (shares_.size() >= kMaxShares) return nullptr;
      it = shares_.emplace(key, std::make_unique<SessionShare>()).first;
    }
    return it->second->get();
  }

 private:
  static constexpr size_t kMaxShares = 256;
  X509_STORE* store_ = nullptr;
  mutable std::mutex mu_;
  mutable std::map<std::string, std::unique_ptr<SessionShare>> shares_;
};

// The trust for the current ZV_CA_BUNDLE setting: keyed by the file's path,
// size and modification time (only the latest version of each path is
// kept); an unset or unreadable bundle gives the system store alone.
std::shared_ptr<const Trust> CurrentTrust(const std::string& path) {
  struct Key {
    std::string path;
    off_t size;
    int64_t mtime_ns;
    bool operator<(const Key& o) const {
      return std::tie(path, size, mtime_ns) < std::tie(o.path, o.size, o.mtime_ns);
    }
  };
  static std::mutex mu;
  static auto* cache = new std::map<Key, std::shared_ptr<const Trust>>;
  static auto* reported = new std::set<std::string>;
  static std::shared_ptr<const Trust>* system_only = nullptr;

  struct stat st {};
  const bool readable = !path.empty() && ::stat(path.c_str(), &st) == 0;
  std::lock_guard lock(mu);
  if (!readable) {
    if (!path.empty() && reported->insert(path).second) zv::log::Line("CA bundle cannot be read: " + path);
    if (!system_only) system_only = new std::shared_ptr<const Trust>(std::make_shared<Trust>(nullptr));
    return *system_only;
  }
  Key key{path, st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  auto anchors = ReadPEMFile(path);
  if (anchors->certs.empty() && reported->insert(path).second) {
    zv::log::Line("CA bundle holds no certificate: " + path);
  }
  for (auto it = cache->begin(); it != cache->end();) {  // older versions of the file
    it = it->first.path == path ? cache->erase(it) : std::next(it);
  }
  auto trust = std::make_shared<const Trust>(anchors.get());
  (*cache)[key] = trust;
  return trust;
}

// Gives each new TLS context the shared store (reference-counted: the
// context holds it for as long as it lives).
CURLcode InstallStore(CURL*, void* ssl_ctx, void* data) {
  const auto* trust = static_cast<const Trust*>(data);
  if (!trust || !trust->store()) return CURLE_OUT_OF_MEMORY;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), trust->store());
  return CURLE_OK;
}

// The client identity of a request: a digest of its certificate and key,
// "-" without a certificate; nullopt when it cannot be told (the exchange
// then shares no sessions).
std::optional<std::string> ClientIdentity(const HttpRequest& req) {
  if (!req.Cert || req.Cert->CertPEM.empty()) return std::string("-");
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
            EVP_DigestUpdate(ctx, req.Cert->CertPEM.data(), req.Cert->CertPEM.size()) == 1 &&
            EVP_DigestUpdate(ctx, "\n", 1) == 1 &&
            EVP_DigestUpdate(ctx, req.Cert->KeyPEM.data(), req.Cert->KeyPEM.size()) == 1 &&
            EVP_DigestFinal_ex(ctx, md, &len) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return "c" + std::string(reinterpret_cast<const char*>(md), len);
}

// ---- URL helpers -----------------------------------------------------------

struct Origin {
  std::string scheme, host, port;
};

std::optional<Origin> ParseOrigin(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<Origin> out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      out = Origin{helpers::ToLower(scheme), helpers::ToLower(host), port};
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

// The proxy taken from the process environment for this URL, or empty, and
// the no_proxy list. Read through the locked environment facade instead of
// letting curl call getenv while another task may be setting a variable.
void EnvironmentProxy(const std::string& url, std::string* proxy, std::string* no_proxy) {
  namespace env = zv::shipping::env;
  auto first = [](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      std::string v = env::Get(n);
      if (!v.empty()) return v;
    }
    return std::string();
  };
  auto origin = ParseOrigin(url);
  bool https = origin && origin->scheme == "https";
  // As curl does: the upper-case HTTP_PROXY is not honoured.
  *proxy = https ? first({"https_proxy", "HTTPS_PROXY"}) : first({"http_proxy"});
  if (proxy->empty()) *proxy = first({"all_proxy", "ALL_PROXY"});
  *no_proxy = first({"no_proxy", "NO_PROXY"});
}

bool ValidHeaderText(std::string_view s) {
  return s.find_first_of("\r\n", 0) == std::string_view::npos && s.find('\0') == std::string_view::npos;
}

bool ValidToken(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '!' ||
           c == '#' || c == '$' || c == '%' || c == '&' || c == '\'' || c == '*' || c == '+' || c == '^' ||
           c == '`' || c == '|' || c == '~';
  });
}

// ---- one transfer ------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Collected {
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Silence watch: the last time a byte moved either way.
  std::chrono::seconds idle_limit{kDefaultIdleSeconds};
  Clock::time_point last_activity = Clock::now();
  curl_off_t last_down = 0, last_up = 0;
  bool idle_expired = false;
  bool too_large = false;
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collected*>(user);
  c->last_activity = Clock::now();
  if (size * n > kMaxAnswerBytes - c->body.size()) {
    c->too_large = true;
    return 0;  // ends the transfer
  }
  c->body.append(data, size * n);
  return size * n;
}

// Called about once a second while nothing moves, more often otherwise.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* c = static_cast<Collected*>(user);
  const auto now = Clock::now();
  if (down != c->last_down || up != c->last_up) {
    c->last_down = down;
    c->last_up = up;
    c->last_activity = now;
    return 0;
  }
  if (now - c->last_activity >= c->idle_limit) {
    c->idle_expired = true;
    return 1;  // ends the transfer
  }
  return 0;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collected*>(user);
  c->last_activity = Clock::now();
  std::string_view line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    c->headers.clear();  // a new answer (after 100 Continue)
  } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
    if (!c->headers.empty()) {  // folded continuation
      std::string more = Trim(line);
      if (!more.empty()) c->headers.back().second += " " + more;
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    c->headers.emplace_back(helpers::ToLower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  }
  return size * n;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool HasHeader(const HttpRequest& r, std::string_view name) {
  for (const auto& [k, v] : r.Headers)
    if (helpers::ToLower(k) == name) return true;
  return false;
}

// Runs one transfer of method/url with the request's settings.
// Returns false with *error set on a transport failure.
bool Transfer(CURL* h, const HttpRequest& req, const std::string& method, const std::string& url,
              bool send_body, const Trust* trust, CURLSH* sessions, Collected* out, int64_t* status, std::string* location,
              std::chrono::nanoseconds* until_headers, bool* sent, std::string* error) {
  curl_easy_reset(h);  // nothing carries over from an earlier use or hop; connections stay
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // every coding curl can inflate
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (req.ConnectTimeout.count() > 0) {
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(req.ConnectTimeout.count()));
  }

  // TLS: always verified.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_PARTIALCHAIN));  // see Trust
  // The store is installed by InstallStore; curl reads no CA file itself.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &InstallStore);
  curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, const_cast<Trust*>(trust));
  // Sessions: resumed on a new connection to the same origin with the same
  // client identity under the same trust; curl also matches host, port and
  // TLS settings itself before offering one.
  if (sessions) curl_easy_setopt(h, CURLOPT_SHARE, sessions);
  if (req.Cert && !req.Cert->CertPEM.empty()) {
    curl_blob cert{const_cast<char*>(req.Cert->CertPEM.data()), req.Cert->CertPEM.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, &cert);
    curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "PEM");
    if (!req.Cert->KeyPEM.empty()) {
      curl_blob key{const_cast<char*>(req.Cert->KeyPEM.data()), req.Cert->KeyPEM.size(), CURL_BLOB_COPY};
      curl_easy_setopt(h, CURLOPT_SSLKEY_BLOB, &key);
      curl_easy_setopt(h, CURLOPT_SSLKEYTYPE, "PEM");
    }
  }

  // Proxy.
  std::string proxy, no_proxy;
  switch (req.Proxy) {
    case ProxyMode::kEnvironment:
      EnvironmentProxy(url, &proxy, &no_proxy);
      break;
    case ProxyMode::kNone:
      break;
    case ProxyMode::kExplicit:
      proxy = req.ProxyURL;
      break;
  }
  // Both are always set, so curl never reads the proxy variables itself; an
  // empty no-proxy list also keeps no_proxy from bypassing an explicit proxy.
  curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());  // "" = no proxy at all
  curl_easy_setopt(h, CURLOPT_NOPROXY, no_proxy.c_str());

  // Connection use. libcurl sends a request again, without asking, when a
  // reused connection closes before any answer; only a read-only exchange
  // may meet that, so every other one opens a connection of its own.
  if (!req.KeepAlive) curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  if (!req.KeepAlive || !req.Replayable) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);

  // Method and body.
  if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // GET and HEAD carry no body; POST always has one (perhaps empty).
  if (send_body && method != "GET" && method != "HEAD" && (method == "POST" || !req.Body.empty())) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.Body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.Body.size()));
  }

  // Headers: as given; curl's own Accept and Expect lines are left out.
  Slist headers;
  auto add = [&headers](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next) {
      (void)headers.release();
      headers.reset(next);
    }
  };
  for (const auto& [k, v] : req.Headers) {
    if (!send_body) {
      std::string lk = helpers::ToLower(k);
      if (lk == "content-type" || lk == "content-length") continue;
    }
    add(v.empty() ? k + ";" : k + ": " + v);
  }
  if (!HasHeader(req, "accept")) add("Accept:");
  if (!HasHeader(req, "expect")) add("Expect:");
  if (!req.KeepAlive && !HasHeader(req, "connection")) add("Connection: close");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  if (req.Auth) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(h, CURLOPT_USERNAME, req.Auth->Login.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, req.Auth->Password.c_str());
  }

  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, out);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, out);

  out->last_activity = Clock::now();
  CURLcode rc = curl_easy_perform(h);
  curl_off_t start_transfer_us = 0;
  if (curl_easy_getinfo(h, CURLINFO_STARTTRANSFER_TIME_T, &start_transfer_us) == CURLE_OK) {
    *until_headers += std::chrono::microseconds(start_transfer_us);
  }
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  *status = code;
  // The request went out once everything before it was done (connection,
  // proxy tunnel, TLS handshake: curl's pre-transfer time) and bytes of it
  // were written (curl counts them once the header is out) or an answer
  // arrived. A proxy's CONNECT counts as request bytes too, so a tunnel the
  // proxy refuses is told apart by the pre-transfer time, never reached.
  long request_size = 0;
  curl_off_t pretransfer_us = 0;
  curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &request_size);
  curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer_us);
  if (pretransfer_us > 0 && (request_size > 0 || code > 0 || !out->body.empty())) *sent = true;
  char* loc = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &loc) == CURLE_OK && loc) *location = loc;
  // The handle must not keep pointers to this frame's buffers.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  if (sessions) curl_easy_setopt(h, CURLOPT_SHARE, nullptr);  // the share may go before the handle
  if (rc != CURLE_OK) {
    if (out->idle_expired) {
      *error = "no answer from the carrier for " + std::to_string(out->idle_limit.count()) + " s";
    } else if (out->too_large) {
      *error = "the carrier's answer is larger than " + std::to_string(kMaxAnswerBytes >> 20) + " MiB";
    } else {
      *error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
    return false;
  }
  return true;
}

bool SameOriginHttps(const std::string& from, const std::string& to) {
  auto here = ParseOrigin(from);
  auto there = ParseOrigin(to);
  return here && there && there->scheme == "https" && there->host == here->host && there->port == here->port;
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
  std::string want = helpers::ToLower(name);
  for (const auto& [k, v] : Headers)
    if (k == want) return v;
  return {};
}

int IdleTimeout() {
  const std::string text = Trim(zv::shipping::env::Get("ZV_CARRIER_IDLE_TIMEOUT"));
  if (text.empty()) return kDefaultIdleSeconds;
  int value = 0;
  bool valid = text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (valid) value = std::stoi(text);
  if (valid && value >= 1) return value;
  static std::mutex mu;
  static auto* reported = new std::set<std::string>;
  std::lock_guard lock(mu);
  if (reported->insert(text).second) {
    zv::log::Line("ZV_CARRIER_IDLE_TIMEOUT is not a whole number of seconds of at least 1: \"" + text + "\"; using " +
                  std::to_string(kDefaultIdleSeconds));
  }
  return kDefaultIdleSeconds;
}

std::string AddressForText(std::string_view url) {
  std::string out;
  std::string_view rest = url;
  if (auto p = rest.find("://"); p != std::string_view::npos) {
    out.append(rest.substr(0, p + 3));
    rest.remove_prefix(p + 3);
  }
  const size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  out.append(authority);
  rest.remove_prefix(authority_end);
  out.append(rest.substr(0, std::min(rest.find_first_of("?#"), rest.size())));
  return out;
}

HttpResponse Exchange(const HttpRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  HttpResponse resp;
  auto finish = [&]() -> HttpResponse {
    resp.Duration = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    return std::move(resp);
  };

  std::string method = request.Method.empty() ? "POST" : request.Method;
  for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!ValidToken(method)) {
    resp.Error = "unsupported request method";
    return finish();
  }
  for (const auto& [k, v] : request.Headers) {
    if (!ValidToken(k) || !ValidHeaderText(v)) {
      resp.Error = "invalid request header " + (ValidHeaderText(k) ? "\"" + k + "\"" : std::string("name"));
      return finish();
    }
  }
  auto origin = ParseOrigin(request.URL);
  if (!origin || (origin->scheme != "http" && origin->scheme != "https")) {
    resp.Error = "unsupported URL: " + AddressForText(request.URL);
    return finish();
  }
  if ((request.Auth || request.CarriesCredentials) && origin->scheme != "https") {
    resp.Error = "refusing to send credentials to a non-HTTPS address";
    return finish();
  }

  GlobalInit();
  // Built outside any handshake; held until the exchange ends.
  const std::shared_ptr<const Trust> trust = CurrentTrust(CABundle());
  CURLSH* sessions = nullptr;
  if (origin->scheme == "https") {
    if (auto identity = ClientIdentity(request)) {
      sessions = trust->Sessions(*identity + "\n" + origin->host + ":" + origin->port);
    }
  }
  // An exchange that keeps no session for later still gets a share of its
  // own, dropped with it: a pooled handle that ran once without any share
  // would keep a private session cache that attaching a share later leaks.
  std::unique_ptr<SessionShare> own_sessions;
  if (!sessions) {
    own_sessions = std::make_unique<SessionShare>();
    sessions = own_sessions->get();
  }

  Handle handle(request.KeepAlive);
  if (!handle.get()) {
    resp.Error = "cannot start an HTTP exchange";
    return finish();
  }

  std::string url = request.URL;
  bool send_body = true;
  const std::chrono::seconds idle_limit(IdleTimeout());
  for (int hop = 0;; ++hop) {
    Collected got;
    got.idle_limit = idle_limit;
    std::string location, error;
    int64_t status = 0;
    bool ok = Transfer(handle.get(), request, method, url, send_body, trust.get(), sessions, &got, &status, &location,
                       &resp.HeadersDuration, &resp.RequestSent, &error);
    resp.StatusCode = status;
    resp.Headers = std::move(got.headers);
    if (!ok) {
      resp.Error = std::move(error);
      resp.PartialBody = std::move(got.body);  // a partial body is not an answer, but it is recorded
      return finish();
    }
    resp.Body = std::move(got.body);

    // Redirects are followed only to the same host and port over https, so
    // neither credentials nor the request's headers ever reach another host
    // and nothing is sent in the clear. Any other redirect is the answer.
    bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location.empty() || !SameOriginHttps(url, location)) return finish();
    if (hop >= kMaxRedirects) {
      resp.Error = "stopped after " + std::to_string(kMaxRedirects) + " redirects";
      resp.Body.clear();
      return finish();
    }
    if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
      if (method != "HEAD") method = "GET";
      send_body = false;
    }
    url = location;
  }
}

std::string EndpointURL(std::string_view carrier, bool test, std::string_view default_url) {
  std::string name = "ZV_";
  for (char c : carrier) name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  name += test ? "_TEST_HOST" : "_HOST";
  std::string host = Trim(zv::shipping::env::Get(name));
  if (host.empty()) return std::string(default_url);

  // Split the default into scheme and the rest after its authority.
  std::string_view def = default_url;
  std::string_view def_scheme = "https";
  std::string_view def_rest = def;
  if (auto p = def.find("://"); p != std::string_view::npos) {
    def_scheme = def.substr(0, p);
    def_rest = def.substr(p + 3);
  }
  auto end = def_rest.find_first_of("/?#");
  std::string_view def_tail = end == std::string_view::npos ? std::string_view() : def_rest.substr(end);

  // The setting: "scheme://host[:port][/prefix]" or "host[:port][/prefix]".
  std::string scheme(def_scheme);
  std::string_view rest = host;
  if (auto p = rest.find("://"); p != std::string_view::npos) {
    scheme = helpers::ToLower(rest.substr(0, p));
    rest = rest.substr(p + 3);
  }
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return scheme + "://" + std::string(rest) + std::string(def_tail);
}

std::string CABundle() { return zv::shipping::env::Get("ZV_CA_BUNDLE"); }

std::string MayHaveActed(std::string_view text) {
  std::string out(text);
  out += kMayHaveActed;
  return out;
}

std::string ChangeFailure(std::string_view error, bool may_have_acted) {
  return may_have_acted ? MayHaveActed(error) : std::string(error);
}

std::string RefusalFailure(std::string_view text, int64_t status) {
  return ChangeFailure(text, StatusLeavesOutcomeOpen(status));
}

std::string ChangeFailure(const HttpResponse& response) { return ChangeFailure(response.Error, response.RequestSent); }

shipping::Transaction MakeTransaction(std::string url, std::string masked_request, const HttpResponse& response) {
  shipping::Transaction t;
  t.Request = std::move(masked_request);
  t.Response = response.ok() ? response.Body : response.PartialBody;
  t.StatusCode = response.StatusCode;
  t.URL = std::move(url);
  t.Duration = response.Duration.count();
  return t;
}

}  // namespace zv::transport
