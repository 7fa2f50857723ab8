// Tracking one pin: the test host in debug mode, the production host otherwise.
#include "canada/canadapost.h"
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::Track() {
  const shipping::Params p = request_.Params;
  Exchange ex = GetTracking(TrackingURL(p), p);
  // A failed exchange returns the error alone; the transaction is recorded only once the exchange
  // has succeeded.
  if (!ex.ok()) return shipping::OpResult{{}, ex.Error};

  shipping::OpResult out;
  out.Response.Transactions.push_back(ex.Transaction);
  shipping::List<shipping::Error> errors;
  // When this is true the carrier's own messages explain a missing detail, and no
  // unreadable-answer entry is added.
  const bool messages = AddMessages(ex.Body, errors);
  std::string why;
  shipping::TrackResponse track;
  if (auto detail = ReadTrackingDetail(ex.Body, p.TrackingNumber, &why)) {
    track = std::move(*detail);
  } else if (!messages) {
    errors.push_back(UnreadableAnswer("tracking-detail", ex, why));
  }
  // Set last because the move from detail replaces the whole of track, its error list included.
  track.Errors = std::move(errors);
  out.Response.Data = std::move(track);
  return out;
}

}  // namespace zv::canada
