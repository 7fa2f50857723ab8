// The listener's connection handling, in-process with limits of the test's
// own: headers read without a thread per connection, the connection cap, the
// header time limit and the idle hook.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "harness.h"
#include "helpers/log.h"
#include "http_server.h"

namespace zv::test::server {
namespace {

namespace http = zv::front::http;

void Answer(http::Request& req, http::Response& res) {
  std::string body, why;
  req.ReadBody(body, why);
  res.Set("Content-Type", "text/plain");
  res.body = "seen " + req.target + " " + body;
}

// Starts a listener that serves for the rest of the test process. Returns
// its port and one open connection to it (the one that showed it is up).
std::pair<int, int> StartListener(http::Handler handler, http::Limits limits) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreePort();
    auto failed = std::make_shared<std::atomic<bool>>(false);
    std::thread([=] {
      http::ListenAndServe(std::to_string(port), handler, limits);
      *failed = true;
    }).detach();
    for (int i = 0; i < 400 && !*failed; ++i) {
      int fd = Connect(port);
      if (fd >= 0) return {port, fd};
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ADD_FAILURE() << "the listener did not start";
  return {0, -1};
}

size_t ThreadCount() {
  size_t n = 0;
  DIR* d = ::opendir("/proc/self/task");
  if (d == nullptr) return 0;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}

std::string Get(int port, const std::string& path) { return RawExchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Connections whose header is still arriving take no thread: a few hundred
// of them leave the thread count as it was, the others are served meanwhile,
// and each gets its answer once its header is complete.
TEST(Listener, HeadersStillArrivingHoldNoThread) {
  constexpr int kSlow = 200;
  auto [port, probe] = StartListener(Answer, {});
  ::close(probe);
  EXPECT_EQ(Get(port, "/warm").rfind("HTTP/1.1 200", 0), 0u);
  const size_t threads_before = ThreadCount();

  const std::string head = "POST /slow HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 4\r\n";
  std::vector<int> fds;
  for (int i = 0; i < kSlow; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, head.substr(0, 10 + i % 20)));
    fds.push_back(fd);
  }
  // Accepted after every slow connection, so all of them are open by now.
  std::string quick = Get(port, "/quick");
  EXPECT_EQ(quick.rfind("HTTP/1.1 200", 0), 0u) << quick;
  EXPECT_NE(quick.find("seen /quick"), std::string::npos);
  EXPECT_LT(ThreadCount(), threads_before + 10) << "threads before: " << threads_before;

  for (int i = 0; i < kSlow; ++i) ASSERT_TRUE(SendAll(fds[i], head.substr(10 + i % 20) + "\r\nbody"));
  for (int fd : fds) {
    std::string answer = ReadAll(fd);
    ::close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("seen /slow body"), std::string::npos);
  }
}

// At the cap a new connection is answered 503 and closed, the cap is logged
// once however many are turned away, and a connection that closes makes room.
TEST(Listener, ConnectionsBeyondTheCapAreAnswered503AndLoggedOnce) {
  zv::log::CaptureForTest(true);
  http::Limits limits;
  limits.max_connections = 4;
  auto [port, probe] = StartListener(Answer, limits);
  std::vector<int> idle = {probe};
  for (int i = 0; i < 3; ++i) {
    idle.push_back(Connect(port));
    ASSERT_GE(idle.back(), 0);
  }
  for (int i = 0; i < 2; ++i) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    std::string answer = ReadAll(fd);
    ::close(fd);
    EXPECT_EQ(answer, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }
  const std::string log = zv::log::CapturedForTest();
  EXPECT_EQ(Count(log, "http: 4 connections open, the most allowed by the open-file limit; new connections "
                       "are answered 503 until some close"),
            1u)
      << log;

  // The open connections are still served.
  ASSERT_TRUE(SendAll(idle[1], "GET /kept HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_NE(ReadOneAnswer(idle[1]).find("seen /kept"), std::string::npos);

  ::close(idle[0]);
  idle.erase(idle.begin());
  std::string answer;
  for (int i = 0; i < 400; ++i) {
    answer = Get(port, "/after");
    if (answer.rfind("HTTP/1.1 503", 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  for (int fd : idle) ::close(fd);
  zv::log::CaptureForTest(false);
}

// The header must be complete within the header time: a partial header is
// answered 408, a connection that sent nothing (new or kept alive after an
// answer) is closed without a word.
TEST(Listener, HeaderTimeLimit) {
  http::Limits limits;
  limits.header_time = std::chrono::seconds(3);
  auto [port, probe] = StartListener(Answer, limits);
  ::close(probe);
  struct Case {
    std::string name, sent, want;
  };
  const std::vector<Case> cases = {
      {"partial header", "GET /x HTTP/1.1\r\nHost:", "HTTP/1.1 408 Request Timeout\r\n"},
      {"nothing sent", "", ""},
      {"kept alive after an answer", "GET /one HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
  };
  std::vector<std::future<std::string>> answers;
  for (const auto& c : cases) {
    answers.push_back(std::async(std::launch::async, [port, sent = c.sent] {
      int fd = Connect(port);
      if (fd < 0) return std::string("no connection");
      SendAll(fd, sent);
      std::string all = ReadAll(fd, 30000);  // ends when the server closes
      ::close(fd);
      return all;
    }));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string got = answers[i].get();
    EXPECT_EQ(got.substr(0, cases[i].want.size()), cases[i].want);
    if (cases[i].want.empty()) EXPECT_EQ(got, "");
    EXPECT_EQ(Count(got, "HTTP/1.1 "), cases[i].want.empty() ? 0u : 1u) << got;
  }
}

// The idle hook runs once the last running request has ended, not while
// another is still running.
TEST(Listener, IdleHookRunsWhenNoRequestIsLeft) {
  std::mutex mu;
  std::condition_variable cv;
  int hooks = 0;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  auto handler = [&, released](http::Request& req, http::Response& res) {
    if (req.target == "/wait") {
      entered.set_value();
      released.wait();
    }
    Answer(req, res);
  };
  http::Limits limits;
  limits.idle_delay = std::chrono::milliseconds(0);
  limits.when_idle = [&] {
    std::lock_guard lock(mu);
    ++hooks;
    cv.notify_all();
  };
  auto [port, probe] = StartListener(handler, limits);
  ::close(probe);

  auto waiting = std::async(std::launch::async, [port = port] { return Get(port, "/wait"); });
  entered.get_future().wait();
  EXPECT_EQ(Get(port, "/quick").rfind("HTTP/1.1 200", 0), 0u);
  int while_running;
  {
    std::lock_guard lock(mu);
    while_running = hooks;
  }
  release.set_value();
  EXPECT_NE(waiting.get().find("seen /wait"), std::string::npos);
  std::unique_lock lock(mu);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return hooks > 0; }));
  EXPECT_EQ(while_running, 0);
}

}  // namespace
}  // namespace zv::test::server
