/*
 * Turns operations of the DHL24 web API into typed calls. Each port method gives Invoke an
 * operation name and an answer type; Invoke sends the request through Client, checks the name of
 * the answer element and lets the type's Decode fill the reply. Decoders return nullopt on success
 * and an error text otherwise. Operations whose content is not picked apart keep their answer
 * element in a RawResponse. Client has to point to a live client before any method is called.
 */
#include "dhl/service/dhlpl/dhlpl.h"

namespace zv::dhl::dhlpl {

namespace {

// Returns nothing on a match and a text on a mismatch, so a caller can pass the result straight on
// as its error. Only the local name is compared: ns1:getLabelsResponse matches getLabelsResponse,
// whatever the prefix.
std::optional<std::string> ExpectLocal(const xml::Node& n, std::string_view local_name) {
  if (n.LocalName() == local_name) return std::nullopt;
  return "expected element " + std::string(local_name) + " but have " + n.Name();
}

}  // namespace

// Joins namespace and operation with "#", so getLabels gives kServiceNS followed by "#getLabels".
std::string SOAPAction(std::string_view operation) {
  return std::string(kServiceNS) + "#" + std::string(operation);
}

// The request builders call this right after creating their element, which puts authData ahead of
// the other content.
void AuthData::AppendTo(xml::Element& parent) const {
  auto& a = parent.Child("authData");
  a.Leaf("username", username);
  a.Leaf("password", password);
}

// Appends to out->items without clearing it, so out should be fresh. An answer with no items still
// decodes as a success; SubmitShipment turns that case into an error.
std::optional<std::string> CreateShipmentsResponse::Decode(const xml::Node& n, CreateShipmentsResponse* out) {
  if (auto e = ExpectLocal(n, "createShipmentsResponse")) return e;
  for (const auto& item : n.Child("createShipmentsResult").Children("item")) {
    // The texts fill the item's fields by position, so their order has to follow the struct's
    // declaration. A swap would still compile, as each one is text.
    out->items.push_back({item.Text("shipmentId"), item.Text("created"), item.Text("orderStatus")});
  }
  return std::nullopt;
}

std::optional<std::string> GetLabelsResponse::Decode(const xml::Node& n, GetLabelsResponse* out) {
  if (auto e = ExpectLocal(n, "getLabelsResponse")) return e;
  for (const auto& item : n.Child("getLabelsResult").Children("item")) {
    // Also matched by position; labelData is the fourth value and the one SubmitShipment hands out
    // as the label.
    out->items.push_back({item.Text("shipmentId"), item.Text("labelType"), item.Text("labelName"),
                          item.Text("labelData"), item.Text("labelMimeType")});
  }
  return std::nullopt;
}

// One unreadable result value rejects the whole answer, though items read before it stay in out.
// CallPort discards them along with the failed reply.
std::optional<std::string> DeleteShipmentsResponse::Decode(const xml::Node& n, DeleteShipmentsResponse* out) {
  if (auto e = ExpectLocal(n, "deleteShipmentsResponse")) return e;
  for (const auto& item : n.Child("deleteShipmentsResult").Children("item")) {
    DeletedItem d;
    d.id = item.Text("id");
    // A missing result leaves d.result unset, which is not the same as false. MapVoid reads false
    // as a refusal, but unset with no error text as a deletion that was not confirmed.
    if (xml::Node r = item.Child("result")) {
      std::string err;
      auto result = xml::ReadBool(r, &err);
      if (!result) return "deleteShipmentsResponse: result: " + err;
      d.result = *result;
    }
    d.error = item.Text("error");
    out->items.push_back(std::move(d));
  }
  return std::nullopt;
}

std::optional<std::string> GetTrackAndTraceInfoResponse::Decode(const xml::Node& n,
                                                                GetTrackAndTraceInfoResponse* out) {
  // The name is checked before out is touched, so an answer of the wrong kind leaves it unchanged.
  if (auto e = ExpectLocal(n, "getTrackAndTraceInfoResponse")) return e;
  xml::Node r = n.Child("getTrackAndTraceInfoResult");
  out->shipmentId = r.Text("shipmentId");
  out->receivedBy = r.Text("receivedBy");
  for (const auto& ev : r.Child("events").Children("item")) {
    out->events.push_back({ev.Text("status"), ev.Text("description"), ev.Text("terminal"), ev.Text("timestamp")});
  }
  return std::nullopt;
}

// Accepts any element, because Invoke has already checked its name by the time this runs.
std::optional<std::string> RawResponse::Decode(const xml::Node& n, RawResponse* out) {
  out->content = n;
  return std::nullopt;
}

// Used only by the methods below, which instantiate it themselves, so it needs no explicit
// instantiation.
template <class T>
Reply<T> DHL24WebapiPort::Invoke(std::string_view operation, const xml::Element& req) {
  Reply<T> r;
  const std::string answer_name = std::string(operation) + "Response";
  // The callback writes into r and reads answer_name by reference, so it may run only while Call
  // is in progress; both are gone once Invoke returns.
  r.Err = Client->Call(SOAPAction(operation), req, [&](const xml::Node& content) -> std::optional<std::string> {
    // For getVersion the expected name is getVersionResponse. Typed decoders repeat this check,
    // but for RawResponse it is the only one.
    if (auto e = ExpectLocal(content, answer_name)) return e;
    return T::Decode(content, &r.Answer);
  });
  return r;
}

// The operation text sets both the SOAPAction and the expected answer name, so it has to match the
// service's spelling exactly, including case.
Reply<RawResponse> DHL24WebapiPort::GetVersion(const xml::Element& req) { return Invoke<RawResponse>("getVersion", req); }
Reply<CreateShipmentsResponse> DHL24WebapiPort::CreateShipments(const xml::Element& req) {
  return Invoke<CreateShipmentsResponse>("createShipments", req);
}
Reply<DeleteShipmentsResponse> DHL24WebapiPort::DeleteShipments(const xml::Element& req) {
  return Invoke<DeleteShipmentsResponse>("deleteShipments", req);
}
Reply<RawResponse> DHL24WebapiPort::GetMyShipments(const xml::Element& req) {
  return Invoke<RawResponse>("getMyShipments", req);
}
Reply<RawResponse> DHL24WebapiPort::GetMyShipmentsCount(const xml::Element& req) {
  return Invoke<RawResponse>("getMyShipmentsCount", req);
}
Reply<RawResponse> DHL24WebapiPort::GetPostalCodeServices(const xml::Element& req) {
  return Invoke<RawResponse>("getPostalCodeServices", req);
}
// Being typed, this answer reaches MapTrack as plain fields, with no XML left to read there.
Reply<GetTrackAndTraceInfoResponse> DHL24WebapiPort::GetTrackAndTraceInfo(const xml::Element& req) {
  return Invoke<GetTrackAndTraceInfoResponse>("getTrackAndTraceInfo", req);
}
Reply<RawResponse> DHL24WebapiPort::BookCourier(const xml::Element& req) {
  return Invoke<RawResponse>("bookCourier", req);
}
Reply<RawResponse> DHL24WebapiPort::CancelCourierBooking(const xml::Element& req) {
  return Invoke<RawResponse>("cancelCourierBooking", req);
}
Reply<GetLabelsResponse> DHL24WebapiPort::GetLabels(const xml::Element& req) {
  return Invoke<GetLabelsResponse>("getLabels", req);
}
Reply<RawResponse> DHL24WebapiPort::GetPnp(const xml::Element& req) { return Invoke<RawResponse>("getPnp", req); }
Reply<RawResponse> DHL24WebapiPort::GetShipmentScan(const xml::Element& req) {
  return Invoke<RawResponse>("getShipmentScan", req);
}
// The singular createShipment and deleteShipment are operations apart from the plural ones above
// and return raw content. The adapter's shipment and void code uses the plural, typed methods.
Reply<RawResponse> DHL24WebapiPort::CreateShipment(const xml::Element& req) {
  return Invoke<RawResponse>("createShipment", req);
}
Reply<RawResponse> DHL24WebapiPort::DeleteShipment(const xml::Element& req) {
  return Invoke<RawResponse>("deleteShipment", req);
}
Reply<RawResponse> DHL24WebapiPort::GetNearestServicepoints(const xml::Element& req) {
  return Invoke<RawResponse>("getNearestServicepoints", req);
}
Reply<RawResponse> DHL24WebapiPort::GetInternationalParams(const xml::Element& req) {
  return Invoke<RawResponse>("getInternationalParams", req);
}

}  // namespace zv::dhl::dhlpl
