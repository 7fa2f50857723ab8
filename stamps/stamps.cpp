/*
 * Builds the endpoint, credentials and masking rules for a postage service, runs one SOAP exchange
 * per call, and downloads the images its answers point to. A request built by NewRequest goes to
 * CallSOAP, which checks the answer's root before decoding it and returns an Exchange whether the
 * call worked or not. Image URLs then go to FetchMedia, which puts each one through CheckMediaURL
 * before any connection is opened. Expected failures travel as text in the results, not as
 * exceptions. The downloads run on several threads that share the caller's transaction list,
 * guarded by the caller's mutex.
 */
#include "stamps/stamps.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "shipping/env.h"
#include "soap/profile.h"
#include "transport/http.h"

namespace zv::stamps {

std::string EndpointURL(bool debug_mode) {
  std::string def = "https://" + std::string(debug_mode ? kTestHost : kProductionHost) + std::string(kEndpointPath);
  return transport::EndpointURL("stamps", debug_mode, def);
}

std::string SOAPAction(std::string_view operation) { return std::string(kNamespace) + "/" + std::string(operation); }

std::string IntegrationID() { return shipping::env::Get(std::string(kIntegrationIDSetting)); }

// Paths start below the operation element, matching where NewRequest puts the Credentials; moving
// or renaming those elements means changing this list too. Username is not listed and so is not
// masked by it.
const std::vector<std::string>& MaskPaths() {
  static const std::vector<std::string> paths = {"Credentials/IntegrationID", "Credentials/Password"};
  return paths;
}

std::string MaskAnswer(std::string text) { return xml::MaskElement(text, "Authenticator"); }

// The four special names have capitals inside the word, which the fallback cannot restore: it
// would turn "azpl" into "Azpl", not "AZpl". A new type with inner capitals needs its own line
// here.
std::string ProperCaseImageType(std::string_view image_type) {
  std::string lower = helpers::ToLower(image_type);
  if (lower == "azpl") return "AZpl";
  if (lower == "bzpl") return "BZpl";
  if (lower == "encryptedpngurl") return "EncryptedPngUrl";
  if (lower == "printoncepdf") return "PrintOncePdf";
  return helpers::UpCaseFirstLetter(lower);
}

xml::Element BuildCredentials(const shipping::Params& p, std::string_view integration_id) {
  xml::Element c("Credentials", std::string(kNamespace));
  c.Leaf("IntegrationID", integration_id);
  c.Opt("Username", p.Username);
  c.Opt("Password", p.Password);
  return c;
}

xml::Element NewRequest(std::string_view operation, const shipping::Params& p, std::string_view integration_id) {
  xml::Element req{std::string(operation), std::string(kNamespace)};
  // Credentials go in first, so everything a builder appends later follows them.
  req.Append(BuildCredentials(p, integration_id));
  return req;
}

// --- reading answers ------------------------------------------------------------

void AnswerReader::Fail(std::string message) {
  // The message is copied before the next line moves it away, so the order of these two lines
  // matters. ok() looks at error alone, so a message must hold text to count as a failure.
  if (error.empty()) error = message;
  failures.push_back(std::move(message));
}

// A returned 0 may be a real zero or a failed read; only ok() or the failures list tells them
// apart.
double AnswerReader::Decimal(const xml::Node& n, std::string_view path) {
  std::string e;
  auto v = xml::ReadDecimal(n.Path(path), &e);  // NaN and the infinities do not read
  if (!v) {
    Fail(e);
    return 0;
  }
  return *v;
}

int64_t AnswerReader::Integer(const xml::Node& n, std::string_view path) {
  std::string e;
  auto v = xml::ReadInteger(n.Path(path), &e);
  if (!v) {
    Fail(e);
    return 0;
  }
  return *v;
}

bool AnswerReader::Bool(const xml::Node& n, std::string_view path) {
  std::string e;
  auto v = xml::ReadBool(n.Path(path), &e);
  if (!v) {
    Fail(e);
    return false;
  }
  return *v;
}

// The error pointer may be null when the caller wants only the yes or no.
bool CheckRoot(const xml::Node& root, std::string_view local_name, std::string* error) {
  auto e = soap::ExpectElement(root, local_name, kNamespace);
  if (!e) return true;
  if (error) *error = *e;
  return false;
}

// --- the SOAP exchange ---------------------------------------------------------

Exchange CallSOAP(const shipping::Params& params, std::string_view operation, const xml::Element& request,
                  const Decoder& decode, bool measure, bool* decoded) {
  const std::string url = EndpointURL(params.DebugMode);
  soap::SOAPClient client(url, soap::kStamps);
  client.proxyUrl = params.ProxyHost;
  client.proxyPort = params.ProxyPort;
  client.MaskPaths = MaskPaths();

  const std::string response_name = std::string(operation) + "Response";
  // Returns nullopt when the answer was accepted and a message when it was not. An empty decode
  // function accepts any answer whose root is right.
  auto decoder = [&](const xml::Node& content) -> std::optional<std::string> {
    // Set before the root check, so it means that content arrived, not that it was good. Invoke
    // relies on this: a successful call with the flag still false becomes an empty record with
    // Empty set.
    if (decoded) *decoded = true;
    if (auto e = soap::ExpectElement(content, response_name, kNamespace)) return e;
    if (!decode) return std::nullopt;
    // A throwing decoder becomes an ordinary error text, so the Transaction below is still made
    // for an exchange that took place.
    try {
      return decode(content);
    } catch (const std::exception& e) {
      return std::string("cannot read the answer: ") + e.what();
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::optional<soap::CallError> err = client.Call(SOAPAction(operation), request, decoder);
  const auto took = std::chrono::steady_clock::now() - start;

  Exchange ex;
  ex.Transaction.Request = client.LastRequest();
  // The response is masked here, while the request is taken as the client gives it, which is why
  // MaskPaths is set before the call.
  ex.Transaction.Response = MaskAnswer(client.LastResponse());
  ex.Transaction.StatusCode = 0;
  ex.Transaction.URL = url;
  ex.Status = client.LastStatus();
  // Nanoseconds, at least 1 when measured, so that 0 can only mean the duration was not measured.
  ex.Transaction.Duration = measure ? std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()) : 0;
  if (err) {
    ex.Error = err->Message;
    ex.ChangeError = err->ChangeText();
  }
  return ex;
}

shipping::Error ErrorEntry(std::string description, std::string type) {
  shipping::Error e;
  e.Description = std::move(description);
  e.Type = std::move(type);
  return e;
}

shipping::Error NotConfirmedEntry(std::string_view what) {
  return ErrorEntry(transport::MayHaveActed("empty response: the " + std::string(what) + " was not confirmed"), "Error");
}

// --- label and form downloads --------------------------------------------------

namespace {

struct Authority {
  std::string host;  // lower-cased
  int port = 443;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts letters, digits, dots and hyphens up to 253 characters. Brackets and colons are refused,
// which rules out IPv6 literals.
bool ValidHost(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  for (char c : h) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return h.front() != '.' && h.front() != '-';
}

// "host" or "host:port" (port 1..65535).
std::optional<Authority> ParseAuthority(std::string_view a, int default_port) {
  Authority out;
  out.port = default_port;
  // Splits at the first colon. In "a:1:2" the port text is "1:2", which fails the digit test, so
  // the whole authority is refused.
  auto colon = a.find(':');
  std::string_view host = a.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view port = a.substr(colon + 1);
    // Five digits at most keep v at 99999 or less, so the sum cannot overflow before the range
    // check.
    if (port.empty() || port.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return std::nullopt;
    out.port = v;
  }
  if (!ValidHost(host)) return std::nullopt;
  // Lower case and no trailing dots give one spelling per host: "Stamps.COM." becomes
  // "stamps.com". The plain comparisons in HostAllowed and CheckMediaURL depend on it.
  out.host = helpers::ToLower(host);
  while (!out.host.empty() && out.host.back() == '.') out.host.pop_back();
  if (out.host.empty()) return std::nullopt;
  return out;
}

// The authority of an https URL, refusing anything a URL parser could read
// in more than one way (user information, back slashes, blanks, control or
// non-ASCII characters, IPv6 literals).
std::optional<Authority> HttpsAuthority(std::string_view url, std::string* why) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f || c == '\\') {
      *why = "the URL holds characters that are not allowed";
      return std::nullopt;
    }
  }
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size() || helpers::ToLower(url.substr(0, kScheme.size())) != kScheme) {
    *why = "only https URLs are fetched";
    return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  // The authority ends at the first slash, question mark or hash, so an @ later in the path or
  // query does not cause a refusal.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) {
    *why = "URLs with user information are not fetched";
    return std::nullopt;
  }
  auto a = ParseAuthority(authority, 443);
  if (!a) *why = "the URL has no usable host";
  return a;
}

// Walks the comma-separated list until an entry matches. Blank entries and entries that do not
// parse are skipped and allow nothing, so an empty list allows no host.
bool HostAllowed(const Authority& a, std::string_view media_hosts) {
  while (!media_hosts.empty()) {
    auto comma = media_hosts.find(',');
    std::string_view entry = TrimBlanks(media_hosts.substr(0, comma));
    media_hosts = comma == std::string_view::npos ? std::string_view() : media_hosts.substr(comma + 1);
    if (entry.empty()) continue;
    // Taken from the text because the parsed port is 443 either way: "stamps.com:443" allows that
    // one host, while "stamps.com" also allows its subdomains.
    bool has_port = entry.find(':') != std::string_view::npos;
    auto allowed = ParseAuthority(entry, 443);
    if (!allowed) continue;
    if (has_port) {
      if (a.host == allowed->host && a.port == allowed->port) return true;
      continue;
    }
    if (a.port != 443) continue;
    const std::string& h = allowed->host;
    if (a.host == h) return true;
    // The character before the matching tail must be a dot. Against "stamps.com" (10 characters),
    // "labels.stamps.com" (17) has its dot at index 6 and passes; "mystamps.com" (12) has a "y" at
    // index 1 and does not.
    if (a.host.size() > h.size() && a.host.compare(a.host.size() - h.size(), h.size(), h) == 0 &&
        a.host[a.host.size() - h.size() - 1] == '.')
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> CheckMediaURL(std::string_view url, std::string_view endpoint_url,
                                         std::string_view media_hosts) {
  if (url.empty()) return std::string("empty URL");
  std::string why;
  auto a = HttpsAuthority(url, &why);
  if (!a) return why;
  std::string ignored;
  // An endpoint that does not parse as https is no error here; it only stops counting as an
  // allowed host, and the media list decides alone. Subdomains of the endpoint's host are not
  // covered by this match.
  if (auto endpoint = HttpsAuthority(endpoint_url, &ignored)) {
    if (endpoint->host == a->host && endpoint->port == a->port) return std::nullopt;
  }
  if (HostAllowed(*a, media_hosts)) return std::nullopt;
  return "the host " + a->host + " is not one the labels are fetched from";
}

namespace {

// Text is set only on success; otherwise Failure says why and Transaction stays at its defaults.
struct Download {
  std::optional<std::string> Text;
  std::string Failure;
  shipping::Transaction Transaction;
};

Download FetchOne(const std::string& url, const shipping::Params& params, const std::string& endpoint,
                  const std::string& media_hosts) {
  Download d;
  if (auto why = CheckMediaURL(url, endpoint, media_hosts)) {
    d.Failure = *why;
    return d;
  }
  transport::HttpRequest req;
  req.Method = "GET";
  req.URL = url;
  req.KeepAlive = false;
  req.Proxy = transport::ProxyMode::kEnvironment;
  if (!params.ProxyHost.empty() && params.ProxyPort != 0) {
    std::string err;
    std::string proxy = soap::ProxyAddress(params.ProxyHost, params.ProxyPort, &err);
    // An unusable proxy address fails the download; it does not fall back to the environment's
    // proxy settings.
    if (proxy.empty()) {
      d.Failure = err;
      return d;
    }
    req.Proxy = transport::ProxyMode::kExplicit;
    req.ProxyURL = proxy;
  }
  const auto start = std::chrono::steady_clock::now();
  transport::HttpResponse resp = transport::Exchange(req);
  const auto took = std::chrono::steady_clock::now() - start;
  if (!resp.ok()) {
    d.Failure = resp.Error;
    return d;
  }
  // An error page is not a label.
  if (resp.StatusCode < 200 || resp.StatusCode > 299) {
    // A redirect status that reaches this point counts as a failure as well.
    d.Failure = "HTTP " + std::to_string(resp.StatusCode);
    return d;
  }
  if (resp.Body.empty()) {
    d.Failure = "empty answer";
    return d;
  }
  d.Text = helpers::EncodeBase64(resp.Body);
  d.Transaction.Response = *d.Text;
  // The record keeps 0 here, as CallSOAP does, not the HTTP status.
  d.Transaction.StatusCode = 0;
  d.Transaction.URL = url;
  d.Transaction.Duration = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
  return d;
}

}  // namespace

// The caller must not hold the lock: each task takes it to store its result, and this function
// waits for all tasks, so neither could go on.
MediaResult FetchMedia(const std::vector<std::string>& urls, const shipping::Params& params,
                       shipping::List<shipping::Transaction>& transactions, std::mutex& lock) {
  const std::string endpoint = EndpointURL(params.DebugMode);
  std::string media_hosts;
  // A list found in the settings replaces the default and is not added to it.
  if (!shipping::env::Lookup(std::string(kMediaHostsSetting), &media_hosts)) media_hosts = kDefaultMediaHosts;

  // One slot per URL, sized before any task starts, keeps the results in URL order whichever
  // download ends first. Transactions are appended in the order the downloads finish.
  std::vector<std::optional<std::string>> texts(urls.size());
  std::vector<std::string> failures(urls.size());
  auto work = [&](size_t i) {
    Download d;
    // An exception leaving a thread's function would end the process, so it becomes this URL's
    // failure.
    try {
      d = FetchOne(urls[i], params, endpoint, media_hosts);
    } catch (const std::exception& e) {
      d.Failure = e.what();
    }
    // Locked only after the download, so that the fetches themselves overlap.
    std::lock_guard<std::mutex> guard(lock);
    if (d.Text) {
      transactions.push_back(std::move(d.Transaction));
      texts[i] = std::move(d.Text);
    } else {
      // The query of a label link may carry a token of the carrier's.
      failures[i] = urls[i].substr(0, urls[i].find_first_of("?#")) + ": " + d.Failure;
    }
  };
  {
    // The threads use references to locals of this function; the jthread destructors join at the
    // end of this block, before the slots are read.
    std::vector<std::jthread> tasks;
    tasks.reserve(urls.size());
    for (size_t i = 0; i < urls.size(); ++i) {
      try {
        tasks.emplace_back(work, i);
      } catch (const std::system_error&) {
        work(i);  // no thread to be had: fetch on this task
      }
    }
  }  // every task joined here

  MediaResult out;
  // With three URLs and the second failing, Texts holds the first and third and Failures one
  // entry, so an index in Texts need not match the index of its URL.
  for (size_t i = 0; i < urls.size(); ++i) {
    if (texts[i])
      out.Texts.push_back(std::move(*texts[i]));
    else
      out.Failures.push_back(std::move(failures[i]));
  }
  return out;
}

}  // namespace zv::stamps
