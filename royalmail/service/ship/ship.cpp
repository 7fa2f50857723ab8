/*
 * Turns a cancel request into its XML element and runs the port's operations through its SOAP
 * client. The callback handed to Call checks the answer element, then copies it into a local
 * record, which moves into the Reply only when Call reports no error. CancelShipment splits its
 * answer into three nodes, while the other operations share Raw and keep the content node whole.
 */
#include "royalmail/service/ship/ship.h"

#include <ctime>

namespace zv::royalmail::ship {

xml::Element CancelShipmentRequest::ToElement() const {
  xml::Element req("v2:cancelShipmentRequest");
  auto& header = req.Child("v2:integrationHeader");
  // The header is filled completely before req gains its next child, so this reference is not used
  // after that.
  header.Opt("v1:dateTime", IntegrationHeader.DateTime);
  header.Opt("v1:version", IntegrationHeader.Version);
  header.Child("v1:identification")
      .Opt("v1:applicationId", IntegrationHeader.Identification.ApplicationId)
      .Opt("v1:transactionId", IntegrationHeader.Identification.TransactionId);
  auto& list = req.Child("v2:cancelShipments");
  // The numbers {"A1", ""} give a single v2:shipmentNumber, for A1, because Opt drops the empty
  // one.
  for (const auto& number : CancelShipments) list.Opt("v2:shipmentNumber", number);
  return req;
}

xml::Element RequestElement(std::string_view name) { return xml::Element(std::string(name), std::string(kShipNS)); }

Reply<RawResponse> ShippingAPIPortType::Raw(std::string_view answer_name, const xml::Element& request) {
  Reply<RawResponse> r;
  RawResponse answer;
  // The callback fills answer by reference, so the record must live until Call returns. If Call
  // succeeds without running the callback, a default record is handed back, and Err being unset
  // does not prove that content arrived.
  r.Err = Client->Call("", request, [&](const xml::Node& content) -> std::optional<std::string> {
    // An unexpected name or namespace leaves before the copy, and its text goes back to Call as
    // the failure.
    if (auto e = soap::ExpectElement(content, answer_name, kShipNS)) return e;
    answer.Content = content;
    return std::nullopt;
  });
  if (!r.Err) r.Answer = std::move(answer);
  return r;
}

Reply<RawResponse> ShippingAPIPortType::CreateShipment(const xml::Element& req) {
  return Raw("createShipmentResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::PrintLabel(const xml::Element& req) { return Raw("printLabelResponse", req); }
Reply<RawResponse> ShippingAPIPortType::CreateManifest(const xml::Element& req) {
  return Raw("createManifestResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::PrintManifest(const xml::Element& req) {
  return Raw("printManifestResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::UpdateShipment(const xml::Element& req) {
  return Raw("updateShipmentResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::PrintDocument(const xml::Element& req) {
  return Raw("printDocumentResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::Request1DRanges(const xml::Element& req) {
  return Raw("request1DRangesResponse", req);
}
Reply<RawResponse> ShippingAPIPortType::Request2DItemIDRange(const xml::Element& req) {
  return Raw("request2DItemIDRangeResponse", req);
}

Reply<CancelShipmentResponse> ShippingAPIPortType::CancelShipment(const CancelShipmentRequest& request) {
  Reply<CancelShipmentResponse> r;
  CancelShipmentResponse answer;
  r.Err = Client->Call("", request.ToElement(), [&](const xml::Node& content) -> std::optional<std::string> {
    if (auto e = soap::ExpectElement(content, "cancelShipmentResponse", kShipNS)) return e;
    answer.IntegrationHeader = content.Child("integrationHeader");
    answer.CompletedCancelInfo = content.Child("completedCancelInfo");
    answer.IntegrationFooter = content.Child("integrationFooter");
    // This flag is what lets SubmitShipment tell an answer that was read from one that was empty.
    answer.Decoded = true;
    return std::nullopt;
  });
  if (!r.Err) r.Answer = std::move(answer);
  return r;
}

std::string FormatDateTime(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  // gmtime_r writes into the local utc, so concurrent calls share no buffer.
  gmtime_r(&tt, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  return buf;
}

}  // namespace zv::royalmail::ship
