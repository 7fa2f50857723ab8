// Cancelling a shipment: deleteShipments.
#include "dhl/pl/carrier.h"
#include "transport/http.h"

namespace zv::dhl::pl {

xml::Element BuildDeleteShipments(const shipping::Params& p) {
  xml::Element req("deleteShipments", std::string(dhlpl::kServiceNS));
  dhlpl::AuthData{p.Username, p.Password}.AppendTo(req);
  req.Child("shipments").Leaf("item", p.ShipmentID);
  return req;
}

shipping::VoidShipment MapVoid(const dhlpl::DeleteShipmentsResponse& answer, int64_t status) {
  shipping::VoidShipment v;
  if (answer.items.empty()) {
    v.Errors.push_back({"", transport::MayHaveActed(kNoDeletion), "Error"});
    return v;
  }
  const auto& first = answer.items.front();
  if (first.result.value_or(false)) {
    v.Status = "Voided";
  } else if (first.result.has_value() || !first.error.empty()) {
    // A refused deletion must not read as a quiet success: the shipment
    // still stands, so say so, with the carrier's reason when it gave one
    // (under a 5xx status the deletion may still have been made).
    v.Errors.push_back(
        {"", transport::RefusalFailure(first.error.empty() ? kDeletionRefused : std::string_view(first.error), status),
         "Error"});
  } else {
    // Neither a result nor a reason: the deletion may have been made.
    v.Errors.push_back({"", transport::MayHaveActed(kDeletionUnconfirmed), "Error"});
  }
  return v;
}

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params& p = request_.Params;
  shipping::OpResult out;
  shipping::VoidShipment v;
  int64_t status = 0;
  auto answer = CallPort(p, &dhlpl::DHL24WebapiPort::DeleteShipments, BuildDeleteShipments(p),
                         &out.Response.Transactions, &v.Errors, /*changes=*/true, &status);
  if (answer) {
    auto mapped = MapVoid(*answer, status);
    v.Status = mapped.Status;
    for (auto& e : mapped.Errors) v.Errors.push_back(e);
  }
  out.Response.Data = std::move(v);
  return out;
}

}  // namespace zv::dhl::pl
