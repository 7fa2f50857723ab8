#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "tests/mock/mock_carrier.h"
#include "transport/http.h"

namespace zv::transport {
namespace {

using mock::Answer;
using mock::Fault;
using mock::MockCarrier;
using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// Every test starts without proxy settings and with the shared test CA
// trusted, whatever the machine's environment holds.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY"}) {
      env_.Unset(name);
    }
    env_.Set("ZV_CA_BUNDLE", mock_.CAFile());
  }

  // A read-only exchange: it may reuse a kept-alive connection.
  HttpRequest Get(const std::string& path) {
    HttpRequest r;
    r.Method = "GET";
    r.URL = mock_.URL(path);
    r.Replayable = true;
    return r;
  }

  mock::ScopedEnv env_;
  MockCarrier mock_;
};

TEST_F(ExchangeTest, PostSendsHeadersBodyAndBasicAuth) {
  mock_.Enqueue(201, "<ok/>", {{"Content-Type", "text/xml"}, {"X-Trace", "abc"}, {"X-Trace", "second"}});
  HttpRequest r;
  r.URL = mock_.URL("/ship/v1?lang=en");
  r.Headers = {{"Content-Type", "text/xml; charset=\"utf-8\""}, {"SOAPAction", "urn:ship"}, {"X-Empty", ""}};
  r.Body = "<Ship>1</Ship>";
  r.Auth = BasicAuth{"user", "pa:ss"};

  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.StatusCode, 201);
  EXPECT_EQ(resp.Body, "<ok/>");
  EXPECT_EQ(resp.Header("content-type"), "text/xml");
  EXPECT_EQ(resp.Header("X-TRACE"), "abc");  // first of two, any case asked
  EXPECT_EQ(resp.Header("x-missing"), "");
  for (const auto& [name, value] : resp.Headers) EXPECT_EQ(name, helpers::ToLower(name));
  EXPECT_GT(resp.Duration.count(), 0);
  EXPECT_GT(resp.HeadersDuration.count(), 0);
  EXPECT_LE(resp.HeadersDuration.count(), resp.Duration.count());

  ASSERT_EQ(mock_.Requests().size(), 1u);
  const auto seen = mock_.Requests()[0];
  EXPECT_EQ(seen.Method, "POST");
  EXPECT_EQ(seen.Path, "/ship/v1?lang=en");
  EXPECT_EQ(seen.Version, "HTTP/1.1");
  EXPECT_EQ(seen.Body, "<Ship>1</Ship>");
  EXPECT_EQ(seen.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(seen.Header("SOAPAction"), "urn:ship");
  EXPECT_TRUE(seen.HasHeader("X-Empty"));
  EXPECT_EQ(seen.Header("X-Empty"), "");
  EXPECT_EQ(seen.Header("Authorization"), "Basic " + helpers::EncodeBase64("user:pa:ss"));
  // Only what was given, plus what HTTP itself needs.
  EXPECT_FALSE(seen.HasHeader("Accept"));
  EXPECT_FALSE(seen.HasHeader("Expect"));
}

TEST_F(ExchangeTest, GetSendsNoBodyAndNoAuthorizationByDefault) {
  mock_.Enqueue(200, "tracked");
  HttpResponse resp = Exchange(Get("/track?id=1Z%20999"));
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "tracked");
  const auto seen = mock_.Requests().at(0);
  EXPECT_EQ(seen.Method, "GET");
  EXPECT_EQ(seen.Path, "/track?id=1Z%20999");
  EXPECT_EQ(seen.Body, "");
  EXPECT_FALSE(seen.HasHeader("Authorization"));
  EXPECT_FALSE(seen.HasHeader("Content-Length"));
}

TEST_F(ExchangeTest, OtherMethodsCarryTheirBody) {
  mock_.SetDefaultAnswer({200, {}, "ok"});
  struct Case {
    std::string method, body, want_method, want_body;
  } cases[] = {
      {"PUT", "{\"a\":1}", "PUT", "{\"a\":1}"},
      {"delete", "", "DELETE", ""},
      {"GET", "ignored", "GET", ""},  // a GET never turns into a POST
      {"", "<x/>", "POST", "<x/>"},   // no method given: POST
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    mock_.Clear();
    HttpRequest r;
    r.Method = c.method;
    r.URL = mock_.URL("/m");
    r.Body = c.body;
    HttpResponse resp = Exchange(r);
    ASSERT_TRUE(resp.ok()) << resp.Error;
    ASSERT_EQ(mock_.Requests().size(), 1u);
    EXPECT_EQ(mock_.Requests()[0].Method, c.want_method);
    EXPECT_EQ(mock_.Requests()[0].Body, c.want_body);
  }
}

TEST_F(ExchangeTest, LargePostBodyArrivesWhole) {
  std::string body(3 << 20, 'a');
  for (size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('b' + i % 20);
  mock_.Enqueue(200, "ok");
  HttpRequest r;
  r.URL = mock_.URL("/big");
  r.Body = body;
  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(mock_.Requests().at(0).Body, body);
}

TEST_F(ExchangeTest, HttpErrorStatusIsAnAnswerNotAFailure) {
  mock_.Enqueue(500, "<Fault>broken</Fault>");
  HttpResponse resp = Exchange(Get("/"));
  EXPECT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.StatusCode, 500);
  EXPECT_EQ(resp.Body, "<Fault>broken</Fault>");

  // An empty queue answers the mock's default: 404, empty body.
  resp = Exchange(Get("/"));
  EXPECT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.StatusCode, 404);
  EXPECT_EQ(resp.Body, "");
}

TEST_F(ExchangeTest, CompressedAnswersAreInflated) {
  const std::string text = std::string(5000, 'z') + "<Rates>many</Rates>";
  mock_.Enqueue(200, mock::Gzip(text), {{"Content-Encoding", "gzip"}});
  HttpResponse resp = Exchange(Get("/rates"));
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, text);
  // The request offered the codings it can read.
  EXPECT_NE(mock_.Requests().at(0).Header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(ExchangeTest, EveryFaultModeEndsCleanly) {
  struct Case {
    const char* name;
    Answer answer;
    bool transport_error;
    int64_t status;
    std::string body;  // checked when not a transport error; "*" = any non-empty
    std::string partial = {};  // the part kept of a failed answer
  } cases[] = {
      {"empty body", {503, {}, "ignored", Fault::kEmptyBody}, false, 503, ""},
      {"html page", {502, {}, "", Fault::kHtmlError}, false, 502, "*"},
      {"garbage body", {200, {}, "", Fault::kGarbage}, false, 200, "*"},
      {"slow answer", {200, {}, "late", Fault::kSlow, std::chrono::milliseconds(100)}, false, 200, "late"},
      {"not http", {200, {}, "", Fault::kNotHttp}, true, 0, ""},
      {"closed mid-answer", {200, {}, std::string(4000, 'q'), Fault::kCloseMidBody}, true, 200, "",
       std::string(2000, 'q')},
      {"closed without answer", {200, {}, "", Fault::kCloseNoAnswer}, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(c.answer);
    HttpRequest r = Get("/fault");
    // A reused connection closed without any answer is retried once on a
    // fresh one (below); a fresh connection shows the failure itself.
    r.KeepAlive = c.answer.Mode != Fault::kCloseNoAnswer;
    HttpResponse resp = Exchange(r);
    if (c.transport_error) {
      EXPECT_FALSE(resp.ok());
      EXPECT_FALSE(resp.Error.empty());
      EXPECT_EQ(resp.Body, "");  // a partial body is not handed out as the answer...
      EXPECT_EQ(resp.PartialBody, c.partial);  // ...but kept for the record
      EXPECT_TRUE(resp.RequestSent);  // the mock read the request each time
      auto t = MakeTransaction("u", "req", resp);
      EXPECT_EQ(t.Response, c.partial);
    } else {
      EXPECT_TRUE(resp.RequestSent);
      EXPECT_TRUE(resp.ok()) << resp.Error;
      EXPECT_EQ(resp.StatusCode, c.status);
      if (c.body == "*") {
        EXPECT_FALSE(resp.Body.empty());
      } else {
        EXPECT_EQ(resp.Body, c.body);
      }
    }
    // The pool stays usable after every kind of failure.
    mock_.Enqueue(200, "after");
    HttpResponse next = Exchange(Get("/after"));
    EXPECT_TRUE(next.ok()) << next.Error;
    EXPECT_EQ(next.Body, "after");
  }
}

TEST_F(ExchangeTest, ReadOnlyRequestOnADroppedReusedConnectionIsRetriedOnAFreshOne) {
  mock_.Enqueue(200, "warm-up");
  ASSERT_TRUE(Exchange(Get("/warm")).ok());
  mock_.Enqueue({200, {}, "", Fault::kCloseNoAnswer});
  mock_.Enqueue(200, "second try");
  HttpResponse resp = Exchange(Get("/retry"));
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "second try");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].Connection, seen[0].Connection);
  EXPECT_NE(seen[2].Connection, seen[1].Connection);
}

TEST_F(ExchangeTest, NoListenerIsAConnectFailure) {
  int port;
  {
    MockCarrier gone;
    port = gone.Port();
  }
  HttpRequest r;
  r.URL = "https://127.0.0.1:" + std::to_string(port) + "/";
  r.ConnectTimeout = std::chrono::seconds(5);
  HttpResponse resp = Exchange(r);
  EXPECT_FALSE(resp.ok());
  EXPECT_NE(resp.Error.find("onnect"), std::string::npos) << resp.Error;
  EXPECT_FALSE(resp.RequestSent);
  EXPECT_EQ(ChangeFailure(resp), resp.Error);  // nothing went out: no warning
}

TEST_F(ExchangeTest, AFailureAfterSendingSaysTheCarrierMayHaveActed) {
  mock_.Enqueue({200, {}, "<Shipment><Id>77</Id></Shipment>", Fault::kCloseMidBody});
  HttpRequest r;
  r.URL = mock_.URL("/book");
  r.Body = "<Book/>";
  HttpResponse resp = Exchange(r);
  ASSERT_FALSE(resp.ok());
  EXPECT_TRUE(resp.RequestSent);
  EXPECT_EQ(ChangeFailure(resp), resp.Error + "; the carrier may have acted on it; check before sending again");
  EXPECT_EQ(MayHaveActed("x"), "x" + std::string(kMayHaveActed));
}

// A carrier's refusal of a change: only a 5xx status leaves the outcome open.
TEST(RefusalFailure, OnlyA5xxStatusLeavesTheOutcomeOpen) {
  const std::string open = "Gateway timeout" + std::string(kMayHaveActed);
  const std::pair<int64_t, std::string> rows[] = {
      {200, "Gateway timeout"}, {400, "Gateway timeout"}, {499, "Gateway timeout"}, {500, open},
      {504, open},              {599, open},              {0, "Gateway timeout"},   {600, "Gateway timeout"},
  };
  for (const auto& [status, want] : rows) EXPECT_EQ(RefusalFailure("Gateway timeout", status), want) << status;
}

TEST_F(ExchangeTest, InvalidRequestsAreRefusedBeforeSending) {
  auto make = [](std::string method, std::string url, HeaderPairs headers = {}) {
    HttpRequest r;
    r.Method = std::move(method);
    r.URL = std::move(url);
    r.Headers = std::move(headers);
    return r;
  };
  struct Case {
    const char* name;
    HttpRequest request;
  } cases[] = {
      {"header injection in value", make("POST", mock_.URL("/"), {{"X-A", "1\r\nX-Injected: yes"}})},
      {"header name with blank", make("POST", mock_.URL("/"), {{"X A", "1"}})},
      {"method with blank", make("GET /x", mock_.URL("/"))},
      {"file scheme", make("GET", "file:///etc/passwd")},
      {"no scheme", make("GET", "127.0.0.1/x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse resp = Exchange(c.request);
    EXPECT_FALSE(resp.ok());
    EXPECT_FALSE(resp.RequestSent);
  }
  EXPECT_EQ(mock_.Requests().size(), 0u);
}

TEST_F(ExchangeTest, ServerOfAnUntrustedCAIsRefused) {
  MockCarrier stranger(MockCarrier::Options{.OwnCA = true});
  stranger.Enqueue(200, "should not be read");
  HttpRequest r;
  r.Method = "GET";
  r.URL = stranger.URL("/");
  HttpResponse resp = Exchange(r);
  EXPECT_FALSE(resp.ok());
  EXPECT_NE(resp.Error.find("certificate"), std::string::npos) << resp.Error;
  EXPECT_FALSE(resp.RequestSent);  // the handshake failed before the request
  EXPECT_EQ(stranger.Requests().size(), 0u);

  // Trusting that CA through the setting lets the same exchange through.
  mock::ScopedEnv trust("ZV_CA_BUNDLE", stranger.CAFile());
  resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "should not be read");
}

TEST_F(ExchangeTest, WithoutTheBundleTheTestCAIsNotTrusted) {
  mock::ScopedEnv none;
  none.Unset("ZV_CA_BUNDLE");
  EXPECT_EQ(CABundle(), "");
  HttpResponse resp = Exchange(Get("/"));
  EXPECT_FALSE(resp.ok());
  EXPECT_EQ(mock_.Requests().size(), 0u);
}

TEST_F(ExchangeTest, UnreadableBundleFailsVerificationInsteadOfDisablingIt) {
  mock::ScopedEnv bad("ZV_CA_BUNDLE", "/nonexistent/zv-ca.pem");
  HttpResponse resp = Exchange(Get("/"));
  EXPECT_FALSE(resp.ok());
  EXPECT_EQ(mock_.Requests().size(), 0u);
}

TEST_F(ExchangeTest, HostNameIsVerified) {
  // The server certificate names 127.0.0.1 and localhost only.
  mock_.Enqueue(200, "by name");
  HttpRequest r;
  r.Method = "GET";
  r.URL = mock_.LocalhostURL("/");
  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "by name");

  r.URL = "https://127.0.0.2:" + std::to_string(mock_.Port()) + "/";  // not listening there either way
  EXPECT_FALSE(Exchange(r).ok());
}

TEST_F(ExchangeTest, ClientCertificateIsPresentedAndCanBeRequired) {
  MockCarrier strict(MockCarrier::Options{.RequireClientCert = true});
  strict.SetDefaultAnswer({200, {}, "welcome"});
  HttpRequest r;
  r.Method = "GET";
  r.URL = strict.URL("/secure");

  r.KeepAlive = false;
  HttpResponse resp = Exchange(r);
  EXPECT_FALSE(resp.ok()) << "answered without a client certificate";

  r.Cert = strict.IssueClientCert("zv-client-one");
  resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "welcome");
  ASSERT_FALSE(strict.Requests().empty());
  EXPECT_NE(strict.Requests().back().ClientCertSubject.find("CN=zv-client-one"), std::string::npos);

  // A certificate of another CA is refused by the server.
  MockCarrier other(MockCarrier::Options{.OwnCA = true});
  r.Cert = other.IssueClientCert("zv-intruder");
  EXPECT_FALSE(Exchange(r).ok());

  // Pooled exchanges present it too.
  r.KeepAlive = true;
  r.Cert = strict.IssueClientCert("zv-client-two");
  resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_NE(strict.Requests().back().ClientCertSubject.find("CN=zv-client-two"), std::string::npos);
}

// Each exchange without keep-alive opens its own connection, but a session
// made under the same anchors with the same origin is resumed; a new
// version of the bundle file starts over with full verification.
TEST_F(ExchangeTest, NewConnectionsResumeTheSessionUntilTheAnchorsChange) {
  MockCarrier resuming(MockCarrier::Options{.Resumption = true});
  resuming.SetDefaultAnswer({200, {}, "r"});
  MockCarrier stranger(MockCarrier::Options{.OwnCA = true});
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string ours = read(resuming.CAFile());
  const std::string theirs = "# other anchors\n" + read(stranger.CAFile());
  ASSERT_FALSE(ours.empty());
  const std::string bundle =
      (std::filesystem::temp_directory_path() / ("zv-resume-" + std::to_string(::getpid()) + ".pem")).string();
  auto write = [&](const std::string& text) { std::ofstream(bundle, std::ios::binary | std::ios::trunc) << text; };
  write(ours);
  mock::ScopedEnv trust("ZV_CA_BUNDLE", bundle);

  HttpRequest r;
  r.Method = "GET";
  r.URL = resuming.URL("/s");
  r.KeepAlive = false;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Exchange(r).ok());
  HttpRequest by_name = r;
  by_name.URL = resuming.LocalhostURL("/s");
  ASSERT_TRUE(Exchange(by_name).ok());
  auto seen = resuming.Requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(resuming.ConnectionCount(), 4u);
  EXPECT_FALSE(seen[0].Resumed);
  EXPECT_TRUE(seen[1].Resumed);
  EXPECT_TRUE(seen[2].Resumed);
  EXPECT_FALSE(seen[3].Resumed) << "a session is only offered to the host it was made with";

  // The bundle no longer holds the server's CA: the session made under the
  // old anchors is not resumed and the server is refused.
  write(theirs);
  HttpResponse refused = Exchange(r);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.Error.find("certificate"), std::string::npos) << refused.Error;
  EXPECT_EQ(resuming.Requests().size(), 4u);

  write(ours);
  ASSERT_TRUE(Exchange(r).ok());
  seen = resuming.Requests();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_FALSE(seen[4].Resumed) << "a new version of the bundle starts with a full handshake";
  std::filesystem::remove(bundle);
}

TEST_F(ExchangeTest, PooledExchangesReuseTheConnectionOthersClose) {
  mock_.SetDefaultAnswer({200, {}, "x"});
  HttpRequest r = Get("/pooled");
  ASSERT_TRUE(Exchange(r).ok());
  ASSERT_TRUE(Exchange(r).ok());
  ASSERT_TRUE(Exchange(r).ok());
  EXPECT_EQ(mock_.ConnectionCount(), 1u);

  MockCarrier fresh;
  fresh.SetDefaultAnswer({200, {}, "y"});
  HttpRequest once;
  once.Method = "GET";
  once.URL = fresh.URL("/once");
  once.KeepAlive = false;
  ASSERT_TRUE(Exchange(once).ok());
  ASSERT_TRUE(Exchange(once).ok());
  EXPECT_EQ(fresh.ConnectionCount(), 2u);
  EXPECT_EQ(fresh.Requests().at(0).Header("Connection"), "close");
}

TEST_F(ExchangeTest, ConnectionClosedByTheServerIsReopened) {
  mock_.Enqueue({200, {{"Connection", "close"}}, "first"});
  mock_.Enqueue(200, "second");
  EXPECT_EQ(Exchange(Get("/a")).Body, "first");
  EXPECT_EQ(Exchange(Get("/b")).Body, "second");
  EXPECT_EQ(mock_.ConnectionCount(), 2u);
}

TEST_F(ExchangeTest, SameHostHttpsRedirectIsFollowedWithTheRequest) {
  mock_.Enqueue({307, {{"Location", "/moved?x=1"}}, ""});
  mock_.Enqueue(200, "arrived");
  HttpRequest r;
  r.URL = mock_.URL("/start");
  r.Body = "<payload/>";
  r.Auth = BasicAuth{"u", "p"};
  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.StatusCode, 200);
  EXPECT_EQ(resp.Body, "arrived");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Method, "POST");
  EXPECT_EQ(seen[1].Path, "/moved?x=1");
  EXPECT_EQ(seen[1].Body, "<payload/>");
  EXPECT_EQ(seen[1].Header("Authorization"), seen[0].Header("Authorization"));
}

TEST_F(ExchangeTest, SeeOtherTurnsAPostIntoAGetWithoutBody) {
  mock_.Enqueue({303, {{"Location", mock_.URL("/result")}}, ""});
  mock_.Enqueue(200, "done");
  HttpRequest r;
  r.URL = mock_.URL("/form");
  r.Headers = {{"Content-Type", "application/json"}};
  r.Body = "{}";
  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "done");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Method, "GET");
  EXPECT_EQ(seen[1].Body, "");
  EXPECT_FALSE(seen[1].HasHeader("Content-Type"));
}

TEST_F(ExchangeTest, RedirectsThatWouldLeakAreReturnedAsTheAnswer) {
  MockCarrier elsewhere;  // same CA, so only the redirect rule can stop it
  MockCarrier plain(MockCarrier::Options{.Tls = false});
  elsewhere.SetDefaultAnswer({200, {}, "elsewhere"});
  plain.SetDefaultAnswer({200, {}, "plain"});
  struct Case {
    const char* name;
    std::string location;
  } cases[] = {
      {"another port", elsewhere.URL("/steal")},
      {"another host name", mock_.LocalhostURL("/steal")},
      {"plain http", plain.URL("/steal")},
      {"same port over http", "http://127.0.0.1:" + std::to_string(mock_.Port()) + "/steal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue({302, {{"Location", c.location}}, "moved"});
    HttpRequest r;
    r.URL = mock_.URL("/start");
    r.Auth = BasicAuth{"login", "secret-password"};
    r.Headers = {{"X-Api-Key", "secret-key"}};
    r.Body = "<secret/>";
    HttpResponse resp = Exchange(r);
    ASSERT_TRUE(resp.ok()) << resp.Error;
    EXPECT_EQ(resp.StatusCode, 302);
    EXPECT_EQ(resp.Header("location"), c.location);
    EXPECT_EQ(resp.Body, "moved");
  }
  EXPECT_EQ(elsewhere.Requests().size(), 0u);
  EXPECT_EQ(plain.Requests().size(), 0u);
  for (const auto& seen : mock_.Requests()) EXPECT_EQ(seen.Path, "/start");
}

TEST_F(ExchangeTest, TenRedirectsAreFollowedAnEleventhFails) {
  struct Case {
    int redirects;
    bool ok;
  } cases[] = {{10, true}, {11, false}, {40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirects);
    mock_.Clear();
    for (int i = 0; i < c.redirects; ++i) mock_.Enqueue({302, {{"Location", "/hop" + std::to_string(i)}}, "moved"});
    mock_.Enqueue(200, "arrived");
    HttpResponse resp = Exchange(Get("/start"));
    if (c.ok) {
      ASSERT_TRUE(resp.ok()) << resp.Error;
      EXPECT_EQ(resp.Body, "arrived");
      EXPECT_EQ(mock_.Requests().size(), 11u);
    } else {
      EXPECT_EQ(resp.Error, "stopped after 10 redirects");
      EXPECT_EQ(resp.Body, "");               // the eleventh redirect is not the answer
      EXPECT_EQ(mock_.Requests().size(), 11u);  // the first request and ten follow-ups
    }
  }
}

TEST_F(ExchangeTest, ManyExchangesAtOnce) {
  constexpr int kThreads = 12;
  constexpr int kEach = 8;
  mock_.SetHandler([](const mock::RecordedRequest& req) {
    return Answer{200, {{"Content-Type", "text/plain"}}, "echo:" + req.Body};
  });
  std::atomic<int> good{0};
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        HttpRequest r;
        r.URL = mock_.URL("/c");
        r.Body = std::to_string(t) + "-" + std::to_string(i);
        r.KeepAlive = (i % 4) != 3;
        r.Replayable = true;
        HttpResponse resp = Exchange(r);
        if (resp.ok() && resp.StatusCode == 200 && resp.Body == "echo:" + r.Body) {
          ++good;
        } else {
          failures[t] = resp.Error.empty() ? resp.Body : resp.Error;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), kThreads * kEach);
  for (const auto& f : failures) EXPECT_EQ(f, "");
  EXPECT_TRUE(mock_.WaitForRequests(kThreads * kEach));
  // Pooled handles carried their connections between exchanges.
  EXPECT_LT(mock_.ConnectionCount(), static_cast<size_t>(kThreads * kEach));
}

// ---- proxies ------------------------------------------------------------------

class ProxyTest : public ExchangeTest {
 protected:
  MockCarrier target_{MockCarrier::Options{.Tls = false}};
  MockCarrier proxy_{MockCarrier::Options{.Tls = false}};

  std::string ProxyURL() const { return proxy_.BaseURL(); }
  HttpRequest ToTarget() const {
    HttpRequest r;
    r.Method = "GET";
    r.URL = target_.URL("/rate?x=1");
    return r;
  }
};

TEST_F(ProxyTest, ExplicitProxyReceivesTheAbsoluteURI) {
  proxy_.Enqueue(200, "via proxy");
  HttpRequest r = ToTarget();
  r.Proxy = ProxyMode::kExplicit;
  r.ProxyURL = ProxyURL();
  HttpResponse resp = Exchange(r);
  ASSERT_TRUE(resp.ok()) << resp.Error;
  EXPECT_EQ(resp.Body, "via proxy");
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].Path, target_.URL("/rate?x=1"));
  EXPECT_EQ(target_.Requests().size(), 0u);
}

TEST_F(ProxyTest, HttpsThroughAProxyAsksForATunnel) {
  proxy_.Enqueue(403, "no tunnels here");
  HttpRequest r;
  r.Method = "GET";
  r.URL = mock_.URL("/secure");
  r.Proxy = ProxyMode::kExplicit;
  r.ProxyURL = ProxyURL();
  HttpResponse resp = Exchange(r);
  EXPECT_FALSE(resp.ok());
  // The refused tunnel carried only the CONNECT: the request never went out.
  EXPECT_FALSE(resp.RequestSent);
  ASSERT_EQ(proxy_.Requests().size(), 1u);
  EXPECT_EQ(proxy_.Requests()[0].Method, "CONNECT");
  EXPECT_EQ(proxy_.Requests()[0].Path, "127.0.0.1:" + std::to_string(mock_.Port()));
  EXPECT_EQ(mock_.Requests().size(), 0u);
}

TEST_F(ProxyTest, ModesChooseBetweenEnvironmentAndDirect) {
  proxy_.SetDefaultAnswer({200, {}, "proxy"});
  target_.SetDefaultAnswer({200, {}, "direct"});
  struct Case {
    const char* name;
    ProxyMode mode;
    std::string http_proxy;  // environment
    std::string no_proxy;
    std::string explicit_url;
    std::string want;
  } cases[] = {
      {"environment proxy", ProxyMode::kEnvironment, ProxyURL(), "", "", "proxy"},
      {"environment without proxy", ProxyMode::kEnvironment, "", "", "", "direct"},
      {"environment, host in no_proxy", ProxyMode::kEnvironment, ProxyURL(), "127.0.0.1", "", "direct"},
      {"none ignores the environment", ProxyMode::kNone, ProxyURL(), "", "", "direct"},
      {"explicit ignores the environment", ProxyMode::kExplicit, "http://127.0.0.1:1", "", ProxyURL(), "proxy"},
      {"explicit ignores no_proxy", ProxyMode::kExplicit, "", "127.0.0.1", ProxyURL(), "proxy"},
      {"environment, other host in no_proxy", ProxyMode::kEnvironment, ProxyURL(), "example.com", "", "proxy"},
      {"explicit but empty goes direct", ProxyMode::kExplicit, ProxyURL(), "", "", "direct"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock::ScopedEnv env;
    if (!c.http_proxy.empty()) env.Set("http_proxy", c.http_proxy);
    if (!c.no_proxy.empty()) env.Set("no_proxy", c.no_proxy);
    HttpRequest r = ToTarget();
    r.Proxy = c.mode;
    r.ProxyURL = c.explicit_url;
    HttpResponse resp = Exchange(r);
    ASSERT_TRUE(resp.ok()) << resp.Error;
    EXPECT_EQ(resp.Body, c.want);
  }
}

}  // namespace
}  // namespace zv::transport
