#pragma once
// The Pickup Service v13: booking (ground or freight) and cancelling a
// courier pickup, the requests built from the parameters and the replies as
// far as the adapter reads them. Pure: the clock and the customer
// transaction id come in as arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fedex/fedex.h"
#include "helpers/helpers.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::fedex::pickup {

// Port operations of the service (PickupPortType) the adapter calls.
inline constexpr std::string_view kCreatePickup = "CreatePickup";
inline constexpr std::string_view kCancelPickup = "CancelPickup";

// Remarks and commodity description of a pickup booked on the test host.
inline constexpr std::string_view kTestRemark = "**This is a TEST** Do not send a driver!!";

// A pickup with a "freight_account_number" is a freight pickup.
bool IsFreight(const shipping::Params& params);

// "20161212" + "0800" -> "2016-12-12T08:00:00Z"; a date that does not read
// comes back unchanged; an empty date gives the next business day of `now`
// at its clock time (local offset, no fractional seconds).
std::string ReadyTimestamp(std::string_view pickup_date, std::string_view ready_time, const helpers::ZonedTime& now);
// "1600" -> "16:00:00"; empty -> "17:00:00"; anything else unchanged.
std::string CompanyCloseTime(std::string_view close_time);

// The booking defaults written into the parameters: "package_count" 0 -> 1,
// "pickup_package_location" -> "NONE", "weight" below 1 -> 1, "pickup_date"
// -> the ready timestamp, "close_time" -> the company close time, and on a
// freight pickup an empty "packaging_type" -> "PALLET".
void ApplyPickupDefaults(shipping::Params& params, const helpers::ZonedTime& now);

// CreatePickupRequest for parameters after ApplyPickupDefaults.
xml::Element BuildCreatePickupRequest(const shipping::Params& params, std::string_view customer_transaction_id);
// CancelPickupRequest: CarrierCode "FDXG", the confirmation number "pickup_id".
xml::Element BuildCancelPickupRequest(const shipping::Params& params, std::string_view customer_transaction_id);

// CreatePickupReply.
struct CreatePickupReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  std::string PickupConfirmationNumber;

  static std::optional<CreatePickupReply> Decode(const xml::Node& root, std::string* error);
};

// CancelPickupReply.
struct CancelPickupReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;

  static std::optional<CancelPickupReply> Decode(const xml::Node& root, std::string* error);
};

// Notification entries by the default rule and the trimmed confirmation
// number. Without a confirmation number and without a refusing notification
// an entry says why: an answer that holds nothing or one without the number
// (both followed by the "may have acted" text: the pickup may be booked), or
// a refusing severity without a notification (the entry names it).
shipping::PickupCreateResponse MapCreatePickupReply(const CreatePickupReply& reply);
// Canceled only when the reply's highest severity is SUCCESS, NOTE or
// WARNING and no notification is an ERROR or FAILURE. A reply that is not
// canceled and holds no refusing notification adds an entry: an answer that
// holds nothing or one whose severity confirms nothing (both followed by the
// "may have acted" text), or a refusing severity without a notification.
shipping::PickupCancelResponse MapCancelPickupReply(const CancelPickupReply& reply);

}  // namespace zv::fedex::pickup
