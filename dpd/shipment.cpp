// Shipments: login, shipment, label; three recorded exchanges, and the
// booked shipment with its label as the answer.
#include <algorithm>

#include "dpd/carrier.h"
#include "helpers/base64.h"
#include "helpers/helpers.h"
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
  if (!TotalWeight(p)) {
    // Refused before anything is sent: no weight DPD could be given.
    shipping::Shipment refused;
    refused.Errors.push_back({"", std::string(helpers::kWeightOutOfRange), ""});
    out.Response.Data = std::move(refused);
    return out;
  }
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
  if (!login_resp.ok()) {
    // Every exchange is recorded, a failed one with the part that arrived.
    if (login_resp.RequestSent)
      txns.push_back(Record("", MaskSession(login_resp.PartialBody), login_resp.StatusCode));
    return fail(login_resp.Error);
  }
  const std::string session = SessionFrom(login_resp.Body);
  txns.push_back(Record("", MaskSession(login_resp.Body), login_resp.StatusCode));
  shipping::Shipment shipment;
  if (session.empty()) {
    // Without a session nothing can be booked: no shipment request is sent.
    std::string why = ErrorTextFrom(login_resp.Body);
    shipment.Errors.push_back({"", "DPD login refused (HTTP " + std::to_string(login_resp.StatusCode) + ")" +
                                       (why.empty() ? std::string() : ": " + why),
                               ""});
    out.Response.Data = std::move(shipment);
    return out;
  }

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
  if (!ship_resp.ok()) {
    if (ship_resp.RequestSent) txns.push_back(Record(ship.Body, ship_resp.PartialBody, ship_resp.StatusCode));
    return fail(transport::ChangeFailure(ship_resp));
  }
  txns.push_back(Record(ship.Body, ship_resp.Body, ship_resp.StatusCode));
  std::optional<shipping::Shipment> booked = ShipmentFrom(ship_resp.Body);
  if (!booked) {
    const std::string status = "(HTTP " + std::to_string(ship_resp.StatusCode) + ")";
    std::string why = ErrorTextFrom(ship_resp.Body);
    // The carrier's own error is a refusal, unless a 5xx status came with
    // it (a gateway's time-out states nothing about the booking); an answer
    // that holds no shipment and says nothing leaves the booking unknown.
    std::string entry;
    if (why.empty())
      entry = transport::MayHaveActed("the DPD shipment answer " + status + " holds no shipment id");
    else if (transport::StatusLeavesOutcomeOpen(ship_resp.StatusCode))
      entry = transport::RefusalFailure("the DPD shipment answer " + status + ": " + why, ship_resp.StatusCode);
    else
      entry = "DPD did not book the shipment " + status + ": " + why;
    shipment.Errors.push_back({"", std::move(entry), ""});
    out.Response.Data = std::move(shipment);
    return out;
  }
  shipment = std::move(*booked);
  // The consignment confirms the booking, but each parcel sent is named by
  // a parcel number of its own: one the answer does not name is said.
  const size_t sent = std::max<size_t>(1, p.Packages.size());
  for (size_t n = shipment.Packages.size(); n < sent; ++n)
    shipment.Errors.push_back({"", "the answer holds no parcel number for package " + std::to_string(n + 1), "Error"});
  if (shipment.ShipmentId.empty()) {
    // Booked, but without an id its label cannot be asked for.
    const std::string& number =
        shipment.TrackingNumber.empty() ? shipment.Packages[0].TrackingNumber : shipment.TrackingNumber;
    const std::string message = "DPD shipment " + number +
                                " was booked but its label could not be fetched: the answer's shipment id does not read";
    shipment.Errors.push_back({"", message, ""});
    out.Response.Data = std::move(shipment);
    out.Response.Error = message;
    out.Err = message;
    return out;
  }

  // From here on the shipment exists: whatever happens to the label, the
  // caller gets the shipment.
  transport::HttpRequest label;
  label.Method = "GET";
  label.URL = APIURL("/shipping/shipment/" + shipment.ShipmentId + "/label/");
  label.Headers = {{"Accept", "text/html"}, {"GEOClient", client}, {"GEOSession", session}};
  label.Replayable = true;
  label.CarriesCredentials = true;
  auto label_resp = transport::Exchange(label);
  std::string label_failure;
  if (!label_resp.ok()) {
    if (label_resp.RequestSent) txns.push_back(Record("", label_resp.PartialBody, label_resp.StatusCode));
    label_failure = label_resp.Error;
  } else {
    txns.push_back(Record("", label_resp.Body, label_resp.StatusCode));
    if (label_resp.StatusCode < 200 || label_resp.StatusCode > 299)
      label_failure = "HTTP " + std::to_string(label_resp.StatusCode);
    else if (label_resp.Body.empty())
      label_failure = "empty answer";
    else
      label_failure = LabelRefusalFrom(label_resp.Body);  // the carrier's JSON error, even at 200
  }
  if (!label_failure.empty()) {
    const std::string message =
        "DPD shipment " + shipment.ShipmentId + " was booked but its label could not be fetched: " + label_failure;
    shipment.Errors.push_back({"", message, ""});
    out.Response.Data = std::move(shipment);
    out.Response.Error = message;
    out.Err = message;
    return out;
  }
  if (shipment.Packages.empty()) shipment.Packages.emplace_back().TrackingNumber = shipment.TrackingNumber;
  shipment.Packages[0].Label = helpers::EncodeBase64(label_resp.Body);
  shipment.Packages[0].LabelFormat = BareMediaType(label_resp.Header("content-type"));
  out.Response.Data = std::move(shipment);
  return out;
}

}  // namespace zv::dpd
