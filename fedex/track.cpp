// Tracking with the signature proof-of-delivery letter (Track Service v10):
// the track call and the letter call run at the same time.
#include <future>
#include <mutex>

#include "fedex/carrier.h"
#include "helpers/log.h"

namespace zv::fedex {

namespace {

// Shared by both request builders, so the track and letter requests are made with the same header
// option.
HeaderOptions TrackHeader() {
  HeaderOptions o;
  o.AlwaysWriteCredential = true;
  return o;
}

// Addr1 and Addr2 are written only when the matching street line exists, and lines after the
// second are dropped. The other four fields are overwritten even with empty text. The caller
// therefore clears the target first.
void SetPlace(shipping::Destination& out, const tracking::Address& a, bool street_lines) {
  if (street_lines) {
    if (a.StreetLines.size() > 0) out.Addr1 = a.StreetLines[0];
    if (a.StreetLines.size() > 1) out.Addr2 = a.StreetLines[1];
  }
  out.City = a.City;
  out.State = a.StateOrProvinceCode;
  out.PostalCode = a.PostalCode;
  out.Country = a.CountryCode;
}

// The transactions of one Track call: both tasks append, under the lock.
class TransactionLog {
 public:
  // Entries stand in the order the exchanges finish, so the letter's transaction may come before
  // the track call's.
  void Append(const shipping::Transaction& t) {
    std::lock_guard<std::mutex> lock(mu_);
    list_.push_back(t);
  }
  // Moves the list out, so it is meant to be called once, after both tasks have appended.
  json::List<shipping::Transaction> Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::move(list_);
  }

 private:
  std::mutex mu_;
  json::List<shipping::Transaction> list_;
};

// The letter exchange: its transaction goes to the log whatever the outcome;
// the letter text, or "" when the call failed (logged, never reported).
std::string GetProofOfDelivery(const shipping::Params& p, TransactionLog& log) {
  auto call = CallService<tracking::SignatureProofOfDeliveryLetterReply>(
      kTrackService, tracking::kRetrieveSignatureProofOfDeliveryLetter, p, BuildProofOfDeliveryRequest(p));
  log.Append(call.Ex.Transaction);
  if (!call.Ex.ok()) {
    log::Line("fedex proof of delivery: " + *call.Ex.Error);
    return {};
  }
  return call.Reply->Letter;
}

}  // namespace

xml::Element BuildTrackRequest(const shipping::Params& p) {
  xml::Element req = NewRequest(kTrackService, "TrackRequest", p, TrackHeader());
  req.Child("SelectionDetails")
      .Child("PackageIdentifier")
      .Opt("Type", p.ReferenceType)
      .Opt("Value", p.TrackingNumber);
  req.Leaf("ProcessingOptions", "INCLUDE_DETAILED_SCANS");
  return req;
}

xml::Element BuildProofOfDeliveryRequest(const shipping::Params& p) {
  xml::Element req = NewRequest(kTrackService, "SignatureProofOfDeliveryLetterRequest", p, TrackHeader());
  req.Child("QualifiedTrackingNumber").Opt("TrackingNumber", p.TrackingNumber).Opt("AccountNumber", p.AccountNumber);
  req.Leaf("LetterFormat", "PDF");
  return req;
}

// Packages, reference numbers and errors add up over the details, while the shipment-level fields
// are overwritten by each one. With details A and B the response has two packages, but ShipmentId,
// origin, weight and service are those of B.
shipping::TrackResponse MapTrackReply(const tracking::TrackReply& reply, const std::string& letter_text) {
  shipping::TrackResponse out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kAsReceived);
  if (reply.CompletedTrackDetails.empty()) {
    if (out.Errors.empty()) out.Errors.push_back(NothingFoundEntry(reply));
    return out;
  }

  // A copy of its own, because the loop empties it. Two packages with one event each both carry
  // the letter; if the first package has two events, its second activity and the whole second
  // package get none.
  std::string letter = letter_text;
  for (const tracking::TrackDetail& d : reply.CompletedTrackDetails.front().TrackDetails) {
    shipping::TrackingPackage pkg;
    pkg.TrackingNumber = d.TrackingNumber;
    for (size_t i = 0; i < d.Events.size(); ++i) {
      const tracking::Event& e = d.Events[i];
      shipping::Activity a;
      a.Description = e.EventDescription;
      a.Location.City = e.Address.City;
      a.Location.State = e.Address.StateOrProvinceCode;
      a.Location.PostalCode = e.Address.PostalCode;
      a.Location.Country = e.Address.CountryCode;
      a.Time = e.Timestamp;
      a.StatusCode = e.EventType;
      a.StatusDescription = e.EventDescription;
      if (!e.StatusExceptionDescription.empty()) a.StatusDescription += " - " + e.StatusExceptionDescription;
      // The signer belongs to the detail, not to an event, so it is shown once, on the first
      // activity.
      if (i == 0) a.Signatory = d.DeliverySignatureName;
      // The letter goes on the first activity; from any second activity on
      // it is dropped for the rest of the reply.
      if (i > 0) letter.clear();
      a.ProofOfDelivery = letter;
      pkg.Activity.push_back(std::move(a));
    }
    out.Packages.push_back(std::move(pkg));

    out.ShipmentId = d.TrackingNumber;
    // Emptied first, since SetPlace would otherwise leave an earlier detail's street lines
    // standing when this address has none.
    out.Origin = {};
    // The city alone decides which address is used, and the two are never mixed: an origin with a
    // postal code but no city gives way to the shipper's address as a whole.
    if (d.OriginLocationAddress.City.empty())
      SetPlace(out.Origin, d.ShipperAddress, true);
    else
      SetPlace(out.Origin, d.OriginLocationAddress, true);
    out.Destination = {};
    SetPlace(out.Destination, d.DestinationAddress, false);
    out.EstimatedDelivery = d.EstimatedDeliveryTimestamp;
    out.DeliveredTime = d.ActualDeliveryTimestamp;
    out.Weight.Amount = d.WeightValue;
    out.Weight.Unit = d.WeightUnits;
    out.Dimensions.Length = d.Length;
    out.Dimensions.Width = d.Width;
    out.Dimensions.Height = d.Height;
    out.Dimensions.Unit = d.DimensionsUnits;
    out.Service.Code = d.ServiceType;
    out.Service.Description = d.ServiceDescription;
    out.DeliveryDetail.LocationType = d.DeliveryLocationType;
    out.DeliveryDetail.LocationDesc = d.DeliveryLocationDescription;
    out.DeliveryDetail.DeliveryAttempts = d.DeliveryAttempts;
    for (const tracking::PackageIdentifier& id : d.OtherIdentifiers) out.ReferenceNumbers.push_back({id.Type, id.Value});
    AppendNotificationErrors(out.Errors, d.Notification, NotificationRule::kAsReceived);
  }
  // A detail without events still makes a package, so this entry is for a reply with no details
  // and no notification entries.
  if (out.Packages.empty() && out.Errors.empty()) out.Errors.push_back(NothingFoundEntry(reply));
  return out;
}

// Runs the track call on this thread and the letter call on another, then joins them. Only the
// track call decides success; a failed letter just leaves the proof of delivery empty. The
// defaults must be applied before the copy is made, since the letter task reads that copy.
shipping::OpResult Carrier::Track() {
  ApplyRequestDefaults(request_.Params);
  const shipping::Params p = request_.Params;  // only read from here on, by both tasks

  TransactionLog log;
  // The task holds references to p and log. Both are declared before the future, whose destructor
  // waits for a task started by std::async, so they outlive the task on every way out.
  std::future<std::string> letter = std::async(std::launch::async, [&p, &log] { return GetProofOfDelivery(p, log); });
  std::optional<Outcome<tracking::TrackReply>> track;
  std::string failure;
  // An exception is kept as text instead of leaving the function, so the letter is still collected
  // and the transactions still reach the answer. The optional then stays empty.
  try {
    track = CallService<tracking::TrackReply>(kTrackService, tracking::kTrack, p, BuildTrackRequest(p));
    log.Append(track->Ex.Transaction);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The letter exchange ends at the latest when its carrier has been silent
  // for the idle limit; it then gives the empty letter.
  std::string letter_text;
  // get() waits for the task and rethrows what it threw. It has to come before Take(), or the
  // letter's transaction could be missing from the answer.
  try {
    letter_text = letter.get();
  } catch (const std::exception& e) {
    log::Line(std::string("fedex proof of delivery: ") + e.what());
  }

  shipping::OpResult r;
  r.Response.Transactions = log.Take();
  // The empty optional is tested first because both later uses dereference it. The message comes
  // from the exchange's error, or from the caught exception when there is no outcome at all.
  if (!track || !track->Ex.ok()) {
    const std::string message = track ? *track->Ex.Error : failure;
    shipping::TrackResponse out;
    out.Errors.push_back(ErrorEntry(message));
    r.Response.Data = std::move(out);
    r.Err = message;
    return r;
  }
  r.Response.Data = MapTrackReply(*track->Reply, letter_text);
  return r;
}

}  // namespace zv::fedex
