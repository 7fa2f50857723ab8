// Carrier pickups (CarrierPickup); the other pickup actions are not offered.
#include "stamps/carrier.h"
#include "transport/http.h"

namespace zv::stamps {

// Two blanks in a row enclose an empty piece, and it counts: "A  B" gives ("A", "") and " A" gives
// ("", "A").
std::pair<std::string, std::string> PickupContactNames(std::string_view name) {
  std::vector<std::string_view> parts;
  std::string_view rest = name;
  for (;;) {
    auto blank = rest.find(' ');
    parts.push_back(rest.substr(0, blank));
    // The piece is stored before this test, so the last one is kept and parts holds at least one
    // entry, even for an empty name.
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  if (parts.size() >= 2) return {std::string(parts[0]), std::string(parts[1])};
  return {std::string(name), std::string()};
}

xml::Element BuildCarrierPickupRequest(const shipping::Params& p, std::string_view integration_id) {
  xml::Element req = NewRequest("CarrierPickup", p, integration_id);
  auto [first, last] = PickupContactNames(p.PickupContactName);
  req.Opt("FirstName", first).Opt("LastName", last);
  req.Opt("Company", p.PickupCompanyName);
  req.Opt("Address", p.PickupAddr1);
  req.Opt("City", p.PickupCity).Opt("State", p.PickupState).Opt("ZIP", p.PickupCode);
  req.Opt("PhoneNumber", p.PickupPhone);
  req.Opt("NumberOfPriorityMailPieces", p.NumberOfPriorityMailPieces);
  req.Opt("TotalWeightOfPackagesLbs", p.PickupTotalWeight);
  req.Opt("PackageLocation", p.PickupLocation);
  return req;
}

// A wrong root is what fails the decode. An empty ConfirmationNumber passes here and is judged by
// CreatePickup.
std::optional<CarrierPickupResponse> CarrierPickupResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "CarrierPickupResponse", error)) return std::nullopt;
  CarrierPickupResponse out;
  out.ConfirmationNumber = root.Text("ConfirmationNumber");
  return out;
}

shipping::OpResult Carrier::CancelPickup() { return shipping::EmptyAnswer(); }

// PickupId is set in the last branch alone, once the exchange succeeded, something came back and
// it holds a number. The order matters: Reply is read only after ok() has held.
shipping::OpResult Carrier::CreatePickup() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p);
  auto call = port.CarrierPickup(BuildCarrierPickupRequest(p, IntegrationID()));
  shipping::OpResult r;
  // Recorded before the outcome is looked at, so a failed booking shows its transaction too.
  r.Response.Transactions.push_back(call.Ex.Transaction);
  shipping::PickupCreateResponse out;
  if (!call.ok()) {
    out.Errors.push_back(ErrorEntry(*call.Ex.ChangeError));
  } else if (call.Empty) {
    // Nothing came back: no pickup is known to be booked, nor not to be.
    out.Errors.push_back(NotConfirmedEntry("pickup"));
  } else if (call.Reply->ConfirmationNumber.empty()) {
    // The exchange itself succeeded, so the missing number does not prove that no pickup was
    // booked; the wording leaves that open.
    out.Errors.push_back(ErrorEntry(transport::MayHaveActed(kNoPickupConfirmation), "Error"));
  } else {
    out.PickupId = call.Reply->ConfirmationNumber;
  }
  r.Response.Data = std::move(out);
  return r;
}

shipping::OpResult Carrier::PickupRate() { return shipping::EmptyAnswer(); }
shipping::OpResult Carrier::PickupStatus() { return shipping::EmptyAnswer(); }

}  // namespace zv::stamps
