// SCAN forms (CreateScanForm) and the form download.
#include <mutex>

#include "stamps/carrier.h"
#include "transport/http.h"

namespace zv::stamps {

xml::Element BuildCreateScanFormRequest(const shipping::Params& p, std::string_view integration_id) {
  xml::Element req = NewRequest("CreateScanForm", p, integration_id);
  xml::Element& from = req.Child("FromAddress");
  from.Opt("Address1", p.ShipAddr1).Opt("Address2", p.ShipAddr2).Opt("Address3", p.ShipAddr3);
  from.Opt("City", p.ShipCity).Opt("State", p.ShipState).Opt("ZIPCode", p.ShipCode);
  req.Leaf("ImageType", "Pdf");
  req.Leaf("PrintInstructions", true);
  req.Opt("ShipDate", p.ShipDate);
  return req;
}

std::optional<CreateScanFormResponse> CreateScanFormResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "CreateScanFormResponse", error)) return std::nullopt;
  CreateScanFormResponse out;
  out.ScanFormId = root.Text("ScanFormId");
  out.Url = root.Text("Url");
  return out;
}

shipping::OpResult Carrier::CreateManifest() {
  const shipping::Params& p = request_.Params;
  SwsimV39Soap port(p, /*measure=*/false);
  auto call = port.CreateScanForm(BuildCreateScanFormRequest(p, IntegrationID()));
  shipping::OpResult r;
  shipping::CreateManifestResponse out;
  r.Response.Transactions.push_back(call.Ex.Transaction);
  if (!call.ok()) {
    out.Errors.push_back(ErrorEntry(*call.Ex.ChangeError, "Error"));
    r.Response.Data = std::move(out);
    return r;
  }
  out.Errors.MakePresent();
  const CreateScanFormResponse& answer = *call.Reply;
  std::vector<std::string> texts;
  if (answer.Url.empty()) {
    // A form without its image cannot be handed to the carrier; without
    // its id nothing says whether one was made.
    std::string text = call.Empty ? "empty response: the SCAN form was not confirmed" : "the answer holds no SCAN form URL";
    if (answer.ScanFormId.empty()) text = transport::MayHaveActed(text);
    out.Errors.push_back(ErrorEntry(std::move(text), "Error"));
  } else {
    std::mutex lock;
    MediaResult media = FetchMedia({answer.Url}, p, r.Response.Transactions, lock);
    for (const std::string& f : media.Failures)
      out.Errors.push_back(ErrorEntry("SCAN form download failed: " + f, "Error"));
    texts = std::move(media.Texts);
  }
  for (const std::string& t : texts) out.Documents.push_back({answer.ScanFormId, "application/pdf", t});
  // The form exists at the carrier once it has an id: kept by it, without
  // media, when its image did not come.
  if (texts.empty() && !answer.ScanFormId.empty()) out.Documents.push_back({answer.ScanFormId, "", ""});
  r.Response.Data = std::move(out);
  return r;
}

}  // namespace zv::stamps
