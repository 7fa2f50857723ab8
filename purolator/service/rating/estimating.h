#pragma once
// The carrier's Estimating web service (SOAP 1.1): the records of its
// datatypes schema that the full and quick estimates use, their XML form,
// and the port EstimatingServiceContract that calls the service through one
// SOAP client.
//
//   soap::SOAPClient client(url, soap::kPurolatorRating);
//   client.auth = transport::BasicAuth{login, password};
//   EstimatingServiceContract port{&client};
//   auto [answer, err] = port.GetFullEstimate(request);
//
// Request records are written in schema order with empty texts, zero numbers
// and false booleans left out, except the records the service always needs
// (see ToXML of each). Every element is in the datatypes namespace, declared
// once on the request's root and inherited by its children.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "soap/client.h"
#include "xml/xml.h"

namespace zv::purolator {

// The datatypes namespace of every request and answer element.
inline constexpr std::string_view kDatatypesNS = "http://purolator.com/pws/datatypes/v1";
// SOAP actions are this namespace, "/" and the operation name.
inline constexpr std::string_view kServiceNS = "http://purolator.com/pws/service/v1";
// Path of the service on both hosts.
inline constexpr std::string_view kEstimatingPath = "/EWS/V1/Estimating/EstimatingService.asmx";

std::string SOAPAction(std::string_view operation);

// ---- request records -------------------------------------------------------

struct PhoneNumber {
  std::string CountryCode, AreaCode, Phone, Extension;
};

struct Address {
  std::string Name, Company, Department, StreetNumber, StreetSuffix, StreetName, StreetType, StreetDirection,
      Suite, Floor, StreetAddress2, StreetAddress3, City, Province, Country, PostalCode;
  std::optional<purolator::PhoneNumber> PhoneNumber;
  std::optional<purolator::PhoneNumber> FaxNumber;  // never filled
};

struct SenderInformation {
  purolator::Address Address;  // always written
  std::string TaxNumber;       // never filled
};
using ReceiverInformation = SenderInformation;

struct TotalWeight {
  double Value = 0;
  std::string WeightUnit;
};

struct PackageInformation {
  std::string ServiceID;
  std::string Description;          // never filled
  purolator::TotalWeight TotalWeight;  // always written
  int32_t TotalPieces = 0;
};

struct PaymentInformation {
  std::string PaymentType, RegisteredAccountNumber, BillingAccountNumber;
};

struct PickupInformation {
  std::string PickupType;
};

struct Shipment {
  std::optional<purolator::SenderInformation> SenderInformation;
  std::optional<purolator::ReceiverInformation> ReceiverInformation;
  std::string ShipmentDate;
  std::optional<purolator::PackageInformation> PackageInformation;
  purolator::PaymentInformation PaymentInformation;  // always written
  purolator::PickupInformation PickupInformation;    // always written
};

struct GetFullEstimateRequestContainer {
  purolator::Shipment Shipment;  // always written
  bool ShowAlternativeServicesIndicator = false;

  // <GetFullEstimateRequest xmlns="...datatypes/v1">...</GetFullEstimateRequest>
  xml::Element ToXML() const;
};

struct ShortAddress {
  std::string City, Province, Country, PostalCode;
};

struct GetQuickEstimateRequestContainer {
  std::string BillingAccountNumber;
  std::string SenderPostalCode;
  ShortAddress ReceiverAddress;  // always written
  std::string PackageType;
  purolator::TotalWeight TotalWeight;  // always written

  xml::Element ToXML() const;
};

// ---- answer records --------------------------------------------------------

struct ResponseError {
  std::string Code, Description, AdditionalInformation;
};
struct InformationalMessage {
  std::string Code, Message;
};
struct ResponseInformation {
  std::vector<ResponseError> Errors;
  std::vector<InformationalMessage> InformationalMessages;
};

// A surcharge or a tax: amount, type and description.
struct Charge {
  double Amount = 0;
  std::string Type, Description;
  bool AmountGiven = false;  // the answer held an Amount element
};
struct OptionPrice {
  double Amount = 0;
  std::string ID, Description;
  bool AmountGiven = false;  // the answer held an Amount element
};

struct ShipmentEstimate {
  std::string ServiceID, ShipmentDate, ExpectedDeliveryDate;
  int32_t EstimatedTransitDays = 0;
  double BasePrice = 0;
  bool BasePriceGiven = false;  // the answer held a BasePrice element
  std::vector<Charge> Surcharges;
  std::vector<Charge> Taxes;
  std::vector<OptionPrice> OptionPrices;
  double TotalPrice = 0;
  bool TotalPriceGiven = false;  // the answer held a TotalPrice element
};

struct GetFullEstimateResponseContainer {
  purolator::ResponseInformation ResponseInformation;
  std::vector<ShipmentEstimate> ShipmentEstimates;
  std::vector<ShipmentEstimate> ReturnShipmentEstimates;
  // False when the answer's Body had no content (nothing was decoded).
  bool Decoded = false;

  // Reads the Body's content, whatever its root element is named. Numbers
  // follow the answer rules: absent reads as 0, present must be a plain
  // number. Returns the failure's text, or nullopt.
  std::optional<std::string> Decode(const xml::Node& root);
};

struct GetQuickEstimateResponseContainer {
  purolator::ResponseInformation ResponseInformation;
  std::vector<ShipmentEstimate> ShipmentEstimates;
  bool Decoded = false;

  std::optional<std::string> Decode(const xml::Node& root);
};

// ---- the port ----------------------------------------------------------------

class EstimatingServiceContract {
 public:
  explicit EstimatingServiceContract(soap::SOAPClient* client) : Client(client) {}

  // Each makes an empty answer record and calls the client once; the answer
  // and no error, or no answer and the client's error.
  std::pair<std::optional<GetQuickEstimateResponseContainer>, std::optional<soap::CallError>> GetQuickEstimate(
      const GetQuickEstimateRequestContainer& request);
  std::pair<std::optional<GetFullEstimateResponseContainer>, std::optional<soap::CallError>> GetFullEstimate(
      const GetFullEstimateRequestContainer& request);

  soap::SOAPClient* Client;
};

}  // namespace zv::purolator
