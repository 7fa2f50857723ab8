// The HTTP service of the built program, run on a free loopback port and
// spoken to with a real HTTP client.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <set>

#include "api/dispatch.h"
#include "harness.h"
#include "helpers/base64.h"
#include "server.h"
#include "shipping/request.h"

namespace zv::test::server {
namespace {

// The tests that log in with these keys pass only if the member name "Authorized_Keys" is matched
// without regard to case. The two keys differ in their own casing, which lets later tests show
// that key values, unlike member names, are compared exactly.
const std::string kConfig = R"({"Authorized_Keys": ["key-one", "Key-Two"], "port": 1})";
// This text is 41 bytes long. ANulByteInTheBodyIsTrailingText expects exactly that number as an
// error offset, so changing the request means changing the offset there too.
const std::string kRequest = R"({"carrier":"fedex","action":"pickuprate"})";
const std::string kHealth(zv::front::kHealthBody);
const std::string kInvalidKey(zv::front::kInvalidKeyBody);

// The tests of this fixture share one running server, started before the first and stopped after
// the last. Its log and its explorer history therefore build up from test to test, and a test may
// run alone or after others. Checks on the log in this suite look for lines of their own and don't
// count lines. Tests that need another configuration or an exact line count start their own server
// under HttpStart.
class Http : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new Server({.config = kConfig});
    ASSERT_TRUE(server_->started());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static HttpAnswer Get(const std::string& path) { return server_->Fetch({.path = path}); }
  static Server* server_;
};
Server* Http::server_ = nullptr;

// The sizes pin the bodies themselves, since the other tests compare answers with the same
// constants and would follow an accidental edit. HeadAnswersHeadersOnly also expects the 74 as a
// Content-Length.
TEST_F(Http, FixedBodiesHaveTheirSizes) {
  EXPECT_EQ(kHealth.size(), 74u);
  EXPECT_EQ(kInvalidKey.size(), 88u);
}

TEST_F(Http, HealthForEveryMethodAndPathUnderIt) {
  // The route covers the exact path and whatever lies below its slash, with no look at the method,
  // not even an unknown one such as BREW. No credentials are sent, so the health check must be
  // answered ahead of the key check.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/api/v1/health"}, {"POST", "/api/v1/health"}, {"GET", "/api/v1/health/"},
           {"DELETE", "/api/v1/health/deep/er"}, {"BREW", "/api/v1/health"}}) {
    SCOPED_TRACE(method + " " + path);
    HttpAnswer a = server_->Fetch({.method = method, .path = path});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), "application/json");
    EXPECT_EQ(a.body, kHealth);
  }
}

TEST_F(Http, ApiRunsTheRequestForAValidKey) {
  for (const std::string user : {"key-one", "Key-Two"}) {
    // "/api/v1/healthz" merely begins with the same letters as the health path. It must reach the
    // API, which shows that routes match whole path segments and not plain text prefixes.
    for (const std::string path : {"/api/v1", "/api/v1/", "/api/v1/anything/below", "/api/v1/healthz"}) {
      SCOPED_TRACE(user + " " + path);
      HttpAnswer a = server_->Fetch({.method = "POST", .path = path, .body = kRequest, .user = user});
      ASSERT_TRUE(a.ok);
      EXPECT_EQ(a.status, 200);
      EXPECT_EQ(a.header("content-type"), "application/json");
      // The expected text comes from calling DoRequest in the test process, so the HTTP layer must
      // pass its result on unchanged. This needs DoRequest to give the same answer for the same
      // input in both processes.
      EXPECT_EQ(a.body, zv::api::DoRequest(kRequest));  // no line feed after it
    }
  }
}

TEST_F(Http, ANulByteInTheBodyIsTrailingText) {
  // The NUL is added as a one-character std::string because a plain literal would be read as a C
  // string and end there, dropping "garbage". The offset expected below is 41: the valid JSON
  // fills bytes 0 to 40, and the NUL is the first byte after it. A server that cut the body at the
  // NUL would report no error.
  const std::string body = kRequest + std::string(1, '\0') + "garbage";
  HttpAnswer a = server_->Fetch({.method = "POST", .path = "/api/v1", .body = body, .user = "key-one"});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, zv::api::DoRequest(body));
  EXPECT_NE(a.body.find("Invalid JSON - The document root must not be followed by other values. (at offset 41)"),
            std::string::npos)
      << a.body;
}

TEST_F(Http, ApiAnswersOtherMethodsWithAnEmptyBody) {
  // The key is valid here, so the answer depends on the method alone: the request in the body
  // isn't run, yet the status stays 200 and the content type is still JSON.
  for (const std::string method : {"GET", "PUT", "OPTIONS", "FROB"}) {
    SCOPED_TRACE(method);
    HttpAnswer a = server_->Fetch({.method = method, .path = "/api/v1", .body = kRequest, .user = "key-one"});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), "application/json");
    EXPECT_EQ(a.body, "");
  }
}

TEST_F(Http, ApiRefusesMissingWrongAndMalformedCredentials) {
  auto basic = [](const std::string& text) { return "Authorization: Basic " + zv::helpers::EncodeBase64(text); };
  // Each entry is one set of headers for a single call, and the empty set stands for a call
  // without credentials. The last header, of about 20,000 bytes, must still get the ordinary 401:
  // it is below the header limit that BrokenRequestsGetACleanAnswerAndTheServerGoesOn passes with
  // 200,000 bytes.
  const std::vector<std::vector<std::string>> header_sets = {
      {},
      {basic("KEY-ONE:")},          // keys are compared byte for byte
      {basic("key-on:")},
      {basic("key-one-and-more:")},
      {basic("key-one")},           // no ":" means no user name
      {"Authorization: Basic"},
      {"Authorization: Basic !!!!"},
      {"Authorization: Basic a2V5LW9uZTo"},  // missing padding
      {"Authorization: Bearer key-one"},
      {"Authorization: key-one"},
      {"Authorization: Basic " + std::string(20000, 'A')},
  };
  for (const auto& headers : header_sets) {
    // The empty set has no first element, so it is tested before headers[0] is read. The cut at 60
    // characters keeps the very long header out of failure messages.
    SCOPED_TRACE(headers.empty() ? "(none)" : headers[0].substr(0, 60));
    HttpAnswer a = server_->Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .headers = headers});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.header("content-type"), "application/json");
    EXPECT_EQ(a.body, kInvalidKey);
  }
}

TEST_F(Http, BasicPrefixAndPasswordDoNotMatter) {
  // The scheme word is matched without regard to case. The credentials are split at the first
  // colon: "key-one:pw:x" gives the user name "key-one" and the password "pw:x", which plays no
  // part in the check.
  HttpAnswer a = server_->Fetch({.method = "POST",
                                 .path = "/api/v1",
                                 .body = kRequest,
                                 .headers = {"Authorization: bAsIc " + zv::helpers::EncodeBase64("key-one:pw:x")}});
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, zv::api::DoRequest(kRequest));
}

TEST_F(Http, MultiMegabyteBodies) {
  // 6u << 20 is 6,291,456 bytes. The text isn't JSON, so the 200 further down says only that the
  // body arrived whole and was handed to DoRequest, whose answer describes the error.
  const std::string big(6u << 20, 'x');
  // With a wrong key the client still has megabytes to send when the refusal is decided. Asserting
  // ok makes sure that it receives the 401 and not a broken connection.
  HttpAnswer refused = server_->Fetch({.method = "POST", .path = "/api/v1", .body = big, .user = "nope"});
  ASSERT_TRUE(refused.ok);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.body, kInvalidKey);

  HttpAnswer run = server_->Fetch({.method = "POST", .path = "/api/v1", .body = big, .user = "key-one"});
  ASSERT_TRUE(run.ok);
  EXPECT_EQ(run.status, 200);
  EXPECT_EQ(run.body, zv::api::DoRequest(big));

  // Beyond the server's limit: refused, and the server carries on.
  const std::string huge(65u << 20, ' ');
  HttpAnswer too_big = server_->Fetch({.method = "POST", .path = "/api/v1", .body = huge, .user = "key-one"});
  EXPECT_EQ(too_big.status, 413);
  EXPECT_EQ(Get("/api/v1/health").body, kHealth);
}

TEST_F(Http, ParamTypesListsEveryFieldOnceSorted) {
  // Names that occur in more than one of the three types collapse into one entry here, because the
  // endpoint lists each name once.
  std::set<std::string> names;
  for (const auto& f : zv::shipping::Params::JsonFields()) names.insert(std::string(f.name));
  for (const auto& f : zv::shipping::Package::JsonFields()) names.insert(std::string(f.name));
  for (const auto& f : zv::shipping::CustomsLine::JsonFields()) names.insert(std::string(f.name));

  for (const std::string path : {"/paramTypes/", "/paramTypes/any/thing"}) {
    HttpAnswer a = server_->Fetch({.method = "POST", .path = path});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), "application/json");
    // No blank and no line feed anywhere means compact JSON without a trailing newline.
    EXPECT_EQ(a.body.find_first_of(" \n"), std::string::npos);
    rapidjson::Document doc;
    doc.Parse(a.body.data(), a.body.size());
    // This has to be a fatal check: RapidJSON's member functions require an object and would stop
    // the test program on any other value.
    ASSERT_TRUE(doc.IsObject());
    // Together with the loop this proves that both sets of names are equal: the keys rise
    // strictly, so none repeats, each is a known name, and their number is the same. A missing
    // field would show up only in this count.
    EXPECT_EQ(doc.MemberCount(), names.size());
    std::string previous;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
      std::string key = it->name.GetString();
      // Strictly less, not less or equal, is what rules out duplicates. The order is that of
      // std::string, byte by byte, so capitals sort before small letters.
      EXPECT_LT(previous, key);
      EXPECT_TRUE(names.count(key)) << key;
      previous = key;
    }
    EXPECT_STREQ(doc["Packages"].GetString(), "slice");
    EXPECT_STREQ(doc["Addons"].GetString(), "slice");
    EXPECT_STREQ(doc["Weight"].GetString(), "float64");
    EXPECT_STREQ(doc["Length"].GetString(), "int");
    EXPECT_STREQ(doc["AccountNumber"].GetString(), "string");
    EXPECT_STREQ(doc["Alcohol"].GetString(), "bool");
  }
}

TEST_F(Http, RedirectsToTheSlashedPattern) {
  // The query string must survive the redirect and stay behind the added slash: "/static?x=1"
  // becomes "/static/?x=1". The client has to report the 301 itself and not follow it.
  for (const auto& [path, location] : std::vector<std::pair<std::string, std::string>>{
           {"/paramTypes", "/paramTypes/"}, {"/static", "/static/"}, {"/static?x=1", "/static/?x=1"}}) {
    SCOPED_TRACE(path);
    HttpAnswer a = Get(path);
    EXPECT_EQ(a.status, 301);
    EXPECT_EQ(a.header("location"), location);
  }
}

TEST_F(Http, StaticFilesWithTheirMediaTypes) {
  const std::string root = SourceRoot();
  struct File {
    std::string path, type, source;
  };
  // Each entry ties a URL to its media type and to the source file whose bytes it must return. The
  // URL and the file name can differ: the versioned jQuery name maps to jquery.min.js, and
  // Lato-700 to Lato-Bold. The files under node_modules must be installed for this test to run.
  // The last entry sends the slash as %2F, which must be decoded before the lookup.
  const std::vector<File> files = {
      {"/static/css/fonts.css", "text/css; charset=utf-8", root + "/data/static/css/fonts.css"},
      {"/static/style.css", "text/css; charset=utf-8", root + "/data/static/style.css"},
      {"/static/logo1x.png", "image/png", root + "/data/static/logo1x.png"},
      {"/static/jquery-2.1.4.min.js", "text/javascript; charset=utf-8",
       root + "/node_modules/jquery/dist/jquery.min.js"},
      {"/static/bootstrap/css/bootstrap.min.css", "text/css; charset=utf-8",
       root + "/node_modules/bootstrap/dist/css/bootstrap.min.css"},
      {"/static/bootstrap/fonts/glyphicons-halflings-regular.woff2", "font/woff2",
       root + "/node_modules/bootstrap/dist/fonts/glyphicons-halflings-regular.woff2"},
      {"/static/ace/ace.js", "text/javascript; charset=utf-8",
       root + "/node_modules/ace-builds/src-min-noconflict/ace.js"},
      {"/static/fonts/Lato-700/Lato-700.woff", "font/woff", root + "/node_modules/lato-webfont/fonts/Lato-Bold.woff"},
      {"/static/fonts/Lato-regular/OFL.txt", "text/plain; charset=utf-8", root + "/node_modules/lato-webfont/OFL.txt"},
      {"/static/css%2Ffonts.css", "text/css; charset=utf-8", root + "/data/static/css/fonts.css"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    HttpAnswer a = Get(f.path);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.header("content-type"), f.type);
    const std::string want = Slurp(f.source);
    // An empty source would let an empty answer pass the comparison below.
    ASSERT_FALSE(want.empty());
    // The bodies are compared inside EXPECT_TRUE so that a mismatch prints two sizes and not the
    // full contents of a font or a script.
    EXPECT_TRUE(a.body == want) << "body of " << a.body.size() << " bytes, file of " << want.size();
  }
}

TEST_F(Http, MissingStaticFileIs404AndLogged) {
  // The log shows the decoded path. %5C becomes a backslash, which is an ordinary character in the
  // name and not a folder separator. %0A is written as the four characters \x0a, since a real line
  // feed would let a request start a log line of its own.
  for (const auto& [path, logged] : std::vector<std::pair<std::string, std::string>>{
           {"/static/nothing-here.js", "Asset data/static/nothing-here.js not found"},
           {"/static/", "Asset data/static/ not found"},
           {"/static/..%5C..%5Cconfig.json", "Asset data/static/..\\..\\config.json not found"},
           {"/static/a%0Ab", "Asset data/static/a\\x0ab not found"}}) {
    SCOPED_TRACE(path);
    HttpAnswer a = Get(path);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, "404 page not found\n");
    std::string log = server_->Log();
    // The leading space is the one after the timestamp and the line feed closes the entry, so the
    // whole message must match, not just a part of it. The log is read right after the answer, so
    // the server has to write the entry before it replies.
    EXPECT_NE(log.find(" " + logged + "\n"), std::string::npos) << log;
  }
}

TEST_F(Http, PathTricksAreCleanedNeverServedRaw) {
  // Escapes are decoded first and the path is cleaned afterwards.
  // "/static/css%2F..%2F..%2Fconfig.json" decodes to "/static/css/../../config.json"; the two ".."
  // remove "css" and "static", leaving "/config.json". In the last pair the blank is encoded again
  // as %20 and the query is kept. The client is only redirected, and the new path then goes
  // through the normal routes, where EverythingElseIsThePlain404 expects "/config.json" to give
  // 404.
  for (const auto& [path, location] : std::vector<std::pair<std::string, std::string>>{
           {"/static/../config.json", "/config.json"},
           {"/static/css/../../config.json", "/config.json"},
           {"/static//css/fonts.css", "/static/css/fonts.css"},
           {"//static/style.css", "/static/style.css"},
           {"/static/./style.css", "/static/style.css"},
           {"/static/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd"},
           {"/static/css%2F..%2F..%2Fconfig.json", "/config.json"},
           {"/api/v1/../v1/health", "/api/v1/health"},
           {"/static/../a%20b?q=1", "/a%20b?q=1"}}) {
    SCOPED_TRACE(path);
    HttpAnswer a = Get(path);
    EXPECT_EQ(a.status, 301);
    EXPECT_EQ(a.header("location"), location);
    EXPECT_EQ(a.body.find("authorized_keys"), std::string::npos);
  }
  // "%zz" isn't a valid escape, so there is no decoded path to clean or to redirect to.
  HttpAnswer bad = Get("/static/%zz");
  EXPECT_EQ(bad.status, 400);
}

TEST_F(Http, TheExplorerAsksForAKey) {
  for (const std::string method : {"GET", "POST"}) {
    HttpAnswer a = server_->Fetch({.method = method, .path = "/", .body = method == "POST" ? kRequest : ""});
    EXPECT_EQ(a.status, 401);
    // rfind with position 0 can only match at the start, so comparing its result with 0 is a
    // prefix test. The same idiom checks status lines and error output further down.
    EXPECT_EQ(a.header("www-authenticate").rfind("Basic ", 0), 0u);
  }
}

// The explorer's form takes up to 1 MiB as posted; beyond it the answer is
// 413, before the request runs, whether the length is declared or chunked.
TEST_F(Http, TheExplorerFormTakesRequestsUpTo1MiB) {
  const std::string origin = "Origin: http://127.0.0.1:" + std::to_string(server_->port());
  const std::string form_type = "Content-Type: application/x-www-form-urlencoded";
  // A form whose request, once decoded, is `size` bytes; `escaped` sends
  // the padding percent-encoded, as a browser sends much of a JSON text.
  const auto form = [](const std::string& marker, size_t size, bool escaped = false) {
    const std::string head = "{\"carrier\":\"" + marker + "\",\"pad\":\"";
    // The 2 stands for the closing quote and brace. For "nosuch-form-whole" and 1 MiB the head
    // takes 38 bytes, so the padding is 1,048,576 - 38 - 2 = 1,048,536. The size must be at least
    // the head plus 2, since the subtraction is unsigned and would wrap around.
    std::string pad(size - head.size() - 2, 'x');
    if (escaped) {
      std::string encoded;
      // Each padding byte turns into three: 'x' is 0x78, so its high half gives '7', its low half
      // '8', and the form carries "%78".
      for (char c : pad) encoded += "%" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
      pad = std::move(encoded);
    }
    return "request=" + head + pad + "\"}";
  };
  const auto post = [&](const std::string& body) {
    return server_->Fetch({.method = "POST", .path = "/", .body = body, .user = "key-one", .headers = {origin, form_type}});
  };
  // A request of 1 MiB runs, also when the form sends it three times as long.
  EXPECT_EQ(post(form("nosuch-form-whole", 1u << 20)).status, 200);
  // The posted body is 3,145,652 bytes here, just under 3 MiB, while the decoded request is
  // exactly 1 MiB. The limit on the raw body must therefore leave room for the threefold growth.
  EXPECT_EQ(post(form("nosuch-form-escaped", 1u << 20, true)).status, 200);

  // One byte more is refused once decoded, and a longer body before it is
  // read. The longer bodies pass 3 MiB + 4 KiB by their "request=" alone:
  // the server drains all of them after its answer, so the client reads it
  // on a connection that is closed, never reset.
  for (const std::string& body : {form("nosuch-form-decoded", (1u << 20) + 1),
                                  form("nosuch-form-declared", (3u << 20) + 4096)}) {
    HttpAnswer refused = post(body);
    EXPECT_EQ(refused.status, 413);
    EXPECT_NE(refused.body.find("up to 1 MiB (1048576 bytes)"), std::string::npos) << refused.body;
  }

  // The same oversized form without a declared length: the server can notice the excess only while
  // it reads. The whole form goes out as a single chunk of 3,149,832 bytes, written as "301008" in
  // the hexadecimal form that chunk sizes use.
  const std::string chunked = form("nosuch-form-chunked", (3u << 20) + 4096);
  char size[16];
  std::snprintf(size, sizeof size, "%zx", chunked.size());
  const std::string answer = RawExchange(
      server_->port(), "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
                           "\r\nAuthorization: Basic " + zv::helpers::EncodeBase64("key-one:") + "\r\n" + origin +
                           "\r\n" + form_type + "\r\nTransfer-Encoding: chunked\r\n\r\n" + size + "\r\n" +
                           chunked + "\r\n0\r\n\r\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
  EXPECT_NE(answer.find("up to 1 MiB"), std::string::npos);

  // The explorer page shows the requests that ran. The markers of the two accepted forms must be
  // on it and those of the three refused ones must not, which proves that a 413 is given before
  // anything is run or recorded.
  const std::string page = server_->Fetch({.path = "/", .user = "key-one"}).body;
  EXPECT_NE(page.find("nosuch-form-whole"), std::string::npos);
  EXPECT_NE(page.find("nosuch-form-escaped"), std::string::npos);
  for (const char* refused : {"nosuch-form-decoded", "nosuch-form-declared", "nosuch-form-chunked"})
    EXPECT_EQ(page.find(refused), std::string::npos) << refused;
}

TEST_F(Http, EverythingElseIsThePlain404) {
  // config.json and log.log are real files in the server's folder, so a 404 here shows that the
  // folder itself isn't served. "/api" and "/api/v2" lie next to the API route and must not fall
  // into it.
  for (const std::string path : {"/config.json", "/log.log", "/api", "/api/v2"}) {
    SCOPED_TRACE(path);
    for (const std::string method : {"GET", "POST"}) {
      HttpAnswer a = server_->Fetch({.method = method, .path = path, .body = method == "POST" ? kRequest : ""});
      EXPECT_EQ(a.status, 404);
      EXPECT_EQ(a.header("content-type"), "text/plain; charset=utf-8");
      EXPECT_EQ(a.body, "404 page not found\n");
    }
  }
}

TEST_F(Http, HeadAnswersHeadersOnly) {
  HttpAnswer a = server_->Fetch({.method = "HEAD", .path = "/api/v1/health"});
  EXPECT_EQ(a.status, 200);
  // The header gives the length that a GET would return, although no body follows.
  EXPECT_EQ(a.header("content-length"), "74");
  EXPECT_EQ(a.body, "");
}

TEST_F(Http, BrokenRequestsGetACleanAnswerAndTheServerGoesOn) {
  // These requests are written by hand because an ordinary HTTP client wouldn't send most of them.
  // The bad chunk size "zz" gets 401 and not 400: the call has no credentials and is refused
  // before its body is read. "chunked, gzip" is malformed, since chunked must come last, while
  // "gzip, chunked" is well formed but not supported, hence 501. An HTTP/1.0 request needs no Host
  // header and is answered with an HTTP/1.0 status line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
      {"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nBad Header Line\r\n\r\n", "HTTP/1.1 400"},
      {"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(200000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"POST /api/v1 HTTP/1.1\r\nHost: x\r\nContent-Length: nope\r\n\r\n", "HTTP/1.1 400"},
      {"POST /api/v1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 401"},
      {"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", "HTTP/1.1 400"},
      {"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 501"},
      {"GET http://example.invalid/api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200"},
      {"GET relative HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200"},
      {"GET /api/v1/health HTTP/1.0\r\n\r\n", "HTTP/1.0 200"},
  };
  for (const auto& [request, status_line] : cases) {
    SCOPED_TRACE(request.substr(0, 60));
    std::string answer = RawExchange(server_->port(), request);
    EXPECT_EQ(answer.rfind(status_line, 0), 0u) << answer.substr(0, 200);
  }
  // After all the broken requests, a normal one shows that the server is still running.
  EXPECT_EQ(Get("/api/v1/health").body, kHealth);
}

TEST_F(Http, ChunkedBodyWithAValidKey) {
  const std::string auth = "Authorization: Basic " + zv::helpers::EncodeBase64("key-one:") + "\r\n";
  std::string req = "POST /api/v1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth +
                    "Transfer-Encoding: chunked\r\n\r\n";
  // The cut falls inside the JSON text, so the request is valid only if the chunks are joined
  // again. The 41 bytes split into 10 and 31, sent with the hexadecimal sizes "a" and "1f".
  const std::string part1 = kRequest.substr(0, 10), part2 = kRequest.substr(10);
  char size1[16], size2[16];
  std::snprintf(size1, sizeof size1, "%zx", part1.size());
  std::snprintf(size2, sizeof size2, "%zx", part2.size());
  req += std::string(size1) + "\r\n" + part1 + "\r\n" + size2 + "\r\n" + part2 + "\r\n0\r\n\r\n";
  std::string answer = RawExchange(server_->port(), req);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
  const std::string body = zv::api::DoRequest(kRequest);
  // Without this check a shorter answer would make the unsigned subtraction below wrap around, and
  // substr would throw.
  ASSERT_GE(answer.size(), body.size());
  EXPECT_EQ(answer.substr(answer.size() - body.size()), body);
}

TEST_F(Http, KeepAliveServesSeveralRequestsOnOneConnection) {
  int fd = Connect(server_->port());
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 3; ++i) {
    // The request has no "Connection: close", so HTTP/1.1 keeps the connection open. Each answer
    // is read before the next request is sent; a server that closed after the first answer would
    // fail in the second round.
    ASSERT_TRUE(SendAll(fd, "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string answer = ReadOneAnswer(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(answer.substr(answer.size() - kHealth.size()), kHealth);
  }
  ::close(fd);
}

// Many clients that send their requests slowly are all in flight at once; a
// quick request still gets its answer, and then every slow one gets its own.
TEST_F(Http, SlowRequestsDoNotHoldUpOthers) {
  constexpr int kSlow = 64;
  const std::string auth = "Authorization: Basic " + zv::helpers::EncodeBase64("key-one:") + "\r\n";
  // "Connection: close" makes the end of the stream mark the end of the answer, which the reading
  // loop at the end relies on. The Content-Length keeps the server waiting for the rest of the
  // body.
  const std::string head = "POST /api/v1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth +
                           "Content-Length: " + std::to_string(kRequest.size()) + "\r\n\r\n";
  std::vector<int> fds;
  for (int i = 0; i < kSlow; ++i) {
    int fd = Connect(server_->port());
    ASSERT_GE(fd, 0);
    // Half the header for some, the header and half the body for the others.
    std::string first = i % 2 ? head.substr(0, head.size() / 2) : head + kRequest.substr(0, 5);
    ASSERT_TRUE(SendAll(fd, first));
    fds.push_back(fd);
  }
  // All 64 connections are now open and unfinished. A server that tied up a limited set of workers
  // with waiting connections could not answer this call.
  HttpAnswer quick = Get("/api/v1/health");
  ASSERT_TRUE(quick.ok);
  EXPECT_EQ(quick.body, kHealth);
  HttpAnswer api = server_->Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = "Key-Two"});
  EXPECT_EQ(api.body, zv::api::DoRequest(kRequest));

  const std::string want = zv::api::DoRequest(kRequest);
  for (int i = 0; i < kSlow; ++i) {
    // This must be the exact counterpart of what was sent first: odd connections still lack half
    // the header and the whole body, even ones the body from its sixth byte on.
    std::string rest = i % 2 ? head.substr(head.size() / 2) + kRequest : kRequest.substr(5);
    ASSERT_TRUE(SendAll(fds[i], rest));
  }
  // The remainders have all been sent before the first answer is read, so the server has to finish
  // many requests at about the same time.
  for (int fd : fds) {
    std::string answer = ReadAll(fd);
    ::close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u);
    ASSERT_GE(answer.size(), want.size());
    EXPECT_EQ(answer.substr(answer.size() - want.size()), want);
  }
}

TEST_F(Http, LogFileIsPrivateAndHoldsNoKey) {
  // Something has been logged by now (missing static files).
  Get("/static/not-there.css");
  // A refused key is as sensitive as a valid one, because it may be a mistyped real key. It must
  // not be logged either.
  server_->Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = "wrong-secret"});
  struct stat st {};
  ASSERT_EQ(::stat((server_->dir() / "log.log").c_str(), &st), 0);
  // The mask removes the file type bits. 0640 lets the owner read and write, the group read, and
  // others do nothing.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string log = server_->Log();
  EXPECT_FALSE(log.empty());
  for (const std::string& secret :
       std::vector<std::string>{"key-one", "Key-Two", "wrong-secret", zv::helpers::EncodeBase64("key-one:")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  // Every line starts with the date and time.
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // The positions fit "YYYY/MM/DD hh:mm:ss ", which is 20 characters long, so index 19 is the
    // blank before the message. The length check has to come first, as the lines below index
    // without one. A message with a raw line feed in it would fail here too.
    ASSERT_GE(line.size(), 20u);
    EXPECT_EQ(line[4], '/');
    EXPECT_EQ(line[7], '/');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(line[19], ' ');
  }
}

// ---- Servers started otherwise ----

TEST(HttpStart, WithoutConfigEveryApiCallFailsTheKeyCheck) {
  Server s({});
  ASSERT_TRUE(s.started());
  for (const auto& user : std::vector<std::optional<std::string>>{std::nullopt, "", "anything"}) {
    HttpAnswer a = s.Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = user});
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.body, kInvalidKey);
  }
  const std::string log = s.Log();
  EXPECT_NE(log.find("config.json: No such file or directory\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" unexpected end of JSON input\n"), std::string::npos) << log;
  // One line for the missing file and one for the empty text that is then parsed. The log is read
  // after the refused calls, so this count also shows that a failed key check writes nothing.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

TEST(HttpStart, EmptyKeyLetsCallsWithoutCredentialsPass) {
  Server s({.config = R"({"authorized_keys": [""]})"});
  ASSERT_TRUE(s.started());
  HttpAnswer a = s.Fetch({.method = "POST", .path = "/api/v1", .body = kRequest});
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, zv::api::DoRequest(kRequest));
}

// Entries are numbered from 1 in the messages, and a bad entry doesn't affect its neighbours. A
// key with a colon can never match because Basic credentials end the user name at the first colon:
// "k9:x" would arrive as "k9".
TEST(HttpStart, OnlyStringEntriesBecomeKeys) {
  struct Case {
    std::string config;
    std::vector<std::string> logged;
  } cases[] = {
      {R"({"authorized_keys":["k9", 12345]})", {"authorized_keys: entry 2 is not a string; ignored"}},
      {R"({"authorized_keys":[null, "k9", true, {}, [""], 1.5]})",
       {"authorized_keys: entry 1 is not a string; ignored", "authorized_keys: entry 3 is not a string; ignored",
        "authorized_keys: entry 4 is not a string; ignored", "authorized_keys: entry 5 is not a string; ignored",
        "authorized_keys: entry 6 is not a string; ignored"}},
      {R"({"authorized_keys":["k9:x", 7, "k9", ":"]})",
       {"authorized_keys: entry 1 contains ':' and can never match",
        "authorized_keys: entry 2 is not a string; ignored",
        "authorized_keys: entry 4 contains ':' and can never match"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Server s({.config = c.config});
    ASSERT_TRUE(s.started());
    // Without credentials, with empty ones and with the mistyped entry's text:
    // nothing opens the API or the explorer.
    for (const auto& user : std::vector<std::optional<std::string>>{std::nullopt, "", "12345", "1.5", "null"}) {
      for (const std::string path : {"/api/v1", "/"}) {
        HttpAnswer a = s.Fetch({.method = "POST", .path = path, .body = kRequest, .user = user});
        EXPECT_EQ(a.status, 401) << path << " " << user.value_or("<none>");
      }
      EXPECT_EQ(s.Fetch({.path = "/", .user = user}).status, 401);
    }
    HttpAnswer ok = s.Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = "k9"});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, zv::api::DoRequest(kRequest));
    EXPECT_EQ(s.Fetch({.path = "/", .user = "k9"}).status, 200);
    const std::string log = s.Log();
    for (const auto& line : c.logged) EXPECT_NE(log.find(" " + line + "\n"), std::string::npos) << log;
    // The exact count rules out further messages, including any from the many refused calls and
    // the accepted ones above.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(c.logged.size())) << log;
  }
}

TEST(HttpStart, KeysOtherThanAListAreLoggedAndLeaveNone) {
  // The first three have the wrong type for the list or for the whole document. In the fourth, the
  // second spelling names the same member, and its null clears the key that was read before it.
  for (const std::string config : {R"({"authorized_keys": "k9"})", R"({"authorized_keys": {"k9": true}})",
                                   R"(["k9"])", R"({"authorized_keys": ["k9"], "AUTHORIZED_KEYS": null})"}) {
    SCOPED_TRACE(config);
    Server s({.config = config});
    ASSERT_TRUE(s.started());
    for (const auto& user : std::vector<std::optional<std::string>>{std::nullopt, "", "k9"}) {
      EXPECT_EQ(s.Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = user}).status, 401);
    }
    const std::string log = s.Log();
    EXPECT_EQ(log.find("authorized_keys: entry"), std::string::npos) << log;
    // Only the fourth configuration contains "null". Null counts as a legal value that empties the
    // list, so no decoding error is required for it.
    if (config.find("null") == std::string::npos) {
      EXPECT_NE(log.find("cannot unmarshal"), std::string::npos) << log;
    }
  }
}

TEST(HttpStart, TheExplorerHistoryHidesSecretsWhateverTheKeySpelling) {
  Server s({.config = kConfig});
  ASSERT_TRUE(s.started());
  const std::string single = R"({"carrier":"nowhere","action":"track","params":{"pass\u0077ord":"LEAKME1",)"
                             R"("\u006Bey":"LEAKME2","LICENS\u0045":"LEAKME3","deep":{"user\u006eame":"LEAKME4"}}})";
  const std::string batch = R"({"batch":[{"request_id":"a","request":{"carrier":"nowhere","action":"track",)"
                            R"("params":{"Pass\u0057ord":"LEAKME5","userid":"LEAKME6"}}}]})";
  // Secrets written as lists and objects are hidden whole.
  const std::string lists = R"({"carrier":"nowhere","action":"track","params":{"password":["LEAKME7"],)"
                            R"("key":{"secret":"LEAKME8"}}})";
  const std::string batch_lists = R"({"batch":[{"request_id":"b","request":{"carrier":"nowhere",)"
                                  R"("action":"track","params":{"license":[{"x":"LEAKME9"}],)"
                                  R"("k\u0065y":{"a":["LEAKME10"]}}}}]})";
  for (const auto& text : {single, batch, lists, batch_lists}) {
    HttpAnswer a = s.Fetch({.method = "POST", .path = "/api/v1", .body = text, .user = "key-one"});
    ASSERT_EQ(a.status, 200);
  }
  HttpAnswer page = s.Fetch({.path = "/", .user = "key-one"});
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("nowhere"), std::string::npos);  // both requests are shown
  // The name still appears with its escape as it was sent, so only the values are replaced and the
  // rest of the text isn't rewritten.
  EXPECT_NE(page.body.find("Pass\\u0057ord"), std::string::npos);
  // The markers all begin with "LEAKME", so this single search covers all ten of them.
  EXPECT_EQ(page.body.find("LEAKME"), std::string::npos);
}

TEST(HttpStart, UndecodableConfigIsLoggedAndWhatDecodedStays) {
  // The second list has the wrong type and is reported, but the keys from the first remain valid.
  // This differs from a later null, which removes them.
  Server s({.config = R"({"authorized_keys": ["early"], "other": 1, "authorized_keys": 5})"});
  ASSERT_TRUE(s.started());
  EXPECT_NE(s.Log().find("cannot unmarshal"), std::string::npos) << s.Log();
  HttpAnswer a = s.Fetch({.method = "POST", .path = "/api/v1", .body = kRequest, .user = "early"});
  EXPECT_EQ(a.status, 200);
}

TEST(HttpStart, ExplorerOffAnswersThePlain404) {
  Server s({.config = kConfig, .args = {"-e=false"}});
  ASSERT_TRUE(s.started());
  HttpAnswer a = s.Fetch({.path = "/"});
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body, "404 page not found\n");
  EXPECT_EQ(s.Fetch({.path = "/api/v1/health"}).body, kHealth);
}

TEST(HttpStart, ServerModeAndPortFromTheEnvironment) {
  // With use_args off, the program gets its mode and port from these variables alone.
  Server s({.config = kConfig, .extra_env = {"S=", "P={PORT}"}, .use_args = false});
  ASSERT_TRUE(s.started());
  EXPECT_EQ(s.Fetch({.path = "/api/v1/health"}).body, kHealth);
}

TEST(HttpStart, UnwritableLogStillServes) {
  Server s({.config = kConfig, .make_dirs = {"log.log"}});  // a folder where the file would be
  ASSERT_TRUE(s.started());
  EXPECT_EQ(s.Fetch({.path = "/api/v1/health"}).body, kHealth);
  // A missing asset is normally logged, so this call exercises the path where writing the log
  // fails. The answer must be the same 404.
  EXPECT_EQ(s.Fetch({.path = "/static/missing.js"}).status, 404);
}

TEST(HttpStart, PortInUseEndsWithStatus1) {
  // This server has to stay alive until the end of the test, because it holds the port that the
  // second program tries to open.
  Server first({.config = kConfig});
  ASSERT_TRUE(first.started());
  TempDir dir;
  PlaceProgram(dir);
  const std::string port = std::to_string(first.port());
  RunResult r = RunProgram(dir / "zolverastone", {"-s", "-p", port}, CleanEnvironment());
  EXPECT_EQ(r.status, 1);
  // The greeting is printed before the port is opened, so it appears even though the start then
  // fails.
  EXPECT_EQ(r.out, "Starting Zolverastone server on port " + port + "\nCtrl + C to close\n");
  // The line stops after "bind: " because the reason that follows is the system's own text. The
  // same message must reach both the error output and the log in the program's folder.
  const std::string line = "ListenAndServe:  listen tcp :" + port + ": bind: ";
  EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
  EXPECT_NE(Slurp(dir / "log.log").find(" " + line), std::string::npos);
}

TEST(HttpStart, BadPortTextEndsWithStatus1) {
  TempDir dir;
  PlaceProgram(dir);
  // One text is neither a number nor a known service name; the other is above 65535, the highest
  // TCP port. The messages differ in their details, so only their common beginning is checked.
  for (const std::string port : {"no-such-service-name", "70000"}) {
    RunResult r = RunProgram(dir / "zolverastone", {"-s", "-p", port}, CleanEnvironment());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ListenAndServe:  listen tcp", 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace zv::test::server
