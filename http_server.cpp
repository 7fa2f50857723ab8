#include "http_server.h"

#include <netdb.h>
#include <poll.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "helpers/log.h"
#include "transport/url.h"

namespace zv::front::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void Plain(Response& res, int status, std::string body) {
  res.status = status;
  res.Set("Content-Type", "text/plain; charset=utf-8");
  res.Set("X-Content-Type-Options", "nosniff");
  res.body = std::move(body);
}

std::string HtmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// ---- Request and Response ----

std::string_view Request::Get(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualFold(h.name, name)) return h.value;
  return {};
}

bool Request::ReadBody(std::string& body, std::string& why, size_t limit) {
  if (!body_reader) {
    body.clear();
    return true;
  }
  return body_reader(body, why, limit, body_too_large);
}

void Response::Set(std::string_view name, std::string value) {
  for (auto& h : headers) {
    if (EqualFold(h.name, name)) {
      h.value = std::move(value);
      return;
    }
  }
  headers.push_back({std::string(name), std::move(value)});
}

const std::string* Response::Find(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualFold(h.name, name)) return &h.value;
  return nullptr;
}

void NotFound(Request&, Response& res) { Plain(res, 404, "404 page not found\n"); }

void Redirect(Request& req, Response& res, const std::string& location, int status) {
  res.status = status;
  res.Set("Location", location);
  if (req.method == "GET" || req.method == "HEAD") res.Set("Content-Type", "text/html; charset=utf-8");
  if (req.method == "GET") res.body = "<a href=\"" + HtmlEscape(location) + "\">Moved Permanently</a>.\n\n";
}

// ---- Paths ----

std::string CleanPath(std::string_view p) {
  if (p.empty()) return "/";
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view part = p.substr(i, j - i);
    if (part.empty() || part == ".") {
      // repeated slash or "." element: dropped
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (auto part : parts) {
    out += '/';
    out.append(part);
  }
  if (out.empty()) return "/";
  if (p.back() == '/') out += '/';
  return out;
}

bool UnescapePath(std::string_view raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out += raw[i];
      continue;
    }
    if (i + 2 >= raw.size()) return false;
    int hi = transport::HexValue(raw[i + 1]), lo = transport::HexValue(raw[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string EscapePath(std::string_view p) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : p) {
    if (std::isalnum(c) || std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr) {
      if (c != 0) {
        out += static_cast<char>(c);
        continue;
      }
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// ---- Mux ----

void Mux::Handle(std::string pattern, Handler handler) { routes_[std::move(pattern)] = std::move(handler); }

Handler Mux::AsHandler() const {
  return [this](Request& req, Response& res) { Serve(req, res); };
}

void Mux::Serve(Request& req, Response& res) const {
  std::string_view target = req.target;
  if (target == "*") {
    if (req.method == "OPTIONS") {
      res.status = 200;
      return;
    }
    return Plain(res, 400, "400 Bad Request");
  }
  // Absolute form (http://host/path): the path is what follows the authority.
  if (!target.empty() && target[0] != '/') {
    size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || (!EqualFold(target.substr(0, scheme), "http") &&
                                             !EqualFold(target.substr(0, scheme), "https")))
      return Plain(res, 400, "400 Bad Request");
    size_t slash = target.find_first_of("/?", scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    if (target[0] == '?') {
      req.raw_query = std::string(target.substr(1));
      target = "/";
    }
  }
  if (target.empty()) return Plain(res, 400, "400 Bad Request");
  std::string_view raw_path = target;
  if (size_t q = target.find('?'); q != std::string_view::npos) {
    raw_path = target.substr(0, q);
    req.raw_query = std::string(target.substr(q + 1));
  }
  if (!UnescapePath(raw_path, req.path)) return Plain(res, 400, "400 Bad Request");
  const std::string query = req.raw_query.empty() ? "" : "?" + req.raw_query;

  if (req.method != "CONNECT") {
    std::string clean = CleanPath(req.path);
    if (clean != req.path) return Redirect(req, res, EscapePath(clean) + query, 301);
  }
  if (!routes_.count(req.path) && routes_.count(req.path + "/"))
    return Redirect(req, res, EscapePath(req.path + "/") + query, 301);

  const Handler* best = nullptr;
  size_t best_len = 0;
  for (const auto& [pattern, handler] : routes_) {
    bool match = pattern.back() == '/' ? req.path.compare(0, pattern.size(), pattern) == 0 : req.path == pattern;
    if (match && (best == nullptr || pattern.size() > best_len)) {
      best = &handler;
      best_len = pattern.size();
    }
  }
  if (best == nullptr) return NotFound(req, res);
  (*best)(req, res);
}

// ---- Connections ----
//
// One thread (the listener's) accepts connections and reads every request
// header asynchronously, so a connection whose header is still arriving, or
// that idles between requests, costs a socket and a small buffer. Once a
// header is complete the connection moves to a worker thread, which reads the
// body, runs the handler and writes the answer with blocking calls, then hands
// the connection back for its next header. Workers are started as needed
// (as many as there are requests running) and end after a while without work.

namespace {

// A blocking-style stream over a non-blocking socket that waits with poll, so
// every read and write has a time limit.
class PollStream {
 public:
  PollStream(tcp::socket& s, std::chrono::milliseconds idle) : s_(s), idle_(idle) {}

  template <class Buffers>
  size_t read_some(const Buffers& b, beast::error_code& ec) {
    for (;;) {
      size_t n = s_.read_some(b, ec);
      if (ec != net::error::would_block && ec != net::error::try_again) return n;
      if (!Wait(POLLIN, ec)) return 0;
    }
  }
  template <class Buffers>
  size_t read_some(const Buffers& b) {
    beast::error_code ec;
    size_t n = read_some(b, ec);
    if (ec) throw beast::system_error(ec);
    return n;
  }
  template <class Buffers>
  size_t write_some(const Buffers& b, beast::error_code& ec) {
    for (;;) {
      size_t n = s_.write_some(b, ec);
      if (ec != net::error::would_block && ec != net::error::try_again) return n;
      if (!Wait(POLLOUT, ec)) return 0;
    }
  }
  template <class Buffers>
  size_t write_some(const Buffers& b) {
    beast::error_code ec;
    size_t n = write_some(b, ec);
    if (ec) throw beast::system_error(ec);
    return n;
  }

 private:
  bool Wait(short events, beast::error_code& ec) {
    pollfd p{s_.native_handle(), events, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, static_cast<int>(idle_.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
      ec = beast::error::timeout;
      return false;
    }
    if (rc < 0) {
      ec = beast::error_code(errno, boost::system::system_category());
      return false;
    }
    ec = {};
    return true;
  }

  tcp::socket& s_;
  std::chrono::milliseconds idle_;
};

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Request Entity Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "";
  }
}

// The answer to a request that never reached a handler; the connection ends
// after it.
std::string FailureText(int status) {
  bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(status), 11};
  out.reason(Reason(status));
  out.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  out.set(bhttp::field::connection, "close");
  out.body() = std::to_string(status) + " " + Reason(status);
  out.prepare_payload();
  std::ostringstream text;
  text << out;
  return text.str();
}

// Threads for the requests whose header is complete: a task is given to a
// waiting thread, or to a new one when none waits; a thread ends after
// kLinger without a task.
class Workers {
 public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  // Waits for every thread to end; idle ones end at once.
  ~Workers() {
    std::unique_lock lock(mu_);
    closing_ = true;
    ready_.notify_all();
    gone_.wait(lock, [this] { return threads_ == 0; });
  }

  // False when no thread could be had for the task (it is dropped).
  bool Run(std::function<void()> task) {
    std::unique_lock lock(mu_);
    queue_.push_back(std::move(task));
    if (queue_.size() <= waiting_) {
      lock.unlock();
      ready_.notify_one();
      return true;
    }
    ++threads_;
    lock.unlock();
    try {
      std::thread([this] { Loop(); }).detach();
      return true;
    } catch (const std::system_error&) {
      lock.lock();
      // A running thread takes the task when it is free; with none running,
      // the task is dropped.
      if (--threads_ != 0) return true;
      queue_.pop_back();
      return false;
    }
  }

 private:
  // Short, so that the stacks a burst's threads used go back to the system
  // soon after it; the idle hook runs after this.
  static constexpr auto kLinger = std::chrono::seconds(2);

  void Loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        ++waiting_;
        bool got = ready_.wait_for(lock, kLinger, [this] { return !queue_.empty() || closing_; });
        --waiting_;
        if (!got || queue_.empty()) break;
      }
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // what the task holds goes before the next wait
      lock.lock();
    }
    if (--threads_ == 0) gone_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable ready_, gone_;
  std::deque<std::function<void()>> queue_;
  size_t waiting_ = 0, threads_ = 0;
  bool closing_ = false;
};

// Everything one listener shares between its connections. It lives as long as
// the listener serves, that is for the rest of the process.
struct Core {
  Core(Handler h, Limits l, size_t max_open) : handler(std::move(h)), limits(std::move(l)), cap(max_open) {}

  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  const Handler handler;
  const Limits limits;
  const size_t cap;          // open connections at most
  std::atomic<size_t> open{0};
  std::atomic<size_t> running{0};   // requests between header and answer
  std::atomic<uint64_t> started{0};  // requests ever started
  Workers workers;
  // Listener thread only:
  net::steady_timer accept_pause{ioc};
  net::steady_timer idle_timer{ioc};
  bool idle_armed = false;
  uint64_t started_at_arm = 0;
  bool full_reported = false, accept_failure_reported = false;
  bool stop_when_closed = false;  // serving one given connection only
};

struct Conn {
  Conn(Core& k, tcp::socket s) : core(k), sock(std::move(s)), timer(k.ioc) { ++core.open; }
  ~Conn() {
    beast::error_code ec;
    sock.shutdown(tcp::socket::shutdown_both, ec);
    sock.close(ec);
    if (--core.open == 0 && core.stop_when_closed) core.ioc.stop();
  }

  Core& core;
  tcp::socket sock;
  net::steady_timer timer;
  beast::flat_buffer buffer;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser;
  Clock::time_point deadline;
  unsigned generation = 0;  // of the timer's arming
  bool timed_out = false;
  std::string failure;                 // a failure answer being written
  std::unique_ptr<char[]> scratch;     // what a lingering close drops
  size_t dropped = 0;
};
using ConnPtr = std::shared_ptr<Conn>;

constexpr size_t kScratch = 16 * 1024;

// Cancels the connection's pending operation once wait has passed.
void Arm(const ConnPtr& c, Clock::duration wait) {
  c->timed_out = false;
  unsigned generation = ++c->generation;
  c->timer.expires_after(wait);
  c->timer.async_wait([c, generation](beast::error_code ec) {
    if (ec || generation != c->generation) return;
    c->timed_out = true;
    c->sock.cancel(ec);
  });
}

void Disarm(const ConnPtr& c) {
  ++c->generation;
  c->timer.cancel();
}

// The shorter of the idle time and the time left to the deadline.
Clock::duration NextWait(const Conn& c) {
  Clock::duration left = c.deadline - Clock::now();
  return std::min<Clock::duration>(left, c.core.limits.idle_time);
}

void ReadHeader(const ConnPtr& c);
void ServeRequest(const ConnPtr& c);

// After an answer that left part of the request unread: stop sending, then
// read and drop what the client still sends for a short while, so that the
// answer reaches it rather than being cut off by a reset.
void LingerRead(const ConnPtr& c) {
  Clock::duration wait = NextWait(*c);
  if (wait <= Clock::duration::zero() || c->dropped >= (8u << 20)) return;  // closes with c
  Arm(c, wait);
  c->sock.async_read_some(net::buffer(c->scratch.get(), kScratch), [c](beast::error_code ec, size_t n) {
    Disarm(c);
    if (ec || c->timed_out) return;
    c->dropped += n;
    LingerRead(c);
  });
}

void LingeringClose(const ConnPtr& c) {
  beast::error_code ec;
  c->sock.shutdown(tcp::socket::shutdown_send, ec);
  c->deadline = Clock::now() + std::chrono::seconds(2);
  c->dropped = 0;
  if (!c->scratch) c->scratch = std::make_unique<char[]>(kScratch);
  LingerRead(c);
}

void AnswerFailure(const ConnPtr& c, int status) {
  c->failure = FailureText(status);
  Arm(c, c->core.limits.idle_time);
  net::async_write(c->sock, net::buffer(c->failure), [c](beast::error_code ec, size_t) {
    Disarm(c);
    if (ec || c->timed_out) return;
    LingeringClose(c);
  });
}

// Calls the idle hook once no request has run for the idle delay.
void ArmIdle(Core& k) {
  if (!k.limits.when_idle || k.idle_armed) return;
  k.idle_armed = true;
  k.started_at_arm = k.started.load();
  k.idle_timer.expires_after(k.limits.idle_delay);
  k.idle_timer.async_wait([&k](beast::error_code) {
    k.idle_armed = false;
    if (k.running.load() != 0) return;  // the request running now re-arms when it ends
    if (k.started.load() != k.started_at_arm) return ArmIdle(k);
    k.limits.when_idle();
  });
}

void StartRequest(const ConnPtr& c) {
  Core& k = c->core;
  ++k.running;
  ++k.started;
  auto finished = [&k] {
    if (--k.running == 0 && k.limits.when_idle) net::post(k.ioc, [&k] { ArmIdle(k); });
  };
  bool taken = k.workers.Run([c, finished] {
    ServeRequest(c);
    finished();
  });
  if (!taken) finished();  // no thread to be had: the connection closes
}

// How a request's Transfer-Encoding frames its body. Only a final "chunked"
// frames a request body; any other list leaves its length unknown, so the
// request is refused (400) rather than read as bodiless or by a
// Content-Length beside it, either of which would let the body run as a
// request of its own. A final "chunked" after codings this server does not
// decode is answered 501. Either way the connection closes after the answer.
// Returns 0 when the request may go on.
int TransferCodingStatus(const bhttp::request_parser<bhttp::string_body>::value_type& head) {
  std::vector<std::string_view> codings;
  bool present = false;
  for (const auto& f : head) {
    if (!EqualFold(f.name_string(), "Transfer-Encoding")) continue;
    present = true;
    std::string_view list = f.value();
    while (!list.empty()) {
      size_t comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
      if (!item.empty()) codings.push_back(item);
    }
  }
  if (!present) return 0;
  if (codings.empty() || !EqualFold(codings.back(), "chunked")) return 400;
  for (size_t i = 0; i + 1 < codings.size(); ++i) {
    // chunked may be applied once only, and last.
    if (EqualFold(codings[i], "chunked")) return 400;
  }
  return codings.size() == 1 ? 0 : 501;
}

void OnHeaderRead(const ConnPtr& c, beast::error_code ec) {
  Disarm(c);
  if (c->timed_out) ec = beast::error::timeout;
  if (!ec) {
    if (c->parser->is_header_done()) {
      if (int status = TransferCodingStatus(c->parser->get()); status != 0) return AnswerFailure(c, status);
      return StartRequest(c);
    }
    return ReadHeader(c);
  }
  // The parser takes the header only once it is whole, so bytes in the buffer
  // are bytes of this request: a client that sent nothing at all and went
  // away or let the time pass gets no answer.
  const bool quiet = ec == bhttp::error::end_of_stream || ec == net::error::eof ||
                     ec == net::error::connection_reset || ec == net::error::broken_pipe ||
                     ec == net::error::operation_aborted ||
                     (ec == beast::error::timeout && c->buffer.size() == 0);
  if (quiet) return;  // closes with c
  int status = ec == bhttp::error::header_limit ? 431
               : ec == bhttp::error::body_limit ? 413
               : ec == beast::error::timeout    ? 408
                                                : 400;
  AnswerFailure(c, status);
}

void ReadHeader(const ConnPtr& c) {
  Clock::duration wait = NextWait(*c);
  if (wait <= Clock::duration::zero()) return OnHeaderRead(c, beast::error::timeout);
  Arm(c, wait);
  bhttp::async_read_some(c->sock, c->buffer, *c->parser,
                         [c](beast::error_code ec, size_t) { OnHeaderRead(c, ec); });
}

// Starts reading a request's header: within the header time from now.
void NextRequest(const ConnPtr& c) {
  const Limits& limits = c->core.limits;
  c->parser.emplace();
  c->parser->header_limit(static_cast<std::uint32_t>(limits.max_header));
  c->parser->body_limit(limits.max_body);
  if (c->buffer.size() == 0) c->buffer.shrink_to_fit();  // an idle connection keeps no buffer
  c->deadline = Clock::now() + limits.header_time;
  ReadHeader(c);
}

// On a worker: the body, the handler and the answer of a request whose header
// is complete; then the connection goes back to the listener thread.
void ServeRequest(const ConnPtr& c) {
  Core& k = c->core;
  auto& parser = *c->parser;
  PollStream stream(c->sock, k.limits.idle_time);
  beast::error_code ec;

  auto& head = parser.get();
  Request req;
  req.method = std::string(head.method_string());
  req.target = std::string(head.target());
  for (const auto& f : head) req.headers.push_back({std::string(f.name_string()), std::string(f.value())});
  const bool expects_continue = head.version() >= 11 && EqualFold(req.Get("Expect"), "100-continue");

  bool body_failed = false;
  req.body_reader = [&](std::string& body, std::string& why, size_t limit, bool& too_large) -> bool {
    body.clear();
    if (body_failed) {
      why = "the request body could not be read";
      return false;
    }
    if (const auto declared = parser.content_length(); declared && *declared > limit) {
      body_failed = too_large = true;  // refused before a byte of it is read
      why = "read request body: body limit exceeded";
      return false;
    }
    if (!parser.is_done()) {
      // No byte of the body is parsed yet: a chunked one is held to the
      // limit as it comes.
      if (limit < k.limits.max_body) parser.body_limit(limit);
      if (expects_continue) {
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        beast::error_code wec;
        net::write(stream, net::buffer(kContinue), wec);
      }
      beast::error_code rec;
      bhttp::read(stream, c->buffer, parser, rec);
      if (rec) {
        body_failed = true;
        too_large = rec == bhttp::error::body_limit;
        why = "read request body: " + rec.message();
        return false;
      }
    }
    body = std::move(parser.get().body());
    parser.get().body().clear();
    return true;
  };

  Response res;
  try {
    k.handler(req, res);
  } catch (const std::exception& e) {
    res = Response{};
    Plain(res, 500, "500 Internal Server Error\n");
    zv::log::Line(std::string("http: handler failed: ") + e.what());
  }
  if (req.body_too_large && res.status != 413) {
    res = Response{};
    Plain(res, 413, "413 Request Entity Too Large\n");
  }

  const bool complete = parser.is_done() && !body_failed;
  // An HTTP/1.0 peer may not know the transfer coding its message carries:
  // where that message ends is not certain, so nothing after it is read.
  const bool coded_old = head.version() < 11 && !req.Get("Transfer-Encoding").empty();
  const bool keep = head.keep_alive() && complete && !coded_old;
  {
    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(res.status), head.version()};
    out.reason(Reason(res.status));
    for (auto& h : res.headers) out.insert(h.name, h.value);
    out.body() = std::move(res.body);
    out.prepare_payload();
    out.keep_alive(keep);
    if (req.method == "HEAD") {
      bhttp::response_serializer<bhttp::string_body> sr{out};
      bhttp::write_header(stream, sr, ec);
    } else {
      bhttp::write(stream, out, ec);
    }
  }
  if (ec) return;  // closes with c
  if (keep) {
    net::post(k.ioc, [c] { NextRequest(c); });
  } else if (!complete && (!body_failed || req.body_too_large)) {
    // Unread bytes are drained a while, so that the client reads the answer.
    net::post(k.ioc, [c] { LingeringClose(c); });
  }
}

void OnAccepted(Core& k, tcp::socket sock) {
  beast::error_code ec;
  if (k.open.load() >= k.cap) {
    if (!k.full_reported) {
      k.full_reported = true;
      zv::log::Line("http: " + std::to_string(k.cap) +
                    " connections open, the most allowed by the open-file limit; new connections are "
                    "answered 503 until some close");
    }
    static const std::string kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    sock.non_blocking(true, ec);
    sock.write_some(net::buffer(kBusy), ec);
    sock.shutdown(tcp::socket::shutdown_both, ec);
    sock.close(ec);
    return;
  }
  k.full_reported = false;
  sock.non_blocking(true, ec);
  sock.set_option(tcp::no_delay(true), ec);
  NextRequest(std::make_shared<Conn>(k, std::move(sock)));
}

void Accept(Core& k) {
  k.acceptor.async_accept([&k](beast::error_code ec, tcp::socket sock) {
    if (ec) {
      // Out of descriptors, or a connection gone before it was taken: wait a
      // moment and go on accepting.
      if ((ec == net::error::no_descriptors || ec.value() == ENFILE) && !k.accept_failure_reported) {
        k.accept_failure_reported = true;
        zv::log::Line("http: cannot accept connections: " + ec.message() + " (" + std::to_string(k.open.load()) +
                      " open)");
      }
      k.accept_pause.expires_after(std::chrono::milliseconds(20));
      k.accept_pause.async_wait([&k](beast::error_code) { Accept(k); });
      return;
    }
    k.accept_failure_reported = false;
    OnAccepted(k, std::move(sock));
    Accept(k);
  });
}

// Raises the open-file limit to its hard limit and returns how many
// connections may be open: three quarters of the limit (at least 16 files
// stay for carrier connections, the log and the like).
size_t ConnectionCap() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
  if (rl.rlim_cur < rl.rlim_max) {
    rlimit raised = rl;
    raised.rlim_cur = rl.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(rl.rlim_cur, 1u << 20) : rl.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) rl = raised;
  }
  const size_t files = rl.rlim_cur == RLIM_INFINITY ? (1u << 20) : static_cast<size_t>(rl.rlim_cur);
  const size_t reserve = std::max<size_t>(16, files / 4);
  return files > reserve ? files - reserve : 1;
}

bool PortNumber(const std::string& port, unsigned short& out, std::string& why) {
  if (port.empty()) {
    out = 0;
    return true;
  }
  bool digits = true;
  for (char c : port) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits) {
    if (port.size() > 5 || std::stoul(port) > 65535) {
      why = "listen tcp: address " + port + ": invalid port";
      return false;
    }
    out = static_cast<unsigned short>(std::stoul(port));
    return true;
  }
  servent entry{};
  servent* found = nullptr;
  char buf[1024];
  if (getservbyname_r(port.c_str(), "tcp", &entry, buf, sizeof buf, &found) == 0 && found != nullptr) {
    out = ntohs(static_cast<uint16_t>(found->s_port));
    return true;
  }
  why = "listen tcp: lookup port " + port + ": unknown port";
  return false;
}

}  // namespace

void ServeConnection(int fd, Handler handler, Limits limits) {
  Core core(std::move(handler), std::move(limits), 1);
  core.stop_when_closed = true;
  beast::error_code ec;
  tcp::socket sock(core.ioc);
  sock.assign(tcp::v6(), fd, ec);
  if (ec) {
    ::close(fd);
    return;
  }
  auto busy = net::make_work_guard(core.ioc);  // a worker may hold the only connection
  OnAccepted(core, std::move(sock));
  while (core.open.load() != 0) {
    try {
      core.ioc.run();
    } catch (const std::exception& e) {
      zv::log::Line(std::string("http: ") + e.what());
    }
    core.ioc.restart();
  }
}

std::string ListenAndServe(const std::string& port, Handler handler, Limits limits) {
  unsigned short number = 0;
  std::string why;
  if (!PortNumber(port, number, why)) return why;

  const size_t cap = limits.max_connections != 0 ? limits.max_connections : ConnectionCap();
  // Shared with connections and workers for the rest of the process.
  auto* core = new Core(std::move(handler), std::move(limits), cap);
  tcp::acceptor& acceptor = core->acceptor;
  beast::error_code ec;
  const std::string where = "listen tcp :" + port + ": ";
  auto fail = [&](std::string text) {
    delete core;
    return text;
  };
  acceptor.open(tcp::v6(), ec);
  if (!ec) {
    acceptor.set_option(net::ip::v6_only(false), ec);
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    acceptor.bind(tcp::endpoint(net::ip::address_v6::any(), number), ec);
    if (ec) return fail(where + "bind: " + ec.message());
  } else {
    acceptor.open(tcp::v4(), ec);
    if (ec) return fail(where + "socket: " + ec.message());
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    acceptor.bind(tcp::endpoint(net::ip::address_v4::any(), number), ec);
    if (ec) return fail(where + "bind: " + ec.message());
  }
  acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail(where + "listen: " + ec.message());

  Accept(*core);
  for (;;) {
    try {
      core->ioc.run();
    } catch (const std::exception& e) {
      zv::log::Line(std::string("http: ") + e.what());
    }
    core->ioc.restart();
  }
}

}  // namespace zv::front::http
