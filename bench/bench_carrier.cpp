// A fast local HTTPS carrier for the relay benchmark: every request, whatever
// its path and body, is answered 200 with the UPS shop rate answer
// (ups_shop_answer.h), after a fixed delay when one is given. Asynchronous
// (Boost.Asio with OpenSSL) on a few threads, so thousands of connections
// waiting out the delay cost no thread each. Keeps a connection alive when
// the client asks for it.
//
//   zv_bench_carrier PORT CERT_PEM KEY_PEM [DELAY_MS [THREADS]]
//
// Listens on 127.0.0.1 only.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ups_shop_answer.h"

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// Each accepted socket becomes a Session that runs a loop of callbacks: handshake, read, optional
// wait, write, then read again while the connection is kept alive. A session has no outside owner.
// The pending callback holds a shared_ptr to it, so it is destroyed once a callback returns
// without starting another step. All sessions borrow one Setup and one TLS context from main,
// which declares both before the io_context so that they outlive every callback.
struct Setup {
  std::chrono::milliseconds delay{0};
  std::string answer;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  // The timer takes the stream's executor, which is the strand made in Accept, so callbacks of one
  // session never overlap even with several threads running.
  Session(tcp::socket sock, ssl::context& ctx, const Setup& setup)
      : stream_(std::move(sock), ctx), timer_(stream_.get_executor()), setup_(setup) {}

  void Start() {
    stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->Read();
    });
  }

 private:
  void Read() {
    // The same message object serves every request on the connection, so the previous fields and
    // body are cleared first. buffer_ is kept, since it may already hold the start of the next
    // request.
    req_ = {};
    bhttp::async_read(stream_, buffer_, req_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      // With no delay the answer is written directly, without a trip through the timer.
      if (self->setup_.delay.count() == 0) return self->Write();
      self->timer_.expires_after(self->setup_.delay);
      self->timer_.async_wait([self](beast::error_code) { self->Write(); });
    });
  }

  void Write() {
    res_ = {bhttp::status::ok, req_.version()};
    res_.set(bhttp::field::content_type, "text/xml; charset=utf-8");
    res_.body() = setup_.answer;
    // Set after the version, because the Connection header needed depends on it: HTTP/1.1 stays
    // open by default, HTTP/1.0 has to say so.
    res_.keep_alive(req_.keep_alive());
    // Derives Content-Length from the body, so it must follow the body assignment.
    res_.prepare_payload();
    bhttp::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      if (self->res_.keep_alive()) return self->Read();
      self->stream_.async_shutdown([self](beast::error_code) {});
    });
  }

  ssl::stream<tcp::socket> stream_;
  net::steady_timer timer_;
  const Setup& setup_;
  beast::flat_buffer buffer_;
  // Request and response are members because the asynchronous calls keep references to them after
  // Read and Write have returned.
  bhttp::request<bhttp::string_body> req_;
  bhttp::response<bhttp::string_body> res_;
};

// Takes one connection, then calls itself to wait for the next, also after a failed accept. Each
// socket gets a strand of its own.
void Accept(tcp::acceptor& acceptor, ssl::context& ctx, const Setup& setup) {
  acceptor.async_accept(net::make_strand(acceptor.get_executor()), [&](beast::error_code ec, tcp::socket sock) {
    if (!ec) {
      sock.set_option(tcp::no_delay(true), ec);
      std::make_shared<Session>(std::move(sock), ctx, setup)->Start();
    }
    Accept(acceptor, ctx, setup);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::cerr << "usage: zv_bench_carrier PORT CERT_PEM KEY_PEM [DELAY_MS [THREADS]]\n";
    return 2;
  }
  Setup setup;
  setup.answer = zv::bench::ShopAnswer();
  setup.delay = std::chrono::milliseconds(argc > 4 ? std::atol(argv[4]) : 0);
  const int threads = argc > 5 ? std::atoi(argv[5]) : 4;

  ssl::context ctx(ssl::context::tls_server);
  ctx.use_certificate_chain_file(argv[2]);
  ctx.use_private_key_file(argv[3], ssl::context::pem);

  net::io_context ioc(threads);
  tcp::acceptor acceptor(ioc);
  const tcp::endpoint at(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::atoi(argv[1])));
  acceptor.open(at.protocol());
  // Must precede bind to have effect; it lets a restarted server take the port while old
  // connections linger in TIME_WAIT.
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(at);
  acceptor.listen(net::socket_base::max_listen_connections);
  Accept(acceptor, ctx, setup);
  std::cout << "carrier on 127.0.0.1:" << argv[1] << ", " << setup.answer.size() << " bytes after "
            << setup.delay.count() << " ms\n"
            << std::flush;

  net::signal_set stop(ioc, SIGINT, SIGTERM);
  stop.async_wait([&](beast::error_code, int) { ioc.stop(); });
  std::vector<std::thread> pool;
  // Counts from 1 because the main thread also runs the loop: 4 threads means 3 here plus main.
  for (int i = 1; i < threads; ++i) pool.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : pool) t.join();
  return 0;
}
