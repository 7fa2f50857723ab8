/*
 * Drives the mock carrier through the real HTTP client and pins how it picks an answer: the queue
 * first, then a handler, then the default, and 404 when none of them is set. The fixture removes
 * proxy variables and makes ZV_CA_BUNDLE point at the mock's CA before a request goes out. Another
 * test switches on the demand for client certificates, and the last one checks, without network
 * traffic, that ScopedEnv undoes its changes.
 */
#include <gtest/gtest.h>

#include "tests/mock/mock_carrier.h"
#include "shipping/env.h"
#include "transport/http.h"

namespace zv::mock {
namespace {

class MockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) env_.Unset(name);
    env_.Set("ZV_CA_BUNDLE", mock_.CAFile());
  }
  transport::HttpResponse Post(const std::string& path, const std::string& body) {
    transport::HttpRequest r;
    r.URL = mock_.URL(path);
    r.Body = body;
    r.Replayable = true;  // may share the kept-alive connection
    return transport::Exchange(r);
  }
  // Declared before mock_, so it is destroyed after it and the variables hold until the mock is
  // gone.
  ScopedEnv env_;
  MockCarrier mock_;
};

TEST_F(MockTest, QueueThenHandlerThenDefault) {
  mock_.Enqueue(200, "first");
  mock_.Enqueue({201, {{"X-N", "2"}}, "second"});
  EXPECT_EQ(mock_.PendingAnswers(), 2u);
  EXPECT_EQ(Post("/", "a").Body, "first");
  auto second = Post("/", "b");
  EXPECT_EQ(second.StatusCode, 201);
  EXPECT_EQ(second.Header("x-n"), "2");
  EXPECT_EQ(mock_.PendingAnswers(), 0u);

  EXPECT_EQ(Post("/", "c").StatusCode, 404);
  mock_.SetDefaultAnswer({503, {}, "down"});
  EXPECT_EQ(Post("/", "d").Body, "down");
  mock_.SetHandler([](const RecordedRequest& req) { return Answer{200, {}, req.Method + " " + req.Path}; });
  EXPECT_EQ(Post("/h?q=1", "e").Body, "POST /h?q=1");
  mock_.Enqueue(202, "queued wins");
  EXPECT_EQ(Post("/", "f").Body, "queued wins");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 6u);
  std::string bodies;
  for (const auto& r : seen) bodies += r.Body;
  EXPECT_EQ(bodies, "abcdef");
  // Connection 1 on all six, the 404 included, shows that one kept-alive connection carried them.
  for (const auto& r : seen) EXPECT_EQ(r.Connection, 1);

  mock_.Enqueue(200, "dropped");
  mock_.Clear();
  EXPECT_EQ(mock_.Requests().size(), 0u);
  EXPECT_EQ(mock_.PendingAnswers(), 0u);
  EXPECT_FALSE(mock_.WaitForRequests(1, std::chrono::milliseconds(20)));
}

TEST_F(MockTest, ClientCertificatesComeFromTheMocksCA) {
  auto cert = mock_.IssueClientCert("adapter-test");
  EXPECT_EQ(cert.CertPEM.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_NE(cert.KeyPEM.find("PRIVATE KEY-----"), std::string::npos);
  // Switching the demand on affects connections accepted afterwards.
  mock_.RequireClientCert(true);
  transport::HttpRequest r;
  r.URL = mock_.URL("/");
  // Without keep-alive the second exchange opens its own connection, whose handshake can present
  // r.Cert.
  r.KeepAlive = false;
  EXPECT_FALSE(transport::Exchange(r).ok());
  r.Cert = cert;
  EXPECT_TRUE(transport::Exchange(r).ok());
}

TEST(ScopedEnv, RestoresInReverseOrder) {
  ScopedEnv outer("ZV_MOCK_SCOPE_TEST", "outer");
  {
    ScopedEnv inner;
    inner.Set("ZV_MOCK_SCOPE_TEST", "one");
    inner.Set("ZV_MOCK_SCOPE_TEST", "two");
    inner.Unset("ZV_MOCK_SCOPE_TEST");
    EXPECT_FALSE(shipping::env::Lookup("ZV_MOCK_SCOPE_TEST", nullptr));
    // The duty to restore moves along, so moved does it at the brace. Undone backwards, the saved
    // values end at outer; forwards they would end at two.
    ScopedEnv moved = std::move(inner);
  }
  EXPECT_EQ(shipping::env::Get("ZV_MOCK_SCOPE_TEST"), "outer");
  outer.Restore();
  EXPECT_FALSE(shipping::env::Lookup("ZV_MOCK_SCOPE_TEST", nullptr));
}

}  // namespace
}  // namespace zv::mock
