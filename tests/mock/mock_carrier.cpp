// The loopback mock carrier: plain sockets, OpenSSL for TLS, one thread per
// connection, and certificates made with the OpenSSL 3 API at test time.
#include "tests/mock/mock_carrier.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "shipping/env.h"

namespace zv::mock {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 0x7f may be.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Also drops trailing '\r', and a string of blanks comes back empty: " text/xml \r" gives
// "text/xml".
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

[[noreturn]] void Fail(const std::string& what) {
  // Takes the oldest error of this thread's OpenSSL queue; 0 means the queue is empty, and the
  // message then goes without a detail.
  unsigned long e = ERR_get_error();
  char buf[256] = {0};
  if (e) ERR_error_string_n(e, buf, sizeof buf);
  throw std::runtime_error("mock carrier: " + what + (e ? std::string(": ") + buf : std::string()));
}

// ---- certificates ----------------------------------------------------------

std::string ToPEM(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The pointer leads into the BIO's own memory, so the bytes must be copied before BIO_free.
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

std::string ToPEM(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // With no cipher and no passphrase the key is written as unencrypted PEM.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

// The caller owns the key and frees it with EVP_PKEY_free.
EVP_PKEY* MakeKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) Fail("cannot make a key");
  return key;
}

// Takes the value in OpenSSL's config-file syntax. X509_add_ext stores a copy, so the extension is
// freed here, and position -1 appends it.
void AddExt(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
  if (!ext) Fail("bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

enum class Role { kCA, kServer, kClient };

// A certificate for key, issued by issuer (self-signed when issuer is null).
X509* MakeCert(EVP_PKEY* key, const std::string& cn, Role role, X509* issuer, EVP_PKEY* issuer_key) {
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  unsigned char serial[12];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear, the 96-bit number needs no leading zero byte when it is encoded as a
  // signed ASN.1 integer.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // Valid from an hour ago until 30 days ahead; the past hour absorbs small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 30);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Zolverastone tests"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);

  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // A self-signed certificate is its own issuer here. That is why the subject key identifier must
  // be added first: the authority key identifier is read from the issuer's, which for the CA is
  // the one just added. The identifier is a hash of the public key, so X509_set_pubkey has to come
  // earlier still.
  X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  AddExt(cert, &ctx, NID_subject_key_identifier, "hash");
  AddExt(cert, &ctx, NID_authority_key_identifier, "keyid:always");
  switch (role) {
    case Role::kCA:
      AddExt(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
      AddExt(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
      break;
    case Role::kServer:
      AddExt(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
      AddExt(cert, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment");
      AddExt(cert, &ctx, NID_ext_key_usage, "serverAuth");
      // Clients check the host against these names, so both BaseURL() and LocalhostURL() verify;
      // the port plays no part.
      AddExt(cert, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
      break;
    case Role::kClient:
      AddExt(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
      AddExt(cert, &ctx, NID_key_usage, "critical,digitalSignature");
      AddExt(cert, &ctx, NID_ext_key_usage, "clientAuth");
      break;
  }
  // Signing comes last because the signature covers every field and extension set above. Without
  // an issuer key the certificate signs itself.
  if (!X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256())) Fail("cannot sign a certificate");
  return cert;
}

// A throwaway CA with its server certificate, the CA's PEM file in a folder
// of its own that is removed when the CA goes.
struct Authority {
  // The keys and certificates are owned here and freed by the destructor, so an SSL_CTX or an
  // issued certificate only borrows them. Copying is deleted because two copies would free them
  // twice.
  EVP_PKEY* ca_key = nullptr;
  X509* ca_cert = nullptr;
  EVP_PKEY* server_key = nullptr;
  X509* server_cert = nullptr;
  std::string dir;
  std::string ca_file;

  Authority() {
    ca_key = MakeKey();
    ca_cert = MakeCert(ca_key, "Zolverastone test CA", Role::kCA, nullptr, nullptr);
    server_key = MakeKey();
    server_cert = MakeCert(server_key, "127.0.0.1", Role::kServer, ca_cert, ca_key);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-mock-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated buffer rather
    // than the string itself.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mock carrier: cannot make a temporary folder");
    dir = buf.data();
    ca_file = dir + "/ca.pem";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a client reads it. Only the CA certificate goes to disk; the keys stay in memory.
    std::ofstream(ca_file, std::ios::binary) << ToPEM(ca_cert);
  }
  ~Authority() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    std::filesystem::remove_all(dir, ec);
    X509_free(server_cert);
    EVP_PKEY_free(server_key);
    X509_free(ca_cert);
    EVP_PKEY_free(ca_key);
  }
  Authority(const Authority&) = delete;
  Authority& operator=(const Authority&) = delete;
};

// Made on first use under a lock, since mocks may start on several threads. The static pointer
// keeps one reference, so the CA and its PEM file outlast any single mock and last until the
// process exits.
std::shared_ptr<Authority> SharedAuthority() {
  static std::mutex mu;
  static std::shared_ptr<Authority> shared;
  std::lock_guard lock(mu);
  if (!shared) shared = std::make_shared<Authority>();
  return shared;
}

// Unlisted codes still get a non-empty phrase: 418 is sent as "HTTP/1.1 418 Status".
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// A 32-bit xorshift generator with a fixed seed: the bytes look random but are the same in each
// run, and a shorter result is a prefix of a longer one.
std::string GarbageBytes(size_t n) {
  std::string out(n, '\0');
  uint32_t x = 0x9e3779b9u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<char>(x & 0xff);
  }
  return out;
}

}  // namespace

// ---- RecordedRequest ---------------------------------------------------------

std::string RecordedRequest::Header(std::string_view name) const {
  std::string want = Lower(name);
  for (const auto& [k, v] : Headers)
    if (Lower(k) == want) return v;
  return {};
}

// Tells a header sent with an empty value from one not sent at all; Header() returns an empty
// string for both.
bool RecordedRequest::HasHeader(std::string_view name) const {
  std::string want = Lower(name);
  for (const auto& [k, v] : Headers)
    if (Lower(k) == want) return true;
  return false;
}

// ---- server ------------------------------------------------------------------

struct MockCarrier::Impl {
  Options options;
  std::shared_ptr<Authority> authority;
  SSL_CTX* ssl_ctx = nullptr;
  int listen_fd = -1;
  // An eventfd that Stop() writes to, so the acceptor wakes from a poll that has no timeout.
  int wake_fd = -1;
  int port = 0;

  // Atomic because the loops read it without mu, yet Stop() sets it while holding mu so that
  // waiters on cv cannot miss the change.
  std::atomic<bool> stopping{false};
  std::atomic<bool> require_client_cert{false};
  std::atomic<size_t> connections{0};

  // Guards the queue, default answer, handler, recorded requests and open_fds. It must not be held
  // while a handler runs or a worker is joined, since both may need it.
  mutable std::mutex mu;
  mutable std::condition_variable cv;  // new requests, stopping
  std::deque<Answer> queue;
  Answer default_answer{404, {}, {}, Fault::kNone, std::chrono::milliseconds(0)};
  std::function<Answer(const RecordedRequest&)> handler;
  std::vector<RecordedRequest> requests;
  // Lets Stop() shut down sockets on which workers are blocked. An entry is added before its
  // worker starts and removed before the socket is closed.
  std::map<int, int> open_fds;  // connection id -> socket

  struct Worker {
    std::thread thread;
    // Set by the thread as its last step, so the acceptor can tell which workers it can join
    // without waiting for a connection to end.
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex workers_mu;
  std::vector<Worker> workers;
  std::thread acceptor;

  void Start();
  void Stop();
  void AcceptLoop();
  void Serve(int fd, int id);
};

namespace {

// One accepted connection, plain or TLS.
class Conn {
 public:
  // Takes ownership of ssl but not of fd, which Serve() closes itself; ssl is null for plain HTTP.
  Conn(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Conn() {
    if (ssl_) SSL_free(ssl_);
  }
  // Reads some bytes into out; false at end of stream or on failure.
  bool Read(std::string* out) {
    char buf[16384];
    if (ssl_) {
      int n = SSL_read(ssl_, buf, sizeof buf);
      if (n <= 0) return false;
      out->append(buf, static_cast<size_t>(n));
      return true;
    }
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out->append(buf, static_cast<size_t>(n));
    return true;
  }
  bool Write(std::string_view data) {
    // One call may take only part of the data, so the loop drops what was sent and goes on until
    // nothing is left.
    while (!data.empty()) {
      if (ssl_) {
        int n = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
      } else {
        // With MSG_NOSIGNAL a client that has gone away yields an error here instead of a SIGPIPE.
        ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
      }
    }
    return true;
  }
  void Close() {
    // SSL_shutdown is valid only after a completed handshake. It is called once, so it sends the
    // closing alert without waiting for the client's.
    if (ssl_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_RDWR);
  }

 private:
  int fd_;
  SSL* ssl_;
};

// Reads one request from conn (buffer keeps what follows it).
// Returns false when the connection ended or the request is malformed.
bool ReadRequest(Conn& conn, std::string& buffer, RecordedRequest* req) {
  size_t head_end;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    // The size is checked before each further read, so a head that never ends is given up once
    // more than 1 MiB has been buffered.
    if (buffer.size() > (1 << 20) || !conn.Read(&buffer)) return false;
  }
  // head and the views cut from it point into buffer, so all that is kept must be copied before
  // the erase below.
  std::string_view head(buffer.data(), head_end);
  size_t line_end = head.find("\r\n");
  std::string_view request_line = head.substr(0, line_end);
  // Splitting at the first and the last space keeps odd targets whole: "GET /a b HTTP/1.1" gives
  // the path "/a b". A line with one space, such as "GET /", has both at the same place and is
  // refused, as is a line with none.
  size_t sp1 = request_line.find(' ');
  size_t sp2 = request_line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  req->Method = std::string(request_line.substr(0, sp1));
  req->Path = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
  req->Version = std::string(request_line.substr(sp2 + 1));
  size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string_view::npos) e = head.size();
    std::string_view line = head.substr(pos, e - pos);
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
      req->Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    pos = e + 2;
  }
  buffer.erase(0, head_end + 4);
  // A client that sends this header holds its body back until it sees the interim answer, so this
  // has to go out before the body is read.
  if (Lower(req->Header("Expect")) == "100-continue" && !conn.Write("HTTP/1.1 100 Continue\r\n\r\n")) return false;

  if (Lower(req->Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
    while (true) {
      size_t e;
      while ((e = buffer.find("\r\n")) == std::string::npos)
        if (!conn.Read(&buffer)) return false;
      // The size is hexadecimal, and strtoul stops at the first other character, so "1a;name=x"
      // gives 26.
      size_t size = std::strtoul(buffer.substr(0, e).c_str(), nullptr, 16);
      buffer.erase(0, e + 2);
      // The extra 2 is the line break after the chunk's data. For "5\r\nhello\r\n0\r\n\r\n" the
      // first pass takes "hello" and its break; the second finds size 0, drops the final blank
      // line and ends.
      while (buffer.size() < size + 2)
        if (!conn.Read(&buffer)) return false;
      req->Body.append(buffer, 0, size);
      buffer.erase(0, size + 2);
      if (size == 0) break;  // (trailers are not used by our clients)
    }
    return true;
  }
  std::string length = req->Header("Content-Length");
  // No Content-Length means no body, so a plain GET returns at once and bytes already read beyond
  // it stay in buffer for the next call.
  size_t size = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
  while (buffer.size() < size)
    if (!conn.Read(&buffer)) return false;
  req->Body = buffer.substr(0, size);
  buffer.erase(0, size);
  return true;
}

}  // namespace

void MockCarrier::Impl::Start() {
  static std::once_flag once;
  // OpenSSL writes to the socket without MSG_NOSIGNAL, so a client that closes early would end the
  // whole test process with SIGPIPE. The setting is process-wide and made once.
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });

  authority = options.OwnCA ? std::make_shared<Authority>() : SharedAuthority();
  require_client_cert = options.RequireClientCert;
  if (options.Tls) {
    ssl_ctx = SSL_CTX_new(TLS_server_method());
    if (!ssl_ctx) Fail("cannot make a TLS context");
    if (SSL_CTX_use_certificate(ssl_ctx, authority->server_cert) != 1 ||
        SSL_CTX_use_PrivateKey(ssl_ctx, authority->server_key) != 1) {
      Fail("cannot load the server certificate");
    }
    // Client certificates are verified against this store, so those from IssueClientCert() pass
    // while those of a mock with another CA fail.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(ssl_ctx), authority->ca_cert);
    STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
    sk_X509_NAME_push(names, X509_NAME_dup(X509_get_subject_name(authority->ca_cert)));
    // The context takes ownership of the list, so it is not freed here. The server sends these CA
    // names when it asks for a certificate, which helps a client choose one.
    SSL_CTX_set_client_CA_list(ssl_ctx, names);
    if (options.Resumption) {
      static const unsigned char kContext[] = "zv-mock-carrier";
      // OpenSSL refuses to resume a session on a server that verifies client certificates unless a
      // session id context is set. The length leaves out the terminating null.
      SSL_CTX_set_session_id_context(ssl_ctx, kContext, sizeof kContext - 1);
      SSL_CTX_set_session_cache_mode(ssl_ctx, SSL_SESS_CACHE_SERVER);
    } else {
      // Every connection makes a full handshake (no resumption), and a
      // client certificate demanded later cannot be skipped by resuming an
      // older session.
      SSL_CTX_set_session_cache_mode(ssl_ctx, SSL_SESS_CACHE_OFF);
      // Both settings are needed: the ticket count governs TLS 1.3, while SSL_OP_NO_TICKET turns
      // off the tickets of TLS 1.2.
      SSL_CTX_set_num_tickets(ssl_ctx, 0);
      SSL_CTX_set_options(ssl_ctx, SSL_OP_NO_TICKET);
    }
  }

  listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) throw std::runtime_error("mock carrier: socket failed");
  int one = 1;
  ::setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the system pick a free one, which getsockname reads back below; mocks can
  // therefore run side by side.
  addr.sin_port = 0;
  if (::bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd, 512) != 0) {
    ::close(listen_fd);
    throw std::runtime_error("mock carrier: cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  wake_fd = ::eventfd(0, EFD_CLOEXEC);
  // Started last, because the thread reads the descriptors and the TLS context set above. The
  // socket already listens, so a client may connect as soon as the constructor returns.
  acceptor = std::thread([this] { AcceptLoop(); });
}

void MockCarrier::Impl::AcceptLoop() {
  while (!stopping) {
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The wake-up is looked at before the listener, so no connection is accepted once a stop was
    // seen.
    if (stopping || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The increment comes first, so ids start at 1 and the newest id equals ConnectionCount().
    int id = static_cast<int>(++connections);
    {
      std::lock_guard lock(mu);
      open_fds[id] = fd;
    }
    std::lock_guard lock(workers_mu);
    // Joins the workers that have finished, so a long test with many short connections does not
    // pile up ended threads.
    for (auto it = workers.begin(); it != workers.end();) {
      if (*it->done) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers.push_back({std::thread([this, fd, id, done] {
                         Serve(fd, id);
                         *done = true;
                       }),
                       done});
  }
}

void MockCarrier::Impl::Serve(int fd, int id) {
  SSL* ssl = nullptr;
  std::string client_subject;
  bool resumed = false;
  bool ready = true;
  if (ssl_ctx) {
    ssl = SSL_new(ssl_ctx);
    SSL_set_fd(ssl, fd);
    // Set on each connection rather than on the shared context, so RequireClientCert() takes
    // effect from the next handshake on without touching open connections.
    if (require_client_cert) SSL_set_verify(ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    if (SSL_accept(ssl) != 1) {
      // A failed handshake skips the request loop but still goes through the cleanup below; the
      // connection stays counted, with no request recorded.
      ready = false;
    } else {
      resumed = SSL_session_reused(ssl) == 1;
      if (X509* peer = SSL_get_peer_certificate(ssl)) {
        char line[512] = {0};
        X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
        client_subject = line;
        X509_free(peer);
      }
    }
    ERR_clear_error();
  }
  {
    // The inner scope ends before the socket is closed, so the SSL object is freed while its
    // descriptor is still open.
    Conn conn(fd, ssl);
    // Lives as long as the connection, because one read may bring in the start of the next
    // request.
    std::string buffer;
    while (ready && !stopping) {
      RecordedRequest req;
      if (!ReadRequest(conn, buffer, &req)) break;
      req.Connection = id;
      req.ClientCertSubject = client_subject;
      req.Resumed = resumed;
      bool client_closes = Lower(req.Header("Connection")) == "close";

      Answer answer;
      std::function<Answer(const RecordedRequest&)> h;
      bool from_queue = false;
      {
        std::lock_guard lock(mu);
        // Recorded before an answer is chosen, so requests that get a fault, or no answer at all,
        // still show in Requests().
        requests.push_back(req);
        if (!queue.empty()) {
          answer = std::move(queue.front());
          queue.pop_front();
          from_queue = true;
        } else if (handler) {
          // Copied so that it can run without mu: a handler that calls Enqueue() or Requests()
          // locks mu itself and would otherwise deadlock.
          h = handler;
        } else {
          answer = default_answer;
        }
      }
      cv.notify_all();
      if (!from_queue && h) {
        try {
          answer = h(req);
        } catch (const std::exception& e) {
          // An exception leaving the thread would terminate the process, so it becomes a 500 whose
          // body tells the test what went wrong.
          answer = Answer{.Status = 500, .Body = std::string("mock handler failed: ") + e.what()};
        }
      }

      auto delay = answer.Delay;
      if (answer.Mode == Fault::kSlow && delay.count() == 0) delay = std::chrono::milliseconds(200);
      if (delay.count() > 0) {
        // Waits on cv instead of sleeping, so Stop() cuts the delay short. Other notifications
        // only make it check stopping again.
        std::unique_lock lock(mu);
        if (cv.wait_for(lock, delay, [this] { return stopping.load(); })) break;
      }
      if (answer.Mode == Fault::kCloseNoAnswer) break;
      auto hold_until_stopped = [this] {
        std::unique_lock lock(mu);
        cv.wait(lock, [this] { return stopping.load(); });
      };
      if (answer.Mode == Fault::kNoAnswer) {
        hold_until_stopped();
        break;
      }
      if (answer.Mode == Fault::kNotHttp) {
        conn.Write(GarbageBytes(64));
        break;
      }

      std::string body = answer.Body;
      HeaderList headers = answer.Headers;
      // Compares against the lower-cased header name, so callers must pass the name in lower case.
      auto has = [&headers](std::string_view name) {
        for (const auto& [k, v] : headers)
          if (Lower(k) == name) return true;
        return false;
      };
      switch (answer.Mode) {
        case Fault::kEmptyBody:
          body.clear();
          break;
        case Fault::kHtmlError:
          if (body.empty()) {
            body = "<!DOCTYPE html>\n<html><head><title>" + std::to_string(answer.Status) +
                   "</title></head><body><h1>Service unavailable</h1><p>The server cannot answer.</p></body></html>\n";
          }
          if (!has("content-type")) headers.emplace_back("Content-Type", "text/html; charset=utf-8");
          break;
        case Fault::kGarbage:
          if (body.empty()) body = GarbageBytes(512);
          break;
        case Fault::kCloseMidBody:
        case Fault::kStallMidBody:
          // Gives the cut something to cut: the head announces 2048 bytes and 1024 are sent.
          if (body.empty()) body = std::string(2048, 'x');
          break;
        default:
          break;
      }
      bool closing = client_closes || answer.Mode == Fault::kCloseMidBody;
      std::string head = "HTTP/1.1 " + std::to_string(answer.Status) + " " + Reason(answer.Status) + "\r\n";
      for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
      // Computed after the fault has changed the body, so the length fits the final body. A length
      // given by the test is sent as it is, even if it does not match.
      if (!has("content-length") && !has("transfer-encoding")) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
      }
      if (closing && !has("connection")) head += "Connection: close\r\n";
      head += "\r\n";
      if (answer.Mode == Fault::kCloseMidBody) {
        conn.Write(head + body.substr(0, body.size() / 2));
        break;
      }
      if (answer.Mode == Fault::kStallMidBody) {
        if (conn.Write(head + body.substr(0, body.size() / 2))) hold_until_stopped();
        break;
      }
      if (answer.BodyDelay.count() > 0 && req.Method != "HEAD") {
        if (!conn.Write(head)) break;
        // Emptied once sent, so that the write after the wait carries the body alone.
        head.clear();
        std::unique_lock lock(mu);
        if (cv.wait_for(lock, answer.BodyDelay, [this] { return stopping.load(); })) break;
      }
      // An answer to HEAD keeps the Content-Length of the body but must not carry the body, or the
      // client would read it as the start of the next answer.
      if (req.Method != "HEAD") head += body;
      if (!conn.Write(head) || closing) break;
    }
    {
      // Removed before the socket is closed: the system may reuse the number at once, and Stop()
      // would then shut down an unrelated descriptor.
      std::lock_guard lock(mu);
      open_fds.erase(id);
    }
    conn.Close();
  }
  ::close(fd);
}

void MockCarrier::Impl::Stop() {
  {
    std::lock_guard lock(mu);
    // Set under mu, since a waiter that had just found it false but was not yet asleep would
    // otherwise miss the notification and wait on.
    stopping = true;
  }
  cv.notify_all();
  uint64_t one = 1;
  if (wake_fd >= 0) (void)!::write(wake_fd, &one, sizeof one);
  // The acceptor goes first; after that no new socket or worker can appear, so the steps below see
  // them all.
  if (acceptor.joinable()) acceptor.join();
  {
    std::lock_guard lock(mu);
    // Shuts the sockets down without closing them: blocked reads and handshakes return, and each
    // worker then closes its own descriptor. The lock is released before the joins because workers
    // need mu to remove their entry.
    for (const auto& [id, fd] : open_fds) ::shutdown(fd, SHUT_RDWR);
  }
  std::vector<Worker> all;
  {
    std::lock_guard lock(workers_mu);
    all.swap(workers);
  }
  for (auto& w : all) w.thread.join();
  // Freed only after the joins, as the threads use the listener, the wake-up descriptor and the
  // TLS context until they end.
  if (listen_fd >= 0) ::close(listen_fd);
  if (wake_fd >= 0) ::close(wake_fd);
  if (ssl_ctx) SSL_CTX_free(ssl_ctx);
}

// ---- MockCarrier ---------------------------------------------------------------

MockCarrier::MockCarrier() : MockCarrier(Options{}) {}

MockCarrier::MockCarrier(Options options) : impl_(std::make_shared<Impl>()) {
  impl_->options = options;
  impl_->Start();
}

// Blocks until each connection thread has ended, including a handler that is still running.
MockCarrier::~MockCarrier() { impl_->Stop(); }

int MockCarrier::Port() const { return impl_->port; }
bool MockCarrier::Tls() const { return impl_->options.Tls; }

std::string MockCarrier::BaseURL() const {
  return std::string(Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port());
}

std::string MockCarrier::URL(std::string_view path) const { return BaseURL() + std::string(path); }

std::string MockCarrier::LocalhostURL(std::string_view path) const {
  return std::string(Tls() ? "https" : "http") + "://localhost:" + std::to_string(Port()) + std::string(path);
}

std::string MockCarrier::CAFile() const { return impl_->authority->ca_file; }

transport::ClientCert MockCarrier::IssueClientCert(std::string_view common_name) const {
  EVP_PKEY* key = MakeKey();
  X509* cert = MakeCert(key, std::string(common_name), Role::kClient, impl_->authority->ca_cert,
                        impl_->authority->ca_key);
  transport::ClientCert out{ToPEM(cert), ToPEM(key)};
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

// Has no effect on a plain HTTP mock, where no handshake reads the flag.
void MockCarrier::RequireClientCert(bool on) { impl_->require_client_cert = on; }

void MockCarrier::Enqueue(Answer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->queue.push_back(std::move(answer));
}

void MockCarrier::Enqueue(int status, std::string body, HeaderList headers) {
  Answer a;
  a.Status = status;
  a.Body = std::move(body);
  a.Headers = std::move(headers);
  Enqueue(std::move(a));
}

void MockCarrier::SetDefaultAnswer(Answer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->default_answer = std::move(answer);
}

void MockCarrier::SetHandler(std::function<Answer(const RecordedRequest&)> handler) {
  std::lock_guard lock(impl_->mu);
  impl_->handler = std::move(handler);
}

size_t MockCarrier::PendingAnswers() const {
  std::lock_guard lock(impl_->mu);
  return impl_->queue.size();
}

std::vector<RecordedRequest> MockCarrier::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

// Counts what is recorded now, so requests dropped by Clear() no longer count; n = 0 returns true
// at once.
bool MockCarrier::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n; });
}

size_t MockCarrier::ConnectionCount() const { return impl_->connections; }

// The handler and the default answer also stay in place.
void MockCarrier::Clear() {
  std::lock_guard lock(impl_->mu);
  impl_->requests.clear();
  impl_->queue.clear();
}

// ---- environment scopes ---------------------------------------------------------

ScopedEnv::ScopedEnv(std::string_view name, std::string_view value) { Set(name, value); }

// The source is emptied so that its destructor does not restore the variables a second time.
ScopedEnv::ScopedEnv(ScopedEnv&& other) noexcept : saved_(std::move(other.saved_)) { other.saved_.clear(); }

ScopedEnv& ScopedEnv::operator=(ScopedEnv&& other) noexcept {
  if (this != &other) {
    // This scope's own changes are undone before it takes over the other's.
    Restore();
    saved_ = std::move(other.saved_);
    other.saved_.clear();
  }
  return *this;
}

ScopedEnv::~ScopedEnv() { Restore(); }

void ScopedEnv::Set(std::string_view name, std::string_view value) {
  Saved s{std::string(name), false, {}};
  // Looked up before the change. A name set twice is saved twice: for an unset variable set to "a"
  // and then "b", the entries are "not set" and "a", and undoing them backwards ends with it
  // unset.
  s.was_set = shipping::env::Lookup(s.name, &s.value);
  saved_.push_back(std::move(s));
  shipping::env::Set(std::string(name), std::string(value));
}

void ScopedEnv::Unset(std::string_view name) {
  Saved s{std::string(name), false, {}};
  s.was_set = shipping::env::Lookup(s.name, &s.value);
  saved_.push_back(std::move(s));
  shipping::env::Unset(std::string(name));
}

void ScopedEnv::Restore() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->was_set) {
      shipping::env::Set(it->name, it->value);
    } else {
      shipping::env::Unset(it->name);
    }
  }
  // Makes a second call, or the destructor after an explicit Restore(), do nothing.
  saved_.clear();
}

ScopedCarrier PointCarrier(const MockCarrier& mock, std::string_view carrier) {
  std::string prefix = "ZV_";
  for (char c : carrier) prefix += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ScopedCarrier scope;
  scope.Set(prefix + "_HOST", mock.BaseURL());
  scope.Set(prefix + "_TEST_HOST", mock.BaseURL());
  if (mock.Tls()) scope.Set("ZV_CA_BUNDLE", mock.CAFile());
  return scope;
}

std::string Gzip(std::string_view text) {
  z_stream zs{};
  // 15 is the largest window, 32 KiB, and adding 16 makes zlib write a gzip header and trailer
  // instead of its own.
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("mock carrier: deflateInit2 failed");
  }
  // Room for the worst case, so that one deflate call with Z_FINISH completes the stream; the
  // string is then cut to the bytes written.
  std::string out(deflateBound(&zs, text.size()) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::string GzipBomb(size_t inflated_size) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("mock carrier: deflateInit2 failed");
  }
  // One block of 1 MiB is fed again and again, so memory use does not grow with inflated_size.
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buf[1 << 16];
  size_t left = inflated_size;
  int flush = Z_NO_FLUSH;
  do {
    const size_t n = std::min(left, zeros.size());
    left -= n;
    // The last block carries Z_FINISH. For 2.5 MiB the passes take 1, 1 and 0.5 MiB, and the third
    // finishes; for 0 a single empty pass still writes a valid gzip stream.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    zs.avail_in = static_cast<uInt>(n);
    // A completely filled buffer means more output may be waiting, so deflate is called again
    // until it leaves some room.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf);
      zs.avail_out = sizeof buf;
      deflate(&zs, flush);
      out.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&zs);
  return out;
}

}  // namespace zv::mock
