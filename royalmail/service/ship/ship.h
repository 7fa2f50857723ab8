#pragma once
// The SOAP port of the Royal Mail shipping service (version 2): all nine
// operations, each sent through the port's client with an empty SOAP action
// (no SOAPAction header). Only cancelShipment has a request record of its
// own here; the other eight take their request element ready-made (see
// RequestElement) and hand back the answer element as received.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soap/client.h"
#include "soap/profile.h"
#include "xml/xml.h"

namespace zv::royalmail::ship {

inline constexpr std::string_view kShipNS = soap::ns::kRoyalMailShipV2;
inline constexpr std::string_view kCoreNS = soap::ns::kRoyalMailCoreV1;

// "v1:identification".
struct Identification {
  std::string ApplicationId;  // masked wherever recorded or logged
  std::string TransactionId;
};

// "v2:integrationHeader".
struct IntegrationHeader {
  std::string DateTime;  // "2017-04-07T18:01:07", UTC, no zone letter
  std::string Version;
  ship::Identification Identification;
};

// "v2:cancelShipmentRequest", relying on the envelope's v1 and v2 prefixes.
// Each element is left out when its value is empty; the header, the
// identification and the shipment list are always written.
struct CancelShipmentRequest {
  ship::IntegrationHeader IntegrationHeader;
  std::vector<std::string> CancelShipments;  // shipment numbers
  xml::Element ToElement() const;
};

// "cancelShipmentResponse" in the service namespace; nothing of it is read.
struct CancelShipmentResponse {
  xml::Node IntegrationHeader;
  xml::Node CompletedCancelInfo;
  xml::Node IntegrationFooter;
  bool Decoded = false;  // false for an empty answer (nothing was read)
};

// The answer element of the other operations, as received.
struct RawResponse {
  xml::Node Content;
};

template <class T>
struct Reply {
  std::optional<T> Answer;  // set on success (untouched record for an empty answer)
  std::optional<soap::CallError> Err;
};

// An empty request element of the service namespace, e.g.
// RequestElement("createShipmentRequest"), to be filled by the caller.
xml::Element RequestElement(std::string_view name);

class ShippingAPIPortType {
 public:
  explicit ShippingAPIPortType(soap::SOAPClient* client) : Client(client) {}
  soap::SOAPClient* Client;

  Reply<RawResponse> CreateShipment(const xml::Element& createShipmentRequest);
  Reply<RawResponse> PrintLabel(const xml::Element& printLabelRequest);
  Reply<RawResponse> CreateManifest(const xml::Element& createManifestRequest);
  Reply<RawResponse> PrintManifest(const xml::Element& printManifestRequest);
  Reply<RawResponse> UpdateShipment(const xml::Element& updateShipmentRequest);
  Reply<CancelShipmentResponse> CancelShipment(const CancelShipmentRequest& request);
  Reply<RawResponse> PrintDocument(const xml::Element& printDocumentRequest);
  Reply<RawResponse> Request1DRanges(const xml::Element& request1DRangesRequest);
  Reply<RawResponse> Request2DItemIDRange(const xml::Element& request2DItemIDRangeRequest);

 private:
  Reply<RawResponse> Raw(std::string_view answer_name, const xml::Element& request);
};

// "YYYY-MM-DDThh:mm:ss" in UTC.
std::string FormatDateTime(std::chrono::system_clock::time_point t);

}  // namespace zv::royalmail::ship
