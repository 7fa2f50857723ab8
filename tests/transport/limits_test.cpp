// What one exchange may cost and what it may never do: a stalled carrier,
// a huge answer, a booking sent twice, credentials in the clear or in an
// error text.
#include <gtest/gtest.h>

#include <string>

#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "transport/http.h"

namespace zv::transport {
namespace {

using mock::Answer;
using mock::Fault;
using mock::MockCarrier;

class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "ZV_CARRIER_IDLE_TIMEOUT"}) {
      env_.Unset(name);
    }
    env_.Set("ZV_CA_BUNDLE", mock_.CAFile());
  }

  HttpRequest Request(const std::string& method, const std::string& path, bool replayable) {
    HttpRequest r;
    r.Method = method;
    r.URL = mock_.URL(path);
    if (method != "GET") r.Body = "{\"parcel\":1}";
    r.Replayable = replayable;
    return r;
  }

  size_t SeenAt(const std::string& path) {
    size_t n = 0;
    for (const auto& r : mock_.Requests()) n += r.Path == path;
    return n;
  }

  mock::ScopedEnv env_;
  MockCarrier mock_;
};

// The carrier drops a kept-alive connection after reading the request. A
// booking went out on a fresh connection and fails; it reached the carrier
// once. A read-only request on the reused connection is sent again.
TEST_F(LimitsTest, OnlyReadOnlyExchangesAreEverSentTwice) {
  struct Case {
    const char* name;
    std::string method;
    bool replayable;
    size_t want_seen;
  } cases[] = {
      {"booking POST", "POST", false, 1},
      {"cancelling DELETE", "DELETE", false, 1},
      {"changing PUT", "PUT", false, 1},
      {"label GET not marked read-only", "GET", false, 1},
      {"read-only POST", "POST", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    mock_.Enqueue(200, "warm");
    ASSERT_TRUE(Exchange(Request("GET", "/warm", true)).ok());  // leaves a kept-alive connection
    mock_.Enqueue({200, {}, "", Fault::kCloseNoAnswer});
    mock_.Enqueue(200, "second copy");
    const std::string path = "/shipping/" + std::to_string(&c - cases);
    HttpResponse resp = Exchange(Request(c.method, path, c.replayable));
    EXPECT_EQ(SeenAt(path), c.want_seen);
    if (c.want_seen == 1) {
      EXPECT_FALSE(resp.ok());
      EXPECT_EQ(resp.Body, "");
      // It did not ride on the kept-alive connection.
      auto seen = mock_.Requests();
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_NE(seen[1].Connection, seen[0].Connection);
    } else {
      ASSERT_TRUE(resp.ok()) << resp.Error;
      EXPECT_EQ(resp.Body, "second copy");
    }
  }
}

TEST_F(LimitsTest, ReadOnlyExchangesShareAConnectionOthersOpenTheirOwn) {
  mock_.SetDefaultAnswer({200, {}, "x"});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Exchange(Request("GET", "/track", true)).ok());
  EXPECT_EQ(mock_.ConnectionCount(), 1u);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Exchange(Request("POST", "/ship", false)).ok());
  EXPECT_EQ(mock_.ConnectionCount(), 3u);
}

// A carrier that accepts and then says nothing, before or during the answer.
TEST_F(LimitsTest, SilentCarrierFailsAfterTheIdleLimit) {
  env_.Set("ZV_CARRIER_IDLE_TIMEOUT", "1");
  for (Fault mode : {Fault::kNoAnswer, Fault::kStallMidBody}) {
    SCOPED_TRACE(static_cast<int>(mode));
    for (bool keep_alive : {true, false}) {
      mock_.Enqueue({200, {}, std::string(4000, 'r'), mode});
      HttpRequest r = Request("POST", "/rate", true);
      r.KeepAlive = keep_alive;
      HttpResponse resp = Exchange(r);
      EXPECT_EQ(resp.Error, "no answer from the carrier for 1 s");
      EXPECT_EQ(resp.Body, "");
    }
  }
  // The next exchange works.
  mock_.Enqueue(200, "after");
  EXPECT_EQ(Exchange(Request("GET", "/after", true)).Body, "after");
}

// The time until the status and headers arrived leaves out reading the body;
// over redirects it is summed. (Only lower bounds are checked: they hold
// however busy the machine is.)
TEST_F(LimitsTest, HeadersDurationLeavesOutTheBody) {
  const auto second = std::chrono::milliseconds(1000);
  mock_.Enqueue({.Status = 200, .Body = "slow body", .BodyDelay = second});
  HttpResponse late_body = Exchange(Request("GET", "/a", true));
  ASSERT_TRUE(late_body.ok()) << late_body.Error;
  EXPECT_EQ(late_body.Body, "slow body");
  EXPECT_GE(late_body.Duration, second);
  EXPECT_GT(late_body.HeadersDuration.count(), 0);
  EXPECT_LT(late_body.HeadersDuration, late_body.Duration);

  mock_.Enqueue({.Status = 302, .Headers = {{"Location", "/b"}}, .Delay = second});
  mock_.Enqueue({.Status = 200, .Body = "here", .Delay = second});
  HttpResponse hops = Exchange(Request("GET", "/a", true));
  ASSERT_TRUE(hops.ok()) << hops.Error;
  EXPECT_GE(hops.HeadersDuration, 2 * second);  // both hops waited before their status line
  EXPECT_LE(hops.HeadersDuration, hops.Duration);
}

TEST_F(LimitsTest, IdleLimitSetting) {
  struct Case {
    const char* value;  // nullptr: unset
    int want;
    bool logged;
  } cases[] = {
      {nullptr, 120, false}, {"", 120, false},   {"7", 7, false},      {" 2 ", 2, false},
      {"1", 1, false},       {"0", 120, true},   {"-5", 120, true},    {"1.5", 120, true},
      {"ten", 120, true},    {"3s", 120, true},  {"99999999999", 120, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    mock::ScopedEnv env;
    if (c.value) env.Set("ZV_CARRIER_IDLE_TIMEOUT", c.value);
    log::CaptureForTest(true);
    EXPECT_EQ(IdleTimeout(), c.want);
    EXPECT_EQ(IdleTimeout(), c.want);
    std::string logged = log::CapturedForTest();
    log::CaptureForTest(false);
    if (c.logged) {
      // Once, however often it is read.
      EXPECT_NE(logged.find("ZV_CARRIER_IDLE_TIMEOUT"), std::string::npos);
      EXPECT_EQ(logged.find("ZV_CARRIER_IDLE_TIMEOUT"), logged.rfind("ZV_CARRIER_IDLE_TIMEOUT"));
    } else {
      EXPECT_EQ(logged, "");
    }
  }
}

// The cap holds for the decoded answer: a small gzip answer that inflates
// past it fails without being inflated further.
TEST_F(LimitsTest, DecodedAnswerIsCappedAt64MiB) {
  struct Case {
    const char* name;
    size_t inflated;
    bool ok;
  } cases[] = {
      {"exactly the cap", kMaxAnswerBytes, true},
      {"one byte more", kMaxAnswerBytes + 1, false},
      {"a gzip bomb", size_t{400} << 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(200, mock::GzipBomb(c.inflated), {{"Content-Encoding", "gzip"}});
    HttpResponse resp = Exchange(Request("GET", "/label", true));
    if (c.ok) {
      ASSERT_TRUE(resp.ok()) << resp.Error;
      EXPECT_EQ(resp.Body.size(), c.inflated);
    } else {
      EXPECT_EQ(resp.Error, "the carrier's answer is larger than 64 MiB");
      EXPECT_EQ(resp.Body, "");
    }
  }
  // Without any coding the same cap applies.
  mock_.Enqueue(200, std::string(kMaxAnswerBytes + 1, 'p'));
  EXPECT_EQ(Exchange(Request("GET", "/plain", true)).Error, "the carrier's answer is larger than 64 MiB");
}

TEST_F(LimitsTest, CredentialsTravelOnlyOverHttps) {
  MockCarrier plain(MockCarrier::Options{.Tls = false});
  plain.SetDefaultAnswer({200, {}, "plain"});
  struct Case {
    const char* name;
    bool basic_auth;
    bool carries_credentials;
    bool sent;
  } cases[] = {
      {"basic authentication", true, false, false},
      {"credentials in the address or body", false, true, false},
      {"both", true, true, false},
      {"no credentials", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plain.Clear();
    HttpRequest r;
    r.URL = plain.URL("/rs/ship/price?pw=Secret-1");
    r.Body = "<x/>";
    if (c.basic_auth) r.Auth = BasicAuth{"user", "Secret-2"};
    r.CarriesCredentials = c.carries_credentials;
    HttpResponse resp = Exchange(r);
    if (c.sent) {
      ASSERT_TRUE(resp.ok()) << resp.Error;
      EXPECT_EQ(plain.Requests().size(), 1u);
    } else {
      EXPECT_EQ(resp.Error, "refusing to send credentials to a non-HTTPS address");
      EXPECT_EQ(plain.Requests().size(), 0u);
      EXPECT_EQ(plain.ConnectionCount(), 0u);
    }
  }
  // Over https the same requests go out.
  mock_.SetDefaultAnswer({200, {}, "tls"});
  HttpRequest r = Request("POST", "/rs/ship/price?pw=Secret-1", false);
  r.Auth = BasicAuth{"user", "Secret-2"};
  r.CarriesCredentials = true;
  EXPECT_TRUE(Exchange(r).ok());
}

TEST_F(LimitsTest, ErrorTextsNameNoQueryOrUserInfo) {
  struct Case {
    std::string url;
    std::string want;
  } cases[] = {
      {"https://host.example/path/x?pw=S3cret&a=1#frag", "https://host.example/path/x"},
      {"https://user:S3cret@host.example:8443/p?q=1", "https://host.example:8443/p"},
      {"ftp://u:S3cret@files.example?pw=S3cret", "ftp://files.example"},
      {"host.example/a?pw=S3cret", "host.example/a"},
      {"https://host.example", "https://host.example"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressForText(c.url), c.want) << c.url;

  HttpResponse resp = Exchange(HttpRequest{.Method = "GET", .URL = "ftp://u:S3cret@127.0.0.1/track?pw=S3cret"});
  EXPECT_EQ(resp.Error, "unsupported URL: ftp://127.0.0.1/track");
}

}  // namespace
}  // namespace zv::transport
