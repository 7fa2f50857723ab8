#pragma once
// The Pickup v1.1 service: rate, creation, pending status and cancellation
// requests built from the parameters, the answers as far as the adapter
// reads them, and the result records made from them. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::pickup {

xml::Element BuildPickupRateRequest(const shipping::Params& params);
xml::Element BuildPickupCreationRequest(const shipping::Params& params);
xml::Element BuildPickupPendingStatusRequest(const shipping::Params& params);
xml::Element BuildPickupCancelRequest(const shipping::Params& params);

// PickupRateResponse: RateResult/GrandTotalOfAllCharge (a decimal; anything
// but a number fails the decoding; absent or blank is no charge).
struct PickupRateResponse {
  double GrandTotalOfAllCharge = 0;
  bool HasGrandTotal = false;  // present and not blank
  static std::optional<PickupRateResponse> Decode(const xml::Node& root, std::string* error);
};

// PickupCreationResponse: the pickup request number.
struct PickupCreationResponse {
  std::string PRN;
  static std::optional<PickupCreationResponse> Decode(const xml::Node& root, std::string* error);
};

struct PendingStatus {
  std::string PRN, PickupStatusMessage, ContactName, ReferenceNumber;
};

// PickupPendingStatusResponse: every PendingStatus, in order.
struct PickupPendingStatusResponse {
  std::vector<PendingStatus> Pending;
  static std::optional<PickupPendingStatusResponse> Decode(const xml::Node& root, std::string* error);
};

// PickupCancelResponse: its Response/ResponseStatus (Code and Description).
struct PickupCancelResponse {
  bool HasStatusCode = false;  // Response/ResponseStatus/Code present
  std::string StatusCode;
  std::string StatusDescription;
  static std::optional<PickupCancelResponse> Decode(const xml::Node& root, std::string* error);
};

// The grand total as total_charge; an answer without one is 0 with the
// shared no-charge "Warning".
shipping::PickupRateResponse MapPickupRateResponse(const PickupRateResponse& answer);
// The pickup request number (blanks around removed) as pickup_id; an answer
// without one is an entry saying the carrier may have booked the pickup.
shipping::PickupCreateResponse MapPickupCreationResponse(const PickupCreationResponse& answer);
// "canceled" only when the answer's status code, where given, is "1"; a
// blank code is kNoCancelStatus followed by transport::kMayHaveActed;
// another code is an entry with the carrier's code and description, followed
// by transport::kMayHaveActed when the answer's HTTP `status` is 5xx (which
// says nothing of whether the cancellation was made).
shipping::PickupCancelResponse MapPickupCancelResponse(const PickupCancelResponse& answer, int64_t status);

inline constexpr std::string_view kNoPRN = "the answer holds no pickup request number";
inline constexpr std::string_view kNoCancelStatus = "the answer holds no cancellation status";
shipping::PickupStatusResponse MapPickupPendingStatusResponse(const PickupPendingStatusResponse& answer);

}  // namespace zv::ups::pickup
