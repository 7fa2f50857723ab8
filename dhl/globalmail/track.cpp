// Tracking: one GET; the answer travels only in the Transaction.
#include <rapidjson/document.h>

#include "dhl/globalmail/carrier.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "transport/http.h"

namespace zv::dhl::globalmail {

shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  transport::HttpRequest req;
  req.Method = "GET";
  req.Replayable = true;
  req.CarriesCredentials = true;
  shipping::OpResult out;
  auto resp = SendWithToken(
      req, [&p](const std::string& token) { return TrackingURL(p, token); }, true, "tracking", out);
  // Status 0 means no answer arrived, and the transport error is returned. An answer with a
  // failing status, such as 404, passes on and sets no Err here.
  if (!resp.ok() && resp.StatusCode == 0) {
    out.Err = resp.Error;
    return out;
  }

  rapidjson::Document d;
  // Parsing serves the log line alone: d is dropped afterwards, and a body that is not JSON does
  // not fail the operation.
  if (auto failure = json::Parse(resp.Body, d)) log::Line("tracking answer is not JSON: " + *failure);
  return out;
}

}  // namespace zv::dhl::globalmail
