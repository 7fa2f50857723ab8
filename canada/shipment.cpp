// Non-contract shipments: the shipment document (the test host in debug
// mode, the production host otherwise), then the answer's links on that same
// host fetched in parallel, then the Shipment from the answer and the links.
#include "canada/canadapost.h"
#include "canada/carrier.h"
#include "transport/http.h"

namespace zv::canada {

shipping::OpResult Carrier::SubmitShipment() {
  shipping::Params p = request_.Params;
  ApplyFirstPackage(p);

  const std::string document = RenderDocument(BuildNonContractShipment(p));
  Exchange ex = PostDocument(ShipmentURL(p), kNCShipmentMediaType, document, p);
  shipping::OpResult out;
  if (ex.Sent) out.Response.Transactions.push_back(ex.Transaction);
  if (!ex.ok()) {
    out.Err = transport::ChangeFailure(ex.Error, ex.Sent);
    return out;
  }

  shipping::List<shipping::Error> messages;
  const bool is_messages = AddMessages(ex.Body, messages);
  std::string why;
  auto info = ReadNonContractShipmentInfo(ex.Body, &why);
  if (!info) {
    // The carrier's messages refuse the shipment; any other answer leaves
    // it unknown, and so does a refusal answered with a 5xx status (its
    // last message says so).
    shipping::Shipment s;
    s.Errors = std::move(messages);
    if (!s.Errors.empty())
      s.Errors.back().Description = transport::RefusalFailure(s.Errors.back().Description, ex.Status);
    if (!is_messages) {
      shipping::Error e = UnreadableAnswer("non-contract-shipment-info", ex, why);
      e.Description = transport::MayHaveActed(e.Description);
      s.Errors.push_back(std::move(e));
    }
    out.Response.Data = std::move(s);
    return out;
  }
  if (info->ShipmentId.empty() && info->TrackingPin.empty()) {
    shipping::Shipment s;
    s.Errors = std::move(messages);
    s.Errors.push_back({"", transport::MayHaveActed("the answer holds no shipment id or tracking pin"), ""});
    out.Response.Data = std::move(s);
    return out;
  }

  std::vector<Link> skipped;
  const std::vector<Link> fetched = FetchLinks(info->Links, p, BaseURL(p.DebugMode), OneSecond, &skipped);
  out.Response.Data = AssembleShipment(*info, fetched, std::move(messages), out.Response.Transactions, skipped);
  return out;
}

}  // namespace zv::canada
