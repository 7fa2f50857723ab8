#pragma once
// The carrier-neutral response records, the record of one exchange with a
// carrier and the batch records. Fields are written as JSON in the order
// declared here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/fields.h"
#include "json/value.h"
#include "json/writer.h"
#include "shipping/request.h"

namespace zv::shipping {

using json::AnyData;
using json::List;

// One exchange with a carrier; credentials already masked.
struct Transaction {
  std::string Request;
  std::string Response;
  int64_t StatusCode = 0;
  std::string URL;
  int64_t Duration = 0;  // nanoseconds
  static const json::Fields<Transaction>& JsonFields();
};

// One problem with the request or with the carrier's answer.
struct Error {
  std::string Code;
  std::string Description;
  std::string Type;
  static const json::Fields<Error>& JsonFields();
};

// What a shipment says of a package the carrier booked without sending its
// label (the tracking number is kept); "... for package N" where a shipment
// has several.
inline constexpr std::string_view kSentNoLabel = "the carrier sent no label";
std::string SentNoLabelFor(size_t package);

// The one entry of a rate answer that quoted services without a price: they
// are left out of the rates, never listed at 0. `services` names each as the
// caller will recognise it ("Ground (C)"). Type "Warning".
Error UnpricedServicesEntry(const std::vector<std::string>& services);

// What a rate answer that quotes no service at all (and names no error)
// says, in every adapter.
inline constexpr std::string_view kAnswerHoldsNoRates = "the answer holds no rates";

// The one entry of an answer that gives no charge (or one that does not read)
// for something the caller gets as a number: the number is shown as 0 and
// this says so, never a silent 0 or a sum of only the parts that came.
// "the answer gives no charge for <what> (<element>); <field> shown as 0",
// type "Warning".
Error NoChargeEntry(std::string_view what, std::string_view element, std::string_view field);

struct RateDetail {
  double Amount = 0;
  std::string Currency;
  std::string Type;
  static const json::Fields<RateDetail>& JsonFields();
};

struct Tax {
  double Amount = 0;
  std::string Currency;  // omitted when empty
  std::string Type;
  std::string Desc;  // omitted when empty
  static const json::Fields<Tax>& JsonFields();
};

struct Rate {
  std::string Desc;
  double Rate = 0;
  double NegotiatedRate = 0;
  std::string Currency;
  std::string ServiceCode;
  std::string EstDeliveryTime;
  int64_t EstDeliveryDays = 0;
  int64_t DeliveryDays = 0;
  std::string PackageType;
  List<shipping::RateDetail> RateDetail;
  List<Tax> Taxes;
  double BillingWeight = 0;
  std::optional<bool> Guaranteed;
  static const json::Fields<shipping::Rate>& JsonFields();
};

struct Rates {
  List<Error> Errors;
  List<shipping::Rate> Rates;
  static const json::Fields<shipping::Rates>& JsonFields();
};

struct Document {
  std::string Code;
  std::string Type;
  std::string Media;  // standard Base64
  static const json::Fields<Document>& JsonFields();
};

struct ShipmentPackage {
  std::string TrackingNumber;
  std::string LabelFormat;  // media type, such as image/png
  std::string Label;        // standard Base64
  List<Document> Documents;
  static const json::Fields<ShipmentPackage>& JsonFields();
};

struct Shipment {
  List<Error> Errors;
  double Charges = 0;
  std::string TrackingNumber;
  std::string ShipmentId;
  double BillingWeight = 0;
  List<ShipmentPackage> Packages;
  List<Document> Documents;
  static const json::Fields<Shipment>& JsonFields();
};

struct Destination {
  std::string Addr1, Addr2, City, State, PostalCode, Country;
  static const json::Fields<Destination>& JsonFields();
};

struct Weight {
  double Amount = 0;
  std::string Unit;
  static const json::Fields<Weight>& JsonFields();
};

struct Dimensions {
  int64_t Length = 0, Width = 0, Height = 0;
  std::string Unit;
  static const json::Fields<Dimensions>& JsonFields();
};

struct Service {
  std::string Code, Description;
  static const json::Fields<Service>& JsonFields();
};

struct ReferenceNumber {
  std::string Code, Value;
  static const json::Fields<ReferenceNumber>& JsonFields();
};

struct DeliveryDetail {
  std::string Code, Desc, Date, LocationType, LocationDesc;
  int64_t DeliveryAttempts = 0;
  static const json::Fields<DeliveryDetail>& JsonFields();
};

struct Location {
  std::string City, State, PostalCode, Country, Code, Description;
  static const json::Fields<Location>& JsonFields();
};

struct Activity {
  std::string Description;
  shipping::Location Location;
  std::string Time, StatusCode, StatusDescription, StatusType, Signatory, ProofOfDelivery;
  List<Document> Documents;
  static const json::Fields<Activity>& JsonFields();
};

struct Message {
  std::string Code, Desc;
  static const json::Fields<Message>& JsonFields();
};

struct TrackingPackage {
  std::string TrackingNumber;
  List<shipping::Activity> Activity;
  List<Message> Messages;  // written under "message"
  static const json::Fields<TrackingPackage>& JsonFields();
};

struct TrackResponse {
  List<Error> Errors;
  std::string ShipmentId;
  shipping::Destination Destination;
  shipping::Destination Origin;
  std::string EstimatedDelivery;
  std::string DeliveredTime;
  shipping::Weight Weight;
  shipping::Dimensions Dimensions;
  shipping::Service Service;
  List<ReferenceNumber> ReferenceNumbers;
  std::string PickupDate;
  List<TrackingPackage> Packages;
  shipping::DeliveryDetail DeliveryDetail;
  static const json::Fields<TrackResponse>& JsonFields();
};

struct Address {
  std::string Name, Addr1, Addr2, Addr3, City, State, ZipCode, ZipCodeAddon;
  bool Match = false, CityStateZipMatch = false, Residential = false, POBox = false;
  std::string Country;
  static const json::Fields<Address>& JsonFields();
};

struct Check {
  std::string Type;
  bool Result = false;
  static const json::Fields<Check>& JsonFields();
};

struct AddressValidation {
  List<Error> Errors;
  std::string Name, Addr1, Addr2, Addr3, City, State, ZipCode, ZipCodeAddon;
  bool Match = false, CityStateZipMatch = false, Residential = false, POBox = false;
  std::string Country;
  List<Address> Suggestions;
  List<Check> Checks;
  static const json::Fields<AddressValidation>& JsonFields();
};

struct Distance {
  double Value = 0;
  std::string Unit;
  static const json::Fields<Distance>& JsonFields();
};

struct Geocode {
  double Lat = 0, Long = 0;
  static const json::Fields<Geocode>& JsonFields();
};

struct LocService {
  std::string Code, Desc;
  static const json::Fields<LocService>& JsonFields();
};

struct Hours {
  int64_t DayOfWeekCode = 0;
  std::string DayOfWeek, Open, Close;
  static const json::Fields<Hours>& JsonFields();
};

struct DropLocation {
  std::string Type, Name, Addr1, Addr2, Addr3, City, State, ZipCode, ZipCodeAddon, Country, PhoneNumber,
      FaxNumber, Email;
  shipping::Distance Distance;
  std::string ID;
  shipping::Geocode Geocode;
  List<LocService> AvailableServices;
  List<Hours> NormalHours;
  std::string Desc;
  static const json::Fields<DropLocation>& JsonFields();
};

struct Locations {
  List<Error> Errors;
  List<DropLocation> Locations;
  static const json::Fields<shipping::Locations>& JsonFields();
};

struct TimeInTransit {
  std::string Desc;
  std::string ServiceCode;
  bool IsGuaranteed = false;
  int64_t Eta = 0;  // seconds since 1970-01-01 UTC
  std::string FormattedEta;
  static const json::Fields<TimeInTransit>& JsonFields();
};

struct TimeInTransitResponse {
  List<Error> Errors;
  List<TimeInTransit> Services;
  static const json::Fields<TimeInTransitResponse>& JsonFields();
};

struct VoidShipment {
  List<Error> Errors;
  std::string StatusCode;
  std::string Status;
  static const json::Fields<VoidShipment>& JsonFields();
};

struct PickupRateResponse {
  List<Error> Errors;
  double TotalCharge = 0;
  static const json::Fields<PickupRateResponse>& JsonFields();
};

struct PickupCreateResponse {
  List<Error> Errors;
  std::string PickupId;
  static const json::Fields<PickupCreateResponse>& JsonFields();
};

struct PendingStatus {
  std::string PickupId, Description, Contact, ReferenceNumber;
  static const json::Fields<PendingStatus>& JsonFields();
};

struct PickupStatusResponse {
  List<Error> Errors;
  List<PendingStatus> Pickups;  // written under "pending_status"
  static const json::Fields<PickupStatusResponse>& JsonFields();
};

struct PickupCancelResponse {
  List<Error> Errors;
  bool Canceled = false;
  static const json::Fields<PickupCancelResponse>& JsonFields();
};

struct CreateManifestResponse {
  List<Error> Errors;
  List<Document> Documents;
  static const json::Fields<CreateManifestResponse>& JsonFields();
};

struct PurchasePostageResponse {
  List<Error> Errors;
  bool PostagePurchased = false;
  double AvailablePostage = 0;
  static const json::Fields<PurchasePostageResponse>& JsonFields();
};

struct AccountInfoResponse {
  List<Error> Errors;
  double AvailablePostage = 0;
  static const json::Fields<AccountInfoResponse>& JsonFields();
};

struct Event {
  std::string RecordType, ShipperNumber, ShipperName, TrackingNumber, ToName, PickupDate, Service,
      ShipmentReferenceValue1, ShipmentReferenceValue2, ShipmentReferenceValue3, PkgReferenceValue1,
      PkgReferenceValue2, PkgReferenceValue3;
  static const json::Fields<Event>& JsonFields();
};

struct Events {
  List<Error> Errors;
  List<Event> Events;
  static const json::Fields<shipping::Events>& JsonFields();
};

// --- batches and the debug block -------------------------------------------

struct BatchReq {
  std::string RequestID;
  shipping::Request Request;
  static const json::Fields<BatchReq>& JsonFields();
};

struct BatchRequest {
  std::vector<BatchReq> Batch;
  static const json::Fields<BatchRequest>& JsonFields();
};

struct BatchResp {
  std::string RequestID;
  AnyData Response;
  static const json::Fields<BatchResp>& JsonFields();
};

struct DebugInformation {
  std::string Version;
  std::string BuildHash;
  std::string BuildTime;
  List<Transaction> Transactions;
  static const json::Fields<DebugInformation>& JsonFields();
};

}  // namespace zv::shipping
