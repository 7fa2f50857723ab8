/*
 * Runs the HTTP front: it loads the accepted API keys, binds paths to handlers and serves until
 * the listener stops. RunServer opens the log, reads config.json into a Config, builds a KeyRing
 * from it and registers the routes, in that order. An API request passes from the mux to
 * ApiHandler, which checks the basic-auth user name against the key ring before it reads the body
 * and hands it to DoRequest. The health, parameter-type and static handlers consult no key. The
 * key ring is shared by reference with the handlers and must outlive the mux.
 */
#include "server.h"

#include <malloc.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "api/dispatch.h"
#include "bindata.h"
#include "helpers/base64.h"
#include "helpers/log.h"
#include "home.h"
#include "json/reader.h"
#include "json/writer.h"
#include "shipping/request.h"

namespace zv::front {

const std::string_view kHealthBody =
    "{\n    \"meta\": {\n        \"code\": 200,\n        \"error_message\": null\n    }\n}";
const std::string_view kInvalidKeyBody =
    "{\n    \"meta\": {\n        \"code\": 401,\n        \"error_message\": \"Invalid API Key.\"\n    }\n}";

namespace {

// Gives texts of any length a 32-byte SHA-256 value, so KeyRing can compare names and keys without
// their lengths mattering.
std::array<unsigned char, 32> Digest(std::string_view text) {
  std::array<unsigned char, 32> d{};
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), d.data(), &len, EVP_sha256(), nullptr);
  return d;
}

bool EqualFoldPrefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char above 127
  // may become.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

constexpr std::string_view kKeysField = "authorized_keys";

bool IsKeysField(const rapidjson::Value& name) {
  std::string_view n(name.GetString(), name.GetStringLength());
  // Equal size plus a matching prefix amounts to full equality ignoring case, so "Authorized_Keys"
  // is accepted and "authorized_keys2" is not.
  return n.size() == kKeysField.size() && EqualFoldPrefix(n, kKeysField);
}

// Reads the value of "authorized_keys" into keys. Only strings become keys:
// any other entry is logged and left out, so that a mistyped entry can never
// stand for the empty key.
void ReadKeys(const rapidjson::Value& v, std::vector<std::string>& keys) {
  // An explicit null empties the list, undoing an earlier field of the same name.
  if (v.IsNull()) {
    keys.clear();
    return;
  }
  if (!v.IsArray()) {
    json::Reader r;
    r.Push(kKeysField);
    // A value of another type is only logged; keys keeps what an earlier matching field put there.
    r.Mismatch(json::Node{v}, "array");
    zv::log::Line(*r.mismatch());
    return;
  }
  // The array replaces the list instead of adding to it, so of two matching array fields the later
  // one wins.
  keys.clear();
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    if (v[i].IsString()) {
      keys.emplace_back(v[i].GetString(), v[i].GetStringLength());
      // The key is the user name of basic authentication, which ends at the
      // first colon.
      if (keys.back().find(':') != std::string::npos)
        zv::log::Line(std::string(kKeysField) + ": entry " + std::to_string(i + 1) +
                      " contains ':' and can never match");
    } else {
      // Entries are numbered from 1 in the log: the bad value in ["a", 5] is reported as entry 2.
      zv::log::Line(std::string(kKeysField) + ": entry " + std::to_string(i + 1) + " is not a string; ignored");
    }
  }
}

void ApiHandler(const KeyRing& keys, http::Request& req, http::Response& res) {
  res.Set("Content-Type", "application/json");
  // The key is checked before the method, so a GET without a valid key gets the 401 body too, not
  // the empty answer below.
  if (!keys.Accepts(BasicAuthUser(req.Get("Authorization")))) {
    res.status = 401;
    res.body = std::string(kInvalidKeyBody);
    return;
  }
  // Other methods end here with the JSON content type, an empty body and the status untouched.
  if (req.method != "POST") return;
  std::string body, why;
  // A failed read is logged with its reason but not told to the client, whose answer keeps an
  // empty body.
  if (!req.ReadBody(body, why)) {
    zv::log::Line(why);
    return;
  }
  res.body = zv::api::DoRequest(body);
}

void HealthHandler(http::Request&, http::Response& res) {
  res.Set("Content-Type", "application/json");
  res.body = std::string(kHealthBody);
}

void ParamTypesHandler(http::Request&, http::Response& res) {
  res.Set("Content-Type", "application/json");
  res.body = ParamTypesJson();
}

void StaticHandler(http::Request& req, http::Response& res) {
  // For "/static/css/a.css" rest is "css/a.css", and the asset asked for is
  // "data/static/css/a.css". substr throws when the path is shorter than the prefix, so this
  // handler belongs only under the "/static/" route.
  const std::string rest = req.path.substr(std::string_view("/static/").size());
  res.Set("Content-Type", MediaTypeOf(rest));
  AssetResult file = Asset("data/static/" + rest);
  if (!file.ok()) {
    zv::log::Line(zv::log::Escape(file.error));
    http::NotFound(req, res);
    return;
  }
  res.body = std::move(file.bytes);
}

}  // namespace

KeyRing::KeyRing(const std::vector<std::string>& keys) {
  for (const auto& k : keys) digests_.push_back(Digest(k));
}

bool KeyRing::Accepts(std::string_view name) const {
  const auto probe = Digest(name);
  unsigned matched = 0;
  // The loop runs through the whole list and ORs the results instead of stopping at a match, and
  // CRYPTO_memcmp takes the same time wherever bytes differ, so timing does not show which key
  // matched. With no keys loaded, matched stays 0 and any name is refused.
  for (const auto& d : digests_) matched |= CRYPTO_memcmp(d.data(), probe.data(), d.size()) == 0 ? 1u : 0u;
  return matched != 0;
}

// A missing scheme, bad base64 or absent colon gives an empty name. "Basic YWJjOng=" decodes to
// "abc:x" and yields "abc"; the password part is ignored, as the key is the user name alone.
std::string BasicAuthUser(std::string_view authorization) {
  constexpr std::string_view kPrefix = "Basic ";
  if (!EqualFoldPrefix(authorization, kPrefix)) return {};
  auto decoded = zv::helpers::DecodeBase64(authorization.substr(kPrefix.size()));
  if (!decoded) return {};
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return {};
  return decoded->substr(0, colon);
}

// Failures are logged, not raised: the caller then gets a Config with its default key list, and
// the server still starts.
Config LoadConfig(const std::string& path) {
  Config config;
  std::string text;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    zv::log::Line("open " + path + ": " + std::strerror(errno));
  } else {
    std::ostringstream ss;
    ss << f.rdbuf();
    // Text is taken only after a clean read, so a partly read file is not parsed.
    if (f.bad()) zv::log::Line("read " + path + ": " + std::strerror(errno));
    else text = ss.str();
  }
  rapidjson::Document doc;
  if (auto err = json::Parse(text, doc)) {
    zv::log::Line(*err);
    return config;
  }
  if (!doc.IsObject()) {
    // A null document counts as having no settings and is passed over without a log line.
    if (!doc.IsNull()) zv::log::Line(json::NotAnObject(doc));
    return config;
  }
  // The loop does not stop at the first match, so repeated fields are applied in document order.
  for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
    if (IsKeysField(it->name)) ReadKeys(it->value, config.AuthorizedKeys);
  return config;
}

std::string MediaTypeOf(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> kTypes = {
      {".css", "text/css; charset=utf-8"},
      {".eot", "application/vnd.ms-fontobject"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".otf", "font/otf"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".xml", "text/xml; charset=utf-8"},
  };
  size_t slash = path.rfind('/');
  // Only the last path segment is searched for a dot: "fonts.v2/readme" has no extension and gives
  // an empty type.
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(last.substr(dot));
  // The extension is tried as written, then in lower case. The table's keys are lower case, so
  // ".PNG" misses here and is found by the second lookup.
  if (auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  return {};
}

std::string ParamTypesJson() {
  std::map<std::string, std::string> kinds;  // sorted by byte order
  auto add = [&](const auto& fields) {
    // Assignment overwrites, so when two records share a field name the kind from the later add
    // call stands.
    for (const auto& f : fields) kinds[std::string(f.name)] = f.kind;
  };
  add(zv::shipping::Params::JsonFields());
  add(zv::shipping::Package::JsonFields());
  add(zv::shipping::CustomsLine::JsonFields());
  json::Writer w("");
  w.BeginObject();
  for (const auto& [name, kind] : kinds) {
    w.Key(name);
    w.String(kind);
  }
  w.EndObject();
  return w.take();
}

void RegisterRoutes(http::Mux& mux, const KeyRing& keys, bool explorer) {
  // The lambda holds a reference to the key ring, not a copy. RunServer declares keys before mux,
  // so the ring is destroyed after the handlers that use it.
  auto api = [&keys](http::Request& req, http::Response& res) { ApiHandler(keys, req, res); };
  mux.Handle("/static/", StaticHandler);
  mux.Handle("/api/v1/", api);
  mux.Handle("/api/v1", api);
  mux.Handle("/api/v1/health/", HealthHandler);
  mux.Handle("/api/v1/health", HealthHandler);
  mux.Handle("/paramTypes/", ParamTypesHandler);
  // Without the explorer option no handler is registered for "/".
  if (explorer) mux.Handle("/", HomeHandler(keys));
}

std::string ExecutableFolder() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator and cuts long paths silently, so a result that fills the buffer is
  // treated as truncated and refused.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept: "/opt/zv/server" gives "/opt/zv/", the form RunServer needs, since it
  // appends file names directly.
  return buf.substr(0, slash + 1);
}

int RunServer(const Options& options, const std::string& folder) {
  // The log is opened before the configuration is read, so that LoadConfig's messages can reach
  // it.
  zv::log::ToFile(folder + "log.log");  // when it cannot be opened, nothing is logged
  const Config config = LoadConfig(folder + "config.json");
  const KeyRing keys(config.AuthorizedKeys);

  http::Mux mux;
  RegisterRoutes(mux, keys, options.Explorer);

  std::cout << "Starting Zolverastone server on port " << options.Port << "\nCtrl + C to close\n" << std::flush;

  http::Limits limits;
  // After a burst, hand the memory its requests freed back to the system.
  limits.when_idle = [] { ::malloc_trim(0); };
  // Blocks while serving. It comes back with the text of what ended it, so reaching the lines
  // below means the server has stopped, and the result is 1.
  const std::string err = http::ListenAndServe(options.Port, mux.AsHandler(), limits);
  const std::string line = "ListenAndServe:  " + err;
  zv::log::Line(line);
  std::cerr << line << "\n" << std::flush;
  return 1;
}

}  // namespace zv::front
