/*
 * Writes the request for one page of Quantum View events and reads the answer into records that
 * can be flattened into one event list. Parse turns the text into a document and hands its root to
 * Decode, which collects errors, files and the bookmark for the next request. SimplifyEvents then
 * appends a page to a list the caller owns, so pages have to be passed in the order wanted there.
 * ResumeWith and PageNotRead word the messages for a run that stops between pages.
 */
#include "ups/service/subscription/subscription.h"

namespace zv::ups::subscription {

xml::Element BuildQuantumViewRequest(const shipping::Params& p, std::string_view bookmark) {
  xml::Element req("QuantumViewRequest");
  req.Attr("xml:lang", "en-US");
  req.Child("Request").Leaf("RequestAction", "QVEvents");
  req.Opt("Bookmark", bookmark);
  xml::Element& sub = req.Child("SubscriptionRequest");
  // BeginDate decides about the whole range: an EndDate given without it is not sent.
  if (!p.BeginDate.empty()) {
    xml::Element& range = sub.Child("DateTimeRange");
    range.Leaf("BeginDateTime", p.BeginDate);
    range.Opt("EndDateTime", p.EndDate);
  }
  sub.Leaf("Name", p.SubscriptionName);
  return req;
}

namespace {

// Adds one entry per element even if its Value is empty, so positions in the list match those in
// the file.
std::vector<std::string> Values(const xml::Node& parent, std::string_view name) {
  std::vector<std::string> out;
  for (const xml::Node& n : parent.Children(name)) out.push_back(n.Text("Value"));
  return out;
}

SubscriptionFile ReadFile(const xml::Node& file) {
  SubscriptionFile f;
  for (const xml::Node& n : file.Children("Delivery")) {
    FileRecord r;
    r.RecordType = "Delivery";
    r.ShipperNumber = n.Text("ShipperNumber");
    r.TrackingNumber = n.Text("TrackingNumber");
    r.ShipmentReferences = Values(n, "ShipmentReferenceNumber");
    r.PackageReferences = Values(n, "PackageReferenceNumber");
    f.Delivery.push_back(std::move(r));
  }
  // Manifest records keep the shipper, tracking number and recipient in nested elements, and their
  // references under plain ReferenceNumber, so the paths of the other kinds cannot be reused here.
  for (const xml::Node& n : file.Children("Manifest")) {
    FileRecord r;
    r.RecordType = "Manifest";
    r.ShipperNumber = n.Text("Shipper/ShipperNumber");
    r.ShipperName = n.Text("Shipper/Name");
    r.TrackingNumber = n.Text("Package/TrackingNumber");
    r.ToName = n.Text("ShipTo/Address/ConsigneeName");
    r.PickupDate = n.Text("PickupDate");
    r.ServiceCode = n.Text("Service/Code");
    r.ShipmentReferences = Values(n, "ReferenceNumber");
    f.Manifest.push_back(std::move(r));
  }
  for (const xml::Node& n : file.Children("Origin")) {
    FileRecord r;
    r.RecordType = "Origin";
    r.ShipperNumber = n.Text("ShipperNumber");
    r.TrackingNumber = n.Text("TrackingNumber");
    r.ShipmentReferences = Values(n, "ShipmentReferenceNumber");
    f.Origin.push_back(std::move(r));
  }
  for (const xml::Node& n : file.Children("Generic")) {
    FileRecord r;
    r.RecordType = "Generic";
    r.ShipperNumber = n.Text("ShipperNumber");
    r.ServiceCode = n.Text("Service/Code");
    r.TrackingNumber = n.Text("TrackingNumber");
    r.ShipmentReferences = Values(n, "ShipmentReferenceNumber");
    r.PackageReferences = Values(n, "PackageReferenceNumber");
    f.Generic.push_back(std::move(r));
  }
  return f;
}

shipping::Event ToEvent(const FileRecord& r) {
  shipping::Event e;
  e.RecordType = r.RecordType;
  e.ShipperNumber = r.ShipperNumber;
  e.ShipperName = r.ShipperName;
  e.TrackingNumber = r.TrackingNumber;
  e.ToName = r.ToName;
  e.PickupDate = r.PickupDate;
  e.Service = r.ServiceCode;
  // The event has numbered fields instead of lists; these pointers let the loops fill them by
  // index. Of five references the first three are kept, and with one the second and third fields
  // stay empty.
  std::string* shipment_refs[] = {&e.ShipmentReferenceValue1, &e.ShipmentReferenceValue2, &e.ShipmentReferenceValue3};
  std::string* package_refs[] = {&e.PkgReferenceValue1, &e.PkgReferenceValue2, &e.PkgReferenceValue3};
  for (size_t i = 0; i < 3 && i < r.ShipmentReferences.size(); ++i) *shipment_refs[i] = r.ShipmentReferences[i];
  for (size_t i = 0; i < 3 && i < r.PackageReferences.size(); ++i) *package_refs[i] = r.PackageReferences[i];
  return e;
}

}  // namespace

// Compares the local name, so a namespace prefix on the root does no harm. Errors reported inside
// the answer do not make this fail; they are returned in Errors next to the files.
std::optional<QuantumViewResponse> QuantumViewResponse::Decode(const xml::Node& root, std::string* error) {
  if (root.LocalName() != "QuantumViewResponse") {
    if (error) *error = "expected <QuantumViewResponse> but have <" + root.Name() + ">";
    return std::nullopt;
  }
  QuantumViewResponse r;
  for (const xml::Node& e : root.Child("Response").Children("Error"))
    r.Errors.push_back({e.Text("ErrorSeverity"), e.Text("ErrorCode"), e.Text("ErrorDescription")});
  for (const xml::Node& sub : root.Child("QuantumViewEvents").Children("SubscriptionEvents"))
    for (const xml::Node& file : sub.Children("SubscriptionFile")) r.Files.push_back(ReadFile(file));
  r.Bookmark = root.Text("Bookmark");
  return r;
}

// `error` is filled by whichever step fails, the XML parser or Decode. The response holds its own
// strings and so outlives the document parsed here.
std::optional<QuantumViewResponse> QuantumViewResponse::Parse(std::string_view text, std::string* error) {
  auto doc = xml::Document::Parse(text, error);
  if (!doc) return std::nullopt;
  return Decode(doc->Root(), error);
}

std::string ResumeWith(std::string text, std::string_view bookmark) {
  if (!bookmark.empty()) text.append("; resume with bookmark ").append(bookmark);
  return text;
}

// Page 3 with error "timeout" and bookmark "B" gives "page 3 could not be read: timeout; resume
// with bookmark B". It has to be the bookmark that fetched this page, or the caller would resume
// at the wrong place.
std::string PageNotRead(int page, std::string_view error, std::string_view bookmark) {
  return ResumeWith("page " + std::to_string(page) + " could not be read: " + std::string(error), bookmark);
}

void SimplifyEvents(const QuantumViewResponse& page, shipping::Events& events) {
  for (const SubscriptionFile& f : page.Files) {
    // The list holds pointers, so the record vectors are not copied, and its order sets the order
    // of events within a file.
    for (const auto* group : {&f.Delivery, &f.Manifest, &f.Origin, &f.Generic})
      for (const FileRecord& r : *group) events.Events.push_back(ToEvent(r));
  }
  // The severity is not carried over: an entry is typed "Error" whatever the answer gave.
  for (const ResponseError& e : page.Errors) events.Errors.push_back({e.Code, e.Description, "Error"});
}

}  // namespace zv::ups::subscription
