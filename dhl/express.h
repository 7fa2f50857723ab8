#pragma once
// DHL Express (XML-PI): one XML document posted per operation, one back.
// Pure builders (clock and randomness passed in), the shared exchange with
// the recorded transaction (Password masked), and pure answer readers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "helpers/helpers.h"
#include "shipping/carrier.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/http.h"
#include "xml/xml.h"

namespace zv::dhl {

// The namespace of the XML-PI request and answer documents.
inline constexpr std::string_view kNamespace = "http://www.dhl.com";

// Everything a builder would otherwise take from the clock or the random
// generator.
struct Moment {
  helpers::ZonedTime Now;   // local time and zone offset
  std::string Reference;    // 19 letters for the message reference
  static Moment Current();  // ZonedTime::Now() and RandStr(19)
};

// RFC 3339 with up to nine fraction digits (trailing zeros dropped, none
// when zero) and the zone as ±hh:mm, or Z for UTC.
std::string FormatMessageTime(const helpers::ZonedTime& t);
// True for a complete RFC 3339 date-time (the form MessageTime is read in).
bool IsRFC3339(std::string_view text);

// The ServiceHeader every request carries.
xml::Element ServiceHeader(const shipping::Params& p, const Moment& m);

// Request builders. Each first writes the operation's defaults into `p`
// (the adapter's own copy of the request).
xml::Element BuildQuoteRequest(shipping::Params& p, const Moment& m);
xml::Element BuildCapabilityRequest(shipping::Params& p, const Moment& m);
xml::Element BuildShipmentRequest(shipping::Params& p, const Moment& m);
xml::Element BuildTrackingRequest(const shipping::Params& p, const Moment& m);

// The endpoint: ZV_DHL_HOST / ZV_DHL_TEST_HOST replace the carrier's hosts.
std::string EndpointAddress(bool debug_mode);

// The outcome of one exchange.
struct CallResult {
  std::string Error;  // transport failure
  bool Sent = false;  // the request went out (the carrier may have read it)
  int64_t Status = 0;  // the HTTP status of an answer read whole
  std::string Body;
  // Password masked, status 0, duration 0; on a transport failure the part
  // of the answer that arrived.
  shipping::Transaction Transaction;
  bool ok() const { return Error.empty(); }
};

// Serialises `request` compactly and posts it as text/xml.
CallResult Post(const xml::Element& request, bool debug_mode);

// Parses an answer: fails on an empty body, text that is not well-formed
// XML and any document that is not an XML-PI answer or error answer (their
// root elements are all named "...Response"), such as an HTML page or a
// SOAP fault sent by a server or proxy in front of the service.
std::optional<xml::Document> ParseAnswer(std::string_view body, std::string* error);

// The first Response/ServiceHeader/MessageTime of an answer that is not an
// RFC 3339 date-time, as a message naming it; empty when all read.
std::string UnreadableMessageTime(const xml::Document& doc);

// The carrier's error answer (any root name): one entry per
// Response/Status/Condition with a code, in answer order, appended to
// `errors`. With `check_times`, fails when a MessageTime does not read
// (UnreadableMessageTime).
bool ReadErrorAnswer(const xml::Document& doc, shipping::List<shipping::Error>& errors, std::string* error,
                     bool check_times = true);

// Answer readers: the operation's record from a parsed answer, the error
// entries already read passed in and kept first. nullopt with a message
// when a number does not read.
std::optional<shipping::Rates> ParseQuoteAnswer(const xml::Document& doc, shipping::List<shipping::Error> errors,
                                               std::string* error);
std::optional<shipping::TimeInTransitResponse> ParseCapabilityAnswer(const xml::Document& doc,
                                                                    shipping::List<shipping::Error> errors,
                                                                    std::string* error);
// A booking answer never fails to decode: fields the mapping does not need
// (MessageTime, the pieces' PieceID and Weight) that do not read add an
// entry naming them, and the air waybill and label are kept. The charges
// of a booked air waybill are its ShippingCharge; absent or unreadable,
// they are 0 with the shared no-charge entry. The carrier's refusal (its
// error conditions, no air waybill) answered with a 5xx `status` says after
// its last condition that the carrier may have booked it all the same.
std::optional<shipping::Shipment> ParseShipmentAnswer(const xml::Document& doc,
                                                     shipping::List<shipping::Error> errors, std::string* error,
                                                     int64_t status = 200);
// `awb` is the number asked for: of several AWBInfo the one carrying it is
// read, else the first.
std::optional<shipping::TrackResponse> ParseTrackingAnswer(const xml::Document& doc,
                                                          shipping::List<shipping::Error> errors,
                                                          std::string_view awb, std::string* error);

// One operation: the exchange, the transaction kept, the error answer read
// first, then `parse(doc, errors, &message)` for the operation's record.
// Transport and decoding failures are returned as the error (Data null).
// `check_times` false leaves an unreadable MessageTime to `parse`. A
// `booking` records a failed exchange too (with what arrived), and a failure
// after the request went out says the carrier may have acted on it.
template <class Parse>
shipping::OpResult Run(const xml::Element& request, bool debug_mode, Parse parse, bool check_times = true,
                       bool booking = false) {
  shipping::OpResult result;
  CallResult call = Post(request, debug_mode);
  if (!call.ok()) {
    if (booking && call.Sent) result.Response.Transactions.push_back(call.Transaction);
    result.Err = booking ? transport::ChangeFailure(call.Error, call.Sent) : call.Error;
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  auto fail = [&](const std::string& why) { return transport::ChangeFailure(why, booking); };
  std::string why;
  auto doc = ParseAnswer(call.Body, &why);
  shipping::List<shipping::Error> errors;
  if (!doc || !ReadErrorAnswer(*doc, errors, &why, check_times)) {
    result.Err = fail(why);
    return result;
  }
  // A reader that takes the HTTP status is given it.
  auto record = [&] {
    if constexpr (std::is_invocable_v<Parse, const xml::Document&, shipping::List<shipping::Error>, std::string*,
                                      int64_t>)
      return parse(*doc, std::move(errors), &why, call.Status);
    else
      return parse(*doc, std::move(errors), &why);
  }();
  if (!record) {
    result.Err = fail(why);
    return result;
  }
  result.Response.Data = std::move(*record);
  return result;
}

// A delivery time as "YYYY-MM-DD PThhHmmM" (UTC); nullopt when it does not
// read in that layout.
std::optional<int64_t> ReadDeliveryTime(std::string_view text);
// "Tue April 11 by 11:59 pm" for seconds since 1970 (UTC).
std::string FormatEta(int64_t seconds);

}  // namespace zv::dhl
