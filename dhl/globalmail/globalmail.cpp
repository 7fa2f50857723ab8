// What both DHL Global Mail operations share: URLs, masking, the token.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cctype>

#include "dhl/globalmail/carrier.h"
#include "helpers/log.h"
#include "shipping/env.h"
#include "transport/http.h"
#include "transport/mask.h"
#include "transport/url.h"

namespace zv::dhl::globalmail {

namespace {

std::string Endpoint(const std::string& path_and_query) {
  return transport::EndpointURL("dhl-globalmail", false,
                                std::string(kDefaultHost) + "/" + std::string(kVersion) + path_and_query);
}

}  // namespace

std::string EscapeComponent(std::string_view text) { return transport::PathEscape(text); }

std::string TokenURL(const shipping::Params& p) {
  return Endpoint("/auth/access_token?username=" + EscapeComponent(p.Username) +
                  "&password=" + EscapeComponent(p.Password));
}

std::string LabelURL(const shipping::Params& p, const std::string& token) {
  return Endpoint("/label/US/" + EscapeComponent(p.AccountNumber) + "/" + EscapeComponent(p.ImageType) +
                  ".xml?access_token=" + EscapeComponent(token) + "&client_id=" + EscapeComponent(p.Key));
}

std::string TrackingURL(const shipping::Params& p, const std::string& token) {
  return Endpoint("/mailitems/track?number=" + EscapeComponent(p.TrackingNumber) +
                  "&access_token=" + EscapeComponent(token) + "&client_id=" + EscapeComponent(p.Key));
}

std::string MaskURL(std::string_view url) {
  std::string out = transport::MaskQueryValue(url, "access_token");
  out = transport::MaskQueryValue(out, "client_id");
  return transport::MaskQueryValue(out, "password");
}

// A transport error text with the URL, where it is quoted, masked.
std::string MaskedError(const std::string& error, const std::string& url) {
  std::string out = error;
  const std::string masked = MaskURL(url);
  for (size_t at = out.find(url); !url.empty() && at != std::string::npos; at = out.find(url, at + masked.size())) {
    out.replace(at, url.size(), masked);
  }
  return out;
}

std::optional<AuthResponse> DecodeAuthResponse(std::string_view body, std::string* error) {
  rapidjson::Document d;
  d.Parse(body.data(), body.size());
  if (d.HasParseError()) {
    *error = rapidjson::GetParseError_En(d.GetParseError());
    return std::nullopt;
  }
  AuthResponse r;
  if (!d.IsObject()) return r;
  auto str = [](const rapidjson::Value& o, const char* key) -> std::string {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
  };
  auto integer = [](const rapidjson::Value& o, const char* key) -> int64_t {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : 0;
  };
  if (auto m = d.FindMember("meta"); m != d.MemberEnd() && m->value.IsObject()) {
    r.meta.code = integer(m->value, "code");
    r.meta.timestamp = str(m->value, "timestamp");
  }
  if (auto m = d.FindMember("data"); m != d.MemberEnd() && m->value.IsObject()) {
    r.data.access_token = str(m->value, "access_token");
    r.data.exipres_in = integer(m->value, "exipres_in");
    r.data.scope = str(m->value, "scope");
  }
  return r;
}

std::optional<AuthResponse> Carrier::auth() const {
  transport::HttpRequest req;
  req.Method = "GET";
  req.URL = TokenURL(request_.Params);
  req.Replayable = true;
  req.CarriesCredentials = true;
  auto resp = transport::Exchange(req);
  if (!resp.ok() && resp.StatusCode == 0) {
    log::Line("access token request failed: " + MaskedError(resp.Error, req.URL));
    return std::nullopt;
  }
  if (!resp.ok()) log::Line("access token answer incomplete: " + MaskedError(resp.Error, req.URL));
  std::string error;
  auto answer = DecodeAuthResponse(resp.Body, &error);
  if (!answer) {
    log::Line("access token answer is not JSON: " + error);
    return std::nullopt;
  }
  if (!answer->data.access_token.empty()) shipping::env::Set(std::string(kTokenVariable), answer->data.access_token);
  return answer;
}

std::string Carrier::Token(bool log_fetch) const {
  std::string token = shipping::env::Get(std::string(kTokenVariable));
  if (!token.empty()) return token;
  if (log_fetch) log::Line("getting access token");
  auth();
  return shipping::env::Get(std::string(kTokenVariable));
}

}  // namespace zv::dhl::globalmail
