#pragma once
// The GSO shipping web service (GsoShipWS): its fourteen SOAP operations,
// bound to their SOAP actions and to their request and response records.
// Every element is in the service namespace.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soap/client.h"
#include "soap/profile.h"
#include "xml/xml.h"

namespace zv::gso::gsows {

inline constexpr std::string_view kNS = soap::ns::kGSO;

// Text types of the service.
using LabelType = std::string;
using ShipmentSearchType = std::string;
inline constexpr std::string_view kPaperLabel = "PAPER_LABEL";
inline constexpr std::string_view kZPL2LongLabel = "ZPL2_LONG_LABEL";
inline constexpr std::string_view kTrackingNum = "TRACKINGNUM";

// The SOAP action of an operation: the namespace, "/", the operation's name.
std::string SOAPAction(std::string_view operation);

// The outcome every answer carries.
struct Result {
  int64_t Code = 0;
  bool HasCode = false;  // a Code element was read (an absent one reads as 0)
  std::string Message;
};

// ---- Requests (only the elements the gateway fills; empty ones left out) ----

struct GetShippingRatesAndTimesRequest {
  std::string AccountNumber, OriginZip, DestinationZip;
  std::string ShipDate;  // RFC 3339 date-time
};
struct GetShippingRatesAndTimes {
  GetShippingRatesAndTimesRequest Request;
  xml::Element ToXML() const;
};

struct Package {
  std::string AccountNumber, TrackingNumber, ShipperCompany, ShipperContact, ShipperPhone;
  std::string PickupAddress1, PickupAddress2, PickupCity, PickupState, PickupZip;
  std::string ShipToCompany, DeliveryAddress1, DeliveryAddress2, DeliveryCity, DeliveryState, DeliveryZip;
  std::string ServiceCode;
  double Weight = 0;
};
struct SubmitShipment {
  gsows::Package Package;
  LabelType Label;
  xml::Element ToXML() const;
};

struct TrackShipment {
  std::string AccountNumber;
  ShipmentSearchType SearchType;
  std::string SearchValue;
  xml::Element ToXML() const;
};

struct VoidShipment {
  std::string AccountNumber, TrackingNumber;
  xml::Element ToXML() const;
};

// A request of an operation the gateway does not call: the operation's
// element, filled by the caller.
struct OtherRequest {
  xml::Element Body;
  xml::Element ToXML() const { return Body; }
};

// ---- Responses ----

struct DeliveryService {
  std::string ServiceCode, ServiceDescription, GuaranteedDeliveryDateTime;
  double TotalCharge = 0;  // ShipmentCharges > TotalCharge
  bool Priced = false;     // that element is present
};
struct GetShippingRatesAndTimesResponse {
  bool Decoded = false;  // false while no answer content was read
  std::vector<DeliveryService> DeliveryServices;
  std::optional<gsows::Result> Result;
  static std::optional<std::string> Decode(const xml::Node& content, GetShippingRatesAndTimesResponse& out);
};

// The carrier has booked the shipment whatever else its answer holds: a
// charge or result code that does not read leaves its value at 0 and its
// reason in Unreadable, and the rest of the answer is read.
struct SubmitShipmentResponse {
  bool Decoded = false;
  std::string TrackingNumber;  // SubmitShipmentInfo > TrackingNumber
  double TotalCharge = 0;      // ShipmentCharges > TotalCharge
  bool ChargeGiven = false;    // that element is present
  std::string Paper, Thermal;  // Label
  std::optional<gsows::Result> Result;
  std::vector<std::string> Unreadable;
  static std::optional<std::string> Decode(const xml::Node& content, SubmitShipmentResponse& out);
};

struct TrackShipmentResponse {
  bool Decoded = false;
  std::optional<gsows::Result> Result;
  static std::optional<std::string> Decode(const xml::Node& content, TrackShipmentResponse& out);
};

struct VoidShipmentResponse {
  bool Decoded = false;
  std::optional<gsows::Result> Result;
  static std::optional<std::string> Decode(const xml::Node& content, VoidShipmentResponse& out);
};

// The answer of an operation the gateway does not call: the operation's
// result element as received and its Result.
struct OtherResponse {
  bool Decoded = false;
  xml::Node ResultElement;
  std::optional<gsows::Result> Result;
};

template <class R>
struct Reply {
  std::optional<R> Response;  // set when the call succeeded
  std::optional<soap::CallError> Err;
  int64_t Status = 0;  // the answer's HTTP status (0 when none arrived)
};

class GSOWebServiceSoap {
 public:
  explicit GSOWebServiceSoap(soap::SOAPClient& client) : Client(client) {}
  soap::SOAPClient& Client;

  Reply<SubmitShipmentResponse> SubmitShipment(const gsows::SubmitShipment& request);
  Reply<VoidShipmentResponse> VoidShipment(const gsows::VoidShipment& request);
  Reply<TrackShipmentResponse> TrackShipment(const gsows::TrackShipment& request);
  Reply<OtherResponse> GetShippingActivity(const OtherRequest& request);
  Reply<OtherResponse> GetDeliveryTimes(const OtherRequest& request);
  Reply<OtherResponse> GetServiceTypes(const OtherRequest& request);
  Reply<OtherResponse> GetShippingRate(const OtherRequest& request);
  Reply<GetShippingRatesAndTimesResponse> GetShippingRatesAndTimes(const gsows::GetShippingRatesAndTimes& request);
  Reply<OtherResponse> GetDropBoxInfo(const OtherRequest& request);
  Reply<OtherResponse> SubmitOnCallPickup(const OtherRequest& request);
  Reply<OtherResponse> TrackOnCallPickup(const OtherRequest& request);
  Reply<OtherResponse> GetShippingSupplyList(const OtherRequest& request);
  Reply<OtherResponse> SubmitShippingSupplyOrder(const OtherRequest& request);
  Reply<OtherResponse> TrackShippingSupplyOrder(const OtherRequest& request);

 private:
  Reply<OtherResponse> Other(std::string_view operation, const OtherRequest& request);
};

}  // namespace zv::gso::gsows
