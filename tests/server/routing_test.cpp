// Path cleaning, routing, the key check and the built-in files, in-process.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "bindata.h"
#include "helpers/base64.h"
#include "http_server.h"
#include "server.h"

namespace zv::front {
namespace {

// The result starts with a slash even when the input does not, and ".." at the root stays at the
// root. A trailing slash survives, but a trailing ".." leaves none: /a/b/.. gives /a, while
// /a/b/../ gives /a/. An element such as "..." or "..b" is an ordinary name.
TEST(Paths, CleanPath) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/"},
      {"/", "/"},
      {"//", "/"},
      {"/a/b", "/a/b"},
      {"/a/b/", "/a/b/"},
      {"/a//b", "/a/b"},
      {"/a/./b", "/a/b"},
      {"/a/../b", "/b"},
      {"/../../x", "/x"},
      {"/a/b/..", "/a"},
      {"/a/b/../", "/a/"},
      {"/..", "/"},
      {"/./", "/"},
      {"a/b", "/a/b"},
      {"/a/.../b", "/a/.../b"},
      {"/a/..b/c", "/a/..b/c"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(http::CleanPath(in), want) << in;
}

// Unescaping turns %2F into a real slash, so an escaped slash can no longer be told from a
// separator afterwards. A percent sign without two hex digits after it makes the call return
// false. Escaping works on bytes: the two bytes of the accented letter become %C3%A9, and CR and
// LF become %0D%0A.
TEST(Paths, UnescapeAndEscape) {
  std::string out;
  EXPECT_TRUE(http::UnescapePath("/a%2Fb%20c%2e", out));
  EXPECT_EQ(out, "/a/b c.");
  for (const std::string bad : {"/%", "/%2", "/%zz", "/%g1"}) EXPECT_FALSE(http::UnescapePath(bad, out)) << bad;
  EXPECT_EQ(http::EscapePath("/a b/%/\r\n/\xc3\xa9/?#"), "/a%20b/%25/%0D%0A/%C3%A9/%3F%23");
  EXPECT_EQ(http::EscapePath("/keep-._~!$&'()*+,;=:@/"), "/keep-._~!$&'()*+,;=:@/");
}

// A mux whose handlers say which pattern took the request.
class MuxTest : public ::testing::Test {
 protected:
  // Patterns ending in a slash take everything below them, the others just their exact path. The
  // short /api/v1/ is registered before the longer /api/v1/health/, so taking the first match
  // would fail the tests. The pattern is captured by value because the loop variable is gone when
  // the handler runs.
  void SetUp() override {
    for (const std::string p : {"/static/", "/api/v1/", "/api/v1", "/api/v1/health/", "/api/v1/health", "/x/"}) {
      mux.Handle(p, [p](http::Request&, http::Response& res) { res.body = p; });
    }
  }
  // Calls the mux directly, with no socket and no header parsing. The method matters to the
  // callers: it decides whether a redirect has a body and whether the path is cleaned.
  http::Response Serve(const std::string& target, const std::string& method = "GET") {
    http::Request req;
    req.method = method;
    req.target = target;
    http::Response res;
    mux.Serve(req, res);
    return res;
  }
  http::Mux mux;
};

// /api/v1/healthy goes to /api/v1/ because /api/v1/health, having no trailing slash, matches
// nothing but itself. The query string is left out of the match, and so are the scheme and host of
// an absolute target.
TEST_F(MuxTest, LongestPatternWins) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/v1", "/api/v1"},
      {"/api/v1/", "/api/v1/"},
      {"/api/v1/rates", "/api/v1/"},
      {"/api/v1/health", "/api/v1/health"},
      {"/api/v1/health/", "/api/v1/health/"},
      {"/api/v1/health/x/y", "/api/v1/health/"},
      {"/api/v1/healthy", "/api/v1/"},
      {"/static/a/b.js", "/static/"},
      {"/static/a/b.js?v=1", "/static/"},
      {"http://host:1/static/a.js", "/static/"},
  };
  for (const auto& [target, pattern] : cases) {
    http::Response res = Serve(target);
    EXPECT_EQ(res.status, 200) << target;
    EXPECT_EQ(res.body, pattern) << target;
  }
}

// A prefix must end at a slash to count: /static-not is neither served by /static/ nor redirected
// to it.
TEST_F(MuxTest, NoMatchIsThePlain404) {
  for (const std::string target : {"/", "/api", "/apix", "/static-not"}) {
    http::Response res = Serve(target);
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.body, "404 page not found\n");
    ASSERT_NE(res.Find("Content-Type"), nullptr);
    EXPECT_EQ(*res.Find("Content-Type"), "text/plain; charset=utf-8");
  }
}

// Two things cause a redirect: a path that lacks the trailing slash of a registered pattern, and a
// path that cleaning changes. Cleaning comes after unescaping, so /static/%2e%2e/secret becomes
// /static/../secret and then /secret, and it redirects although no pattern takes /secret. The
// location is escaped again, which keeps a decoded CR LF from starting a new header line. The
// query is carried over after the added slash.
TEST_F(MuxTest, Redirects) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/static", "/static/"},
      {"/x", "/x/"},
      {"/x?a=b", "/x/?a=b"},
      {"/static/../api/v1", "/api/v1"},
      {"/static//a", "/static/a"},
      {"/static/%2e%2e/secret", "/secret"},
      {"/a/../b%0d%0aSet-Cookie:%20x", "/b%0D%0ASet-Cookie:%20x"},
  };
  for (const auto& [target, location] : cases) {
    http::Response res = Serve(target);
    EXPECT_EQ(res.status, 301) << target;
    // Find returns a pointer that is null for an absent header, so this must hold before the next
    // line dereferences it.
    ASSERT_NE(res.Find("Location"), nullptr) << target;
    EXPECT_EQ(*res.Find("Location"), location) << target;
  }
  // GET carries a short HTML body; other methods none.
  EXPECT_EQ(Serve("/static").body, "<a href=\"/static/\">Moved Permanently</a>.\n\n");
  EXPECT_EQ(Serve("/static", "POST").body, "");
}

// The double slash stays and the /static/ handler answers directly; the same target with GET is
// redirected to /static/a.
TEST_F(MuxTest, ConnectPathsAreNotCleaned) { EXPECT_EQ(Serve("/static//a", "CONNECT").body, "/static/"); }

// The lone asterisk is accepted with OPTIONS and refused with GET. In the last target the path is
// fine but the scheme is not http.
TEST_F(MuxTest, MalformedTargetsAre400) {
  for (const std::string target : {"relative", "", "/%zz", "ftp://host/x", "*"}) {
    EXPECT_EQ(Serve(target).status, 400) << target;
  }
  EXPECT_EQ(Serve("*", "OPTIONS").status, 200);
}

// The scheme is matched without regard to case, and the user ends at the first colon, so a:b:c
// gives a. Malformed headers and other schemes give an empty string, the same result as an empty
// user name, so a caller cannot tell these apart.
TEST(KeyCheck, BasicAuthUser) {
  auto b64 = [](const std::string& s) { return zv::helpers::EncodeBase64(s); };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Basic " + b64("user:pass"), "user"},
      {"basic " + b64("user:"), "user"},
      {"BASIC " + b64("a:b:c"), "a"},
      {"Basic " + b64(":pass"), ""},
      {"Basic " + b64("nocolon"), ""},
      {"Basic", ""},
      {"Basic ", ""},
      {"Basic ***", ""},
      {"Bearer " + b64("user:pass"), ""},
      {"", ""},
  };
  for (const auto& [header, user] : cases) EXPECT_EQ(BasicAuthUser(header), user) << header;
}

// Keys are compared in full and with case: a shorter, a longer and a differently cased form of
// alpha are refused, and so is one with a newline at its end. A key listed twice is allowed.
TEST(KeyCheck, KeyRingMatchesWholeKeysOnly) {
  KeyRing ring({"alpha", "Beta", "alpha"});
  EXPECT_TRUE(ring.Accepts("alpha"));
  EXPECT_TRUE(ring.Accepts("Beta"));
  for (const std::string no : {"", "beta", "alph", "alphaa", "Alpha", "alpha\n"}) EXPECT_FALSE(ring.Accepts(no)) << no;
  EXPECT_FALSE(KeyRing({}).Accepts(""));
  EXPECT_TRUE(KeyRing({""}).Accepts(""));
}

TEST(MediaTypes, ByExtensionOfTheLastElement) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"style.css", "text/css; charset=utf-8"},
      {"js/highlight.min.js", "text/javascript; charset=utf-8"},
      {"logo1x.png", "image/png"},
      {"LOGO.PNG", "image/png"},
      {"bootstrap/css/bootstrap.css.map", "application/json"},
      {"fonts/x.woff2", "font/woff2"},
      {"fonts/x.eot", "application/vnd.ms-fontobject"},
      {"fonts/x.svg", "image/svg+xml"},
      {"noextension", ""},
      {"dir.d/file", ""},
      {"", ""},
      {"file.unknownext", ""},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(MediaTypeOf(path), type) << path;
}

// The sort order checked here is also what the binary search in the next test relies on. Asking
// for each file by name shows that the name list and the lookup agree.
TEST(BuiltinFiles, EveryFileInflates) {
  const auto names = AssetNames();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const auto& name : names) {
    AssetResult r = Asset(name);
    EXPECT_TRUE(r.ok()) << name << ": " << r.error;
  }
}

TEST(BuiltinFiles, TheExplorersFilesAreThere) {
  const auto names = AssetNames();
  // Binary search gives meaningless answers on an unsorted list, so names must keep the order that
  // EveryFileInflates checks.
  auto has = [&](const std::string& n) { return std::binary_search(names.begin(), names.end(), n); };
  for (const std::string n :
       {"data/static/style.css", "data/static/css/fonts.css", "data/static/logo1x.png", "data/static/css/mono-blue.css",
        "data/static/js/highlight.min.js", "data/static/jquery-2.1.4.min.js", "data/static/ace/ace.js",
        "data/static/ace/theme-github.js", "data/static/ace/mode-json.js", "data/static/ace/worker-json.js",
        "data/static/bootstrap/css/bootstrap.min.css", "data/static/bootstrap/css/bootstrap-theme.css.map",
        "data/static/bootstrap/js/bootstrap.min.js", "data/static/bootstrap/js/npm.js",
        "data/static/bootstrap/fonts/glyphicons-halflings-regular.svg"})
    EXPECT_TRUE(has(n)) << n;
  for (const std::string dir : {"Lato-regular", "Lato-700"}) {
    for (const std::string ext : {"eot", "ttf", "woff", "woff2"})
      EXPECT_TRUE(has("data/static/fonts/" + dir + "/" + dir + "." + ext)) << dir << ext;
    EXPECT_TRUE(has("data/static/fonts/" + dir + "/OFL.txt"));
  }
  // Only files under data/ are built in.
  for (const auto& n : names) EXPECT_EQ(n.rfind("data/", 0), 0u) << n;
}

// A PNG starts with an 8-byte signature whose bytes 1 to 3 spell PNG, followed by the header
// chunk's length and type, 4 bytes each. Width and height therefore sit at offsets 16 and 20,
// which is why at least 24 bytes are needed.
TEST(BuiltinFiles, LogoIsAPngOf432By154) {
  AssetResult r = Asset("data/static/logo1x.png");
  ASSERT_TRUE(r.ok());
  ASSERT_GE(r.bytes.size(), 24u);
  EXPECT_EQ(r.bytes.substr(1, 3), "PNG");
  // Reads a big-endian 32-bit number. Without the step through unsigned char, a byte of 0x80 or
  // more could be sign-extended and spoil the higher bits. The width 432 is stored as 00 00 01 b0,
  // that is 256 + 176.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(r.bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(r.bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(r.bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(r.bytes[at + 3]));
  };
  EXPECT_EQ(be32(16), 432u);
  EXPECT_EQ(be32(20), 154u);
}

// The lookup treats both separators alike, but the error repeats the name as the caller wrote it.
// A directory name is not a file and is reported as not found.
TEST(BuiltinFiles, BackslashesAreSlashesAndMessagesKeepTheName) {
  AssetResult slash = Asset("data/static/style.css");
  AssetResult back = Asset("data\\static\\style.css");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.bytes, slash.bytes);
  EXPECT_EQ(Asset("data\\static\\none.css").error, "Asset data\\static\\none.css not found");
  EXPECT_EQ(Asset("").error, "Asset  not found");
  EXPECT_EQ(Asset("data/static").error, "Asset data/static not found");
}

// Compresses text in one go. The window bits value 31 is 15 for the largest window plus 16, which
// makes zlib write a gzip header and trailer instead of its own.
std::vector<unsigned char> GzipOf(const std::string& text) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // The bound is taken after initialisation because it depends on the stream's settings. With that
  // much room a single deflate call with Z_FINISH can complete, so there is no loop.
  std::vector<unsigned char> out(deflateBound(&zs, text.size()) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  // Cuts the buffer from its upper bound down to the bytes really written; the leftover zeros
  // would otherwise follow the gzip trailer.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A run of one repeated character compresses to a tiny fraction of its size, so the output is far
// larger than the input the reader is given.
TEST(BuiltinFiles, BindataReadInflatesAndNamesItsFailures) {
  const std::string text(100000, 'z');
  auto gz = GzipOf(text);
  AssetResult ok = bindataRead(gz, "f.txt");
  ASSERT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(ok.bytes, text);

  const std::vector<unsigned char> not_gzip = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                                               'd', ' ', 'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'};
  // The file name is quoted in the message, so the quote inside it comes out with a backslash.
  // Just the start is compared, as the reason after the colon is left open.
  AssetResult bad = bindataRead(not_gzip, "a\"b.css");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error.rfind("Read \"a\\\"b.css\": ", 0), 0u) << bad.error;

  // Half of the stream is a valid beginning without an end. The result must hold an error and no
  // bytes, not the part that could be inflated.
  auto truncated = std::vector<unsigned char>(gz.begin(), gz.begin() + gz.size() / 2);
  AssetResult cut = bindataRead(truncated, "cut.js");
  EXPECT_FALSE(cut.ok());
  EXPECT_EQ(cut.error.rfind("Read \"cut.js\": ", 0), 0u) << cut.error;
  EXPECT_TRUE(cut.bytes.empty());

  auto corrupt = gz;
  // The trailer is a 4-byte checksum followed by a 4-byte length, so the fifth byte from the end
  // is the last one of the checksum. The compressed data is intact, and the damage shows only when
  // the checksum is compared.
  corrupt[corrupt.size() - 5] ^= 0xff;  // the length/checksum trailer
  EXPECT_FALSE(bindataRead(corrupt, "c").ok());
}

}  // namespace
}  // namespace zv::front
