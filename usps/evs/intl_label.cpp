// What the three eVS international label calls share.
#include "helpers/helpers.h"
#include "transport/http.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs::detail {

bool FillIntl(const shipping::Params& p, international::EVSIntlLabelFields& r) {
  if (!FillIntlLabel(p, r)) return false;
  auto [first, last] = helpers::SplitFullname(p.ToName);
  r.ToFirstName = first;
  r.ToLastName = last;
  double total = 0;
  for (const auto& pkg : p.Packages) total += pkg.Weight;
  auto gross = helpers::WeightToLbsOunces(total);
  if (!gross) return false;
  r.GrossPounds = gross->first;
  r.GrossOunces = static_cast<double>(gross->second);
  if (p.HoldForManifest) r.HoldForManifest = std::string("Y");
  return true;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntl(std::string_view body,
                                                                      std::string_view image_type, int64_t status) {
  shipping::Shipment s;
  AddRefusals(body, status, s.Errors);
  std::string why;
  auto answer = international::ParseEVSIntlResponse(body, &why);
  // The label's charges: the postage and the insurance fee, to the cent; a
  // charge that cannot be read, or a postage not given, leaves them unknown
  // (0, with the entry). No InsuranceFee is no insurance bought.
  double charges = answer.ChargesRead ? helpers::RoundCents(answer.Postage + answer.InsuranceFee) : 0;
  if (!AddReadLabel({answer.BarcodeNumber, answer.LabelImage, charges, answer.HasPostage ? "" : "Postage"}, why,
                    image_type, s)) {
    std::string err = AnswerFailure(s.Errors, why).Description;
    return {std::move(s), std::move(err)};
  }
  return {std::move(s), std::nullopt};
}

shipping::OpResult SubmitIntl(const WireRequest& request, std::string_view image_type, Process process) {
  // Always the staging endpoint: these APIs produce the carrier's sample
  // labels, whatever debug_mode says.
  CallResult call = Post(request, EVSEndpointAddress(EndpointFor(request.API, false)));
  shipping::OpResult result;
  if (!call.ok()) {
    if (call.Sent) result.Response.Transactions.push_back(call.Transaction);
    result.Err = call.ChangeError();
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  std::string why;
  if (!ReadUSPSError(call.Body, &why)) {
    result.Err = transport::MayHaveActed(why);
    return result;
  }
  auto [shipment, err] = process(call.Body, image_type, call.Status);
  result.Response.Data = std::move(shipment);
  result.Err = std::move(err);
  return result;
}

}  // namespace zv::usps::evs::detail
