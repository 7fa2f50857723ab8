/*
 * Builds the requests that book or cancel a courier pickup and turns the replies into responses.
 * ApplyPickupDefaults comes before BuildCreatePickupRequest, because it rewrites the date and the
 * close time in the parameters into the form the request sends and the builder copies them
 * unchanged. A freight account number switches the booking to freight, both in the defaults and in
 * the request. Replies are first decoded into records, then mapped, and the mapping keeps a
 * refusal apart from an answer that leaves the outcome open.
 */
#include "fedex/service/pickup/pickup.h"

#include <chrono>
#include <cstdio>

namespace zv::fedex::pickup {

namespace {

// Empty text is refused, so a true result means at least one digit and nothing but ASCII digits.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects text that Digits has accepted and has no check for overflow. ReadClock passes two digits
// at a time, so the result stays within 0 to 99.
int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// "HHMM" with hour below 24 and minute below 60.
bool ReadClock(std::string_view s, int* h, int* m) {
  // The length is checked first so that both substr calls below stay in range.
  if (s.size() != 4 || !Digits(s)) return false;
  *h = Number(s.substr(0, 2));
  *m = Number(s.substr(2, 2));
  // The outputs are written even when the clock is refused: "2460" stores 24 and 60 and returns
  // false, so callers use them only after true.
  return *h < 24 && *m < 60;
}

}  // namespace

bool IsFreight(const shipping::Params& p) { return !p.FreightAccountNumber.empty(); }

// With an empty date the ready time is not used at all. With a date, both have to read: "20161212"
// with "800" comes back as "20161212", because the clock needs four digits.
std::string ReadyTimestamp(std::string_view date, std::string_view ready, const helpers::ZonedTime& now) {
  if (date.empty()) {
    helpers::ZonedTime t = helpers::GetNextBusinessDay(now);
    t.time = std::chrono::floor<std::chrono::seconds>(t.time);
    return FormatTimestamp(t);
  }
  int h = 0, m = 0;
  if (date.size() == 8 && Digits(date) && ReadClock(ready, &h, &m)) {
    const std::string iso =
        std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" + std::string(date.substr(6, 2));
    // Eight digits need not form a date. When ParseDate gives nothing, control falls through to
    // the return of the original text.
    if (auto day = ParseDate(iso)) {
      helpers::ZonedTime t = *day;
      t.time += std::chrono::hours(h) + std::chrono::minutes(m);
      return FormatTimestamp(t);
    }
  }
  return std::string(date);
}

// "1630" reads as 16 and 30 and gives "16:30:00". That result has eight characters, so passing it
// in again returns it unchanged.
std::string CompanyCloseTime(std::string_view close) {
  if (close.empty()) return "17:00:00";
  int h = 0, m = 0;
  if (!ReadClock(close, &h, &m)) return std::string(close);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:00", h, m);
  return buf;
}

// Rewrites the parameters in place. PickupDate holds the full timestamp afterwards and ReadyTime
// has been used up, so a ready time changed later no longer reaches the request. Weight is raised
// without regard to its unit: 0.4 becomes 1.
void ApplyPickupDefaults(shipping::Params& p, const helpers::ZonedTime& now) {
  if (p.PackageCount == 0) p.PackageCount = 1;
  if (p.PickupPackageLocation.empty()) p.PickupPackageLocation = "NONE";
  if (p.Weight < 1) p.Weight = 1;
  p.PickupDate = ReadyTimestamp(p.PickupDate, p.ReadyTime, now);
  p.CloseTime = CompanyCloseTime(p.CloseTime);
  if (IsFreight(p) && p.PackagingType.empty()) p.PackagingType = "PALLET";
}

namespace {

// Shared by both requests, so that booking and cancelling carry the same language settings and
// differ only in the transaction id.
HeaderOptions PickupHeader(std::string_view customer_transaction_id) {
  HeaderOptions o;
  o.LanguageCode = "EN";
  o.LocaleCode = "us";
  o.CustomerTransactionId = std::string(customer_transaction_id);
  return o;
}

void PickupContact(xml::Element& parent, std::string name, const shipping::Params& p) {
  parent.Child(std::move(name))
      .Opt("PersonName", p.PickupContactName)
      .Opt("CompanyName", p.PickupCompanyName)
      .Opt("PhoneNumber", p.PickupPhone);
}

// The same pickup contact is written as approver and as submitter. Each package becomes one line
// item, and without packages no LineItems are added.
void FreightPickupDetail(xml::Element& req, const shipping::Params& p) {
  xml::Element& f = req.Child("FreightPickupDetail");
  PickupContact(f, "ApprovedBy", p);
  f.Leaf("Payment", "SENDER");
  f.Leaf("Role", "SHIPPER");
  PickupContact(f, "SubmittedBy", p);
  int64_t sequence = 0;
  for (const shipping::Package& pkg : p.Packages) {
    xml::Element& item = f.Child("LineItems");
    item.Opt("Service", p.Service);
    // Incremented before use, so three packages are numbered 1, 2 and 3.
    item.Leaf("SequenceNumber", ++sequence);
    xml::Element& to = item.Child("Destination");
    StreetLines(to, p.ToAddr1, p.ToAddr2);
    PlaceTail(to, p.ToCity, p.ToState, p.ToCode, p.ToCountry);
    // A package without its own packaging takes the pickup's.
    item.Opt("Packaging", pkg.PackagingType.empty() ? p.PackagingType : pkg.PackagingType);
    item.Opt("Pieces", pkg.Pieces);
    item.Child("Weight").Opt("Units", p.WeightUnit).Opt("Value", pkg.Weight);
    item.Opt("TotalHandlingUnits", pkg.Pieces);
  }
}

}  // namespace

xml::Element BuildCreatePickupRequest(const shipping::Params& p, std::string_view customer_transaction_id) {
  // Decided once, so that the account type, the account number, the freight detail and the carrier
  // code below cannot disagree.
  const bool freight = IsFreight(p);
  xml::Element req = NewRequest(kPickupService, "CreatePickupRequest", p, PickupHeader(customer_transaction_id));
  xml::Element& account = req.Child("AssociatedAccountNumber");
  account.Leaf("Type", freight ? "FEDEX_FREIGHT" : "FEDEX_GROUND");
  account.Opt("AccountNumber", freight ? p.FreightAccountNumber : p.AccountNumber);
  xml::Element& origin = req.Child("OriginDetail");
  xml::Element& location = origin.Child("PickupLocation");
  location.Child("Contact")
      .Opt("PersonName", p.PickupContactName)
      .Opt("CompanyName", p.PickupCompanyName)
      .Opt("PhoneNumber", p.PickupPhone);
  xml::Element& address = location.Child("Address");
  StreetLines(address, p.PickupAddr1, p.PickupAddr2);
  PlaceTail(address, p.PickupCity, p.PickupState, p.PickupCode, p.PickupCountry);
  address.Opt("Residential", p.PickupResidential);
  origin.Opt("PackageLocation", p.PickupPackageLocation);
  origin.Opt("ReadyTimestamp", p.PickupDate);
  origin.Opt("CompanyCloseTime", p.CloseTime);
  if (freight) FreightPickupDetail(req, p);
  req.Leaf("PackageCount", p.PackageCount);
  req.Child("TotalWeight").Opt("Units", p.WeightUnit).Opt("Value", p.Weight);
  req.Leaf("CarrierCode", freight ? "FXFR" : "FDXG");
  // Marks a booking made in debug mode as a test in both free text fields.
  if (p.DebugMode) {
    req.Leaf("Remarks", kTestRemark);
    req.Leaf("CommodityDescription", kTestRemark);
  }
  return req;
}

xml::Element BuildCancelPickupRequest(const shipping::Params& p, std::string_view customer_transaction_id) {
  xml::Element req = NewRequest(kPickupService, "CancelPickupRequest", p, PickupHeader(customer_transaction_id));
  req.Leaf("CarrierCode", "FDXG");
  req.Opt("PickupConfirmationNumber", p.PickupID);
  return req;
}

std::optional<CreatePickupReply> CreatePickupReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "CreatePickupReply", kPickupService, error)) return std::nullopt;
  CreatePickupReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  r.PickupConfirmationNumber = root.Text("PickupConfirmationNumber");
  return r;
}

std::optional<CancelPickupReply> CancelPickupReply::Decode(const xml::Node& root, std::string* error) {
  if (!CheckReply(root, "CancelPickupReply", kPickupService, error)) return std::nullopt;
  CancelPickupReply r;
  r.HighestSeverity = root.Text("HighestSeverity");
  r.Notifications = ReadNotifications(root);
  return r;
}

shipping::PickupCreateResponse MapCreatePickupReply(const CreatePickupReply& reply) {
  shipping::PickupCreateResponse out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  out.PickupId = Trim(reply.PickupConfirmationNumber);
  // A confirmation number settles the matter even beside a refusing notification. Without one, a
  // refusing notification has already been handed to the error list above, so no further entry is
  // needed.
  if (!out.PickupId.empty() || AnyRefusal(reply.Notifications)) return out;
  // No confirmation number and no refusal: the pickup may still be booked.
  if (AnsweredNothing(reply))
    out.Errors.push_back(UnconfirmedEntry(kAnsweredNothing));
  else if (auto refused = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications))
    out.Errors.push_back(std::move(*refused));
  else if (!IsRefusal(reply.HighestSeverity))
    out.Errors.push_back(UnconfirmedEntry("the answer holds no pickup confirmation number"));
  return out;
}

shipping::PickupCancelResponse MapCancelPickupReply(const CancelPickupReply& reply) {
  shipping::PickupCancelResponse out;
  AppendNotificationErrors(out.Errors, reply.Notifications, NotificationRule::kDefault);
  // Canceled only on a reply that says so: a severity of success, note or
  // warning, and no notification that refuses.
  const std::string highest = Trim(reply.HighestSeverity);
  // A refusing notification outweighs the severity: WARNING together with an ERROR notification is
  // not canceled, and the function returns with no entry beyond those of the notifications.
  const bool refused = AnyRefusal(reply.Notifications);
  out.Canceled = !refused && (highest == "SUCCESS" || highest == "NOTE" || highest == "WARNING");
  if (out.Canceled || refused) return out;
  // Tested before the severity, since an answer that holds nothing would otherwise end in the last
  // branch as one that merely has no severity. In that last branch an empty severity gives "the
  // cancellation was not confirmed (no severity)", and any other is named in the brackets.
  if (AnsweredNothing(reply))
    out.Errors.push_back(UnconfirmedEntry(kAnsweredNothing));
  else if (auto plain = UnexplainedRefusal(reply.HighestSeverity, reply.Notifications))
    out.Errors.push_back(std::move(*plain));
  else if (!IsRefusal(highest))
    out.Errors.push_back(UnconfirmedEntry("the cancellation was not confirmed (" +
                                          (highest.empty() ? std::string("no severity") : "severity " + highest) +
                                          ")"));
  return out;
}

}  // namespace zv::fedex::pickup
