// Voiding a shipment (Void v1.1).
#include "ups/carrier.h"

namespace zv::ups {

namespace {
constexpr std::string_view kNoVoidStatus = "the answer holds no void status";
}  // namespace

std::optional<VoidShipmentResponse> VoidShipmentResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "VoidShipmentResponse", kVoidNS, error)) return std::nullopt;
  VoidShipmentResponse r;
  xml::Node status = root.Path("SummaryResult/Status");
  r.StatusCode = status.Text("Code");
  r.StatusDescription = status.Text("Description");
  return r;
}

xml::Element BuildVoidRequest(const shipping::Params& p) {
  xml::Element req("VoidShipmentRequest", Namespace(kVoidNS));
  CommonRequest(req).Leaf("RequestAction", "1");
  req.Child("VoidShipment").Opt("ShipmentIdentificationNumber", p.ShipmentID);
  return req;
}

shipping::VoidShipment MapVoidResponse(const VoidShipmentResponse& answer) {
  shipping::VoidShipment out;
  // Without a summary status code (no status, or one whose code is absent or
  // blank) nobody can tell whether the shipment was voided.
  if (Trim(answer.StatusCode).empty())
    out.Errors.push_back(ErrorEntry(transport::MayHaveActed(kNoVoidStatus)));
  out.StatusCode = answer.StatusCode;
  out.Status = answer.StatusDescription;
  return out;
}

shipping::OpResult Carrier::VoidShipment() {
  const shipping::Params p = request_.Params;
  auto call = CallService<VoidShipmentResponse>(kVoidService, p, BuildVoidRequest(p));
  return MapChangeAnswer(call, MapVoidResponse);
}

}  // namespace zv::ups
