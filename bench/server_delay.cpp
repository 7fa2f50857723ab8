// A stand-in for a slow carrier in the load benchmark: the program's own HTTP
// server (a worker thread per running request) with one handler that waits a
// fixed time before it answers, as a handler waiting on a carrier does.
//
//   zv_server_delay PORT DELAY_MS
//
// Listens on every local address at PORT; the benchmark talks to it on
// 127.0.0.1 only.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "http_server.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zv_server_delay PORT DELAY_MS\n";
    return 2;
  }
  const std::string port = argv[1];
  const auto delay = std::chrono::milliseconds(std::atol(argv[2]));
  auto handler = [delay](zv::front::http::Request& req, zv::front::http::Response& res) {
    std::string body, why;
    req.ReadBody(body, why);
    std::this_thread::sleep_for(delay);
    res.Set("Content-Type", "application/json");
    res.body = "{\"delayed_ms\":" + std::to_string(delay.count()) + "}";
  };
  std::cout << "delay server on port " << port << ", " << delay.count() << " ms\n" << std::flush;
  std::cerr << zv::front::http::ListenAndServe(port, handler) << "\n";
  return 1;
}
