/*
 * Copies a TrackResponse into nested records: shipments, their packages, and each package's
 * activities and messages. Decode checks the root and walks down the levels, leaving addresses,
 * delivery details and activities to the small readers above it. Codes, dates and weights stay as
 * text, so their meaning is left to the code that uses the records.
 */
#include "ups/service/tracking/tracking.h"

#include "ups/ups.h"

namespace zv::ups::tracking {

namespace {

// Shared by activity locations and shipment addresses. It expects the Address element itself, so
// callers step down to it first.
Address ReadAddress(const xml::Node& n) {
  Address a;
  for (const xml::Node& l : n.Children("AddressLine")) a.AddressLines.push_back(l.Text());
  a.City = n.Text("City");
  a.StateProvinceCode = n.Text("StateProvinceCode");
  a.PostalCode = n.Text("PostalCode");
  a.CountryCode = n.Text("CountryCode");
  return a;
}

// Takes the parent because delivery details occur both on the shipment and on each package; Decode
// calls it for either level and keeps the two lists apart.
std::vector<DeliveryDetail> ReadDeliveryDetails(const xml::Node& parent) {
  std::vector<DeliveryDetail> out;
  for (const xml::Node& d : parent.Children("DeliveryDetail"))
    out.push_back({d.Text("Type/Code"), d.Text("Type/Description"), d.Text("Date")});
  return out;
}

Activity ReadActivity(const xml::Node& n) {
  Activity a;
  // The signer's name belongs to the location, not to the activity itself, and is therefore read
  // from here.
  xml::Node loc = n.Child("ActivityLocation");
  a.LocationAddress = ReadAddress(loc.Child("Address"));
  a.LocationCode = loc.Text("Code");
  a.LocationDescription = loc.Text("Description");
  a.SignedForByName = loc.Text("SignedForByName");
  a.StatusType = n.Text("Status/Type");
  a.StatusCode = n.Text("Status/Code");
  a.StatusDescription = n.Text("Status/Description");
  a.Date = n.Text("Date");
  a.Time = n.Text("Time");
  for (const xml::Node& d : n.Children("Document")) a.Documents.push_back({d.Text("Type/Code"), d.Text("Content")});
  return a;
}

}  // namespace

// After the root check nothing makes this fail: an answer without shipments gives an empty list.
std::optional<TrackResponse> TrackResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "TrackResponse", kTrackNS, error)) return std::nullopt;
  TrackResponse r;
  for (const xml::Node& s : root.Children("Shipment")) {
    Shipment sh;
    sh.InquiryNumber = s.Text("InquiryNumber/Value");
    sh.DeliveryDetails = ReadDeliveryDetails(s);
    for (const xml::Node& p : s.Children("Package")) {
      Package pkg;
      pkg.TrackingNumber = p.Text("TrackingNumber");
      pkg.DeliveryDetails = ReadDeliveryDetails(p);
      for (const xml::Node& a : p.Children("Activity")) pkg.Activities.push_back(ReadActivity(a));
      for (const xml::Node& m : p.Children("Message")) pkg.Messages.push_back({m.Text("Code"), m.Text("Description")});
      sh.Packages.push_back(std::move(pkg));
    }
    for (const xml::Node& a : s.Children("ShipmentAddress"))
      sh.ShipmentAddresses.push_back({a.Text("Type/Code"), ReadAddress(a.Child("Address"))});
    sh.Weight = s.Text("ShipmentWeight/Weight");
    sh.WeightUnit = s.Text("ShipmentWeight/UnitOfMeasurement/Code");
    sh.ServiceCode = s.Text("Service/Code");
    sh.ServiceDescription = s.Text("Service/Description");
    for (const xml::Node& ref : s.Children("ReferenceNumber")) sh.ReferenceNumbers.push_back({ref.Text("Code"), ref.Text("Value")});
    sh.PickupDate = s.Text("PickupDate");
    // The record is moved away here, so all its fields have to be filled before this line.
    r.Shipments.push_back(std::move(sh));
  }
  return r;
}

}  // namespace zv::ups::tracking
