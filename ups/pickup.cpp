// Pickups (Pickup v1.1): quote, booking, pending status and cancellation.
#include "ups/carrier.h"
#include "transport/http.h"
#include "ups/service/pickup/pickup.h"

namespace zv::ups {

namespace {

// Whether a pickup exchange books or cancels (its failures may leave the
// carrier's action unknown) or only reads.
enum class Kind { kRead, kChange };

// One pickup exchange turned into its result record. `timed` keeps the
// measured duration in the transaction (the booking, status and
// cancellation exchanges record none). `map` gets the decoded answer, or
// null when the carrier answered with no response record at all, and the
// answer's HTTP status.
template <class Reply, class Record, class Map>
shipping::OpResult PickupCall(const shipping::Params& p, const xml::Element& request, bool timed, Kind kind,
                              Map map) {
  auto call = CallService<Reply>(kPickupService, p, request);
  if (!timed) call.Ex.Transaction.Duration = 0;
  Record record;
  if (!call.Ex.ok())
    record.Errors.push_back(ErrorEntry(kind == Kind::kChange ? call.Ex.ChangeError() : *call.Ex.Error));
  else
    record = map(call.Reply ? &*call.Reply : nullptr, call.Ex.Status);
  return Answer(call.Ex, std::move(record));
}

template <class Record>
Record EmptyAnswerRecord(std::string text = std::string(kEmptyAnswer)) {
  Record r;
  r.Errors.push_back(ErrorEntry(std::move(text)));
  return r;
}

}  // namespace

shipping::OpResult Carrier::PickupRate() {
  const shipping::Params& p = request_.Params;
  return PickupCall<pickup::PickupRateResponse, shipping::PickupRateResponse>(
      p, pickup::BuildPickupRateRequest(p), true, Kind::kRead, [](const pickup::PickupRateResponse* reply, int64_t) {
        return reply ? pickup::MapPickupRateResponse(*reply) : EmptyAnswerRecord<shipping::PickupRateResponse>();
      });
}

shipping::OpResult Carrier::CreatePickup() {
  const shipping::Params& p = request_.Params;
  return PickupCall<pickup::PickupCreationResponse, shipping::PickupCreateResponse>(
      p, pickup::BuildPickupCreationRequest(p), false, Kind::kChange,
      [](const pickup::PickupCreationResponse* reply, int64_t) {
        return reply ? pickup::MapPickupCreationResponse(*reply)
                     : EmptyAnswerRecord<shipping::PickupCreateResponse>(transport::MayHaveActed(kEmptyAnswer));
      });
}

shipping::OpResult Carrier::PickupStatus() {
  const shipping::Params& p = request_.Params;
  return PickupCall<pickup::PickupPendingStatusResponse, shipping::PickupStatusResponse>(
      p, pickup::BuildPickupPendingStatusRequest(p), false, Kind::kRead,
      [](const pickup::PickupPendingStatusResponse* reply, int64_t) {
        return reply ? pickup::MapPickupPendingStatusResponse(*reply)
                     : EmptyAnswerRecord<shipping::PickupStatusResponse>();
      });
}

shipping::OpResult Carrier::CancelPickup() {
  const shipping::Params& p = request_.Params;
  // Only a PickupCancelResponse cancels; an empty answer (no bytes, no Body
  // or an empty one) confirms nothing.
  return PickupCall<pickup::PickupCancelResponse, shipping::PickupCancelResponse>(
      p, pickup::BuildPickupCancelRequest(p), false, Kind::kChange,
      [](const pickup::PickupCancelResponse* reply, int64_t status) {
        return reply ? pickup::MapPickupCancelResponse(*reply, status)
                     : EmptyAnswerRecord<shipping::PickupCancelResponse>(transport::MayHaveActed(kAnsweredNothing));
      });
}

}  // namespace zv::ups
