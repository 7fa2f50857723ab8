// eVS First-Class Mail International labels.
#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

std::optional<international::EVSFirstClassMailIntlCertifyRequest> BuildIntEVSFCIReq(const shipping::Params& p) {
  international::EVSFirstClassMailIntlCertifyRequest r;
  // The gross weight is the sum over p.Packages, so packages of 1.5 and 2 are checked and split as
  // 3.5.
  if (!detail::FillIntl(p, r)) return std::nullopt;
  r.XMLName = "eVSFirstClassMailIntlCertifyRequest";
  // No insurance, no extra services and an empty Container.
  return r;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessFCIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status) {
  // The charges are postage plus insurance fee, as for the other international labels.
  return detail::ProcessIntl(body, image_type, status);
}

shipping::OpResult Carrier::SubmitEVSFCIShipment() {
  const shipping::Params& p = request_.Params;
  auto record = BuildIntEVSFCIReq(p);
  // Returning here keeps a refused weight from reaching the carrier, so no transaction is recorded
  // either.
  if (!record) return RefuseWeight();
  // p refers to request_, so the image type stays valid while SubmitIntl runs.
  return detail::SubmitIntl(Render("eVSFirstClassMailIntlCertify", *record), p.ImageType, &ProcessFCIResp);
}

}  // namespace zv::usps::evs
