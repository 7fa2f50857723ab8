// Time in transit (Validation Availability And Commitment Service v4).
#include <chrono>
#include <cstdio>

#include "fedex/carrier.h"

namespace zv::fedex {

namespace {

// Sunday comes first because c_encoding() numbers it 0. Months count from 1, hence the subtraction
// of 1 where kMonths is indexed.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Seconds from 1970-01-01 to 0001-01-01, both UTC: the instant of a date
// that does not read.
constexpr int64_t kZeroInstant = -62135596800;

}  // namespace

xml::Element BuildServiceAvailabilityRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  xml::Element req = NewRequest(kTransitService, "ServiceAvailabilityRequest", p);
  req.Child("Origin").Opt("PostalCode", p.ShipCode).Opt("CountryCode", p.ShipCountry);
  req.Child("Destination").Opt("PostalCode", p.ToCode).Opt("CountryCode", p.ToCountry);
  // The date goes out as given; the carrier judges it.
  req.Leaf("ShipDate", p.PickupDate.empty() ? now.Date() : p.PickupDate);
  req.Leaf("CarrierCode", "FDXE");
  req.Leaf("Packaging", p.PackagingType.empty() ? std::string("YOUR_PACKAGING") : p.PackagingType);
  return req;
}

// Each option gives one service, even when its delivery date does not read, so the caller still
// sees that the service is offered.
shipping::TimeInTransitResponse MapServiceAvailabilityReply(const transit::ServiceAvailabilityReply& reply) {
  shipping::TimeInTransitResponse out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  for (const transit::ServiceAvailabilityOption& o : reply.Options) {
    shipping::TimeInTransit t;
    t.Desc = ServiceDescription(o.Service);
    t.ServiceCode = o.Service;
    t.IsGuaranteed = false;
    // The time of day is cut off, so Eta is midnight UTC of the delivery day. A date read as
    // 2026-12-28 UTC gives 1798416000 and the text "Mon December 28".
    if (auto d = ParseDate(o.DeliveryDate)) {
      const auto day = std::chrono::floor<std::chrono::days>(d->time);
      t.Eta = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
      const std::chrono::year_month_day ymd{day};
      const std::chrono::weekday wd{day};
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %s %u", kWeekdays[wd.c_encoding()],
                    kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<unsigned>(ymd.day()));
      t.FormattedEta = buf;
    } else {
      // Both fields name the same day: 0001-01-01 is a Monday in the Gregorian calendar carried
      // backwards. Change them together.
      t.Eta = kZeroInstant;
      t.FormattedEta = "Mon January 1";
    }
    out.Services.push_back(std::move(t));
  }
  // Added only when there is neither a service nor an error entry; a notification already listed
  // explains the empty result by itself.
  if (out.Services.empty() && out.Errors.empty()) out.Errors.push_back(NothingFoundEntry(reply));
  return out;
}

shipping::OpResult Carrier::TimeInTransit() {
  const shipping::Params p = request_.Params;
  auto call = CallService<transit::ServiceAvailabilityReply>(
      kTransitService, transit::kServiceAvailability, p, BuildServiceAvailabilityRequest(p, helpers::ZonedTime::Now()));
  // Must come before the mapping, which dereferences Reply and relies on a successful exchange.
  if (!call.Ex.ok()) return Failed<shipping::TimeInTransitResponse>(call.Ex);
  return Answer(call.Ex, MapServiceAvailabilityReply(*call.Reply));
}

}  // namespace zv::fedex
