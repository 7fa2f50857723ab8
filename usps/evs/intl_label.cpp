// What the three eVS international label calls share.
#include "helpers/helpers.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs::detail {

void FillIntl(const shipping::Params& p, international::EVSIntlLabelFields& r) {
  FillIntlLabel(p, r);
  auto [first, last] = helpers::SplitFullname(p.ToName);
  r.ToFirstName = first;
  r.ToLastName = last;
  double total = 0;
  for (const auto& pkg : p.Packages) total += pkg.Weight;
  auto [lb, oz] = helpers::WeightToLbsOunces(total);
  r.GrossPounds = lb;
  r.GrossOunces = static_cast<double>(oz);
  if (p.HoldForManifest) r.HoldForManifest = std::string("Y");
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntl(std::string_view body,
                                                                      std::string_view image_type) {
  shipping::Shipment s;
  AddErrors(body, s);
  std::string why;
  auto answer = international::ParseEVSIntlResponse(body, &why);
  // A number beside the label that cannot be read leaves the postage as
  // read, or 0.
  if (!AddReadLabel({answer.BarcodeNumber, answer.LabelImage, answer.Postage}, why, image_type, s))
    return {std::move(s), why};
  return {std::move(s), std::nullopt};
}

shipping::OpResult SubmitIntl(const WireRequest& request, std::string_view image_type, Process process) {
  // Always the staging endpoint: these APIs produce the carrier's sample
  // labels, whatever debug_mode says.
  CallResult call = Post(request, EVSEndpointAddress(EndpointFor(request.API, false)));
  if (!call.ok()) return shipping::OpResult{{}, call.Error};
  shipping::OpResult result;
  result.Response.Transactions.push_back(call.Transaction);
  std::string why;
  if (!ReadUSPSError(call.Body, &why)) {
    result.Err = why;
    return result;
  }
  auto [shipment, err] = process(call.Body, image_type);
  result.Response.Data = std::move(shipment);
  result.Err = std::move(err);
  return result;
}

}  // namespace zv::usps::evs::detail
