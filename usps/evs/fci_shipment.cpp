// eVS First-Class Mail International labels.
#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

international::EVSFirstClassMailIntlCertifyRequest BuildIntEVSFCIReq(const shipping::Params& p) {
  international::EVSFirstClassMailIntlCertifyRequest r;
  detail::FillIntl(p, r);
  r.XMLName = "eVSFirstClassMailIntlCertifyRequest";
  // No insurance, no extra services and an empty Container.
  return r;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessFCIResp(std::string_view body,
                                                                         std::string_view image_type) {
  return detail::ProcessIntl(body, image_type);
}

shipping::OpResult Carrier::SubmitEVSFCIShipment() {
  const shipping::Params& p = request_.Params;
  return detail::SubmitIntl(Render("eVSFirstClassMailIntlCertify", BuildIntEVSFCIReq(p)), p.ImageType,
                            &ProcessFCIResp);
}

}  // namespace zv::usps::evs
