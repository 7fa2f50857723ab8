// eVS Express Mail International labels.
#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

namespace zv::usps::evs {

std::optional<international::EVSExpressMailIntlCertifyRequest> BuildIntEVSEMIReq(const shipping::Params& p) {
  international::EVSExpressMailIntlCertifyRequest r;
  // FillIntl sets the fields shared by the international labels and fails on an out-of-range
  // weight, before anything is rendered.
  if (!detail::FillIntl(p, r)) return std::nullopt;
  r.XMLName = "eVSExpressMailIntlCertifyRequest";
  r.Container = p.PackagingType;
  // The insured value of the whole shipment, not of a package; p.Addons is not passed on for this
  // service.
  r.InsuredAmount = p.InsuredValue;
  return r;
}

std::pair<shipping::Shipment, std::optional<std::string>> ProcessEMIResp(std::string_view body,
                                                                         std::string_view image_type,
                                                                         int64_t status) {
  return detail::ProcessIntl(body, image_type, status);
}

shipping::OpResult Carrier::SubmitEVSEMIShipment() {
  const shipping::Params& p = request_.Params;
  auto record = BuildIntEVSEMIReq(p);
  if (!record) return RefuseWeight();
  // SubmitIntl calls ProcessEMIResp only once the post succeeded and the body could be checked for
  // a carrier error.
  return detail::SubmitIntl(Render("eVSExpressMailIntlCertify", *record), p.ImageType, &ProcessEMIResp);
}

}  // namespace zv::usps::evs
