// One client connection to the server's request handling without a network:
// the bytes go into one end of a socketpair, whose sending side is then shut,
// the server serves the other end, and all it answers until it closes comes
// back. The outcome depends on the bytes alone, never on timing.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "http_server.h"

namespace zv::test {

// At most this much input fits before the server starts reading.
constexpr size_t kMaxConnectionInput = 48 * 1024;

inline std::string ServeBytes(std::string_view input, front::http::Handler handler, front::http::Limits limits = {}) {
  if (input.size() > kMaxConnectionInput) throw std::length_error("ServeBytes: input too large");
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair failed");
  const int client = fds[0], server = fds[1];
  size_t sent = 0;
  while (sent < input.size()) {
    ssize_t n = ::send(client, input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(client);
      ::close(server);
      throw std::runtime_error("ServeBytes: the input could not be written");
    }
    sent += static_cast<size_t>(n);
  }
  ::shutdown(client, SHUT_WR);

  std::string answers;
  std::thread reader([&] {
    char buf[16384];
    for (;;) {
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      answers.append(buf, static_cast<size_t>(n));
    }
  });
  front::http::ServeConnection(server, std::move(handler), std::move(limits));
  reader.join();
  ::close(client);
  return answers;
}

// One answer as it came over the connection.
struct RawAnswer {
  int status = 0;
  bool keep_alive = false;
  std::string header;  // the status line and the header fields, as sent
  std::string body;
};

// Splits what a connection answered into its answers, interim (1xx) ones
// included. head[i] tells whether the request of the i-th final answer was a
// HEAD one (whose answer has no body). False, with the reason, when the bytes
// are not whole answers to the last one.
inline bool SplitAnswers(std::string_view out, const std::vector<bool>& head, std::vector<RawAnswer>& answers,
                         std::string& why) {
  namespace bhttp = boost::beast::http;
  answers.clear();
  size_t finals = 0;
  while (!out.empty()) {
    bhttp::response_parser<bhttp::string_body> p;
    p.eager(true);
    p.body_limit(boost::none);
    if (finals < head.size() && head[finals]) p.skip(true);
    const size_t start_size = out.size();
    boost::beast::error_code ec;
    while (!p.is_done()) {
      size_t n = p.put(boost::asio::buffer(out.data(), out.size()), ec);
      out.remove_prefix(n);
      if (ec == bhttp::error::need_more && n > 0 && !out.empty()) ec = {};
      if (!ec && n == 0 && !p.is_done()) ec = bhttp::error::need_more;
      if (ec) {
        why = "answer " + std::to_string(answers.size() + 1) + " at byte " +
              std::to_string(start_size - out.size()) + ": " + ec.message();
        return false;
      }
    }
    RawAnswer a;
    a.status = p.get().result_int();
    a.keep_alive = p.get().keep_alive();
    std::ostringstream header;
    header << p.get().base();
    a.header = header.str();
    a.body = p.get().body();
    if (a.status >= 200) ++finals;
    answers.push_back(std::move(a));
  }
  return true;
}

}  // namespace zv::test
