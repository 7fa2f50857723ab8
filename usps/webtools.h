#pragma once
// The USPS Web Tools exchange shared by the "usps" and "usps-evs" adapters:
// endpoints by API, the user id, the request body, one POST, the recorded
// transaction with the user id masked, and the reading of answers and of
// the carrier's <Error> documents.
#include <optional>
#include <string>
#include <string_view>

#include "shipping/records.h"
#include "shipping/request.h"
#include "transport/mask.h"
#include "transport/url.h"
#include "xml/xml.h"

namespace zv::usps {

// The three endpoints. Each is a setting (see EndpointAddress).
enum class Endpoint {
  kProduction,  // rates, addresses, tracking, service standards
  kSecure,      // labels, and SCAN / eVS outside debug mode
  kStaging,     // SCAN / eVS in debug mode, eVS international labels
};

// The endpoint an API posts to.
Endpoint EndpointFor(std::string_view api, bool debug_mode);

// The full address posted to, path "/ShippingAPI.dll" included. Settings:
// production ZV_USPS_HOST; secure ZV_USPS_SECURE_HOST, else ZV_USPS_HOST
// when that is set; staging ZV_USPS_TEST_HOST. Unset, the carrier's public
// https hosts are used.
std::string EndpointAddress(Endpoint endpoint);

// The user id of the address, rate, tracking and service-standard calls:
// `username`, or "CHANGEME" when it is empty.
std::string UserID(const shipping::Params& p);

// application/x-www-form-urlencoded serialisation of one value (WHATWG).
using transport::FormEncode;
// The request body: "API=<api>&XML=<document, form-encoded>".
std::string FormBody(std::string_view api, std::string_view document);

// One request document, rendered twice from the same record: as sent and
// with the user id masked (for the transaction).
struct WireRequest {
  std::string API;
  std::string Document;
  std::string MaskedDocument;
};

// Renders a request record that has a `UserID` member and `ToXML()`.
template <class Record>
WireRequest Render(std::string api, const Record& record) {
  WireRequest w;
  w.API = std::move(api);
  w.Document = record.ToXML().Compact();
  Record masked = record;
  if (!masked.UserID.empty()) masked.UserID = std::string(transport::kMask);
  w.MaskedDocument = masked.ToXML().Compact();
  return w;
}

// The outcome of one call.
struct CallResult {
  // Empty when an answer was read; otherwise the transport's failure text.
  std::string Error;
  std::string Body;
  // Request masked, status code 0. On a failure it is made only when the
  // request went out (Sent), with the part of the answer that arrived.
  shipping::Transaction Transaction;
  // The request was written to the carrier: on a failure the carrier may
  // have acted on it.
  bool Sent = false;
  // The HTTP status of the answer read (0 when none was). The mapping of an
  // answer does not depend on it, but a carrier error that came with a 5xx
  // status leaves open whether a change was made (AddRefusals).
  int64_t Status = 0;
  bool ok() const { return Error.empty(); }
  // The failure as an operation that books or cancels reports it: Error,
  // followed by transport::kMayHaveActed when the request went out.
  std::string ChangeError() const;
};

// Posts one request to `url`. `timed` false records duration 0.
CallResult Post(const WireRequest& request, const std::string& url, bool timed = true);

// A carrier error record: <Number> and <Description> of an element.
struct USPSError {
  std::string Number;
  std::string Description;
};

// Parses an answer. Fails on text that is not well-formed XML, on an empty
// text, and on an HTML page (document element "html"), which no Web Tools
// API answers but servers and proxies in front of them do.
std::optional<xml::Document> ParseAnswer(std::string_view body, std::string* error);

// The answer read as a carrier error, from its document element whatever
// its name: an <Error> document fills both texts, a normal answer neither.
std::optional<USPSError> ReadUSPSError(std::string_view body, std::string* error);
// The <Number> and <Description> children of an element.
USPSError ReadErrorElement(const xml::Node& n);

// The inline error entry: Code = Number, Description = Description, no type.
shipping::Error InlineError(const USPSError& e);

// The text of an answer whose document element is `got` where `expected`
// was asked for: "the answer's document element is <got>, not <expected>".
std::string ForeignRoot(std::string_view got, std::string_view expected);

// The error reader of the label calls: when the answer reads as a carrier
// error with a Number, appends one entry of type "Error"; otherwise (also
// when the answer cannot be read) does nothing.
void AddErrors(std::string_view body, shipping::List<shipping::Error>& errors);

// ---- Label answers (the label and cancellation calls of both adapters) ----

// Parses an answer as ParseAnswer does and requires its document element to
// carry exactly `root`; the message names the element expected and the one
// received.
std::optional<xml::Document> ParseAnswerAs(std::string_view body, std::string_view root, std::string* error);

// Errors nested in an answer: every <Error> child of the document element
// (when that element is not itself the <Error>) with a Number gives one
// entry of type "Error". Nothing when the answer cannot be read.
void AddNestedErrors(std::string_view body, shipping::List<shipping::Error>& errors);

// The carrier's refusals in the answer to a call that books or cancels: its
// error document (AddErrors), then the errors nested in the answer
// (AddNestedErrors). A refusal that came with a 5xx status (a server or
// gateway failing on the way) states nothing of whether the carrier acted:
// the last one's text is followed by transport::kMayHaveActed
// (transport::RefusalFailure).
void AddRefusals(std::string_view body, int64_t status, shipping::List<shipping::Error>& errors);

// The entry of an answer that could not be read as the record expected: the
// reader's message, empty code and type.
shipping::Error ReadFailure(std::string message);

// The same for an answer to a call that books or cancels: the message
// followed by transport::kMayHaveActed, since an answer that cannot be read
// or holds no result does not tell whether the carrier acted.
shipping::Error UnconfirmedFailure(std::string_view message);

// What a label answer carries.
struct LabelAnswer {
  std::string TrackingNumber;
  std::string Label;  // as received
  double Charges = 0;
  // The element of a charge the answer left out, which leaves the charges
  // unknown; empty when every part of them came.
  std::string AbsentCharge;
};

// The entry beside a tracking number that came without its label.
inline constexpr std::string_view kNoLabel = shipping::kSentNoLabel;

// The media type of a label printed as `image_type`: ConvertLabelTypeToMIME,
// and "image/tiff" for TIF / TIFF, which the carrier also prints.
std::string LabelMediaType(std::string_view image_type);

// Puts a label answer into the shipment: Charges, TrackingNumber and
// ShipmentId = the tracking number, and one package with the label as
// standard Base64 (blanks and line breaks the carrier put in are dropped)
// and the media type of `image_type`. Charges of which a part is absent
// (AbsentCharge) are 0 with shipping::NoChargeEntry ("the label"). A label
// that is not Base64 is left out
// of the package with an entry saying so; a tracking number without a label
// keeps its package with the entry kNoLabel. An answer with neither a
// tracking number nor a label gives no package, and when the shipment holds
// no entry yet (no refusal of the carrier) an unconfirmed one is added: no
// answer without a label passes for a label.
void AddLabel(const LabelAnswer& answer, std::string_view image_type, shipping::Shipment& into);

}  // namespace zv::usps
