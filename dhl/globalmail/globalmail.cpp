// What both DHL Global Mail operations share: URLs, masking, the tokens.
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <cctype>
#include <list>
#include <mutex>
#include <unordered_map>

#include "dhl/globalmail/carrier.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "shipping/env.h"
#include "shipping/request.h"
#include "transport/http.h"
#include "transport/mask.h"
#include "transport/url.h"

namespace zv::dhl::globalmail {

namespace {

// The argument must start with its own slash, as it is joined straight onto the version: "/label"
// gives ".../v1/label". TokenKey passes an empty string to get the base address alone.
std::string Endpoint(const std::string& path_and_query) {
  return transport::EndpointURL("dhl-globalmail", false,
                                std::string(kDefaultHost) + "/" + std::string(kVersion) + path_and_query);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High nibble first and two digits per byte, so byte 0x0a becomes "0a" and a SHA-256 digest
    // gives 64 characters.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// The tokens of every credential set seen, behind one lock; at most
// kMaxTokens, the oldest stored dropped first.
class TokenStore {
 public:
  // Hands out a copy, so the caller's token stays usable after the lock is released and the entry
  // is dropped. A lookup does not renew the key's age.
  std::optional<std::string> Find(const std::string& key) {
    std::lock_guard lock(mu_);
    auto it = tokens_.find(key);
    if (it == tokens_.end()) return std::nullopt;
    return it->second.token;
  }
  void Store(const std::string& key, const std::string& token) {
    std::lock_guard lock(mu_);
    auto it = tokens_.find(key);
    if (it != tokens_.end()) {
      it->second.token = token;
      // Splicing moves the key's node to the newest end without invalidating the iterator kept in
      // `age`, so a replaced token counts as newly stored.
      order_.splice(order_.end(), order_, it->second.age);
      return;
    }
    // The list node has to exist first, because the map entry stores an iterator to it.
    order_.push_back(key);
    tokens_.emplace(key, Entry{token, std::prev(order_.end())});
    while (tokens_.size() > kMaxTokens) {
      // The map entry goes before the list node, since front() is the key being looked up. Both
      // containers must hold the same keys.
      tokens_.erase(order_.front());
      order_.pop_front();
    }
  }
  // Drops the token of `key` when it is still `token` (a concurrent request
  // may have stored a fresh one already).
  void Drop(const std::string& key, const std::string& token) {
    std::lock_guard lock(mu_);
    auto it = tokens_.find(key);
    if (it == tokens_.end() || it->second.token != token) return;
    // `age` lives inside the map entry, so the list node is erased while that entry still exists.
    order_.erase(it->second.age);
    tokens_.erase(it);
  }
  void Clear() {
    std::lock_guard lock(mu_);
    tokens_.clear();
    order_.clear();
  }

 private:
  struct Entry {
    std::string token;
    // This key's node in order_. List iterators stay valid while other nodes come and go.
    std::list<std::string>::iterator age;
  };
  std::mutex mu_;
  std::unordered_map<std::string, Entry> tokens_;
  std::list<std::string> order_;  // keys, oldest stored first
};

// One store for the whole process, built on first use, so separate Carrier objects share their
// tokens.
TokenStore& Tokens() {
  static TokenStore store;
  return store;
}

// One field of a key, length first, so that no two credential sets join to
// the same key.
void AddField(std::string& key, std::string_view field) {
  // "ab" then "c" gives "2:ab1:c", while "a" then "bc" gives "1:a2:bc"; plain joining would make
  // both "abc".
  key += std::to_string(field.size());
  key += ':';
  key += field;
}

// The request carries the credentials the environment gives by default.
bool DefaultCredentials(const shipping::Params& p) {
  const shipping::Params defaults = shipping::NewRequest("dhl-globalmail").Params;
  return p.Username == defaults.Username && p.Password == defaults.Password && p.Key == defaults.Key;
}

bool Refused(int64_t status) { return status == 401 || status == 403; }

}  // namespace

// The host is part of the key, so a token obtained from one host is not sent to another after the
// setting changes. The digest keeps a request with a different password from picking up this
// token.
std::string TokenKey(const shipping::Params& p) {
  std::string key;
  AddField(key, Endpoint(""));
  AddField(key, p.Username);
  AddField(key, p.Key);
  AddField(key, Sha256Hex(p.Password));
  return key;
}

void ForgetTokensForTest() { Tokens().Clear(); }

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
  // The search resumes after the inserted text. When nothing in the URL needs masking, the
  // replacement equals the URL, and searching from `at` again would never end. An empty URL would
  // match everywhere, so it is excluded.
  for (size_t at = out.find(url); !url.empty() && at != std::string::npos; at = out.find(url, at + masked.size())) {
    out.replace(at, url.size(), masked);
  }
  return out;
}

// Only text that does not parse gives nullopt. JSON that is not an object, or a field that is
// absent or of another type, leaves the default, so callers must check for an empty token.
std::optional<AuthResponse> DecodeAuthResponse(std::string_view body, std::string* error) {
  rapidjson::Document d;
  if (auto failure = json::Parse(body, d)) {
    *error = *failure;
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

// The return value is the decoded answer whatever its status, so having one does not mean that a
// token was stored.
std::optional<AuthResponse> Carrier::auth() const {
  transport::HttpRequest req;
  req.Method = "GET";
  req.URL = TokenURL(request_.Params);
  req.Replayable = true;
  req.CarriesCredentials = true;
  auto resp = transport::Exchange(req);
  // Status 0 means there is no answer to decode. With a status, decoding goes on, but a broken-off
  // answer cannot pass the `fetched` test below.
  if (!resp.ok() && resp.StatusCode == 0) {
    // The token URL carries the password in its query, so the error text is masked before it is
    // logged.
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
  // Only a complete, successful answer's token is kept.
  const bool fetched = resp.ok() && resp.StatusCode >= 200 && resp.StatusCode <= 299;
  if (fetched && !answer->data.access_token.empty())
    Tokens().Store(TokenKey(request_.Params), answer->data.access_token);
  return answer;
}

// A kept token wins over the preset, so once a refused preset has been replaced, later calls use
// the fresh token. The preset itself is never put in the store; a refusal passes it by because
// that branch goes straight to the fetch.
std::string Carrier::Token(bool log_fetch, const std::string& refused) const {
  const shipping::Params& p = request_.Params;
  if (!refused.empty()) {
    Tokens().Drop(TokenKey(p), refused);
  } else {
    if (auto kept = Tokens().Find(TokenKey(p))) return *kept;
    if (DefaultCredentials(p)) {
      std::string preset = shipping::env::Get(std::string(kTokenVariable));
      if (!preset.empty()) return preset;
    }
  }
  if (log_fetch) log::Line("getting access token");
  auth();
  // Reads the store rather than auth()'s result, which may hold a token from an answer that was
  // not accepted. If this fetch fails, a token stored meanwhile by a concurrent request is still
  // found.
  return Tokens().Find(TokenKey(p)).value_or(std::string());
}

transport::HttpResponse Carrier::SendWithToken(transport::HttpRequest req,
                                               const std::function<std::string(const std::string&)>& url_for,
                                               bool log_fetch, const std::string& what,
                                               shipping::OpResult& out) const {
  std::string token = Token(log_fetch);
  for (int attempt = 0;; ++attempt) {
    // The token is part of the URL, so the URL is rebuilt for each attempt.
    req.URL = url_for(token);
    auto resp = transport::Exchange(req);
    // Masked here once, so the log lines and the returned Error both carry the masked text.
    if (!resp.ok()) resp.Error = MaskedError(resp.Error, req.URL);
    auto record = [&] {
      shipping::Transaction t;
      t.Request = req.Body;
      t.Response = resp.ok() ? resp.Body : resp.PartialBody;
      t.URL = MaskURL(req.URL);
      t.Duration = resp.HeadersDuration.count();
      out.Response.Transactions.push_back(std::move(t));
    };
    // No status arrived, so there is no refusal to react to and the request is not sent again.
    if (!resp.ok() && resp.StatusCode == 0) {
      log::Line(what + " request failed: " + resp.Error);
      if (resp.RequestSent) record();  // the carrier may have read it
      return resp;
    }
    if (!resp.ok()) log::Line(what + " answer incomplete: " + resp.Error);
    record();

    // At most two sends: a 401 on attempt 0 leads to a fresh token and attempt 1, whose answer is
    // returned even if it is another 401. Other statuses return at once, so a label POST answered
    // with 500 is not repeated.
    if (attempt > 0 || !Refused(resp.StatusCode)) return resp;
    std::string fresh = Token(log_fetch, token);
    // Without a new token a second attempt is pointless, so the caller gets the refusal itself.
    if (fresh.empty()) return resp;
    token = std::move(fresh);
  }
}

}  // namespace zv::dhl::globalmail
