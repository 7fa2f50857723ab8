/*
 * Tests the explorer page on three levels: the text helpers, the rendered HTML, and the HTTP
 * handler that ties them together. The page tests fill a homeParams and search the string Render
 * returns. The handler tests build an http::Request in memory, pass it through Serve and look at
 * the status, headers and body. Posted requests also land in the api history, which outlives a
 * single handler, so tests compare its size before and after a call and never assume it starts
 * empty.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "api/history.h"
#include "bindata.h"
#include "examples/examples.h"
#include "explorer.h"
#include "helpers/base64.h"
#include "helpers/display.h"
#include "helpers/helpers.h"
#include "helpers/log.h"

namespace zv::front {
namespace {

using namespace std::chrono_literals;

// A missing asset is reported as a non-fatal failure and the function still returns, so the checks
// that follow may fail as well; the first message names the cause.
std::string Template(const char* path) {
  AssetResult a = Asset(path);
  EXPECT_TRUE(a.ok()) << a.error;
  return a.bytes;
}

// Renders with the two real templates and a fixed nonce the tests can search for. On failure the
// error is reported and an empty page returned, so callers need no check of their own.
std::string Render(const homeParams& p) {
  // Texts that are not XML make prettyPrint log a line; keep them out of the
  // test output.
  log::CaptureForTest(true);
  std::string error;
  auto page = RenderExplorerPage(p, Template("data/template/layout.tmpl"), Template("data/template/index.tmpl"),
                                 "TESTNONCE", error);
  // Capture ends before the expectation, so it is off again whether or not rendering worked.
  log::CaptureForTest(false);
  EXPECT_TRUE(page.has_value()) << error;
  return page.value_or("");
}

// Steps on by one character after each hit, so overlapping matches count: "aa" occurs twice in
// "aaa". The needles used here cannot overlap themselves. An empty needle would give the length
// plus one.
size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// The length is given explicitly because the data holds zero bytes, and a string built from the
// bare literal would end at the first one. The 28 bytes become 40 Base64 characters.
const std::string kPng = helpers::EncodeBase64(
    std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00", 28));
const std::string kPdf = helpers::EncodeBase64("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n");

// Sets no request, answer or history, so the blocks for media and for past requests have to be
// absent while the fixed parts of the page still appear.
TEST(ExplorerPage, EmptyPage) {
  homeParams p;
  p.Examples = &examples::ExampleRequests();
  p.Version = "9.8.7";
  std::string page = Render(p);
  EXPECT_NE(page.find("<title>Zolverastone - API Explorer</title>"), std::string::npos);
  EXPECT_NE(page.find("<pre><code>{}</code></pre>"), std::string::npos);  // prettyPrint of ""
  EXPECT_EQ(page.find("Detected Media"), std::string::npos);
  EXPECT_NE(page.find("<h3>Recent Requests</h3>"), std::string::npos);
  EXPECT_EQ(page.find("accordion-0"), std::string::npos);
  EXPECT_NE(page.find("Zolverastone <small>9.8.7</small>"), std::string::npos);
  EXPECT_NE(page.find("alt=\"Zolverastone Logo\""), std::string::npos);
  EXPECT_NE(page.find("<script nonce=\"TESTNONCE\">"), std::string::npos);

  // Style sheets and scripts in order, all from the program's own files.
  std::vector<std::string> order = {"/static/css/fonts.css", "/static/bootstrap/css/bootstrap.min.css",
                                    "/static/style.css", "/static/css/mono-blue.css", "/static/js/highlight.min.js",
                                    "/static/jquery-2.1.4.min.js", "/static/ace/ace.js", "/static/main.js",
                                    "/static/bootstrap/js/bootstrap.min.js"};
  size_t last = 0;
  for (const auto& ref : order) {
    // The quotes around the path make it match a whole attribute value, not a part of a longer
    // path.
    size_t at = page.find("\"" + ref + "\"");
    ASSERT_NE(at, std::string::npos) << ref;
    // Each position must lie beyond the one before, which turns a series of searches into a check
    // of the loading order.
    EXPECT_GT(at, last) << ref;
    last = at;
  }
  // The example texts are part of this page too, so the search covers them as well as the
  // templates.
  EXPECT_EQ(page.find("://"), std::string::npos) << "no address of another site";
  EXPECT_TRUE(Asset("data/static/main.js").ok());

  // The picker: the empty choice, then every example in name order, the
  // text as the value (escaped), the name as the label.
  size_t first = page.find("<option value=\"\">-- Select Example --</option>");
  ASSERT_NE(first, std::string::npos);
  // The 131 examples plus the empty choice.
  EXPECT_EQ(Count(page, "<option "), 132u);
  EXPECT_LT(first, page.find("Batch Request - UPS, FedEx, USPS Rates"));
  // The angle brackets tie the match to the visible label, since the same words could also occur
  // inside an attribute.
  EXPECT_LT(page.find(">DHL - Tracking<"), page.find(">DHL-PL - Label<"));
  EXPECT_NE(page.find("label=\"Canada Post - Rates \""), std::string::npos);
  EXPECT_NE(page.find("&quot;carrier&quot;: &quot;UPS&quot;"), std::string::npos);
  EXPECT_NE(page.find("value=\"{\n  &quot;batch&quot;: [\n"), std::string::npos);  // line breaks kept
  EXPECT_NE(page.find("id=\"test-request\" method=\"POST\""), std::string::npos);
  EXPECT_NE(page.find("name=\"submit\""), std::string::npos);
  EXPECT_NE(page.find("SEND REQUEST"), std::string::npos);
}

// Puts the same PDF into the answer, the recorded response and the XML of the first transaction,
// to see where the page offers media and where it does not.
TEST(ExplorerPage, ResponseAndMedia) {
  homeParams p;
  p.JSONBlob = "{\n  \"carrier\": \"ups\"\n}";
  p.Out = "{\"meta\":{\"code\":200},\"data\":{\"label\":\"" + kPng + "\",\"doc\":\"" + kPdf + "\"}}";
  api::HistoryRecord r;
  r.Request = "{\"carrier\":\"ups\"}";
  r.Response = p.Out;
  r.Transactions.push_back({"<Req><Id>1</Id></Req>", "<Resp><Label>" + kPdf + "</Label></Resp>", 200,
                            "https://carrier.example/ship", 1500ms});
  // A duration of zero gets no line of its own, which is why "Duration: " is expected once for two
  // transactions.
  r.Transactions.push_back({"<Req/>", "<Resp/>", 200, "https://carrier.example/void", 0ns});
  p.PreviousRequests = {r};
  std::string page = Render(p);

  EXPECT_NE(page.find("<div id=\"editor\">{\n  &quot;carrier&quot;: &quot;ups&quot;\n}</div>"), std::string::npos);
  EXPECT_NE(page.find("<p>Detected Media</p>"), std::string::npos);
  EXPECT_NE(page.find("<pre>" + helpers::embedImage(kPng) + "</pre>"), std::string::npos);
  EXPECT_NE(page.find("<pre>" + helpers::embedImage(kPdf) + "</pre>"), std::string::npos);
  EXPECT_NE(page.find("<p>Detected Media from XML</p>"), std::string::npos);
  // The PDF occurs in three inputs but is linked twice: once for the JSON answer and once for the
  // transaction's XML.
  EXPECT_EQ(Count(page, "View PDF"), 2u);
  // The long label value is cut in the response block.
  EXPECT_NE(page.find("&quot;label&quot;: &quot;" + kPng.substr(0, 20)), std::string::npos);

  EXPECT_NE(page.find("id=\"accordion-0\""), std::string::npos);
  EXPECT_NE(page.find("id=\"heading-0\""), std::string::npos);
  EXPECT_NE(page.find("id=\"collapse-0\""), std::string::npos);
  EXPECT_NE(page.find("<h4>Transactions</h4>"), std::string::npos);
  EXPECT_NE(page.find("<pre>URL: https://carrier.example/ship</pre>"), std::string::npos);
  EXPECT_EQ(Count(page, "Duration: "), 1u);
  EXPECT_NE(page.find("<pre>Duration: 1.5s</pre>"), std::string::npos);
  // Transactions are shown through prettyPrint, escaped.
  EXPECT_NE(page.find("&lt;Req&gt;\n  &lt;Id&gt;1&lt;/Id&gt;\n&lt;/Req&gt;"), std::string::npos);
}

TEST(ExplorerPage, MarkupInEveryFieldIsShownNotRun) {
  // Closes the elements a value may sit in, then both kinds of quote, and only then brings its own
  // tags. Any field written without escaping would therefore show up in the checks below.
  const std::string evil = "</code></pre></div>\"'><script>alert(1)</script><img src=x onerror=alert(2)>";
  homeParams p;
  p.JSONBlob = evil;
  // The text contains a double quote, so this answer is not valid JSON and has to be shown some
  // other way than by re-indenting it.
  p.Out = "{\"data\":\"" + evil + "\"} " + evil;
  p.Version = evil;
  api::HistoryRecord r{evil, evil, {{evil, evil, 200, "javascript:alert(3)\"" + evil, 1ms}}};
  p.PreviousRequests = {r, r};
  std::map<std::string, std::string> examples = {{evil, evil}};
  p.Examples = &examples;
  std::string page = Render(p);

  // The words themselves stay visible on the page, so the searches include a raw angle bracket,
  // which exists only where escaping was left out.
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  EXPECT_EQ(page.find("onerror=alert(2)>"), std::string::npos);
  // Only the page's own scripts: six, one of them inline with the nonce.
  EXPECT_EQ(Count(page, "<script"), 6u);
  EXPECT_EQ(Count(page, "</script>"), 6u);
  // The text brings closing tags without opening ones, so one unescaped copy would upset these
  // balances.
  EXPECT_EQ(Count(page, "</pre>"), Count(page, "<pre>"));
  EXPECT_EQ(Count(page, "</code>"), Count(page, "<code>"));
  // The empty choice and the single example.
  EXPECT_EQ(Count(page, "<option "), 2u);
}

TEST(ExplorerPage, BinaryGarbageAndHugeAnswersStayWellFormed) {
  std::string garbage;
  // 131 is odd, so the sequence runs through all 256 byte values before it repeats: 7, 138, 13 and
  // so on. In 4096 steps each value, zero included, occurs 16 times, and every run gets the same
  // data.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  homeParams p;
  p.Out = "{\"data\":\"" + std::string(3'000'000, 'A') + "\"}";
  p.PreviousRequests = {api::HistoryRecord{garbage, garbage, {{garbage, garbage, 500, garbage, 1ns}}}};
  std::string page = Render(p);
  EXPECT_LT(page.size(), 200'000u);  // the huge value is cut in the response block
  EXPECT_EQ(Count(page, "<script"), 6u);
  EXPECT_EQ(Count(page, "</pre>"), Count(page, "<pre>"));
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

// Below one second a single unit is used; from there on the units are joined, and lower ones stay
// even when zero, as in "1h0m0s". Trailing zeros of a fraction are dropped, so 1250ms gives
// "1.25s". The bytes C2 B5 are the micro sign in UTF-8.
TEST(FormatDuration, CompactUnits) {
  struct Case {
    std::chrono::nanoseconds in;
    std::string want;
  };
  const std::vector<Case> cases = {
      {0ns, "0s"},          {1ns, "1ns"},       {999ns, "999ns"},      {1500ns, "1.5\xC2\xB5s"},
      {250500us, "250.5ms"}, {1ms, "1ms"},      {1500ms, "1.5s"},      {1250ms, "1.25s"},
      {123s + 500ms, "2m3.5s"}, {3600s, "1h0m0s"}, {60s, "1m0s"},     {1s + 1ns, "1.000000001s"},
      {-1500ms, "-1.5s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.in), c.want) << c.in.count();
}

// A plus sign decodes to a blank and %2B to a plus. The first usable field wins: one with a broken
// escape such as %zz is passed over for the next of that name. A name without "=" gives an empty
// value, while an absent name gives nullopt.
TEST(FormField, DecodesTheNamedField) {
  EXPECT_EQ(FormField("request=%7B%22a%22%3A+1%7D&submit=", "request"), "{\"a\": 1}");
  EXPECT_EQ(FormField("submit=&request=a%2Bb+c", "request"), "a+b c");
  EXPECT_EQ(FormField("request", "request"), "");
  EXPECT_EQ(FormField("request=1&request=2", "request"), "1");
  EXPECT_EQ(FormField("other=1", "request"), std::nullopt);
  EXPECT_EQ(FormField("request=%zz&request=ok", "request"), "ok");
  EXPECT_EQ(FormField("", "request"), std::nullopt);
}

// ---------------------------------------------------------------------------
// The handler

struct Call {
  // The tests fill this by position, as in Call{"POST", "/", body, query, headers}, so the order
  // of the members matters.
  std::string method = "GET", path = "/", body, query;
  std::vector<http::Header> headers;
};

// Calls the handler directly, without a socket. The query travels in raw_query only; target holds
// just the path.
http::Response Serve(const http::Handler& h, const Call& c) {
  http::Request req;
  req.method = c.method;
  req.path = c.path;
  req.target = c.path;
  req.raw_query = c.query;
  req.headers = c.headers;
  std::string body = c.body;
  // Keeps its own copy of the body and follows the reader's contract: over the limit it sets
  // too_large, leaves out untouched and returns false.
  req.body_reader = [body](std::string& out, std::string&, size_t limit, bool& too_large) {
    too_large = body.size() > limit;
    if (!too_large) out = body;
    return !too_large;
  };
  http::Response res;
  h(req, res);
  return res;
}

// The key is the user name of Basic authentication and the password is empty, hence the colon at
// the end.
const std::string kAuth = "Basic " + helpers::EncodeBase64("good-key:");

// Adds the key and the Host header that an Origin or Referer has to agree with. Tests use it so
// that only the header under test can cause a refusal.
std::vector<http::Header> Signed(std::vector<http::Header> more = {}) {
  more.push_back({"Authorization", kAuth});
  more.push_back({"Host", "127.0.0.1:8080"});
  return more;
}

std::string Form(const std::string& request) {
  std::string out = "request=";
  // Encodes every byte, needed or not, so "{" becomes "%7B". The unsigned type matters: a negative
  // char would be widened and print more than two digits, and buf has room for just three
  // characters and the terminator.
  for (unsigned char c : request) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
  }
  return out + "&submit=";
}

class ExplorerHandler : public ::testing::Test {
 protected:
  // Declared before handler because members are initialised in this order and homeHandler needs
  // the filled key ring.
  KeyRing keys{{"good-key"}};
  http::Handler handler = homeHandler(keys);
  const std::vector<http::Header> form_type = {{"Content-Type", "application/x-www-form-urlencoded"}};
};

TEST_F(ExplorerHandler, AsksForAnAuthorizedKey) {
  // No header, an unknown key, the right key under another scheme, and the right key without its
  // colon.
  for (const std::string& auth : std::vector<std::string>{"", "Basic " + helpers::EncodeBase64("bad-key:"), "Bearer good-key",
                                 "Basic " + helpers::EncodeBase64("good-key")}) {
    Call c;
    if (!auth.empty()) c.headers = {{"Authorization", auth}};
    auto res = Serve(handler, c);
    EXPECT_EQ(res.status, 401) << auth;
    ASSERT_NE(res.Find("WWW-Authenticate"), nullptr);
    EXPECT_EQ(res.Find("WWW-Authenticate")->rfind("Basic realm=", 0), 0u);
    EXPECT_EQ(res.body.find("<html"), std::string::npos);
  }
  // A request posted without a key is not run.
  size_t before = api::HistorySize();
  Call post{"POST", "/", Form("{\"carrier\":\"nosuch\"}"), "", {}};
  // Origin, Host and content type are all those of an accepted post, so the missing key is the
  // only reason left for the 401.
  post.headers = {{"Origin", "http://127.0.0.1:8080"}, {"Host", "127.0.0.1:8080"}, form_type[0]};
  EXPECT_EQ(Serve(handler, post).status, 401);
  EXPECT_EQ(api::HistorySize(), before);
}

TEST_F(ExplorerHandler, ServesThePageToAKeyHolder) {
  auto res = Serve(handler, Call{"GET", "/", "", "", Signed()});
  EXPECT_EQ(res.status, 200);
  ASSERT_NE(res.Find("Content-Type"), nullptr);
  EXPECT_EQ(*res.Find("Content-Type"), "text/html; charset=utf-8");
  ASSERT_NE(res.Find("Content-Security-Policy"), nullptr);
  std::smatch m;
  // The match holds iterators into the header string, so res must stay alive and unchanged while m
  // is read.
  ASSERT_TRUE(std::regex_search(*res.Find("Content-Security-Policy"), m, std::regex("'nonce-([^']+)'")));
  EXPECT_NE(res.body.find("<script nonce=\"" + m[1].str() + "\">"), std::string::npos);
  EXPECT_NE(res.body.find("-- Select Example --"), std::string::npos);
  // A fresh nonce on every view.
  auto again = Serve(handler, Call{"GET", "/", "", "", Signed()});
  EXPECT_NE(*again.Find("Content-Security-Policy"), *res.Find("Content-Security-Policy"));
}

TEST_F(ExplorerHandler, RunsPostedRequestsFromItsOwnPageOnly) {
  const std::string text = "{\"carrier\":\"nosuch-explorer\",\"action\":\"track\"}";
  struct Case {
    std::string name;
    std::vector<http::Header> headers;
    int status;
  };
  // The look-alike begins with the page's full address and port, so comparing only a prefix would
  // let it through. The last case shows that leaving out both headers is refused as well.
  const std::vector<Case> refused = {
      {"other origin", Signed({{"Origin", "http://attacker.example"}}), 403},
      {"null origin", Signed({{"Origin", "null"}}), 403},
      {"other referer", Signed({{"Referer", "http://attacker.example/"}}), 403},
      {"look-alike referer", Signed({{"Referer", "http://127.0.0.1:8080.attacker.example/"}}), 403},
      {"neither", Signed(), 403},
  };
  for (const auto& c : refused) {
    size_t before = api::HistorySize();
    auto headers = c.headers;
    headers.push_back(form_type[0]);
    auto res = Serve(handler, Call{"POST", "/", Form(text), "", headers});
    EXPECT_EQ(res.status, c.status) << c.name;
    EXPECT_EQ(api::HistorySize(), before) << c.name;
  }

  // From the page itself (Origin, or Referer when there is no Origin).
  for (const auto& own : {http::Header{"Origin", "http://127.0.0.1:8080"},
                          http::Header{"Referer", "http://127.0.0.1:8080/"}}) {
    size_t before = api::HistorySize();
    auto res = Serve(handler, Call{"POST", "/", Form(text), "", Signed({own, form_type[0]})});
    EXPECT_EQ(res.status, 200);
    // An unknown carrier still counts as a request that was run: the page answers 200, shows the
    // error and records one entry.
    EXPECT_EQ(api::HistorySize(), before + 1);
    // The indented request in the editor, the answer, and the request first
    // under "Recent Requests".
    EXPECT_NE(res.body.find("<div id=\"editor\">{\n  &quot;carrier&quot;: &quot;nosuch-explorer&quot;,"),
              std::string::npos);
    EXPECT_NE(res.body.find("Unsupported carrier"), std::string::npos);
    size_t panel = res.body.find("id=\"accordion-0\"");
    ASSERT_NE(panel, std::string::npos);
    // The search starts at the panel, because the editor further up shows the same request. There
    // it is indented; here it stands in its compact form.
    EXPECT_NE(res.body.find("{&quot;carrier&quot;:&quot;nosuch-explorer&quot;", panel), std::string::npos);
  }

  // The field may also come in the query.
  size_t before = api::HistorySize();
  // substr(8) takes off the "request=" that Form puts in front, so the name written here is not
  // doubled. The body is empty and no content type is sent.
  auto res = Serve(handler, Call{"POST", "/", "", "request=" + Form(text).substr(8),
                                 Signed({{"Origin", "http://127.0.0.1:8080"}})});
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(api::HistorySize(), before + 1);
}

// Re-indented, this request would give each comma a line of 128 blanks: the
// editor shows it as posted, and the page stays within a few MB.
TEST_F(ExplorerHandler, ARequestThatIndentingWouldBlowUpIsShownAsPosted) {
  // 64 levels at two blanks each make the 128 blanks, and 500,000 such lines would come to about
  // 64 MB. The text itself is 1,000,129 bytes, so the limit below is just over 3 MB.
  std::string text = std::string(64, '[');
  for (int k = 0; k < 500'000; ++k) text += "1,";
  text += "1" + std::string(64, ']');
  // Posted without percent-encoding: brackets, digits and commas come through form decoding
  // unchanged.
  auto res = Serve(handler, Call{"POST", "/", "request=" + text, "",
                                 Signed({{"Origin", "http://127.0.0.1:8080"}, form_type[0]})});
  EXPECT_EQ(res.status, 200);
  EXPECT_NE(res.body.find("<div id=\"editor\">" + text + "</div>"), std::string::npos);
  EXPECT_LT(res.body.size(), 3u * text.size());
}

// Key, origin and content type are all in order, so the 404 can come only from the path.
TEST_F(ExplorerHandler, OtherPathsAnswer404AndRunNothing) {
  size_t before = api::HistorySize();
  auto res = Serve(handler, Call{"POST", "/elsewhere", Form("{\"carrier\":\"x\"}"), "",
                                 Signed({{"Origin", "http://127.0.0.1:8080"}, form_type[0]})});
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.body, "404 page not found\n");
  EXPECT_EQ(api::HistorySize(), before);
}

TEST_F(ExplorerHandler, ShowsTheTenNewestRequestsNewestFirst) {
  // Posts numbers 0 to 11. The ten newest are 11 down to 2, shown in panels 0 to 9, while 0 and 1
  // drop out.
  for (int i = 0; i < 12; ++i) {
    std::string text = "{\"carrier\":\"nosuch-" + std::to_string(i) + "\"}";
    Serve(handler, Call{"POST", "/", Form(text), "", Signed({{"Origin", "http://127.0.0.1:8080"}, form_type[0]})});
  }
  auto res = Serve(handler, Call{"GET", "/", "", "", Signed()});
  EXPECT_NE(res.body.find("id=\"accordion-9\""), std::string::npos);
  EXPECT_EQ(res.body.find("id=\"accordion-10\""), std::string::npos);
  // The ampersand is the start of the escaped closing quote and ends the number; without it, the
  // search for "nosuch-1" further down would also find 10 and 11.
  size_t newest = res.body.find("nosuch-11"), oldest_shown = res.body.find("nosuch-2&");
  ASSERT_NE(newest, std::string::npos);
  ASSERT_NE(oldest_shown, std::string::npos);
  EXPECT_LT(newest, oldest_shown);
  EXPECT_LT(res.body.find("id=\"accordion-0\""), newest);
  EXPECT_EQ(res.body.find("nosuch-1&"), std::string::npos);
}

}  // namespace
}  // namespace zv::front
