/*
 * Writes request records as XML operation elements, sends them through the SOAP client and decodes
 * the answers into typed records. Four operations have records of their own and run through
 * Invoke; the rest share OtherRequest and OtherResponse and run through Other. Both paths give the
 * client a callback that decodes the content, and read the HTTP status from the client once the
 * call is over. Decoders return nothing on success and otherwise a text that names what did not
 * read. Elements are looked up by name and service namespace together.
 */
#include "gso/gsows/gsows.h"

namespace zv::gso::gsows {
namespace {

// Built during static initialization, so SOAPAction and the ToXML methods must not be run from
// another file's static initializers.
const std::string kNamespace(kNS);

// Calls are nested without a check in between, as in C(C(n, "Result"), "Message"), also where the
// outer element may be absent.
xml::Node C(const xml::Node& n, std::string_view name) { return n.Child(name, kNS); }

// Numbers in the carrier's answers may carry blanks around them.
std::optional<std::string> ReadResult(const xml::Node& result_parent, std::optional<Result>& out) {
  xml::Node r = C(result_parent, "Result");
  // An absent Result is not an error. It leaves out unset, and MapVoid takes that as an unknown
  // outcome.
  if (!r) return std::nullopt;
  // Filled as a local and stored in out only at the end, so a Code that does not read leaves out
  // as it was.
  Result res;
  std::string why;
  xml::Node code_node = C(r, "Code");
  auto code = xml::ReadTrimmedInteger(code_node, &why);
  if (!code) return "Result/Code: " + why;
  res.Code = *code;
  // Kept apart from the value, because an absent Code gives the same 0 as a successful one.
  res.HasCode = code_node.exists();
  res.Message = C(r, "Message").Text();
  out = res;
  return std::nullopt;
}

// Used for reading the charge and for testing its presence, so that both look at the same element.
xml::Node ChargeNode(const xml::Node& parent) { return C(C(parent, "ShipmentCharges"), "TotalCharge"); }

// On failure out keeps its value and the returned text begins with the element's path.
std::optional<std::string> ReadCharge(const xml::Node& parent, double& out) {
  std::string why;
  auto v = xml::ReadTrimmedDecimal(ChargeNode(parent), &why);
  if (!v) return "ShipmentCharges/TotalCharge: " + why;
  out = *v;
  return std::nullopt;
}

template <class Response>
Reply<Response> Invoke(soap::SOAPClient& client, std::string_view operation, const xml::Element& request) {
  // Filled by the callback through a reference. If the client reports no error without having run
  // the callback, the response goes out with Decoded still false, which the rate and shipment
  // mappers report as an empty answer.
  Response response;
  auto err = client.Call(SOAPAction(operation), request, [&](const xml::Node& content) {
    return Response::Decode(content, response);
  });
  Reply<Response> out;
  if (err) out.Err = std::move(err);
  else out.Response = std::move(response);
  // Set for failed calls too. It must be read after Call and before the client is used again, as
  // it belongs to the last call.
  out.Status = client.LastStatus();
  return out;
}

}  // namespace

std::string SOAPAction(std::string_view operation) { return kNamespace + "/" + std::string(operation); }

xml::Element GetShippingRatesAndTimes::ToXML() const {
  xml::Element op("GetShippingRatesAndTimes", kNamespace);
  op.Child("GetShippingRatesAndTimesRequest", kNamespace)
      .Opt("AccountNumber", Request.AccountNumber)
      .Opt("OriginZip", Request.OriginZip)
      .Opt("DestinationZip", Request.DestinationZip)
      .Opt("ShipDate", Request.ShipDate);
  return op;
}

xml::Element SubmitShipment::ToXML() const {
  xml::Element op("SubmitShipment", kNamespace);
  xml::Element& shipment = op.Child("Shipment");
  // Inside this struct the plain name Package means the member, so the type has to be written with
  // its namespace.
  const gsows::Package& p = Package;
  shipment.Child("Package", kNamespace)
      .Opt("AccountNumber", p.AccountNumber)
      .Opt("TrackingNumber", p.TrackingNumber)
      .Opt("ShipperCompany", p.ShipperCompany)
      .Opt("ShipperContact", p.ShipperContact)
      .Opt("ShipperPhone", p.ShipperPhone)
      .Opt("PickupAddress1", p.PickupAddress1)
      .Opt("PickupAddress2", p.PickupAddress2)
      .Opt("PickupCity", p.PickupCity)
      .Opt("PickupState", p.PickupState)
      .Opt("PickupZip", p.PickupZip)
      .Opt("ShipToCompany", p.ShipToCompany)
      .Opt("DeliveryAddress1", p.DeliveryAddress1)
      .Opt("DeliveryAddress2", p.DeliveryAddress2)
      .Opt("DeliveryCity", p.DeliveryCity)
      .Opt("DeliveryState", p.DeliveryState)
      .Opt("DeliveryZip", p.DeliveryZip)
      .Opt("ServiceCode", p.ServiceCode)
      .Opt("Weight", p.Weight);
  shipment.Child("ShipmentLabel", kNamespace).Opt("Type", Label);
  return op;
}

xml::Element TrackShipment::ToXML() const {
  xml::Element op("TrackShipment", kNamespace);
  op.Child("TrackShipmentRequest", kNamespace)
      .Opt("AccountNumber", AccountNumber)
      .Opt("SearchType", SearchType)
      .Opt("SearchValue", SearchValue);
  return op;
}

xml::Element VoidShipment::ToXML() const {
  xml::Element op("VoidShipment", kNamespace);
  op.Child("VoidShipmentRequest", kNamespace).Opt("AccountNumber", AccountNumber).Opt("TrackingNumber", TrackingNumber);
  return op;
}

std::optional<std::string> GetShippingRatesAndTimesResponse::Decode(const xml::Node& content,
                                                                    GetShippingRatesAndTimesResponse& out) {
  if (auto e = soap::ExpectElement(content, "GetShippingRatesAndTimesResponse", kNS)) return e;
  // Set as soon as the outer element matches, so that an answer without any service still differs
  // from no answer.
  out.Decoded = true;
  xml::Node result = C(content, "GetShippingRatesAndTimesResult");
  // Services from several DeliveryServices lists end up in one list, in the order of the answer.
  // Elements of the right name in another namespace are passed over.
  for (const xml::Node& list : result.Children("DeliveryServices")) {
    if (list.NamespaceURI() != kNS) continue;
    for (const xml::Node& s : list.Children("DeliveryService")) {
      if (s.NamespaceURI() != kNS) continue;
      DeliveryService d;
      d.ServiceCode = C(s, "ServiceCode").Text();
      d.ServiceDescription = C(s, "ServiceDescription").Text();
      d.GuaranteedDeliveryDateTime = C(s, "GuaranteedDeliveryDateTime").Text();
      // Records presence, not value, so that MapRates can leave out a service without a price
      // instead of quoting it at 0.
      d.Priced = ChargeNode(s).exists();
      // One charge that does not read fails the whole rate answer, unlike in
      // SubmitShipmentResponse::Decode, where a booking is at stake.
      if (auto e = ReadCharge(s, d.TotalCharge)) return e;
      out.DeliveryServices.push_back(std::move(d));
    }
  }
  return ReadResult(result, out.Result);
}

// Once the outer element matches, nothing here fails any more: later trouble goes to Unreadable,
// so the tracking number and the label still reach the caller.
std::optional<std::string> SubmitShipmentResponse::Decode(const xml::Node& content, SubmitShipmentResponse& out) {
  if (auto e = soap::ExpectElement(content, "SubmitShipmentResponse", kNS)) return e;
  out.Decoded = true;
  xml::Node result = C(content, "SubmitShipmentResult");
  out.TrackingNumber = C(C(result, "SubmitShipmentInfo"), "TrackingNumber").Text();
  out.ChargeGiven = ChargeNode(result).exists();
  if (auto e = ReadCharge(result, out.TotalCharge)) {
    out.TotalCharge = 0;
    out.Unreadable.push_back(*e + "; charges are not known and shown as 0");
  }
  xml::Node label = C(result, "Label");
  out.Paper = C(label, "Paper").Text();
  out.Thermal = C(label, "Thermal").Text();
  // Result stays unset in this case, so AddCallErrors finds no code to report and the Unreadable
  // text is all that remains of it.
  if (auto e = ReadResult(result, out.Result)) {
    // The message still tells what the code would have said.
    std::string message = C(C(result, "Result"), "Message").Text();
    out.Unreadable.push_back(*e + (message.empty() ? "" : " (message: \"" + message + "\")"));
  }
  return std::nullopt;
}

std::optional<std::string> TrackShipmentResponse::Decode(const xml::Node& content, TrackShipmentResponse& out) {
  if (auto e = soap::ExpectElement(content, "TrackShipmentResponse", kNS)) return e;
  out.Decoded = true;
  return ReadResult(C(content, "TrackShipmentResult"), out.Result);
}

// An answer without a Result element decodes without error; MapVoid is what reports it.
std::optional<std::string> VoidShipmentResponse::Decode(const xml::Node& content, VoidShipmentResponse& out) {
  if (auto e = soap::ExpectElement(content, "VoidShipmentResponse", kNS)) return e;
  out.Decoded = true;
  return ReadResult(C(content, "VoidShipmentResult"), out.Result);
}

Reply<SubmitShipmentResponse> GSOWebServiceSoap::SubmitShipment(const gsows::SubmitShipment& request) {
  return Invoke<SubmitShipmentResponse>(Client, "SubmitShipment", request.ToXML());
}
Reply<VoidShipmentResponse> GSOWebServiceSoap::VoidShipment(const gsows::VoidShipment& request) {
  return Invoke<VoidShipmentResponse>(Client, "VoidShipment", request.ToXML());
}
Reply<TrackShipmentResponse> GSOWebServiceSoap::TrackShipment(const gsows::TrackShipment& request) {
  return Invoke<TrackShipmentResponse>(Client, "TrackShipment", request.ToXML());
}
Reply<GetShippingRatesAndTimesResponse> GSOWebServiceSoap::GetShippingRatesAndTimes(
    const gsows::GetShippingRatesAndTimes& request) {
  return Invoke<GetShippingRatesAndTimesResponse>(Client, "GetShippingRatesAndTimes", request.ToXML());
}

// The names of the answer's elements are formed from the operation: "GetServiceTypes" must be
// answered by GetServiceTypesResponse, and its GetServiceTypesResult is kept as ResultElement. The
// request element is sent as the caller filled it, with no check that it belongs to the operation.
Reply<OtherResponse> GSOWebServiceSoap::Other(std::string_view operation, const OtherRequest& request) {
  OtherResponse response;
  const std::string op(operation);
  auto err = Client.Call(SOAPAction(op), request.ToXML(), [&](const xml::Node& content) -> std::optional<std::string> {
    if (auto e = soap::ExpectElement(content, op + "Response", kNS)) return e;
    response.Decoded = true;
    response.ResultElement = C(content, op + "Result");
    return ReadResult(response.ResultElement, response.Result);
  });
  Reply<OtherResponse> out;
  if (err) out.Err = std::move(err);
  else out.Response = std::move(response);
  out.Status = Client.LastStatus();
  return out;
}

// In this and the following methods the text must be the service's exact operation name, since the
// SOAP action and both expected answer elements are built from it.
Reply<OtherResponse> GSOWebServiceSoap::GetShippingActivity(const OtherRequest& r) { return Other("GetShippingActivity", r); }
Reply<OtherResponse> GSOWebServiceSoap::GetDeliveryTimes(const OtherRequest& r) { return Other("GetDeliveryTimes", r); }
Reply<OtherResponse> GSOWebServiceSoap::GetServiceTypes(const OtherRequest& r) { return Other("GetServiceTypes", r); }
Reply<OtherResponse> GSOWebServiceSoap::GetShippingRate(const OtherRequest& r) { return Other("GetShippingRate", r); }
Reply<OtherResponse> GSOWebServiceSoap::GetDropBoxInfo(const OtherRequest& r) { return Other("GetDropBoxInfo", r); }
Reply<OtherResponse> GSOWebServiceSoap::SubmitOnCallPickup(const OtherRequest& r) { return Other("SubmitOnCallPickup", r); }
Reply<OtherResponse> GSOWebServiceSoap::TrackOnCallPickup(const OtherRequest& r) { return Other("TrackOnCallPickup", r); }
Reply<OtherResponse> GSOWebServiceSoap::GetShippingSupplyList(const OtherRequest& r) {
  return Other("GetShippingSupplyList", r);
}
Reply<OtherResponse> GSOWebServiceSoap::SubmitShippingSupplyOrder(const OtherRequest& r) {
  return Other("SubmitShippingSupplyOrder", r);
}
Reply<OtherResponse> GSOWebServiceSoap::TrackShippingSupplyOrder(const OtherRequest& r) {
  return Other("TrackShippingSupplyOrder", r);
}

}  // namespace zv::gso::gsows
