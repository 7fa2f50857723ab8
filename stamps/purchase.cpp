// Buying postage: the balance's control total (GetAccountInfo), then
// PurchasePostage.
#include "helpers/helpers.h"
#include "stamps/carrier.h"
#include "transport/http.h"

namespace zv::stamps {

xml::Element BuildPurchasePostageRequest(const shipping::Params& p, double control_total,
                                         std::string_view integration_id) {
  xml::Element req = NewRequest("PurchasePostage", p, integration_id);
  req.Opt("PurchaseAmount", p.Amount);
  req.Leaf("ControlTotal", control_total);
  return req;
}

std::optional<PurchasePostageResponse> PurchasePostageResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "PurchasePostageResponse", error)) return std::nullopt;
  PurchasePostageResponse out;
  out.PurchaseStatus = root.Text("PurchaseStatus");
  out.RejectionReason = root.Text("RejectionReason");
  const xml::Node balance = root.Path("PostageBalance/AvailablePostage");
  out.HasAvailablePostage = balance.exists();
  if (auto available = xml::ReadDecimal(balance, nullptr); available && out.HasAvailablePostage) {
    out.AvailablePostage = *available;
    out.BalanceRead = true;
  }
  return out;
}

shipping::OpResult Carrier::PurchasePostage() {
  const shipping::Params& p = request_.Params;
  const std::string integration_id = IntegrationID();
  shipping::OpResult r;
  shipping::PurchasePostageResponse out;
  auto finish = [&]() {
    r.Response.Data = std::move(out);
    return std::move(r);
  };

  SwsimV39Soap lookup(p, /*measure=*/false);
  auto account = lookup.GetAccountInfo(BuildGetAccountInfoRequest(p, integration_id));
  r.Response.Transactions.push_back(account.Ex.Transaction);
  if (!account.ok()) {
    out.Errors.push_back(ErrorEntry(*account.Ex.Error, "Error"));
    return finish();
  }
  // The purchase names the balance's control total: without it read
  // nothing is bought.
  if (!account.Reply->HasBalance || !account.Reply->HasControlTotal) {
    out.Errors.push_back(ErrorEntry(std::string(kAccountInfoNotRead), "Error"));
    return finish();
  }

  SwsimV39Soap port(p);
  auto call = port.PurchasePostage(BuildPurchasePostageRequest(p, account.Reply->ControlTotal, integration_id));
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (!call.ok()) {
    out.Errors.push_back(ErrorEntry(*call.Ex.ChangeError, "Error"));
    return finish();
  }
  const PurchasePostageResponse& answer = *call.Reply;
  out.AvailablePostage = answer.AvailablePostage;
  const std::string status = helpers::ToLower(answer.PurchaseStatus);
  if (call.Empty) {
    // Nothing came back: the purchase is not known to have happened, nor
    // not to have.
    out.Errors.push_back(NotConfirmedEntry("purchase"));
  } else if (status == "rejected" || (status == "success" && !answer.RejectionReason.empty())) {
    // A plain refusal, unless a 5xx status leaves open whether the
    // purchase was made.
    const std::string_view reason =
        answer.RejectionReason.empty() ? std::string_view("the purchase was rejected") : answer.RejectionReason;
    out.Errors.push_back(ErrorEntry(transport::RefusalFailure(reason, call.Ex.Status), "Error"));
  } else if (status != "success") {
    // Pending, Processing or no status: the purchase may still complete.
    std::string text = answer.PurchaseStatus.empty() ? std::string("the answer holds no purchase status")
                                                     : "the purchase status is " + answer.PurchaseStatus;
    if (!answer.RejectionReason.empty()) text += ": " + answer.RejectionReason;
    out.Errors.push_back(ErrorEntry(transport::MayHaveActed(text), "Error"));
  } else {
    out.PostagePurchased = true;
  }
  // The status alone decides the purchase; a balance that did not read, or
  // none beside a purchase, is said rather than shown as an empty account.
  if (answer.HasAvailablePostage ? !answer.BalanceRead : out.PostagePurchased)
    out.Errors.push_back(PurchaseBalanceNotRead());
  return finish();
}

}  // namespace zv::stamps
