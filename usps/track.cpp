/*
 * Asks the carrier about one tracking number and maps the answer to the general tracking records.
 * Track posts the request, then reads the same body twice: first for a carrier error, then for the
 * tracking data. MapTrackResponse joins both results, so carrier errors and missing data become
 * entries beside whatever was read, while a failed post or a failed first read ends the call
 * without data.
 */
#include "usps/carrier.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

// The summary and the detail events both pass through here, so they come out in the same form. The
// event text fills both Description and StatusDescription.
shipping::Activity ActivityOf(const domestic::TrackEvent& e) {
  shipping::Activity a;
  a.Description = e.Event;
  a.Location.City = e.EventCity;
  a.Location.State = e.EventState;
  a.Location.PostalCode = e.EventZIPCode;
  a.Location.Country = "US";
  a.Time = e.EventDate + " " + e.EventTime;
  a.StatusCode = e.EventCode;
  a.StatusDescription = e.Event;
  return a;
}

}  // namespace

domestic::TrackFieldRequest BuildTrackFieldRequest(const shipping::Params& p) {
  domestic::TrackFieldRequest r;
  r.UserID = UserID(p);
  r.TrackID = p.TrackingNumber;
  return r;
}

shipping::TrackResponse MapTrackResponse(const domestic::TrackResponse& answer, const USPSError& answer_error) {
  // A document of another kind tracks nothing (the reader leaves it unread).
  const bool foreign = !answer.Root.empty() && answer.Root != "TrackResponse" && answer.Root != "Error";
  const domestic::TrackInfo& info = answer.TrackInfo;
  shipping::TrackResponse out;
  out.ShipmentId = info.ID;
  out.Destination.City = info.DestinationCity;
  out.Destination.State = info.DestinationState;
  out.Destination.PostalCode = info.DestinationZip;
  out.Destination.Country = "US";
  out.Origin.City = info.OriginCity;
  out.Origin.State = info.OriginState;
  out.Origin.PostalCode = info.OriginZip;
  out.Origin.Country = "US";
  out.EstimatedDelivery = info.PredictedDeliveryDate;
  out.Service.Code = std::to_string(info.ServiceTypeCode);
  out.Service.Description = info.Service;

  const domestic::TrackEvent& summary = info.TrackSummary;
  // Any one of the two codes or the exact text counts as delivered. The delivery fields also need
  // at least one detail event: a summary with code "01" and no details leaves them empty, though
  // it still appears as an activity below.
  bool delivered = summary.EventCode == "01" || summary.EventCode == "I0" || summary.Event == "Delivered";
  if (!info.TrackDetail.empty() && delivered) {
    out.DeliveryDetail.Code = summary.EventCode;
    out.DeliveryDetail.Desc = info.StatusSummary;
    out.DeliveryDetail.Date = summary.EventDate;
    out.DeliveredTime = summary.EventDate + " " + summary.EventTime;
  }

  shipping::TrackingPackage pkg;
  pkg.TrackingNumber = info.ID;
  // The summary comes first and the details follow in the order of the answer, so a summary with
  // two details gives three activities. A summary without event text is skipped.
  if (!summary.Event.empty()) pkg.Activity.push_back(ActivityOf(summary));
  for (const auto& d : info.TrackDetail) pkg.Activity.push_back(ActivityOf(d));
  out.Packages.push_back(std::move(pkg));

  // An empty Number is taken as no error. The two sources are tested separately, so one answer can
  // add both entries.
  if (!answer_error.Number.empty()) out.Errors.push_back(InlineError(answer_error));
  if (info.Error && !info.Error->Number.empty()) out.Errors.push_back(InlineError(*info.Error));
  // The package stays, empty, when the answer tracks nothing; an entry
  // says why.
  if (foreign) out.Errors.push_back(ReadFailure(ForeignRoot(answer.Root, "TrackResponse")));
  else if (answer.Root == "TrackResponse" && !answer.HasTrackInfo)
    out.Errors.push_back(ReadFailure(std::string(kNoTrackingInformation)));
  return out;
}

shipping::OpResult Carrier::Track() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  CallResult call =
      Post(Render("TrackV2", BuildTrackFieldRequest(p)), EndpointAddress(EndpointFor("TrackV2", p.DebugMode)));
  if (!call.ok()) {
    result.Err = call.Error;
    result.Response.Error = call.Error;
    return result;
  }
  std::string why;
  // This has to succeed before mapping, since MapTrackResponse needs the error record it returns.
  auto answer_error = ReadUSPSError(call.Body, &why);
  if (!answer_error) {
    result.Err = why;
    return result;
  }
  // What was read before a failure is kept, and the failure is an entry.
  std::string unreadable;
  domestic::TrackResponse answer = domestic::ParseTrackResponse(call.Body, &unreadable);
  shipping::TrackResponse data = MapTrackResponse(answer, *answer_error);
  if (!unreadable.empty()) data.Errors.push_back(ReadFailure(unreadable));
  result.Response.Data = std::move(data);
  result.Response.Transactions.push_back(call.Transaction);
  return result;
}

}  // namespace zv::usps
