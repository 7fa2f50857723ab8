#pragma once
// The adapter of carrier key "dhl-globalmail": DHL Global Mail's REST API.
// A GET yields an access token, a POST creates one label (XML), a GET asks
// for tracking. Access tokens are kept in memory for the life of the
// process, one per credential set (see TokenKey).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/http.h"
#include "xml/xml.h"

namespace zv::dhl::globalmail {

// A token given by the operator (the bare token text) for the environment's
// default credentials (ZV_DHL_GLOBALMAIL_USERNAME, _PASSWORD, _KEY); read,
// never written.
inline constexpr std::string_view kTokenVariable = "ZV_DHL_GLOBALMAIL_TOKEN";
// At most this many credential sets keep a token; the oldest stored goes first.
inline constexpr size_t kMaxTokens = 1000;
// Default API host (setting ZV_DHL_GLOBALMAIL_HOST); there is no test host.
inline constexpr std::string_view kDefaultHost = "https://api.dhlglobalmail.com";
inline constexpr std::string_view kVersion = "v1";

// Percent-encoding of one query value or one path segment (everything but
// the unreserved characters A-Z a-z 0-9 - . _ ~ is escaped).
std::string EscapeComponent(std::string_view text);

// The three URLs (host setting applied, values escaped).
std::string TokenURL(const shipping::Params& p);
std::string LabelURL(const shipping::Params& p, const std::string& token);
std::string TrackingURL(const shipping::Params& p, const std::string& token);
// The URL with the access_token, client_id and password values masked.
std::string MaskURL(std::string_view url);
// A transport error text with the URL, where it quotes it, masked.
std::string MaskedError(const std::string& error, const std::string& url);

// The defaults SubmitShipment writes into its copy of the request.
void ApplyDefaults(shipping::Params* p);
// <EncodeRequest> with one Mpu from the first package (defaults applied).
// `ship_date` is YYYYMMDD; the package and batch ids are given by the caller.
xml::Element BuildEncodeRequest(const shipping::Params& p, const std::string& ship_date,
                                const std::string& package_id, const std::string& batch_ref);

// Maps a label answer (of that HTTP status). An answer that is not XML gives
// an empty Shipment and the decoder's message. The carrier's errors with no
// label answered with a 5xx status say after the last that the carrier may
// have made the label all the same.
std::pair<shipping::Shipment, std::optional<std::string>> ParseResp(std::string_view body, int64_t status = 200);

// The token answer (JSON); only data.access_token is used.
struct AuthResponse {
  struct Meta {
    int64_t code = 0;
    std::string timestamp;
  } meta;
  struct Data {
    std::string access_token;
    int64_t exipres_in = 0;
    std::string scope;
  } data;
};
std::optional<AuthResponse> DecodeAuthResponse(std::string_view body, std::string* error);

// What a token belongs to: the API host, the user name, the client key and a
// SHA-256 digest of the password (the password itself is never kept).
std::string TokenKey(const shipping::Params& p);
// Forgets every token kept so far.
void ForgetTokensForTest();

class Carrier : public shipping::Carrier {
  ZV_CARRIER_OPERATIONS
 public:
  // Fetches a token with the request's user name and password and keeps it
  // for the request's credential set when a complete 2xx answer holds one;
  // failures are logged.
  std::optional<AuthResponse> auth() const;

 private:
  // The token of the request's credential set: the one kept, else the
  // operator's preset token for the default credentials, else a fresh one
  // (possibly empty). With `refused`, that token is dropped and a fresh one
  // fetched.
  std::string Token(bool log_fetch, const std::string& refused = {}) const;
  // Sends `req` to `url_for(token)` and records each answer as a
  // Transaction (with the request's body); a token the carrier refuses
  // (HTTP 401 or 403) is replaced by a fresh one and the request sent once
  // more. Returns the last answer; on a transport failure its Error (URL
  // masked) is set, the failure is logged with `what`, and the attempt is
  // recorded with the part of the answer that arrived when the request went
  // out.
  transport::HttpResponse SendWithToken(transport::HttpRequest req,
                                        const std::function<std::string(const std::string&)>& url_for,
                                        bool log_fetch, const std::string& what, shipping::OpResult& out) const;
  shipping::Request request_;
};

}  // namespace zv::dhl::globalmail
