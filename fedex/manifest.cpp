// Closing the day's shipments (Close Service v5): the SmartPost close when a
// hub is named, else the ground close with its manifest.
#include "fedex/carrier.h"
#include "fedex/service/closer/closer.h"

namespace zv::fedex {

// Chooses the close from the request parameters as received, before any SmartPost defaults are
// filled in.
shipping::OpResult Carrier::CreateManifest() {
  return closer::IsSmartPost(request_.Params) ? SmartPostManifest() : GroundManifest();
}

shipping::OpResult Carrier::GroundManifest() {
  const shipping::Params& p = request_.Params;
  // The close is built for the current date, taken from the clock and not from the request.
  const xml::Element req = closer::BuildGroundCloseWithDocumentsRequest(p, helpers::ZonedTime::Now().Date());
  auto call = CallService<closer::GroundCloseDocumentsReply>(kCloseService, closer::kGroundCloseWithDocuments, p, req);
  if (!call.Ex.ok()) return FailedChange<shipping::CreateManifestResponse>(call.Ex);
  return ChangeAnswer(call, closer::MapGroundCloseReply(*call.Reply));
}

shipping::OpResult Carrier::SmartPostManifest() {
  // Writes the defaults into the stored request itself. This has to happen before the request is
  // built; the reference below then shows the completed values to both the builder and the call.
  closer::ApplySmartPostDefaults(request_.Params);
  const shipping::Params& p = request_.Params;
  auto call = CallService<closer::SmartPostCloseReply>(kCloseService, closer::kSmartPostClose, p,
                                                       closer::BuildSmartPostCloseRequest(p));
  if (!call.Ex.ok()) return FailedChange<shipping::CreateManifestResponse>(call.Ex);
  return ChangeAnswer(call, closer::MapSmartPostCloseReply(*call.Reply));
}

}  // namespace zv::fedex
