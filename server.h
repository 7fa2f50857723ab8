#pragma once
// Server mode: the configuration with its API keys, the routes and their
// handlers, and the start of the service.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"
#include "options.h"

namespace zv::front {

// The server configuration, read once from "config.json" at start.
struct Config {
  // The accepted API keys: the string entries of "authorized_keys" (key
  // matched without regard to case); any other entry is logged and ignored.
  std::vector<std::string> AuthorizedKeys;
};

// The fixed bodies of the health check and of a failed key check.
extern const std::string_view kHealthBody;
extern const std::string_view kInvalidKeyBody;

// The API keys, kept as digests and compared in constant time.
class KeyRing {
 public:
  explicit KeyRing(const std::vector<std::string>& keys);
  // True when name equals one of the keys, byte for byte and whole. Every key
  // is compared whatever the outcome, and no comparison depends on where the
  // texts first differ.
  bool Accepts(std::string_view name) const;

 private:
  std::vector<std::array<unsigned char, 32>> digests_;
};

// The user name of an Authorization header's "Basic" credentials: the text
// before the first ":" of the decoded credentials; "" when there are none,
// they do not decode or hold no ":".
std::string BasicAuthUser(std::string_view authorization);

// Reads "config.json" at path. Failures are logged (reading, then decoding);
// whatever could be decoded stays in force.
Config LoadConfig(const std::string& path);

// The media type for the extension of a path's last element, or "".
std::string MediaTypeOf(std::string_view path);

// The parameter-type listing: field name to kind word of Params, Package and
// CustomsLine, as one compact JSON object with sorted keys.
std::string ParamTypesJson();

// The routes of server mode; "/" only when explorer is true.
void RegisterRoutes(http::Mux& mux, const KeyRing& keys, bool explorer);

// The folder of the running executable, with a final "/", or "" when it
// cannot be determined.
std::string ExecutableFolder();

// Server mode: opens "log.log" and reads "config.json" in folder, registers
// the routes, prints the start message and serves. Returns the exit status
// when listening fails.
int RunServer(const Options& options, const std::string& folder);

}  // namespace zv::front
