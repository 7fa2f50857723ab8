// Shipments: createShipments, then getLabels for the shipment just created.
#include "dhl/pl/carrier.h"
#include "transport/http.h"

namespace zv::dhl::pl {

namespace {

dhlpl::AuthData Auth(const shipping::Params& p) { return {p.Username, p.Password}; }

}  // namespace

// The clock comes in as now and matters only when ShipDate is empty, so the builder itself never
// reads the current time.
xml::Element BuildShipReq(const shipping::Params& p, const helpers::ZonedTime& now) {
  xml::Element req("createShipments", std::string(dhlpl::kServiceNS));
  Auth(p).AppendTo(req);
  auto& item = req.Child("shipments").Child("item");

  // The second address line is sent as the house number, so street and number have to arrive
  // apart, such as "Prosta" in ShipAddr1 and "12" in ShipAddr2. The receiver follows the same
  // split.
  item.Child("shipper")
      .Opt("name", p.Shipper)
      .Opt("postalCode", p.ShipCode)
      .Opt("city", p.ShipCity)
      .Opt("street", p.ShipAddr1)
      .Opt("houseNumber", p.ShipAddr2)
      .Opt("contactPhone", p.ShipPhone);

  item.Child("receiver")
      .Opt("country", p.ToCountry)
      .Opt("name", p.ToName)
      .Opt("postalCode", p.ToCode)
      .Opt("city", p.ToCity)
      .Opt("street", p.ToAddr1)
      .Opt("houseNumber", p.ToAddr2)
      .Opt("contactPerson", p.ToAttentionName)
      .Opt("contactPhone", p.ToPhone)
      .Opt("contactEmail", p.ToEmail);

  auto& pieces = item.Child("pieceList");  // always written, empty without packages
  // Every package becomes an item of its own with quantity 1, so three equal packages give three
  // items, not one with quantity 3. A package without a type is sent as PACKAGE.
  for (const auto& pkg : p.Packages) {
    pieces.Child("item")
        .Opt("type", pkg.PackagingType.empty() ? std::string("PACKAGE") : pkg.PackagingType)
        .Opt("width", pkg.Width)
        .Opt("height", pkg.Height)
        .Opt("length", pkg.Length)
        .Opt("weight", pkg.Weight)
        .Opt("quantity", 1)
        .Opt("nonStandard", true);
  }

  item.Child("payment")
      .Opt("paymentMethod", "BANK_TRANSFER")
      .Opt("payerType", "SHIPPER")
      .Opt("accountNumber", p.AccountNumber);
  item.Child("service").Opt("product", p.Service);
  // A date given by the caller is sent unchanged, with no check that it is a business day.
  item.Opt("shipmentDate", p.ShipDate.empty() ? helpers::GetNextBusinessDay(now).Date() : p.ShipDate);
  item.Opt("content", p.ShipmentDescription);
  return req;
}

// Takes the shipment id as an argument because it comes from the createShipments answer, not from
// the request parameters.
xml::Element BuildGetLabels(const shipping::Params& p, const std::string& shipment_id) {
  xml::Element req("getLabels", std::string(dhlpl::kServiceNS));
  Auth(p).AppendTo(req);
  req.Child("itemsToPrint").Child("item").Opt("labelType", p.ImageType).Opt("shipmentId", shipment_id);
  return req;
}

xml::Element Carrier::buildShipReq() const { return BuildShipReq(request_.Params, helpers::ZonedTime::Now()); }

// Makes two calls in a fixed order, since the label request needs the id from the first. Failures
// collect in ship.Errors, and each early return still hands over ship and the transactions so far.
shipping::OpResult Carrier::SubmitShipment() {
  const shipping::Params& p = request_.Params;
  shipping::OpResult out;
  shipping::Shipment ship;
  // A reference into out, so both calls append straight to the result and nothing has to be copied
  // before a return.
  auto& txns = out.Response.Transactions;

  auto created = CallPort(p, &dhlpl::DHL24WebapiPort::CreateShipments, buildShipReq(), &txns, &ship.Errors,
                          /*changes=*/true);
  // An answer that names no shipment does not say none was created.
  if (created && created->items.empty())
    ship.Errors.push_back({"", transport::MayHaveActed(kNoShipment), "Error"});
  // Both failures end here, but a failed call already has its error entry from CallPort; only the
  // empty answer needed one added above.
  if (!created || created->items.empty()) {
    out.Response.Data = std::move(ship);
    return out;
  }

  // Without an id there is nothing to ask labels for, and nothing says the
  // shipment was not created.
  const std::string id = created->items.front().shipmentId;
  if (id.empty()) {
    ship.Errors.push_back({"", transport::MayHaveActed(kNoShipmentId), "Error"});
    out.Response.Data = std::move(ship);
    return out;
  }
  // The shipment exists (and is charged) from here on: its id is reported
  // even when the label cannot be fetched.
  ship.TrackingNumber = id;
  ship.ShipmentId = id;

  // changes stays false because fetching a label creates nothing, so a failure is reported with
  // its plain message. The ids set above remain in ship.
  auto labels = CallPort(p, &dhlpl::DHL24WebapiPort::GetLabels, BuildGetLabels(p, id), &txns, &ship.Errors);
  if (labels && labels->items.empty()) ship.Errors.push_back({"", std::string(kNoLabel), "Error"});
  if (labels && !labels->items.empty()) {
    // Refers into labels and not into pkg, so it can still be read after pkg is moved away below.
    const std::string& data = labels->items.front().labelData;
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = id;
    // The format is worked out from the label data; the labelMimeType that the answer also carries
    // is not used.
    pkg.LabelFormat = helpers::GetMimeType(data);
    pkg.Label = data;
    ship.Packages.push_back(std::move(pkg));
    // An empty label still leaves its package in the list, and this entry marks it as a failure.
    if (data.empty()) ship.Errors.push_back({"", std::string(kEmptyLabel), "Error"});
  }
  out.Response.Data = std::move(ship);
  return out;
}

}  // namespace zv::dhl::pl
