#pragma once
// A small HTTP/1.1 server: pattern routing over cleaned paths, and a listener
// that reads request headers without holding a thread and runs each request
// whose header is complete on a worker thread of its own, so a handler that
// waits (on a carrier, say) never holds up the other connections, and a slow
// or idle client costs only its socket and a small buffer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv::front::http {

struct Header {
  std::string name, value;
};

class Request {
 public:
  std::string method;     // as sent ("POST", or any other token)
  std::string target;     // the raw request target
  std::string path;       // the decoded path, set by Mux
  std::string raw_query;  // the text after "?", still encoded
  std::vector<Header> headers;

  // The first value of a header (names without regard to case), or "".
  std::string_view Get(std::string_view name) const;

  // Reads the whole body, of at most limit bytes (the server's own limit
  // holds besides). On a failure returns false with the reason; the
  // connection is then closed after the answer. A body declared or found
  // longer than limit is not read on: body_too_large is then set, and the
  // answer is the server's plain 413 unless the handler answers 413 itself.
  bool ReadBody(std::string& body, std::string& why, size_t limit = SIZE_MAX);
  bool body_too_large = false;

  // Set by the server; a request made in a test may set its own. Its
  // arguments are ReadBody's and body_too_large.
  std::function<bool(std::string& body, std::string& why, size_t limit, bool& too_large)> body_reader;
};

class Response {
 public:
  int status = 200;
  std::vector<Header> headers;
  std::string body;

  // Sets a header, replacing one of the same name.
  void Set(std::string_view name, std::string value);
  // The value of a header, or nullptr when it is not set.
  const std::string* Find(std::string_view name) const;
};

using Handler = std::function<void(Request&, Response&)>;

// The plain 404 answer: "404 page not found\n" as plain text.
void NotFound(Request& req, Response& res);
// A redirect with the given status to location (already escaped).
void Redirect(Request& req, Response& res, const std::string& location, int status);

// A rooted path without "." and ".." elements or repeated slashes; a final
// slash is kept.
std::string CleanPath(std::string_view path);
// Decodes %XX escapes; false on a malformed escape.
bool UnescapePath(std::string_view raw, std::string& out);
// Escapes what may not stand in a path.
std::string EscapePath(std::string_view path);

// Routes by pattern: a pattern ending in "/" matches every path under it,
// another only its own path; the longest matching pattern wins. Paths that
// are not clean are redirected (301) to their cleaned form, and the path of a
// pattern "/x/" without its final slash to the pattern.
class Mux {
 public:
  void Handle(std::string pattern, Handler handler);
  void Serve(Request& req, Response& res) const;
  Handler AsHandler() const;

 private:
  std::map<std::string, Handler> routes_;
};

struct Limits {
  size_t max_body = 64u << 20;    // larger bodies are answered 413
  size_t max_header = 64u << 10;  // larger headers are answered 431
  // A request's header must arrive within this time of the previous answer
  // (or of the connection's start); this also bounds idle keep-alive.
  std::chrono::milliseconds header_time{60'000};
  // The longest wait for the next bytes of a body or for the client to take
  // the answer. No limit is set on the handler itself.
  std::chrono::milliseconds idle_time{60'000};
  // Beyond this many open connections, new ones are answered 503 (logged once
  // each time the cap is reached). 0: the listener raises the open-file limit
  // to its hard limit and allows three quarters of it.
  size_t max_connections = 0;
  // Called on the listener's thread once no request has been running for
  // idle_delay (after each burst, not while requests keep coming), e.g. to
  // hand freed memory back to the system. Worker threads left idle by a burst
  // end after 2 s, so the default delay comes after them.
  std::function<void()> when_idle;
  std::chrono::milliseconds idle_delay{3000};
};

// Serves one connection already made, given as the descriptor of a connected
// stream socket (one end of a socketpair, say), exactly as the listener serves
// the connections it accepts; returns once the connection has ended. The
// descriptor is taken over and closed.
void ServeConnection(int fd, Handler handler, Limits limits = {});

// Listens on every local address at port ("8080"; a service name is looked
// up; an empty text picks a free port) and serves forever. Returns only when
// listening fails, with the error text.
std::string ListenAndServe(const std::string& port, Handler handler, Limits limits = {});

}  // namespace zv::front::http
