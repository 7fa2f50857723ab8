#pragma once
// The loopback mock carrier: a small HTTP/1.1 server on 127.0.0.1 for tests.
//
// Typical adapter test:
//
//   zv::mock::MockCarrier mock;                       // HTTPS, ephemeral port
//   auto scope = zv::mock::PointCarrier(mock, "ups"); // ZV_UPS_HOST, ZV_UPS_TEST_HOST, ZV_CA_BUNDLE
//   mock.Enqueue({.Status = 200, .Headers = {{"Content-Type", "text/xml"}}, .Body = answer_xml});
//   ... run the adapter operation (its EndpointURL now points at the mock) ...
//   auto seen = mock.Requests();                      // what the adapter sent
//   EXPECT_EQ(seen.at(0).Path, "/webservices/Rate");
//
// What it does:
// - Listens on 127.0.0.1 at a port chosen by the system (Port(), BaseURL()).
//   HTTPS by default, with a server certificate for 127.0.0.1 and localhost
//   issued by a throwaway CA made at test time (CAFile() is its PEM file).
//   Every mock of the process shares one CA unless Options::OwnCA is set, so
//   one ZV_CA_BUNDLE trusts them all; a mock with its own CA is "untrusted".
// - Records every request (method, target as sent, headers, body, which
//   connection carried it, the client certificate's subject).
// - Answers each request with the next Answer of a FIFO queue; when the
//   queue is empty, with the handler if one is set, else with the default
//   answer (404 with an empty body unless SetDefaultAnswer changed it).
// - Keeps connections alive (HTTP/1.1) until the client closes them or asks
//   for "Connection: close"; ConnectionCount() counts accepted connections.
// - Serves each connection on a thread of its own; the destructor closes the
//   listener and every open connection and waits for them, without waiting
//   out the delays of slow answers.
//
// The mock can also stand in for an HTTP proxy: it records the request
// target exactly as sent, so an absolute-URI request ("GET http://host/x")
// or a "CONNECT host:port" tunnel request shows in Path.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "transport/http.h"

namespace zv::mock {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How an answer misbehaves.
enum class Fault {
  kNone,           // Status, Headers and Body as given
  kEmptyBody,      // Status and Headers with an empty body (Content-Length: 0)
  kHtmlError,      // Status with an HTML error page (Body when given, else a stock page)
  kGarbage,        // Status with a body of binary garbage (Body when given, else random-looking bytes)
  kNotHttp,        // garbage bytes instead of any HTTP answer, then the connection is closed
  kSlow,           // waits Delay (200 ms when Delay is zero) before the status line, then answers normally
  kCloseMidBody,   // status and headers with the full Content-Length, half the body, then closes
  kCloseNoAnswer,  // closes the connection without sending anything (after reading the
                   // request: on a kept-alive connection, the drop a client may meet
                   // when it reuses one)
  kNoAnswer,       // reads the request and never answers (until the mock stops)
  kStallMidBody,   // status, headers with the full Content-Length and half the body, then
                   // nothing more (until the mock stops)
};

struct Answer {
  int Status = 200;
  HeaderList Headers{};  // sent as given; Content-Length is added unless present
  std::string Body{};
  Fault Mode = Fault::kNone;
  // Wait before the status line is sent (any mode).
  std::chrono::milliseconds Delay{0};
  // Wait between the headers and the body (kNone answers).
  std::chrono::milliseconds BodyDelay{0};
};

struct RecordedRequest {
  std::string Method;
  std::string Path;     // request target as sent: "/path?query" (or absolute for a proxy)
  std::string Version;  // "HTTP/1.1"
  HeaderList Headers;   // names as sent
  std::string Body;     // chunked bodies are joined
  int Connection = 0;   // 1 for the first accepted connection, 2 for the next...
  std::string ClientCertSubject;  // one-line subject of the client certificate, or empty
  bool Resumed = false;           // the connection's TLS session was resumed

  // First header of that name (any case), or empty.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

class MockCarrier {
 public:
  struct Options {
    bool Tls = true;                 // false: plain HTTP
    bool OwnCA = false;              // true: a CA of its own, not the process-wide test CA
    bool RequireClientCert = false;  // HTTPS only: demand a client certificate issued by CAFile()
    // HTTPS only: let clients resume TLS sessions (session ids and tickets),
    // as most carriers do; off, every connection makes a full handshake.
    bool Resumption = false;
  };

  MockCarrier();
  explicit MockCarrier(Options options);
  ~MockCarrier();
  MockCarrier(const MockCarrier&) = delete;
  MockCarrier& operator=(const MockCarrier&) = delete;

  int Port() const;
  // "https://127.0.0.1:<port>" (or http://).
  std::string BaseURL() const;
  // BaseURL() + path ("/x?y").
  std::string URL(std::string_view path) const;
  // "https://localhost:<port>": the same server under its other name.
  std::string LocalhostURL(std::string_view path) const;
  bool Tls() const;

  // PEM file of the CA that issued the server certificate and issues client
  // certificates (the process-wide test CA unless Options::OwnCA).
  std::string CAFile() const;
  // A client certificate and key (PEM, in memory) issued by this mock's CA.
  transport::ClientCert IssueClientCert(std::string_view common_name) const;
  // Demand (and verify against CAFile()) a client certificate on connections
  // accepted from now on.
  void RequireClientCert(bool on);

  // Answers.
  void Enqueue(Answer answer);
  void Enqueue(int status, std::string body, HeaderList headers = {});
  void SetDefaultAnswer(Answer answer);
  // Called for requests that find the queue empty (from connection threads).
  void SetHandler(std::function<Answer(const RecordedRequest&)> handler);
  size_t PendingAnswers() const;

  // What was received.
  std::vector<RecordedRequest> Requests() const;
  // Waits until at least n requests were recorded; false after the timeout.
  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  size_t ConnectionCount() const;
  // Forgets recorded requests and queued answers (the counters stay).
  void Clear();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Sets environment variables for the life of the object and restores the
// previous values (or their absence) afterwards, in reverse order. Movable,
// not copyable. Scopes must end in the reverse order they were made.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(std::string_view name, std::string_view value);
  ScopedEnv(ScopedEnv&&) noexcept;
  ScopedEnv& operator=(ScopedEnv&&) noexcept;
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(std::string_view name, std::string_view value);
  // Unsets the variable for the scope (restored afterwards).
  void Unset(std::string_view name);
  void Restore();

 private:
  struct Saved {
    std::string name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

using ScopedCarrier = ScopedEnv;

// Points a carrier at the mock for the life of the returned scope:
// ZV_<CARRIER>_HOST and ZV_<CARRIER>_TEST_HOST (carrier upper-cased, "-" as
// "_", so "dhl-globalmail" gives ZV_DHL_GLOBALMAIL_HOST) are set to
// mock.BaseURL(), and ZV_CA_BUNDLE to mock.CAFile() (HTTPS mocks only), so
// transport::EndpointURL sends both the production and the test endpoint of
// that carrier to the mock while TLS verification stays on. Several carriers
// can be pointed at once; restore happens when each scope ends.
ScopedCarrier PointCarrier(const MockCarrier& mock, std::string_view carrier);

// gzip-compressed bytes of the text (for answers with Content-Encoding: gzip).
std::string Gzip(std::string_view text);

// gzip-compressed bytes that inflate to `inflated_size` zero bytes: a small
// answer that is very large once decoded.
std::string GzipBomb(size_t inflated_size);

}  // namespace zv::mock
