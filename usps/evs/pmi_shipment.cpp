// eVS Priority Mail International labels.
#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

std::optional<international::EVSPriorityMailIntlCertifyRequest> BuildIntEVSPMIReq(const shipping::Params& p) {
  international::EVSPriorityMailIntlCertifyRequest r;
  if (!detail::FillIntl(p, r)) return std::nullopt;
  r.XMLName = "eVSPriorityMailIntlCertifyRequest";
  // Sent as given: an empty PackagingType stays empty, whereas the domestic builder puts
  // "RECTANGULAR" there.
  r.Container = p.PackagingType;
  r.InsuredAmount = p.InsuredValue;
  // Of the three international builders, only this one passes the add-ons on.
  r.ExtraServices = p.Addons;
  return r;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessPMIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status) {
  // A label whose charges cannot be read is still returned, with charges of 0 and an entry; an
  // error comes back only when no label could be taken from the answer.
  return detail::ProcessIntl(body, image_type, status);
}

shipping::OpResult Carrier::SubmitEVSPMIShipment() {
  const shipping::Params& p = request_.Params;
  auto record = BuildIntEVSPMIReq(p);
  if (!record) return RefuseWeight();
  return detail::SubmitIntl(Render("eVSPriorityMailIntlCertify", *record), p.ImageType, &ProcessPMIResp);
}

}  // namespace zv::usps::evs
