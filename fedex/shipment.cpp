// Booking a shipment with labels and customs (Ship Service v17): one
// ProcessShipment call per package (the later ones name the master tracking
// number), one call for a freight shipment.
#include "fedex/carrier.h"
#include "fedex/service/ship/ship.h"

namespace zv::fedex {

void Carrier::SetShipmentDefaults() { ship::ApplyShipmentDefaults(request_.Params); }

shipping::OpResult Carrier::SubmitShipment() {
  SetShipmentDefaults();
  shipping::Params& p = request_.Params;
  if (p.Packages.empty()) p.Packages.push_back(ship::SynthesizePackage(p));
  const bool freight = ship::IsFreight(p);
  if (freight) ship::ApplyFreightBillingDefaults(p);
  const std::string ship_time = ship::ShipTimestamp(p, helpers::ZonedTime::Now());

  shipping::OpResult out;
  shipping::Shipment shipment;
  std::string master;
  std::optional<bool> last_rated;  // whether the last answer with a rate detail gave the charge
  const size_t passes = freight ? 1 : p.Packages.size();
  for (size_t i = 0; i < passes; ++i) {
    const xml::Element req = ship::BuildProcessShipmentRequest(p, ship_time, i, master);
    auto call = CallService<ship::ProcessShipmentReply>(kShipService, ship::kProcessShipment, p, req);
    out.Response.Transactions.push_back(call.Ex.Transaction);
    if (!call.Ex.ok()) {
      // The packages booked so far stay in the answer, and an entry names
      // them: their labels are paid for.
      const std::string failure = call.Ex.ChangeText();
      shipment.Errors.push_back(ErrorEntry(failure));
      if (auto booked = ship::BookedBeforeFailure(shipment)) shipment.Errors.push_back(std::move(*booked));
      out.Err = failure;
      break;
    }
    const size_t entries_before = shipment.Errors.size();
    ship::ApplyProcessShipmentReply(*call.Reply, shipment, master, i + 1);
    if (auto rated = ship::RatedCharge(*call.Reply)) last_rated = rated;
    // An answer that books nothing and refuses nothing leaves the package's
    // fate unknown; say so rather than answer nothing.
    if (auto unknown = ship::UnconfirmedPassEntry(*call.Reply, i + 1, freight))
      shipment.Errors.push_back(std::move(*unknown));
    OpenRefusalUnderStatus(shipment.Errors, entries_before, *call.Reply, call.Ex.Status);
  }
  // The charge is the last rated answer's, whatever pass gave it; a booking
  // without one says that its charges are not given.
  if (auto no_charge = ship::MissingChargeEntry(shipment, last_rated)) shipment.Errors.push_back(std::move(*no_charge));
  out.Response.Data = std::move(shipment);
  return out;
}

}  // namespace zv::fedex
