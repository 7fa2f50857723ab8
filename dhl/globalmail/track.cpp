// Tracking: one GET; the answer travels only in the Transaction.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "dhl/globalmail/carrier.h"
#include "helpers/log.h"
#include "transport/http.h"

namespace zv::dhl::globalmail {

shipping::OpResult Carrier::Track() {
  const shipping::Params& p = request_.Params;
  const std::string token = Token(true);
  transport::HttpRequest req;
  req.Method = "GET";
  req.URL = TrackingURL(p, token);
  req.Replayable = true;
  req.CarriesCredentials = true;
  auto resp = transport::Exchange(req);
  shipping::OpResult out;
  if (!resp.ok() && resp.StatusCode == 0) {
    const std::string error = MaskedError(resp.Error, req.URL);
    log::Line("tracking request failed: " + error);
    out.Err = error;
    return out;
  }
  if (!resp.ok()) log::Line("tracking answer incomplete: " + MaskedError(resp.Error, req.URL));

  shipping::Transaction t;
  t.Response = resp.Body;
  t.URL = MaskURL(req.URL);
  t.Duration = resp.HeadersDuration.count();
  out.Response.Transactions.push_back(std::move(t));

  rapidjson::Document d;
  d.Parse(resp.Body.data(), resp.Body.size());
  if (d.HasParseError()) log::Line(std::string("tracking answer is not JSON: ") + rapidjson::GetParseError_En(d.GetParseError()));
  return out;
}

}  // namespace zv::dhl::globalmail
