#include "usps/service/scan/scan.h"

#include "transport/http.h"

namespace zv::usps::scan {

xml::Element SCANRequest::ToXML() const {
  xml::Element e("SCANRequest");
  e.Attr("USERID", UserID);
  e.Child("Option").Leaf("Form", Option.Form);
  e.Leaf("FromName", FromName);
  e.Leaf("FromFirm", FromFirm);
  e.Leaf("FromAddress1", FromAddress1);
  e.Leaf("FromAddress2", FromAddress2);
  e.Leaf("FromCity", FromCity);
  e.Leaf("FromState", FromState);
  e.Leaf("FromZip5", FromZip5);
  e.Leaf("FromZip4", FromZip4);
  auto& shipment = e.Child("Shipment");
  for (const auto& d : Shipment.PackageDetail) shipment.Child("PackageDetail").Leaf("PkgBarcode", d.PkgBarcode);
  e.Leaf("MailDate", MailDate);
  e.Leaf("MailTime", MailTime);
  e.Leaf("EntryFacility", EntryFacility);
  e.Leaf("ImageType", ImageType);
  e.Leaf("CustomerRefNo", CustomerRefNo);
  return e;
}

std::optional<SCANResponse> ParseSCANResponse(std::string_view body, std::string* error) {
  auto doc = ParseAnswer(body, error);
  if (!doc) return std::nullopt;
  SCANResponse out;
  out.Root = doc->Root().Name();
  out.Error = ReadErrorElement(doc->Root());
  out.SCANFormNumber = doc->Root().Text("SCANFormNumber");
  out.SCANFormImage = doc->Root().Text("SCANFormImage");
  return out;
}

ScanForm Client::CreateScanForm(const SCANRequest& request) {
  ScanForm out;
  CallResult call = Post(Render("SCAN", request), EndpointAddress(EndpointFor("SCAN", Test)));
  if (!call.ok()) {
    if (call.Sent) Transactions.push_back(call.Transaction);
    out.Err = call.ChangeError();
    return out;
  }
  Transactions.push_back(call.Transaction);
  std::string why;
  auto answer = ParseSCANResponse(call.Body, &why);
  if (!answer) {
    out.Err = transport::MayHaveActed(why);
    return out;
  }
  // Every answer but a SCAN form says why there is no form: a carrier error
  // (also one without a text), or a document of another kind, which leaves
  // it unknown whether the carrier made one. So does a carrier error that
  // came with a 5xx status.
  auto refusal = [&](USPSError e) {
    e.Description = transport::RefusalFailure(e.Description, call.Status);
    Errors.push_back(InlineError(e));
  };
  if (answer->Root == "Error") {
    USPSError e = answer->Error;
    if (e.Description.empty()) e.Description = "the carrier answered an error without a description";
    refusal(std::move(e));
  } else if (answer->Root != "SCANResponse") {
    Errors.push_back(UnconfirmedFailure(ForeignRoot(answer->Root, "SCANResponse")));
  } else if (!answer->Error.Description.empty()) {
    refusal(answer->Error);
  } else if (answer->SCANFormImage.empty()) {
    // A form without its image cannot be handed over with the mail; with no
    // number either, nothing tells that a form was made.
    if (answer->SCANFormNumber.empty()) Errors.push_back(UnconfirmedFailure(kNoFormImage));
    else Errors.push_back(ReadFailure(std::string(kNoFormImage)));
  }
  out.Number = answer->SCANFormNumber;
  out.Image = answer->SCANFormImage;
  return out;
}

}  // namespace zv::usps::scan
