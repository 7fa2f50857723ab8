#include "http_server.h"

#include <netdb.h>
#include <poll.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cstring>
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

bool Request::ReadBody(std::string& body, std::string& why) {
  if (!body_reader) {
    body.clear();
    return true;
  }
  return body_reader(body, why);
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

namespace {

// A blocking-style stream over a non-blocking socket that waits with poll, so
// every read and write has a time limit.
class PollStream {
 public:
  PollStream(tcp::socket& s, std::chrono::milliseconds idle) : s_(s), idle_(idle) {}

  void SetDeadline(Clock::time_point d) { deadline_ = d; }
  void ClearDeadline() { deadline_ = Clock::time_point::max(); }
  bool received() const { return received_; }
  void ResetReceived() { received_ = false; }

  template <class Buffers>
  size_t read_some(const Buffers& b, beast::error_code& ec) {
    for (;;) {
      size_t n = s_.read_some(b, ec);
      if (ec != net::error::would_block && ec != net::error::try_again) {
        if (n > 0) received_ = true;
        return n;
      }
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
    auto limit = idle_;
    if (deadline_ != Clock::time_point::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left < limit) limit = left;
    }
    if (limit.count() <= 0) {
      ec = beast::error::timeout;
      return false;
    }
    pollfd p{s_.native_handle(), events, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, static_cast<int>(limit.count()));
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
  Clock::time_point deadline_ = Clock::time_point::max();
  bool received_ = false;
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
    case 503: return "Service Unavailable";
    default: return "";
  }
}

// Answers a request that never reached a handler and ends the connection.
void WriteFailure(PollStream& stream, int status) {
  bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(status), 11};
  out.reason(Reason(status));
  out.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  out.set(bhttp::field::connection, "close");
  out.body() = std::to_string(status) + " " + Reason(status);
  out.prepare_payload();
  beast::error_code ec;
  bhttp::write(stream, out, ec);
}

// After an answer that left part of the request unread: stop sending, then
// read and drop what the client still sends for a short while, so that the
// answer reaches it rather than being cut off by a reset.
void LingeringClose(tcp::socket& sock, PollStream& stream, beast::flat_buffer& buffer) {
  beast::error_code ec;
  sock.shutdown(tcp::socket::shutdown_send, ec);
  stream.SetDeadline(Clock::now() + std::chrono::seconds(2));
  char scratch[16 * 1024];
  size_t dropped = 0;
  while (dropped < (8u << 20)) {
    size_t n = stream.read_some(net::buffer(scratch), ec);
    if (ec) break;
    dropped += n;
  }
}

void Session(tcp::socket sock, const Handler& handler, const Limits& limits) {
  beast::error_code ec;
  sock.non_blocking(true, ec);
  sock.set_option(tcp::no_delay(true), ec);
  PollStream stream(sock, limits.idle_time);
  beast::flat_buffer buffer;

  for (;;) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.max_header));
    parser.body_limit(limits.max_body);
    stream.SetDeadline(Clock::now() + limits.header_time);
    stream.ResetReceived();
    bool buffered = buffer.size() > 0;
    bhttp::read_header(stream, buffer, parser, ec);
    if (ec) {
      bool quiet = ec == bhttp::error::end_of_stream || ec == net::error::eof ||
                   ec == net::error::connection_reset || ec == net::error::broken_pipe ||
                   (ec == beast::error::timeout && !stream.received() && !buffered);
      if (!quiet) {
        int status = ec == bhttp::error::header_limit ? 431
                     : ec == bhttp::error::body_limit ? 413
                     : ec == beast::error::timeout    ? 408
                                                      : 400;
        WriteFailure(stream, status);
        LingeringClose(sock, stream, buffer);
      }
      break;
    }
    stream.ClearDeadline();

    auto& head = parser.get();
    Request req;
    req.method = std::string(head.method_string());
    req.target = std::string(head.target());
    for (const auto& f : head) req.headers.push_back({std::string(f.name_string()), std::string(f.value())});
    const bool expects_continue = head.version() >= 11 && EqualFold(req.Get("Expect"), "100-continue");

    bool body_failed = false, body_too_large = false;
    req.body_reader = [&](std::string& body, std::string& why) -> bool {
      body.clear();
      if (body_failed) {
        why = "the request body could not be read";
        return false;
      }
      if (!parser.is_done()) {
        if (expects_continue) {
          static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          beast::error_code wec;
          net::write(stream, net::buffer(kContinue), wec);
        }
        beast::error_code rec;
        bhttp::read(stream, buffer, parser, rec);
        if (rec) {
          body_failed = true;
          body_too_large = rec == bhttp::error::body_limit;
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
      handler(req, res);
    } catch (const std::exception& e) {
      res = Response{};
      Plain(res, 500, "500 Internal Server Error\n");
      zv::log::Line(std::string("http: handler failed: ") + e.what());
    }
    if (body_too_large) {
      res = Response{};
      Plain(res, 413, "413 Request Entity Too Large\n");
    }

    const bool complete = parser.is_done() && !body_failed;
    const bool keep = head.keep_alive() && complete;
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
    if (ec) break;
    if (!keep) {
      if (!complete && !body_failed) LingeringClose(sock, stream, buffer);
      break;
    }
  }
  sock.shutdown(tcp::socket::shutdown_both, ec);
  sock.close(ec);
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

std::string ListenAndServe(const std::string& port, Handler handler, Limits limits) {
  unsigned short number = 0;
  std::string why;
  if (!PortNumber(port, number, why)) return why;

  net::io_context ioc;
  tcp::acceptor acceptor(ioc);
  beast::error_code ec;
  const std::string where = "listen tcp :" + port + ": ";
  acceptor.open(tcp::v6(), ec);
  if (!ec) {
    acceptor.set_option(net::ip::v6_only(false), ec);
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    acceptor.bind(tcp::endpoint(net::ip::address_v6::any(), number), ec);
    if (ec) return where + "bind: " + ec.message();
  } else {
    acceptor.open(tcp::v4(), ec);
    if (ec) return where + "socket: " + ec.message();
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    acceptor.bind(tcp::endpoint(net::ip::address_v4::any(), number), ec);
    if (ec) return where + "bind: " + ec.message();
  }
  acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return where + "listen: " + ec.message();

  auto shared = std::make_shared<Handler>(std::move(handler));
  auto active = std::make_shared<std::atomic<size_t>>(0);
  for (;;) {
    tcp::socket sock(ioc);
    acceptor.accept(sock, ec);
    if (ec) {
      // Out of descriptors or a connection gone before it was taken: wait a
      // moment and go on accepting.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (active->load() >= limits.max_connections) {
      static const std::string kBusy =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      sock.non_blocking(true, ec);
      sock.write_some(net::buffer(kBusy), ec);
      sock.close(ec);
      continue;
    }
    ++*active;
    try {
      std::thread([sock = std::move(sock), shared, active, limits]() mutable {
        Session(std::move(sock), *shared, limits);
        --*active;
      }).detach();
    } catch (const std::system_error&) {
      --*active;  // no thread to be had: the socket closes with the lambda
    }
  }
}

}  // namespace zv::front::http
