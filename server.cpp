#include "server.h"

#include <malloc.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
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

const json::Fields<Config>& Config::JsonFields() {
  static const json::Fields<Config> f = {ZV_FIELD(Config, AuthorizedKeys, "authorized_keys")};
  return f;
}

const std::string_view kHealthBody =
    "{\n    \"meta\": {\n        \"code\": 200,\n        \"error_message\": null\n    }\n}";
const std::string_view kInvalidKeyBody =
    "{\n    \"meta\": {\n        \"code\": 401,\n        \"error_message\": \"Invalid API Key.\"\n    }\n}";

namespace {

std::array<unsigned char, 32> Digest(std::string_view text) {
  std::array<unsigned char, 32> d{};
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), d.data(), &len, EVP_sha256(), nullptr);
  return d;
}

bool EqualFoldPrefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Texts from outside (paths) go into the log with control characters
// escaped, so that no request can write a line of its own.
std::string ForLog(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void ApiHandler(const KeyRing& keys, http::Request& req, http::Response& res) {
  res.Set("Content-Type", "application/json");
  if (!keys.Accepts(BasicAuthUser(req.Get("Authorization")))) {
    res.status = 401;
    res.body = std::string(kInvalidKeyBody);
    return;
  }
  if (req.method != "POST") return;
  std::string body, why;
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
  const std::string rest = req.path.substr(std::string_view("/static/").size());
  res.Set("Content-Type", MediaTypeOf(rest));
  AssetResult file = Asset("data/static/" + rest);
  if (!file.ok()) {
    zv::log::Line(ForLog(file.error));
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
  for (const auto& d : digests_) matched |= CRYPTO_memcmp(d.data(), probe.data(), d.size()) == 0 ? 1u : 0u;
  return matched != 0;
}

std::string BasicAuthUser(std::string_view authorization) {
  constexpr std::string_view kPrefix = "Basic ";
  if (!EqualFoldPrefix(authorization, kPrefix)) return {};
  auto decoded = zv::helpers::DecodeBase64(authorization.substr(kPrefix.size()));
  if (!decoded) return {};
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return {};
  return decoded->substr(0, colon);
}

Config LoadConfig(const std::string& path) {
  Config config;
  std::string text;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    zv::log::Line("open " + path + ": " + std::strerror(errno));
  } else {
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) zv::log::Line("read " + path + ": " + std::strerror(errno));
    else text = ss.str();
  }
  if (auto err = json::Decode(text, config)) zv::log::Line(*err);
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
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(last.substr(dot));
  if (auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  return {};
}

std::string ParamTypesJson() {
  std::map<std::string, std::string> kinds;  // sorted by byte order
  auto add = [&](const auto& fields) {
    for (const auto& f : fields) kinds[std::string(f.name)] = f.kind;
  };
  add(zv::shipping::Params::JsonFields());
  add(zv::shipping::Package::JsonFields());
  add(zv::shipping::CustomsLine::JsonFields());
  rapidjson::StringBuffer buf;
  rapidjson::Writer<rapidjson::StringBuffer> w(buf);
  w.StartObject();
  for (const auto& [name, kind] : kinds) {
    w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    w.String(kind.data(), static_cast<rapidjson::SizeType>(kind.size()));
  }
  w.EndObject();
  return std::string(buf.GetString(), buf.GetSize());
}

void RegisterRoutes(http::Mux& mux, const KeyRing& keys, bool explorer) {
  auto api = [&keys](http::Request& req, http::Response& res) { ApiHandler(keys, req, res); };
  mux.Handle("/static/", StaticHandler);
  mux.Handle("/api/v1/", api);
  mux.Handle("/api/v1", api);
  mux.Handle("/api/v1/health/", HealthHandler);
  mux.Handle("/api/v1/health", HealthHandler);
  mux.Handle("/paramTypes/", ParamTypesHandler);
  if (explorer) mux.Handle("/", HomeHandler(keys));
}

std::string ExecutableFolder() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return {};
  return buf.substr(0, slash + 1);
}

int RunServer(const Options& options, const std::string& folder) {
  zv::log::ToFile(folder + "log.log");  // when it cannot be opened, nothing is logged
  const Config config = LoadConfig(folder + "config.json");
  const KeyRing keys(config.AuthorizedKeys);

  http::Mux mux;
  RegisterRoutes(mux, keys, options.Explorer);

  std::cout << "Starting Zolverastone server on port " << options.Port << "\nCtrl + C to close\n" << std::flush;

  http::Limits limits;
  // After a burst, hand the memory its requests freed back to the system.
  limits.when_idle = [] { ::malloc_trim(0); };
  const std::string err = http::ListenAndServe(options.Port, mux.AsHandler(), limits);
  const std::string line = "ListenAndServe:  " + err;
  zv::log::Line(line);
  std::cerr << line << "\n" << std::flush;
  return 1;
}

}  // namespace zv::front
