#pragma once
// The Close Service v5: the ground close with its manifest document and the
// SmartPost close, the requests built from the parameters and the replies as
// far as the adapter reads them. Pure: the close date comes in as text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fedex/fedex.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::fedex::closer {

// Port operations of the service (ClosePortType) the adapter calls.
inline constexpr std::string_view kGroundCloseWithDocuments = "GroundCloseWithDocuments";
inline constexpr std::string_view kSmartPostClose = "SmartPostClose";

// The SmartPost close runs when a hub is named.
bool IsSmartPost(const shipping::Params& params);
// "carrier_code" empty becomes "FXSP".
void ApplySmartPostDefaults(shipping::Params& params);

// GroundCloseWithDocumentsRequest: `close_date` (YYYY-MM-DD, the local
// date) and the MANIFEST document asked for in PDF.
xml::Element BuildGroundCloseWithDocumentsRequest(const shipping::Params& params, std::string_view close_date);
// SmartPostCloseRequest: the hub ("smart_post_hub_id") and the pick-up
// carrier ("carrier_code").
xml::Element BuildSmartPostCloseRequest(const shipping::Params& params);

// A close document: Type, ImageType (when the carrier names one) and the
// Image of every Parts entry.
struct CloseDocument {
  std::string Type;
  std::string ImageType;
  std::vector<std::string> Parts;
};

// GroundCloseDocumentsReply.
struct GroundCloseDocumentsReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::vector<CloseDocument> CloseDocuments;

  static std::optional<GroundCloseDocumentsReply> Decode(const xml::Node& root, std::string* error);
};

// SmartPostCloseReply: its notifications.
struct SmartPostCloseReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;

  static std::optional<SmartPostCloseReply> Decode(const xml::Node& root, std::string* error);
};

inline constexpr std::string_view kNoManifest = "the carrier sent no manifest";

// Notification entries by the default rule; one Document per close
// document with parts (the manifest is text unless the carrier names its
// image type). Without a document: an answer that holds nothing adds an
// entry followed by the "may have acted" text (as the SmartPost close does),
// a refusing severity without a notification an entry naming it, and an
// answer that refuses nothing the entry kNoManifest.
shipping::CreateManifestResponse MapGroundCloseReply(const GroundCloseDocumentsReply& reply);
// Every notification an entry, "SUCCESS" included; no documents. An answer
// that holds nothing adds an entry followed by the "may have acted" text, a
// refusing severity without a notification an entry naming it.
shipping::CreateManifestResponse MapSmartPostCloseReply(const SmartPostCloseReply& reply);

}  // namespace zv::fedex::closer
