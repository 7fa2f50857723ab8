/*
 * Completes a request's empty credential and proxy fields from settings named after the carrier; a
 * new request is a blank one sent through the same step, so a value the caller set wins on both
 * paths.
 */
#include "shipping/request.h"

#include <cctype>
#include <charconv>

#include "shipping/env.h"

namespace zv::shipping {

std::string EnvCarrierName(const std::string& carrier) {
  std::string name;
  name.reserve(carrier.size());
  for (char c : carrier) {
    unsigned char l = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    char u = static_cast<char>(std::toupper(l));
    name += (u == '-') ? '_' : u;
  }
  return name;
}

namespace {
void FillText(std::string& field, const std::string& var) {
  if (field.empty()) field = env::Get(var);
}
}  // namespace

Request SetEnvVars(const std::string& carrier, Request request) {
  // Carrier "my-post" gives the prefix ZV_MY_POST, so its key is looked up as ZV_MY_POST_KEY.
  const std::string prefix = "ZV_" + EnvCarrierName(carrier);
  Params& p = request.Params;
  FillText(p.AccountNumber, prefix + "_ACCOUNT_NUMBER");
  FillText(p.MeterNumber, prefix + "_METER_NUMBER");
  FillText(p.Username, prefix + "_USERNAME");
  FillText(p.Password, prefix + "_PASSWORD");
  FillText(p.License, prefix + "_LICENSE");
  FillText(p.Key, prefix + "_KEY");
  FillText(p.ProxyHost, prefix + "_PROXY_HOST");
  if (p.ProxyPort == 0) {
    std::string v = env::Get(prefix + "_PROXY_PORT");
    const char* b = v.data();
    const char* e = v.data() + v.size();
    if (b != e && *b == '+') ++b;
    int64_t port = 0;
    auto r = std::from_chars(b, e, port);
    // The whole text must be a positive number: "+8080" gives 8080 once the sign is skipped, while
    // "8080x", "-1" and an overflowing value leave the port 0.
    if (!v.empty() && r.ec == std::errc() && r.ptr == e && port > 0) p.ProxyPort = port;
  }
  return request;
}

Request NewRequest(const std::string& carrier) { return SetEnvVars(carrier, Request{}); }

}  // namespace zv::shipping
