#pragma once
// The SOAP port of DHL Poland's DHL24 web API (webapi2): one method per
// operation, each sent through the port's SOAP client with the SOAP action
// "<service namespace>#<operation>", and the answer records of the
// operations the adapter uses.
//
//   soap::SOAPClient client(url, soap::kDHLPoland);
//   dhlpl::DHL24WebapiPort port{&client};
//   auto reply = port.GetLabels(request);   // reply.Err set on failure
//
// Answer elements are matched by local name (any namespace).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soap/client.h"
#include "xml/xml.h"

namespace zv::dhl::dhlpl {

// The service namespace: the carrier's sandbox service URL. It does not
// follow the endpoint settings; every SOAP action is built on it.
inline constexpr std::string_view kServiceNS = "https://sandbox.dhl24.com.pl/webapi2/provider/service.html?ws=1";
// Default endpoints (ZV_DHL_PL_HOST / ZV_DHL_PL_TEST_HOST replace the host).
inline constexpr std::string_view kProductionURL = "https://dhl24.com.pl/webapi2/provider/service.html?ws=1";
inline constexpr std::string_view kSandboxURL = kServiceNS;

// "<service namespace>#<operation>".
std::string SOAPAction(std::string_view operation);

struct AuthData {
  std::string username;
  std::string password;  // masked in recorded envelopes ("authData/password")
  // Appends <authData> with both children (always written) to parent.
  void AppendTo(xml::Element& parent) const;
};

// createShipmentsResponse > createShipmentsResult > item*
struct CreatedShipment {
  std::string shipmentId;
  std::string created;
  std::string orderStatus;
};
struct CreateShipmentsResponse {
  std::vector<CreatedShipment> items;
  static std::optional<std::string> Decode(const xml::Node& n, CreateShipmentsResponse* out);
};

// getLabelsResponse > getLabelsResult > item*
struct LabelItem {
  std::string shipmentId;
  std::string labelType;
  std::string labelName;
  std::string labelData;
  std::string labelMimeType;
};
struct GetLabelsResponse {
  std::vector<LabelItem> items;
  static std::optional<std::string> Decode(const xml::Node& n, GetLabelsResponse* out);
};

// deleteShipmentsResponse > deleteShipmentsResult > item*
struct DeletedItem {
  std::string id;
  std::optional<bool> result;  // absent: the answer states nothing
  std::string error;
};
struct DeleteShipmentsResponse {
  std::vector<DeletedItem> items;
  static std::optional<std::string> Decode(const xml::Node& n, DeleteShipmentsResponse* out);
};

// getTrackAndTraceInfoResponse > getTrackAndTraceInfoResult
struct TrackEvent {
  std::string status;
  std::string description;
  std::string terminal;
  std::string timestamp;
};
struct GetTrackAndTraceInfoResponse {
  std::string shipmentId;
  std::string receivedBy;
  std::vector<TrackEvent> events;
  static std::optional<std::string> Decode(const xml::Node& n, GetTrackAndTraceInfoResponse* out);
};

// The answer of an operation the adapter does not use: the answer element
// as received (its content follows the carrier's published schema).
struct RawResponse {
  xml::Node content;
  static std::optional<std::string> Decode(const xml::Node& n, RawResponse* out);
};

// An answer record, or the error of the call. A call that got an empty
// answer succeeds with the record untouched.
template <class T>
struct Reply {
  T Answer;
  std::optional<soap::CallError> Err;
};

class DHL24WebapiPort {
 public:
  explicit DHL24WebapiPort(soap::SOAPClient* client) : Client(client) {}
  soap::SOAPClient* Client;

  Reply<RawResponse> GetVersion(const xml::Element& req);
  Reply<CreateShipmentsResponse> CreateShipments(const xml::Element& req);
  Reply<DeleteShipmentsResponse> DeleteShipments(const xml::Element& req);
  Reply<RawResponse> GetMyShipments(const xml::Element& req);
  Reply<RawResponse> GetMyShipmentsCount(const xml::Element& req);
  Reply<RawResponse> GetPostalCodeServices(const xml::Element& req);
  Reply<GetTrackAndTraceInfoResponse> GetTrackAndTraceInfo(const xml::Element& req);
  Reply<RawResponse> BookCourier(const xml::Element& req);
  Reply<RawResponse> CancelCourierBooking(const xml::Element& req);
  Reply<GetLabelsResponse> GetLabels(const xml::Element& req);
  Reply<RawResponse> GetPnp(const xml::Element& req);
  Reply<RawResponse> GetShipmentScan(const xml::Element& req);
  Reply<RawResponse> CreateShipment(const xml::Element& req);
  Reply<RawResponse> DeleteShipment(const xml::Element& req);
  Reply<RawResponse> GetNearestServicepoints(const xml::Element& req);
  Reply<RawResponse> GetInternationalParams(const xml::Element& req);

 private:
  template <class T>
  Reply<T> Invoke(std::string_view operation, const xml::Element& req);
};

}  // namespace zv::dhl::dhlpl
