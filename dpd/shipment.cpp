// Shipments: login, shipment, label; three recorded exchanges.
#include "dpd/carrier.h"
#include "transport/http.h"

namespace zv::dpd {

namespace {

shipping::Transaction Record(std::string request, std::string response, int64_t status) {
  shipping::Transaction t;
  t.Request = std::move(request);
  t.Response = std::move(response);
  t.StatusCode = status;
  return t;
}

}  // namespace

shipping::OpResult Carrier::SubmitShipment() {
  const shipping::Params& p = request_.Params;
  shipping::OpResult out;
  auto& txns = out.Response.Transactions;
  auto fail = [&](const std::string& error) {
    out.Response.Error = error;
    out.Err = error;
    return out;
  };
  const std::string client = GeoClient(p);

  transport::HttpRequest login;
  login.Method = "POST";
  login.URL = APIURL("/user/?action=login");
  login.Headers = {{"Content-Length", "0"},
                   {"Content-Type", "application/json"},
                   {"Accept", "application/json"},
                   {"GEOClient", client}};
  login.Auth = transport::BasicAuth{p.Username, p.Password};
  login.Replayable = true;
  auto login_resp = transport::Exchange(login);
  if (!login_resp.ok()) return fail(login_resp.Error);
  // A refused login is not detected: the shipment goes out with whatever
  // session the answer held.
  const std::string session = SessionFrom(login_resp.Body);
  txns.push_back(Record("", MaskSession(login_resp.Body), login_resp.StatusCode));

  transport::HttpRequest ship;
  ship.Method = "POST";
  ship.URL = APIURL("/shipping/shipment");
  ship.Body = BuildShipment(p);
  ship.Headers = {{"Content-Type", "application/json"},
                  {"Accept", "application/json"},
                  {"GEOClient", client},
                  {"GEOSession", session}};
  ship.CarriesCredentials = true;
  auto ship_resp = transport::Exchange(ship);
  if (!ship_resp.ok()) return fail(ship_resp.Error);
  txns.push_back(Record(ship.Body, ship_resp.Body, ship_resp.StatusCode));
  const int64_t id = ShipmentIdFrom(ship_resp.Body);

  transport::HttpRequest label;
  label.Method = "GET";
  label.URL = APIURL("/shipping/shipment/" + std::to_string(id) + "/label/");
  label.Headers = {{"Accept", "text/html"}, {"GEOClient", client}, {"GEOSession", session}};
  label.Replayable = true;
  label.CarriesCredentials = true;
  auto label_resp = transport::Exchange(label);
  if (!label_resp.ok()) return fail(label_resp.Error);
  txns.push_back(Record("", label_resp.Body, label_resp.StatusCode));
  return out;
}

}  // namespace zv::dpd
