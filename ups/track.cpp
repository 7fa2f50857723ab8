// Tracking (Track v2.0).
#include "helpers/helpers.h"
#include "ups/carrier.h"

namespace zv::ups {

namespace {

// Overwrites all three fields, so when it is called repeatedly on one target the last call decides
// the result.
void SetDeliveryDetail(shipping::DeliveryDetail& out, const tracking::DeliveryDetail& d) {
  out.Code = d.Code;
  out.Desc = d.Description;
  out.Date = helpers::ConvertTimeToISO(d.Date, helpers::kLayoutDate);
}

// A later address of the same type replaces the earlier one, but for an
// address line it does not have.
void SetPlace(shipping::Destination& out, const tracking::Address& a) {
  // The size tests guard the indexing: an address may come with no lines at all. Lines after the
  // second are dropped.
  if (a.AddressLines.size() > 0) out.Addr1 = a.AddressLines[0];
  if (a.AddressLines.size() > 1) out.Addr2 = a.AddressLines[1];
  out.City = a.City;
  out.State = a.StateProvinceCode;
  out.PostalCode = a.PostalCode;
  out.Country = a.CountryCode;
}

}  // namespace

// Builds the tree without any network access; the customer context is passed in, so the same
// arguments give the same request.
xml::Element BuildTrackRequest(const shipping::Params& p, std::string_view customer_context) {
  xml::Element req("TrackRequest", Namespace(kTrackNS));
  xml::Element& request = CommonRequest(req);
  request.Leaf("RequestOption", "7");
  request.Leaf("SubVersion", "1607");
  request.Child("TransactionReference").Leaf("CustomerContext", customer_context);
  req.Opt("InquiryNumber", p.TrackingNumber);
  req.Leaf("TrackingOption", "01");
  req.Opt("ShipperNumber", p.AccountNumber);
  // ReferenceValue wins over ReferenceNumber when both are set. With neither, the element is left
  // out rather than sent empty.
  const std::string& reference = !p.ReferenceValue.empty() ? p.ReferenceValue : p.ReferenceNumber;
  if (!reference.empty()) req.Child("ReferenceNumber").Leaf("Value", reference);
  return req;
}

// Only the first shipment of the answer is mapped. An answer without shipments gives a default
// record with no error entry, and the early return keeps front() from being called on an empty
// vector.
shipping::TrackResponse MapTrackResponse(const tracking::TrackResponse& answer) {
  shipping::TrackResponse out;
  if (answer.Shipments.empty()) return out;
  const tracking::Shipment& s = answer.Shipments.front();

  out.ShipmentId = s.InquiryNumber;
  if (!s.DeliveryDetails.empty()) SetDeliveryDetail(out.DeliveryDetail, s.DeliveryDetails.front());
  for (const tracking::Package& pkg : s.Packages) {
    // A package's detail replaces the one taken from the shipment above. With several packages,
    // the last one that has a detail decides, since they share a single output field.
    if (!pkg.DeliveryDetails.empty()) SetDeliveryDetail(out.DeliveryDetail, pkg.DeliveryDetails.front());
    shipping::TrackingPackage tp;
    tp.TrackingNumber = pkg.TrackingNumber;
    for (const tracking::Activity& a : pkg.Activities) {
      shipping::Activity act;
      act.Location.City = a.LocationAddress.City;
      act.Location.State = a.LocationAddress.StateProvinceCode;
      act.Location.PostalCode = a.LocationAddress.PostalCode;
      act.Location.Country = a.LocationAddress.CountryCode;
      act.Location.Code = a.LocationCode;
      act.Location.Description = a.LocationDescription;
      // Date and time are joined without a separator, "20240305" and "093000" becoming
      // "20240305093000", and converted as one text.
      act.Time = helpers::ConvertTimeToISO(a.Date + a.Time, helpers::kLayoutDateTime);
      act.StatusCode = a.StatusCode;
      act.StatusDescription = a.StatusDescription;
      act.StatusType = a.StatusType;
      act.Signatory = a.SignedForByName;
      for (const tracking::Document& d : a.Documents) {
        shipping::Document doc;
        doc.Code = d.TypeCode;
        doc.Media = d.Content;
        // The MIME type is derived from the content as received, still in base64; no decoding
        // happens here.
        doc.Type = helpers::GetMimeType(d.Content);
        act.Documents.push_back(std::move(doc));
      }
      // This must run before act is moved into the list on the next line. DeliveredTime is shared
      // by all packages, so the last "D" activity in answer order sets it, whatever its time.
      if (a.StatusType == "D") out.DeliveredTime = act.Time;
      tp.Activity.push_back(std::move(act));
    }
    for (const tracking::Message& m : pkg.Messages) tp.Messages.push_back({m.Code, m.Description});
    out.Packages.push_back(std::move(tp));
  }
  for (const tracking::ShipmentAddress& a : s.ShipmentAddresses) {
    // Addresses with other type codes are skipped, leaving Origin and Destination as they were.
    if (a.TypeCode == "01")
      SetPlace(out.Origin, a.Addr);
    else if (a.TypeCode == "02")
      SetPlace(out.Destination, a.Addr);
  }
  // A blank or unreadable weight becomes 0 here and does not fail the whole answer.
  out.Weight.Amount = ReadAmountOrZeroText(s.Weight);
  out.Weight.Unit = s.WeightUnit;
  out.Service.Code = s.ServiceCode;
  out.Service.Description = s.ServiceDescription;
  for (const tracking::ReferenceNumber& r : s.ReferenceNumbers) out.ReferenceNumbers.push_back({r.Code, r.Value});
  out.PickupDate = helpers::ConvertTimeToISO(s.PickupDate, helpers::kLayoutDate);
  return out;
}

// Each call sends a newly made customer context. MapTrackResponse runs only when a reply was
// decoded; otherwise MapAnswer supplies a record with one error entry.
shipping::OpResult Carrier::Track() {
  const shipping::Params p = request_.Params;
  auto call = CallService<tracking::TrackResponse>(kTrackService, p, BuildTrackRequest(p, NewCustomerContext()));
  return MapAnswer(call, MapTrackResponse);
}

}  // namespace zv::ups
