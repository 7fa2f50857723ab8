/*
 * Tracks one OnTrac number with a GET, once the defaults are filled and the credentials checked.
 */
#include "ontrac/carrier.h"
#include "ontrac/ontrac.h"

namespace zv::ontrac {

shipping::OpResult Carrier::Track() {
  const shipping::Params p = TrackDefaults(request_.Params);
  shipping::OpResult result;
  // Missing credentials become an entry in the tracking data, with Err left empty, and return
  // before a URL is built.
  if (auto missing = MissingCredentials(p)) {
    shipping::TrackResponse none;
    none.Errors.push_back(std::move(*missing));
    result.Response.Data = std::move(none);
    return result;
  }
  CallResult call = Call("GET", BuildTrackURL(p), "");
  if (!call.ok()) {
    result.Err = call.Error;
    return result;
  }
  // Reached only for an answer read whole.
  result.Response.Transactions.push_back(call.Transaction);
  std::string why;
  auto answer = ParseTrackResponse(call.Body, &why);
  if (!answer) {
    result.Err = why;
    return result;
  }
  result.Response.Data = std::move(*answer);
  return result;
}

}  // namespace zv::ontrac
