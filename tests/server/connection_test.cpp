// One connection's bytes through the server's request handling and the routes
// of server mode, without a network: framing, pipelining, bodies, 100-continue,
// the key check and the answers to requests that never reach a handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/dispatch.h"
#include "helpers/log.h"
#include "http_server.h"
#include "server.h"
#include "tests/support/connection.h"

namespace zv::test::server {
namespace {

namespace http = zv::front::http;

// "a2V5LW9uZTo=" is "key-one:".
const std::string kAuth = "Authorization: Basic a2V5LW9uZTo=\r\n";
// No carrier has this key, so no request leaves the process.
const std::string kJson = R"({"carrier":"nowhere","action":"track"})";
const std::string kHealthGet = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";

class Connection : public ::testing::Test {
 protected:
  Connection() : keys_({"key-one"}) { zv::front::RegisterRoutes(mux_, keys_, false); }

  // The answers to input; head[i]: the i-th final answer is to a HEAD request.
  std::vector<RawAnswer> Answers(const std::string& input, const std::vector<bool>& head = {}) {
    const std::string out = ServeBytes(input, mux_.AsHandler(), limits_);
    std::vector<RawAnswer> answers;
    std::string why;
    EXPECT_TRUE(SplitAnswers(out, head, answers, why)) << why << "\n" << out;
    return answers;
  }

  zv::front::KeyRing keys_;
  http::Mux mux_;
  http::Limits limits_;
};

TEST_F(Connection, PipelinedRequestsAreAnsweredInOrderUntilOneCloses) {
  const std::string input = kHealthGet + "HEAD /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n" +
                            "GET /paramTypes/x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" + kHealthGet;
  auto a = Answers(input, {false, true, false, false});
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].status, 200);
  EXPECT_EQ(a[0].body, zv::front::kHealthBody);
  EXPECT_TRUE(a[0].keep_alive);
  // The answer to HEAD announces the body's size and sends none.
  EXPECT_NE(a[1].header.find("Content-Length: 74\r\n"), std::string::npos) << a[1].header;
  EXPECT_EQ(a[1].body, "");
  EXPECT_TRUE(a[1].keep_alive);
  EXPECT_EQ(a[2].body, zv::front::ParamTypesJson());
  EXPECT_FALSE(a[2].keep_alive);
}

// However the body is framed, the API gets it whole, and the request after it
// on the same connection is read from where the body ends.
TEST_F(Connection, RequestBodiesReachTheApiWhateverTheirFraming) {
  const std::string post = "POST /api/v1 HTTP/1.1\r\nHost: x\r\n" + kAuth;
  const std::string length = "Content-Length: " + std::to_string(kJson.size()) + "\r\n";
  struct Case {
    std::string name, request;
    bool interim;  // a 100 Continue comes first
  } cases[] = {
      {"content length", post + length + "\r\n" + kJson, false},
      {"chunked with an extension and a trailer",
       post + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\n" + kJson.substr(0, 5) + "\r\n" +
           [] {
             char size[16];
             std::snprintf(size, sizeof size, "%zx", kJson.size() - 5);
             return std::string(size);
           }() +
           "\r\n" + kJson.substr(5) + "\r\n0\r\nX-After: 1\r\n\r\n",
       false},
      {"100-continue", post + "Expect: 100-continue\r\n" + length + "\r\n" + kJson, true},
      {"HTTP/1.0 kept alive",
       "POST /api/v1/ HTTP/1.0\r\nConnection: keep-alive\r\n" + kAuth + length + "\r\n" + kJson, false},
  };
  const std::string expected = zv::api::DoRequest(kJson);
  ASSERT_EQ(expected.front(), '{');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Answers(c.request + kHealthGet);
    ASSERT_EQ(a.size(), c.interim ? 3u : 2u);
    if (c.interim) {
      EXPECT_EQ(a[0].header, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    const RawAnswer& api = a[a.size() - 2];
    EXPECT_EQ(api.status, 200);
    EXPECT_NE(api.header.find("Content-Type: application/json\r\n"), std::string::npos) << api.header;
    EXPECT_EQ(api.body, expected);
    EXPECT_TRUE(api.keep_alive);
    EXPECT_EQ(a.back().body, zv::front::kHealthBody);
  }
}

// A refused key reads no body: the connection closes after the 401, so the
// unread body is never taken for a request of its own.
TEST_F(Connection, ARefusedKeyAnswers401AndClosesOverTheUnreadBody) {
  const std::string body = "GET /api/v1/health HTTP/1.1\r\n\r\n";
  auto a = Answers("POST /api/v1 HTTP/1.1\r\nAuthorization: Basic a2V5LXR3bzo=\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].status, 401);
  EXPECT_EQ(a[0].body, zv::front::kInvalidKeyBody);
  EXPECT_FALSE(a[0].keep_alive);
}

TEST_F(Connection, RequestsThatNeverReachAHandlerGetAClosingFailure) {
  limits_.max_header = 512;
  limits_.max_body = 64;
  struct Case {
    std::string name, request;
    int status;
    std::string body;
  } cases[] = {
      {"no request line", "\x01\x02 garbage\r\n\r\n", 400, "400 Bad Request"},
      {"two content lengths", "POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400,
       "400 Bad Request"},
      {"a header beyond the limit", "GET /x HTTP/1.1\r\nX-Long: " + std::string(600, 'a') + "\r\n\r\n", 431,
       "431 Request Header Fields Too Large"},
      {"a declared body beyond the limit", "POST /api/v1 HTTP/1.1\r\n" + kAuth + "Content-Length: 65\r\n\r\n", 413,
       "413 Request Entity Too Large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request before it on the connection is answered first.
    auto a = Answers(kHealthGet + c.request);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].body, zv::front::kHealthBody);
    EXPECT_EQ(a[1].status, c.status);
    EXPECT_EQ(a[1].body, c.body);
    EXPECT_FALSE(a[1].keep_alive);
  }
}

// Framing that two readers of the same bytes could take differently is
// refused and the connection closes over the rest, so that no body is ever
// served as a request of its own: here a request for the health page hidden
// in each body would be answered were it read as one.
TEST_F(Connection, AmbiguousFramingIsRefusedAndClosesOverTheRest) {
  const std::string hidden = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string post = "POST /api/v1 HTTP/1.1\r\nHost: x\r\n" + kAuth;
  const std::string get = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n";
  const std::string hidden_length = "Content-Length: " + std::to_string(hidden.size()) + "\r\n";
  struct Case {
    std::string name, framing;
    int status;
  } cases[] = {
      {"a coding after chunked", "Transfer-Encoding: chunked, gzip\r\n", 400},
      {"a coding without chunked", "Transfer-Encoding: gzip\r\n", 400},
      {"a coding that only ends in chunked", "Transfer-Encoding: xchunked\r\n", 400},
      {"an empty coding list", "Transfer-Encoding: ,\r\n", 400},
      {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", 400},
      {"a coding without chunked beside a length", "Transfer-Encoding: gzip\r\n" + hidden_length, 400},
      {"a length beside a coding without chunked", hidden_length + "Transfer-Encoding: identity\r\n", 400},
      {"an undecoded coding before chunked", "Transfer-Encoding: gzip, chunked\r\n", 501},
      {"an undecoded coding on a line of its own before chunked",
       "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 501},
      {"two chunked lines", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", 400},
      {"a length beside chunked", hidden_length + "Transfer-Encoding: chunked\r\n", 400},
      {"chunked beside a length", "Transfer-Encoding: chunked\r\n" + hidden_length, 400},
      {"two different lengths", "Content-Length: 0\r\n" + hidden_length, 400},
  };
  for (const auto& c : cases) {
    for (const std::string& start : {post, get}) {
      SCOPED_TRACE(c.name + " / " + start.substr(0, 4));
      auto a = Answers(kHealthGet + start + c.framing + "\r\n" + hidden);
      ASSERT_EQ(a.size(), 2u);
      EXPECT_EQ(a[0].body, zv::front::kHealthBody);
      EXPECT_EQ(a[1].status, c.status);
      EXPECT_EQ(a[1].body, c.status == 400 ? "400 Bad Request" : "501 Not Implemented");
      EXPECT_FALSE(a[1].keep_alive);
    }
  }
  // A chunked HTTP/1.0 request is served, and then the connection closes.
  const std::string chunked = [] {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", kJson.size());
    return std::string(size) + "\r\n" + kJson + "\r\n0\r\n\r\n";
  }();
  auto a = Answers("POST /api/v1 HTTP/1.0\r\nConnection: keep-alive\r\n" + kAuth +
                   "Transfer-Encoding: chunked\r\n\r\n" + chunked + hidden);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].status, 200);
  EXPECT_EQ(a[0].body, zv::api::DoRequest(kJson));
  EXPECT_FALSE(a[0].keep_alive);
}

// A body that breaks off or is framed wrongly is logged; the API answers
// empty and the connection closes.
TEST_F(Connection, ABodyThatCannotBeReadIsLoggedAndAnsweredEmpty) {
  const std::string post = "POST /api/v1 HTTP/1.1\r\n" + kAuth;
  struct Case {
    std::string name, request;
  } cases[] = {
      {"cut short", post + "Content-Length: 100\r\n\r\n" + kJson},
      {"a chunk size that is no number", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + kJson + "\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zv::log::CaptureForTest(true);
    auto a = Answers(c.request);
    const std::string log = zv::log::CapturedForTest();
    zv::log::CaptureForTest(false);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].status, 200);
    EXPECT_EQ(a[0].body, "");
    EXPECT_FALSE(a[0].keep_alive);
    EXPECT_NE(log.find("read request body: "), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace zv::test::server
