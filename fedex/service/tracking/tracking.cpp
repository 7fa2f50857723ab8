/*
 * Turns the XML body of a track answer or of a signature letter answer into plain records. Each
 * Decode first lets CheckReply judge the root element, then copies the fields; the track reply is
 * walked down through CompletedTrackDetails to TrackDetails. Texts, timestamps included, are
 * copied unparsed. After the root check only a weight, dimension or attempt count can fail, and
 * one such failure gives up the whole reply.
 */
#include "fedex/service/tracking/tracking.h"

namespace zv::fedex::tracking {

namespace {

// Keeps the street lines in the order they are read, because SetPlace takes them by position as
// the first and second address line.
Address ReadAddress(const xml::Node& n) {
  Address a;
  for (const xml::Node& l : n.Children("StreetLines")) a.StreetLines.push_back(l.Text());
  a.City = n.Text("City");
  a.StateOrProvinceCode = n.Text("StateOrProvinceCode");
  a.PostalCode = n.Text("PostalCode");
  a.CountryCode = n.Text("CountryCode");
  return a;
}

// Fills the record in place and stops at the first number that gives no value, leaving later
// fields at their defaults. The caller drops the record on false, so a half-filled detail never
// gets out.
bool ReadTrackDetail(const xml::Node& n, TrackDetail* d, std::string* error) {
  d->Notification = ReadNotifications(n, "Notification");
  d->TrackingNumber = n.Text("TrackingNumber");
  d->ServiceType = n.Text("Service/Type");
  d->ServiceDescription = n.Text("Service/Description");
  d->WeightUnits = n.Text("PackageWeight/Units");
  auto w = ReadAmount(n.Path("PackageWeight/Value"), error);
  if (!w) return false;
  d->WeightValue = *w;
  xml::Node dims = n.Child("PackageDimensions");
  // The three sizes are stored only after all of them have been read, so they are set together or
  // not at all.
  auto l = ReadCount(dims.Child("Length"), error);
  if (!l) return false;
  auto wi = ReadCount(dims.Child("Width"), error);
  if (!wi) return false;
  auto h = ReadCount(dims.Child("Height"), error);
  if (!h) return false;
  d->Length = *l;
  d->Width = *wi;
  d->Height = *h;
  d->DimensionsUnits = dims.Text("Units");
  d->OriginLocationAddress = ReadAddress(n.Child("OriginLocationAddress"));
  d->ShipperAddress = ReadAddress(n.Child("ShipperAddress"));
  d->DestinationAddress = ReadAddress(n.Child("DestinationAddress"));
  d->EstimatedDeliveryTimestamp = n.Text("EstimatedDeliveryTimestamp");
  d->ActualDeliveryTimestamp = n.Text("ActualDeliveryTimestamp");
  d->DeliveryLocationType = n.Text("DeliveryLocationType");
  d->DeliveryLocationDescription = n.Text("DeliveryLocationDescription");
  d->DeliverySignatureName = n.Text("DeliverySignatureName");
  auto attempts = ReadCount(n.Child("DeliveryAttempts"), error);
  if (!attempts) return false;
  d->DeliveryAttempts = *attempts;
  for (const xml::Node& o : n.Children("OtherIdentifiers"))
    d->OtherIdentifiers.push_back({o.Text("PackageIdentifier/Type"), o.Text("PackageIdentifier/Value")});
  // Events keep their reply order. MapTrackReply puts the signer's name on the event at index 0,
  // so sorting or filtering here would move it.
  for (const xml::Node& e : n.Children("Events")) {
    Event ev;
    ev.Timestamp = e.Text("Timestamp");
    ev.EventType = e.Text("EventType");
    ev.EventDescription = e.Text("EventDescription");
    ev.StatusExceptionCode = e.Text("StatusExceptionCode");
    ev.StatusExceptionDescription = e.Text("StatusExceptionDescription");
    ev.Address = ReadAddress(e.Child("Address"));
    d->Events.push_back(std::move(ev));
  }
  return true;
}

}  // namespace

// The early return in the inner loop also discards details already read: if the second of three
// has an unreadable weight, the caller gets nullopt, not one detail.
std::optional<TrackReply> TrackReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "TrackReply", kTrackService, error)) return std::nullopt;
  TrackReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  for (const xml::Node& c : root.Children("CompletedTrackDetails")) {
    CompletedTrackDetail ctd;
    ctd.HighestSeverity = c.Text("HighestSeverity");
    ctd.Notifications = ReadNotifications(c);
    for (const xml::Node& t : c.Children("TrackDetails")) {
      TrackDetail d;
      if (!ReadTrackDetail(t, &d, error)) return std::nullopt;
      ctd.TrackDetails.push_back(std::move(d));
    }
    r.CompletedTrackDetails.push_back(std::move(ctd));
  }
  return r;
}

// The root check is the only way to fail here. Letter is neither decoded nor tested for content,
// so a returned record does not prove that a letter came.
std::optional<SignatureProofOfDeliveryLetterReply> SignatureProofOfDeliveryLetterReply::Decode(
    const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "SignatureProofOfDeliveryLetterReply", kTrackService, error)) return std::nullopt;
  SignatureProofOfDeliveryLetterReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  r.Letter = root.Text("Letter");
  return r;
}

}  // namespace zv::fedex::tracking
