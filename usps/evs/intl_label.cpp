// What the three eVS international label calls share.
#include "helpers/helpers.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs::detail {

void FillIntl(const shipping::Params& p, international::EVSIntlLabelFields& r) {
  r.UserID = p.Username;
  r.FromFirm = p.Shipper;
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.FromPhone = p.ShipPhone;
  auto [first, last] = helpers::SplitFullname(p.ToName);
  r.ToFirstName = first;
  r.ToLastName = last;
  r.ToFirm = p.ToCompany;
  r.ToAddress1 = p.ToAddr2;
  r.ToAddress2 = p.ToAddr1;
  r.ToCity = p.ToCity;
  r.ToProvince = p.ToState;
  std::string country = helpers::CountryName(p.ToCountry);
  r.ToCountry = country.empty() ? p.ToCountry : country;
  r.ToPostalCode = p.ToCode;
  for (const auto& line : p.Customs) {
    international::ItemDetail d;
    d.Description = line.CustomsDescription;
    d.Quantity = line.CustomsQuantity;
    d.Value = line.CustomsValue;
    auto [lb, oz] = helpers::WeightToLbsOunces(line.CustomsWeight);
    d.NetPounds = static_cast<double>(lb);
    d.NetOunces = static_cast<double>(oz);
    r.ShippingContents.push_back(std::move(d));
  }
  double total = 0;
  for (const auto& pkg : p.Packages) total += pkg.Weight;
  auto [lb, oz] = helpers::WeightToLbsOunces(total);
  r.GrossPounds = lb;
  r.GrossOunces = static_cast<double>(oz);
  r.ContentType = p.CustomsContentType;
  r.ImageType = p.ImageType;
  if (p.HoldForManifest) r.HoldForManifest = std::string("Y");
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessIntl(std::string_view body,
                                                                      std::string_view image_type) {
  shipping::Shipment s;
  AddErrors(body, s);
  std::string why;
  auto answer = international::ParseEVSIntlResponse(body, &why);
  if (!why.empty()) {
    if (answer.BarcodeNumber.empty() && answer.LabelImage.empty()) return {std::move(s), why};
    // A label the carrier made is kept even when a number beside it cannot
    // be read (the postage then counts as read, or 0).
    s.Errors.push_back(ReadFailure(why));
  }
  AddLabel({answer.BarcodeNumber, answer.LabelImage, answer.Postage}, image_type, s);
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
