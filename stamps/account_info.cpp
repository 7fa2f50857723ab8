// The account's postage balance (GetAccountInfo).
#include "stamps/carrier.h"

namespace zv::stamps {

// Asks for the account's postage balance and turns the answer into an operation result. The
// decoder notes whether the balance elements were there separately from their amounts, because an
// amount alone cannot tell a missing balance from a zero one. The operation then reports either
// the balance or one error, and records the exchange in both cases.
xml::Element BuildGetAccountInfoRequest(const shipping::Params& p, std::string_view integration_id) {
  return NewRequest("GetAccountInfo", p, integration_id);
}

std::optional<GetAccountInfoResponse> GetAccountInfoResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "GetAccountInfoResponse", error)) return std::nullopt;
  AnswerReader r;
  GetAccountInfoResponse out;
  xml::Node balance = root.Path("AccountInfo/PostageBalance");
  out.HasBalance = static_cast<bool>(balance);
  out.HasAvailablePostage = balance.Child("AvailablePostage").exists();
  out.HasControlTotal = balance.Child("ControlTotal").exists();
  out.AvailablePostage = r.Decimal(balance, "AvailablePostage");
  out.ControlTotal = r.Decimal(balance, "ControlTotal");
  // Checked once for both amounts, so a further number has to be read above this line for its
  // failure to count.
  if (!r.ok()) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return out;
}

shipping::OpResult Carrier::AccountInfo() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p, /*measure=*/false);
  auto call = port.GetAccountInfo(BuildGetAccountInfoRequest(p, IntegrationID()));
  shipping::OpResult r;
  shipping::AccountInfoResponse out;
  r.Response.Transactions.push_back(call.Ex.Transaction);
  // An AvailablePostage of 0 that is present is reported as a balance, while an answer with only
  // ControlTotal becomes an error.
  if (!call.ok()) {
    out.Errors.push_back(ErrorEntry(*call.Ex.Error, "Error"));
  } else if (!call.Reply->HasBalance || !call.Reply->HasAvailablePostage) {
    // No balance was read: 0 would pass for an empty account.
    out.Errors.push_back(ErrorEntry(std::string(kAccountInfoNotRead), "Error"));
  } else {
    out.Errors.MakePresent();
    out.AvailablePostage = call.Reply->AvailablePostage;
  }
  r.Response.Data = std::move(out);
  return r;
}

}  // namespace zv::stamps
