/*
 * Serves the API explorer page: it checks the caller's key, runs a posted request, and renders the
 * result with recent history as HTML. homeHandler drives each call in a fixed order: path, key,
 * origin of the post, body, run, history, render, headers. RenderExplorerPage fills a layout
 * template that includes a content template, and touches neither the request nor the response. One
 * nonce per response ties the two halves together, since the same value must reach both the page
 * and its Content-Security-Policy header.
 */
#include "explorer.h"

#include <openssl/rand.h>

#include <ctemplate/template.h>
#include <ctemplate/template_modifiers.h>

#include <mutex>

#include "api/dispatch.h"
#include "bindata.h"
#include "examples/examples.h"
#include "helpers/base64.h"
#include "helpers/display.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "transport/url.h"

namespace zv::front {
namespace {

// Template function "prettyPrint": {{VALUE:x-pretty-print}}. Its result is
// escaped for its place in the page like any other value.
class PrettyPrintModifier : public ctemplate::TemplateModifier {
 public:
  void Modify(const char* in, size_t inlen, const ctemplate::PerExpandData*, ctemplate::ExpandEmitter* out,
              const std::string&) const override {
    out->Emit(helpers::PrettyPrint(std::string_view(in, inlen)));
  }
};

// Must run before a template that uses the modifier is parsed, because ctemplate looks modifiers
// up while parsing. The registry is global to the process and keeps the pointer, hence the single
// call and the static object.
void RegisterTemplateFunctions() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const PrettyPrintModifier pretty_print;
    ctemplate::AddModifier("x-pretty-print", &pretty_print);
  });
}

// Media snippets go in unescaped ({{SNIPPET:none}}); embedImage builds them
// only from validated Base64 and a fixed media type.
// Section names differ by place: a section missing from a dictionary is
// looked up in the enclosing ones.
void AddMedia(ctemplate::TemplateDictionary* dict, const char* section, const char* each,
              const std::vector<std::string>& snippets) {
  // Adding no dictionary keeps the whole section hidden, so any wrapper markup inside it
  // disappears too.
  if (snippets.empty()) return;
  auto* media = dict->AddSectionDictionary(section);
  for (const auto& s : snippets) media->AddSectionDictionary(each)->SetValue("SNIPPET", s);
}

// Gives the decimal part for v out of 10^digits, without trailing zeros. The zero padding in front
// matters: v = 50 with 3 digits becomes "050", then ".05", while v = 0 gives an empty string with
// no point.
std::string Fraction(uint64_t v, int digits) {
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v /= 10) s[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s.empty() ? "" : "." + s;
}

// 18 bytes encode to exactly 24 Base64 characters with no padding. An empty result means the
// random source failed, and the caller must then not send the page.
std::string NewNonce() {
  unsigned char bytes[18];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return helpers::EncodeBase64(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

bool QueryUnescape(std::string_view in, std::string& out) {
  auto decoded = transport::QueryUnescape(in);
  if (!decoded) {
    out.clear();
    return false;
  }
  out = std::move(*decoded);
  return true;
}

// substr clamps the length, so an s shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The WWW-Authenticate header is what makes a browser ask for the key and send the request again.
void Unauthorized(http::Response& res) {
  res.status = 401;
  res.Set("WWW-Authenticate", "Basic realm=\"Zolverastone API Explorer\", charset=\"UTF-8\"");
  res.Set("Content-Type", "text/plain; charset=utf-8");
  res.body = "401 Unauthorized: sign in with an authorized API key as the user name\n";
}

void Forbidden(http::Response& res) {
  res.status = 403;
  res.Set("Content-Type", "text/plain; charset=utf-8");
  res.body = "403 Forbidden: requests are run only when sent from this page\n";
}

void TooLarge(http::Response& res) {
  res.status = 413;
  res.Set("Content-Type", "text/plain; charset=utf-8");
  res.body = "413 Request Entity Too Large: this page takes requests of up to 1 MiB (" +
             std::to_string(kMaxFormRequest) + " bytes); send larger ones to /api/v1\n";
}

// The nonce must equal the one given to the template, or the browser refuses the page's inline
// scripts.
std::string ContentSecurityPolicy(const std::string& nonce) {
  return "default-src 'self'; script-src 'self' 'nonce-" + nonce +
         "'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self'; "
         "worker-src 'self' blob:; connect-src 'self'; object-src 'none'; base-uri 'none'; "
         "form-action 'self'; frame-ancestors 'none'";
}

}  // namespace

// Picks the largest unit below one second, and hours, minutes and seconds above it. 1050 ns gives
// 1 and Fraction(50, 3), so 1.05 microseconds; 90500000000 ns gives "1m30.5s"; a full hour gives
// "1h0m0s".
std::string FormatDuration(std::chrono::nanoseconds d) {
  int64_t ns = d.count();
  if (ns == 0) return "0s";
  std::string sign = ns < 0 ? "-" : "";
  // Negating in unsigned arithmetic stays defined for the smallest int64_t, whose positive value
  // does not fit in the signed type.
  uint64_t u = ns < 0 ? 0 - static_cast<uint64_t>(ns) : static_cast<uint64_t>(ns);
  if (u < 1000) return sign + std::to_string(u) + "ns";
  if (u < 1000000) return sign + std::to_string(u / 1000) + Fraction(u % 1000, 3) + "\xC2\xB5s";
  if (u < 1000000000) return sign + std::to_string(u / 1000000) + Fraction(u % 1000000, 6) + "ms";
  uint64_t secs = u / 1000000000;
  std::string out = sign;
  uint64_t h = secs / 3600, m = (secs / 60) % 60, s = secs % 60;
  if (h > 0) out += std::to_string(h) + "h";
  if (h > 0 || m > 0) out += std::to_string(m) + "m";
  out += std::to_string(s) + Fraction(u % 1000000000, 9) + "s";
  return out;
}

// Returns the first pair with this name that decodes. A bare name or "name=" yields an empty
// string, which differs from nullopt for a field that was not found.
std::optional<std::string> FormField(std::string_view encoded, std::string_view name) {
  while (!encoded.empty()) {
    size_t amp = encoded.find('&');
    std::string_view pair = encoded.substr(0, amp);
    encoded = amp == std::string_view::npos ? std::string_view() : encoded.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key, value;
    if (!QueryUnescape(pair.substr(0, eq), key)) continue;
    if (key != name) continue;
    if (eq == std::string_view::npos) return std::string();
    // A value that cannot be decoded is skipped, so a later pair of the same name can still supply
    // it.
    if (!QueryUnescape(pair.substr(eq + 1), value)) continue;
    return value;
  }
  return std::nullopt;
}

// A present Origin decides alone; Referer is consulted only without one. With neither header the
// answer is false.
bool FromOwnPage(const http::Request& req) {
  std::string_view host = req.Get("Host");
  if (host.empty()) return false;
  const std::string http = "http://" + std::string(host), https = "https://" + std::string(host);
  std::string_view origin = req.Get("Origin");
  if (!origin.empty()) return origin == http || origin == https;
  std::string_view referer = req.Get("Referer");
  // The slash after the host stops a longer host name that merely begins with ours from matching.
  return StartsWith(referer, http + "/") || StartsWith(referer, https + "/");
}

std::optional<std::string> RenderExplorerPage(const homeParams& params, std::string_view layout,
                                              std::string_view content, std::string_view nonce,
                                              std::string& error) {
  RegisterTemplateFunctions();
  // The cache lives for this call only, so renders share no parsed templates and need no lock for
  // them.
  ctemplate::TemplateCache cache;
  if (!cache.StringToTemplateCache("layout", layout.data(), layout.size(), ctemplate::DO_NOT_STRIP) ||
      !cache.StringToTemplateCache("content", content.data(), content.size(), ctemplate::DO_NOT_STRIP)) {
    error = "explorer: the page templates cannot be parsed";
    return std::nullopt;
  }

  ctemplate::TemplateDictionary page("layout");
  page.SetValue("NONCE", std::string(nonce));
  page.SetValue("VERSION", params.Version);
  auto* body = page.AddIncludeDictionary("CONTENT");
  // Must be the key under which the content template was cached above, as the include is resolved
  // by that name.
  body->SetFilename("content");
  body->SetValue("JSON_BLOB", params.JSONBlob);
  body->SetValue("OUT", params.Out);
  if (params.Examples) {
    for (const auto& [name, text] : *params.Examples) {  // byte order of the names
      auto* option = body->AddSectionDictionary("EXAMPLES");
      option->SetValue("NAME", name);
      option->SetValue("TEXT", text);
    }
  }
  AddMedia(body, "OUT_MEDIA", "OUT_SNIPPETS", helpers::EmbededImagesFromJSON(params.Out));
  for (size_t k = 0; k < params.PreviousRequests.size(); ++k) {
    const auto& record = params.PreviousRequests[k];
    auto* panel = body->AddSectionDictionary("PREVIOUS");
    panel->SetIntValue("ID", static_cast<long>(k));
    panel->SetValue("REQUEST", record.Request);
    panel->SetValue("RESPONSE", record.Response);
    for (const auto& t : record.Transactions) {
      auto* row = panel->AddSectionDictionary("TRANSACTIONS");
      row->SetValue("REQUEST", t.Request);
      row->SetValue("RESPONSE", t.Response);
      row->SetValue("URL", t.URL);
      // A zero duration adds no DURATION section, so the row shows no time at all instead of "0s".
      if (t.Duration.count() != 0) row->AddSectionDictionary("DURATION")->SetValue("TEXT", FormatDuration(t.Duration));
      AddMedia(row, "XML_MEDIA", "XML_SNIPPETS", helpers::EmbededImagesFromXML(t.Response));
    }
  }

  std::string out;
  if (!cache.ExpandWithData("layout", ctemplate::DO_NOT_STRIP, &page, nullptr, &out)) {
    error = "explorer: the page cannot be rendered";
    return std::nullopt;
  }
  return out;
}

// The handler keeps a reference to keys, so the key ring must outlive it.
http::Handler homeHandler(const KeyRing& keys) {
  return [&keys](http::Request& req, http::Response& res) {
    // Only "/" is the page; nothing runs on any other path.
    if (req.path != "/") {
      http::NotFound(req, res);
      return;
    }
    if (!keys.Accepts(BasicAuthUser(req.Get("Authorization")))) {
      Unauthorized(res);
      return;
    }

    homeParams params;
    params.Examples = &examples::ExampleRequests();
    params.Version = api::GetBuildInfo().Version;

    if (req.method == "POST") {
      // Another site could make a signed-in browser post here.
      if (!FromOwnPage(req)) {
        Forbidden(res);
        return;
      }
      std::string form, why;
      if (!req.ReadBody(form, why, kMaxFormBody)) {
        if (req.body_too_large) return TooLarge(res);
        log::Line(why);
        return;
      }
      std::string_view type = req.Get("Content-Type");
      std::optional<std::string> value;
      // Cutting at the semicolon drops parameters such as a charset; without one, find returns
      // npos and the whole type is compared.
      if (helpers::ToLower(type.substr(0, type.find(';'))) == "application/x-www-form-urlencoded") {
        value = FormField(form, "request");
      }
      // The query string is used only if the form gave no field. An empty field in the form counts
      // as given.
      if (!value) value = FormField(req.raw_query, "request");
      const std::string text = value.value_or("");
      // A separate check from the body limit: escapes take three bytes for one, so the encoded
      // form may be larger than its text, and a value from the query never passed through
      // ReadBody.
      if (text.size() > kMaxFormRequest) return TooLarge(res);
      params.Out = api::DoRequest(text);
      params.JSONBlob = helpers::JsonPrettyprint(text);
    }

    // Read after DoRequest, so the history is taken once the posted request has run.
    params.PreviousRequests = api::RecentHistory(kRecentRequests);

    AssetResult layout = Asset("data/template/layout.tmpl");
    if (!layout.ok()) log::Line(layout.error);
    AssetResult content = Asset("data/template/index.tmpl");
    if (!content.ok()) log::Line(content.error);

    const std::string nonce = NewNonce();
    std::string error;
    auto page = RenderExplorerPage(params, layout.bytes, content.bytes, nonce, error);
    // A page rendered with an empty nonce is discarded too. In that case error is still empty,
    // which selects the log message.
    if (!page || nonce.empty()) {
      log::Line(error.empty() ? "explorer: no random nonce could be made" : error);
      res.status = 500;
      res.Set("Content-Type", "text/plain; charset=utf-8");
      res.body = "500 Internal Server Error\n";
      return;
    }
    res.Set("Content-Type", "text/html; charset=utf-8");
    res.Set("Content-Security-Policy", ContentSecurityPolicy(nonce));
    res.Set("X-Content-Type-Options", "nosniff");
    res.Set("X-Frame-Options", "DENY");
    // Lets the browser keep sending Referer to this page's own origin, which FromOwnPage relies on
    // when Origin is absent.
    res.Set("Referrer-Policy", "same-origin");
    res.Set("Cache-Control", "no-store");
    res.body = std::move(*page);
  };
}

}  // namespace zv::front
