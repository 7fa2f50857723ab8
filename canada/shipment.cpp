// Non-contract shipments: the shipment document (the test host in debug
// mode, the production host otherwise), then the answer's links on that same
// host fetched in parallel, then the Shipment from the answer and the links.
#include "canada/canadapost.h"
#include "canada/carrier.h"

namespace zv::canada {

shipping::OpResult Carrier::SubmitShipment() {
  shipping::Params p = request_.Params;
  ApplyFirstPackage(p);

  const std::string document = RenderDocument(BuildNonContractShipment(p));
  Exchange ex = PostDocument(ShipmentURL(p), kNCShipmentMediaType, document, p);
  if (!ex.ok()) return shipping::OpResult{{}, ex.Error};

  shipping::OpResult out;
  out.Response.Transactions.push_back(ex.Transaction);
  shipping::List<shipping::Error> messages;
  const bool is_messages = AddMessages(ex.Body, messages);
  std::string why;
  auto info = ReadNonContractShipmentInfo(ex.Body, &why);
  if (!info) {
    shipping::Shipment s;
    s.Errors = std::move(messages);
    if (!is_messages) s.Errors.push_back(UnreadableAnswer("non-contract-shipment-info", ex, why));
    out.Response.Data = std::move(s);
    return out;
  }

  std::vector<Link> skipped;
  const std::vector<Link> fetched = FetchLinks(info->Links, p, BaseURL(p.DebugMode), OneSecond, &skipped);
  out.Response.Data = AssembleShipment(*info, fetched, std::move(messages), out.Response.Transactions, skipped);
  return out;
}

}  // namespace zv::canada
