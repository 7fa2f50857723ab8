#pragma once
// The exchange of the carrier's two XML services (Locator, QVEvents): the
// access prefix and the request document, each after an XML declaration
// line, posted as one text; one Transaction recorded with the access
// prefix's licence number and password masked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::xmlservice {

inline constexpr std::string_view kXMLDeclarationLine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
inline constexpr std::string_view kContentType = "text/xml; charset=utf-8";
inline constexpr std::string_view kLocatorPath = "/ups.app/xml/Locator";
inline constexpr std::string_view kQVEventsPath = "/ups.app/xml/QVEvents";

// Declaration line, access prefix, declaration line, the request (compact).
std::string BuildRequestText(std::string_view access_xml, const xml::Element& request);

struct Outcome {
  // Set when nothing was received (connection, TLS, a broken answer); no
  // transaction is recorded for it.
  std::optional<std::string> Error;
  shipping::Transaction Transaction;  // StatusCode 0, as every UPS exchange
  int64_t HTTPStatus = 0;             // kept for messages only
  std::string Body;
};

// Whether the carrier may be sent a request twice. A Locator search only
// reads; QVEvents marks the subscription files it hands out as read, so a
// request sent again may skip a page.
enum class Replay { kAllowed, kNever };

// POSTs the request to the service path on the production host, or the test
// host when "debug_mode" is set, through the environment's proxy settings.
// Replay::kAllowed may reuse a kept-alive connection (on which the transport
// sends a dropped request again); kNever goes on a fresh connection and is
// sent once.
Outcome Post(std::string_view path, const shipping::Params& params, const xml::Element& request, Replay replay);

// 2xx; also 0 (no status known).
bool IsSuccessStatus(int64_t status);

// A parse failure of an answer as one message, naming the HTTP status when
// it was not a success.
std::string UnreadableAnswer(std::string_view service, const Outcome& outcome, std::string_view why);

}  // namespace zv::ups::xmlservice
