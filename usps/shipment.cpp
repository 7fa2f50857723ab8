#include <optional>

#include "transport/http.h"
#include "usps/carrier.h"
#include "usps/service/domestic/label.h"
#include "usps/service/emrs/emrs.h"
#include "usps/service/international/label.h"
#include "usps/service/labels_common.h"
#include "usps/webtools.h"

namespace zv::usps {
namespace {

// One label call: posts the request, records the transaction (also of a
// failed exchange once the request went out, with the part of the answer
// that arrived), and hands the answer and its HTTP status to `map` for the
// data and the error.
// A failure after sending leaves the booking unknown, and says so.
template <class Record, class Map>
shipping::OpResult LabelCall(const std::string& api, const Record& record, bool debug_mode, Map map) {
  CallResult call = Post(Render(api, record), EndpointAddress(EndpointFor(api, debug_mode)));
  shipping::OpResult result;
  if (!call.ok()) {
    if (call.Sent) result.Response.Transactions.push_back(call.Transaction);
    result.Err = call.ChangeError();
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  map(call.Body, call.Status, result);
  return result;
}

// The domestic label (DeliveryConfirmationV4), on this call's own copy of
// the parameters.
shipping::OpResult SubmitDomesticShipment(shipping::Params p) {
  if (p.Username.empty()) p.Username = "CHANGEME";
  if (p.ToName.empty() && !p.ToCompany.empty()) p.ToName = p.ToCompany;
  if (p.Packages.empty()) p.Packages.push_back(shipping::Package{});
  return LabelCall("DeliveryConfirmationV4", domestic::BuildDeliveryConfirmationRequest(p), p.DebugMode,
                   [&](const std::string& body, int64_t status, shipping::OpResult& result) {
                     result.Response.Data = domestic::MapDeliveryConfirmationResponse(body, p.ImageType, status);
                   });
}

// The merchandise return label (MerchandiseReturnV4).
shipping::OpResult SubmitReturnShipment(shipping::Params p) {
  if (p.Username.empty()) p.Username = "CHANGEME";
  return LabelCall("MerchandiseReturnV4", emrs::BuildEMRSRequest(p), p.DebugMode,
                   [&](const std::string& body, int64_t status, shipping::OpResult& result) {
                     result.Response.Data = emrs::MapEMRSResponse(body, p.ImageType, status);
                   });
}

// The international labels: their defaults go into the adapter's own copy of
// the request; an answer that cannot be read at all is the error, with the
// transaction and no data.
template <class Record>
shipping::OpResult SubmitInternational(const std::string& api, shipping::Params& p,
                                       std::optional<Record> (*build)(const shipping::Params&)) {
  international::ApplyIntlLabelDefaults(p);
  std::optional<Record> record = build(p);
  if (!record) return RefuseWeight();
  return LabelCall(api, *record, p.DebugMode, [&](const std::string& body, int64_t status, shipping::OpResult& result) {
    std::string why;
    if (!ReadUSPSError(body, &why)) {
      result.Err = transport::MayHaveActed(why);
      return;
    }
    auto [shipment, err] = international::ProcessIntResp(body, p.ImageType, status);
    result.Response.Data = std::move(shipment);
    result.Err = std::move(err);
  });
}

shipping::OpResult SubmitPMIShipment(shipping::Params& p) {
  return SubmitInternational("PriorityMailIntlCertify", p, &international::BuildIntReq);
}
shipping::OpResult SubmitEMIShipment(shipping::Params& p) {
  return SubmitInternational("ExpressMailIntlCertify", p, &international::BuildEMIReq);
}
shipping::OpResult SubmitFCIShipment(shipping::Params& p) {
  return SubmitInternational("FirstClassMailIntlCertify", p, &international::BuildFCIReq);
}

}  // namespace

shipping::OpResult Carrier::SubmitShipment() {
  shipping::Params& p = request_.Params;
  if (p.Service == "US-PMI") return SubmitPMIShipment(p);
  if (p.Service == "US-EMI") return SubmitEMIShipment(p);
  if (p.Service == "US-FCI") return SubmitFCIShipment(p);
  if (!p.PermitNumber.empty()) return SubmitReturnShipment(p);
  return SubmitDomesticShipment(p);
}

}  // namespace zv::usps
