// Tracking: one XML request; the answer is recorded, not mapped.
#include "dpd/carrier.h"
#include "transport/http.h"

namespace zv::dpd {

// Sends one exchange and returns in one of two shapes: a transport failure gives Data holding a
// TrackResponse with an error entry and no transaction, while a completed exchange gives one
// transaction and leaves Data unset. Callers that want the tracking details must read them from
// the recorded Response text.
shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  shipping::OpResult out;
  transport::HttpRequest req;
  req.Method = "POST";
  // DebugMode picks between the test and the live path; the host is the same for both.
  req.URL = TrackingURL(p.DebugMode);
  req.Body = TrackingRequestText(p);
  req.Headers = {{"Content-Type", "text/xml"}, {"Accept", "application/json"}};
  // Asking for tracking books nothing, so a repeat is harmless; SubmitShipment sets this flag on
  // its login and label requests too, but not on the booking.
  req.Replayable = true;
  // The body itself holds the username and password as XML elements, so the request is flagged
  // even though no header carries them.
  req.CarriesCredentials = true;
  auto resp = transport::Exchange(req);
  // A failure here is reported only through the Errors entry: out.Err and Response.Error stay
  // unset, unlike the failures SubmitShipment returns through its fail helper.
  if (!resp.ok()) {
    shipping::TrackResponse track;
    track.Errors.push_back({"", resp.Error, ""});
    out.Response.Data = std::move(track);
    return out;
  }
  shipping::Transaction t;
  // Only the recorded copy is masked, after the exchange has sent the real password. The path must
  // match the element names BuildTrackingRequest writes: rename the root or the password leaf
  // there and this path has to change with it.
  t.Request = xml::MaskElement(req.Body, "Trackingrequest/password");
  t.Response = resp.Body;
  // The status is stored without being judged, so an answer with an HTTP error status that still
  // counts as a completed exchange is recorded like any other.
  t.StatusCode = resp.StatusCode;
  out.Response.Transactions.push_back(std::move(t));
  return out;
}

}  // namespace zv::dpd
