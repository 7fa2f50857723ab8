/*
 * Builds the ground and SmartPost close requests and turns their replies into manifest responses.
 * IsSmartPost tells which of the two applies, and ApplySmartPostDefaults has to come before the
 * SmartPost request is built, since the builder reads the carrier code as it stands. Each reply
 * takes two steps: Decode copies the XML into a record or gives nullopt, and the matching Map
 * function turns that record into documents and error entries.
 */
#include "fedex/service/closer/closer.h"

#include "helpers/helpers.h"

namespace zv::fedex::closer {

bool IsSmartPost(const shipping::Params& p) { return !p.SmartPostHubID.empty(); }

void ApplySmartPostDefaults(shipping::Params& p) {
  if (p.CarrierCode.empty()) p.CarrierCode = "FXSP";
}

xml::Element BuildGroundCloseWithDocumentsRequest(const shipping::Params& p, std::string_view close_date) {
  xml::Element req = NewRequest(kCloseService, "GroundCloseWithDocumentsRequest", p);
  req.Leaf("CloseDate", close_date);
  xml::Element& docs = req.Child("CloseDocumentSpecification");
  docs.Leaf("CloseDocumentTypes", "MANIFEST");
  docs.Child("ManifestDetail").Child("Format").Leaf("ImageType", "PDF");
  return req;
}

xml::Element BuildSmartPostCloseRequest(const shipping::Params& p) {
  xml::Element req = NewRequest(kCloseService, "SmartPostCloseRequest", p);
  req.Opt("HubId", p.SmartPostHubID);
  req.Opt("PickUpCarrier", p.CarrierCode);
  return req;
}

// Only the check of the root can fail the decoding. Close documents without parts are kept here
// and left out later by MapGroundCloseReply.
std::optional<GroundCloseDocumentsReply> GroundCloseDocumentsReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "GroundCloseDocumentsReply", kCloseService, error)) return std::nullopt;
  GroundCloseDocumentsReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& d : root.Children("CloseDocuments")) {
    CloseDocument doc;
    doc.Type = d.Text("Type");
    doc.ImageType = d.Text("ImageType");
    for (const xml::Node& part : d.Children("Parts")) doc.Parts.push_back(part.Text("Image"));
    r.CloseDocuments.push_back(std::move(doc));
  }
  return r;
}

std::optional<SmartPostCloseReply> SmartPostCloseReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "SmartPostCloseReply", kCloseService, error)) return std::nullopt;
  SmartPostCloseReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  return r;
}

shipping::CreateManifestResponse MapGroundCloseReply(const GroundCloseDocumentsReply& reply) {
  shipping::CreateManifestResponse out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  for (const CloseDocument& d : reply.CloseDocuments) {
    // The front() below needs at least one part. A document skipped here also counts as no
    // manifest in the test after the loop.
    if (d.Parts.empty()) continue;
    shipping::Document doc;
    doc.Code = d.Type;
    doc.Type = d.ImageType.empty() ? std::string("text/plain") : helpers::ConvertLabelTypeToMIME(d.ImageType);
    doc.Media = d.Parts.front();
    out.Documents.push_back(std::move(doc));
  }
  // One manifest is enough to end here. Entries the notifications added above stay in Errors
  // beside it.
  if (!out.Documents.empty()) return out;
  const bool refused = IsRefusal(reply.HighestSeverity) || AnyRefusal(reply.Notifications);
  // The order matters: an answer that holds nothing refuses nothing either, so tested later it
  // would be reported as a mere missing manifest and lose the warning that the close may have
  // happened. A refusal explained by its own notification matches no branch and gets no second
  // entry.
  if (AnsweredNothing(reply))
    out.Errors.push_back(UnconfirmedEntry(kAnsweredNothing));
  else if (auto plain = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications))
    out.Errors.push_back(std::move(*plain));
  else if (!refused)
    out.Errors.push_back(ErrorEntry(std::string(kNoManifest)));
  return out;
}

// There is no document to judge by, so the outcome shows in Errors alone.
shipping::CreateManifestResponse MapSmartPostCloseReply(const SmartPostCloseReply& reply) {
  shipping::CreateManifestResponse out;
  AppendChangeReplyEntries(out.Errors, reply);
  return out;
}

}  // namespace zv::fedex::closer
