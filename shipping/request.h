/*
 * Plain data carries a call's input, with value initialisers so that a blank object starts out
 * with nothing given. Lists of packages, customs lines, notifications and paying parties hang off
 * the one parameter record, next to shipment-wide fields of similar names; nothing here copies one
 * level to the other or checks them against each other. The type-level field tables tie the
 * members to their JSON form. Because zero and false stand for absence, a caller can't state an
 * explicit 0 or "no" in such a field.
 */
#pragma once
// The carrier-neutral request: a carrier name, an action name and one flat
// record of parameters shared by every carrier and action. Zero, the empty
// text, false and the empty list all mean "not given".
#include <cstdint>
#include <string>
#include <vector>

#include "json/fields.h"

namespace zv::shipping {

// One package of a shipment.
struct Package {
  // The measures carry no unit of their own: this struct has none, and the unit texts stand once
  // in Params, as WeightUnit and LengthUnit.
  double Weight{};
  int64_t Length{};
  int64_t Width{};
  int64_t Height{};
  std::string InsuredCurrency{};
  double InsuredValue{};
  std::string FirstClassMailType{};
  std::string FreightClass{};
  std::string SignatureType{};
  // Code and value form a pair, and the three pairs are separate fields, not a list, so a fourth
  // reference needs a new pair of members.
  std::string ReferenceCode{};
  std::string ReferenceValue{};
  std::string ReferenceCode2{};
  std::string ReferenceValue2{};
  std::string ReferenceCode3{};
  std::string ReferenceValue3{};
  double CodAmount{};
  std::string CodFundType{};
  std::string PackagingType{};
  std::string PONumber{};
  std::string Description{};
  int64_t Pieces{};
  bool Alcohol{};
  // Static, so one table describes the type and can be fetched without a package at hand; a member
  // added above needs an entry there to take part in the JSON form.
  static const json::Fields<Package>& JsonFields();
};

// One line of goods for customs and the commercial invoice.
struct CustomsLine {
  std::string CustomsDescription{};
  double CustomsQuantity{};
  double CustomsWeight{};
  std::string CustomsWeightUnit{};
  double CustomsValue{};
  std::string CustomsHsTariff{};
  std::string CustomsOriginCountry{};
  std::string CountryOfManufacture{};
  std::string CustomsQuantityUnits{};
  double CustomsLineAmount{};
  std::string InvoiceLinePartNumber{};
  std::string InvoiceLineDescription{};
  // Kept as text, unlike CustomsValue: "0" differs from the empty text, so an amount of zero can
  // be given here.
  std::string InvoiceLineValue{};
  std::string InvoiceLineOriginCountryCode{};
  int64_t NumberOfPackagesPerCommodity{};
  std::string CommodityCode{};
  std::string NetCostCode{};
  std::string PreferenceCriteria{};
  std::string ProducerInfo{};
  std::string ScheduleBNumber{};
  std::string ScheduleBQty{};
  std::string ScheduleBUnitCode{};
  std::string ExportType{};
  std::string SedTotalValue{};
  std::string PackageNumber{};
  std::string ProductAmount{};
  static const json::Fields<CustomsLine>& JsonFields();
};

// One e-mail notification; adapters group the addresses by Type.
struct Notification {
  std::string Email{};
  // Free text, not an enumeration: a misspelt type compiles and is stored as it stands.
  std::string Type{};
  static const json::Fields<Notification>& JsonFields();
};

// One paying party, by kind of charge.
struct Billing {
  std::string Type{};
  std::string PaymentType{};
  std::string Account{};
  std::string PostalCode{};
  std::string CountryCode{};
  std::string Company{};
  static const json::Fields<Billing>& JsonFields();
};

// Every parameter of a call, under its lower-case JSON key.
struct Params {
  bool Debug{};
  bool DebugMode{};
  bool Test{};
  std::string HTTPUserAgent{};
  std::string VerifyAddress{};
  // The fields from here to ProxyPort are the ones SetEnvVars may fill, and it does so only where
  // they are empty or zero. Userid and the freight and customs account numbers below are left to
  // the caller.
  std::string AccountNumber{};
  std::string MeterNumber{};
  std::string Username{};
  std::string Password{};
  std::string License{};
  std::string Key{};
  std::string ProxyHost{};
  // Zero asks for the environment's port; a nonzero value, even a negative one, is kept. Host and
  // port are filled independently, so a host set by the caller can be joined with the
  // environment's port.
  int64_t ProxyPort{};
  std::string Userid{};
  std::string FreightAccountNumber{};
  std::string CustomsAccountNumber{};
  std::string Shipper{};
  std::string ShipName{};
  std::string ShipContact{};
  std::string ShipAddr1{};
  std::string ShipAddr2{};
  std::string ShipAddr3{};
  std::string ShipCity{};
  std::string ShipState{};
  std::string ShipCode{};
  std::string ShipCodeExtended{};
  std::string ShipCountry{};
  std::string ShipPhone{};
  std::string ShipEmail{};
  std::string ShipTaxID{};
  std::string ShipTaxIDType{};
  std::string TaxID{};
  std::string ToName{};
  std::string ToCompany{};
  std::string ToAttentionName{};
  std::string ToAddr1{};
  std::string ToAddr2{};
  std::string ToAddr3{};
  std::string ToCity{};
  std::string ToState{};
  std::string ToCode{};
  std::string ToCodeExtended{};
  std::string ToCountry{};
  std::string ToPhone{};
  std::string ToEmail{};
  // False covers both "not residential" and "not stated"; code that must tell them apart can't do
  // it from this flag.
  bool Residential{};
  std::string FromName{};
  std::string FromCompany{};
  std::string FromAttentionName{};
  std::string FromAddr1{};
  std::string FromAddr2{};
  std::string FromCity{};
  std::string FromState{};
  std::string FromCode{};
  std::string FromCountry{};
  std::string AltName{};
  std::string AltAttentionName{};
  std::string AltAddr1{};
  std::string AltAddr2{};
  std::string AltAddr3{};
  std::string AltCity{};
  std::string AltState{};
  std::string AltCode{};
  std::string AltCountry{};
  std::string BillName{};
  std::string BillCompany{};
  std::string BillAttentionName{};
  std::string BillAddr1{};
  std::string BillAddr2{};
  std::string BillAddr3{};
  std::string BillCity{};
  std::string BillState{};
  std::string BillCode{};
  std::string BillCountry{};
  std::string BillPhone{};
  std::string SoldName{};
  std::string SoldCompany{};
  std::string SoldAddr1{};
  std::string SoldAddr2{};
  std::string SoldCity{};
  std::string SoldState{};
  std::string SoldCode{};
  std::string SoldCountry{};
  std::string SoldPhone{};
  std::string SoldTaxID{};
  std::string ConsigneeName{};
  std::string ConsigneeAddr1{};
  std::string ConsigneeCity{};
  std::string ConsigneeState{};
  std::string ConsigneeCode{};
  std::string ConsigneeCountry{};
  std::string ProducerName{};
  std::string ProducerAddr1{};
  std::string ProducerCity{};
  std::string ProducerState{};
  std::string ProducerCode{};
  std::string ProducerCountry{};
  // The flag and the Hold address are set independently; filling in the address does not turn the
  // flag on.
  bool HoldAtLocation{};
  std::string HoldAddr1{};
  std::string HoldAddr2{};
  std::string HoldCity{};
  std::string HoldState{};
  std::string HoldCode{};
  std::string HoldCountry{};
  std::string HoldPhone{};
  std::string PickupCompanyName{};
  std::string PickupContactName{};
  std::string PickupAddr1{};
  std::string PickupAddr2{};
  std::string PickupCity{};
  std::string PickupState{};
  std::string PickupCode{};
  std::string PickupCountry{};
  std::string PickupPhone{};
  bool PickupResidential{};
  bool PickupAlternative{};
  // Dates and times in this record are text, so their format isn't checked on assignment, and
  // comparing two of them compares characters, not moments.
  std::string PickupDate{};
  std::string ReadyTime{};
  std::string CloseTime{};
  std::string PickupLocation{};
  std::string PickupPackageLocation{};
  int64_t PickupQuantity{};
  int64_t PickupTotalWeight{};
  std::string PickupServiceCode{};
  std::string PickupContainerCode{};
  std::string PickupDestination{};
  std::string PickupType{};
  std::string PickupID{};
  std::string ReturnCode{};
  std::string PermitNumber{};
  std::string PermitIssuingPOCity{};
  std::string PermitIssuingPOState{};
  std::string PermitIssuingPOZip5{};
  std::string PduFirmName{};
  std::string PduPOBox{};
  std::string PduCity{};
  std::string PduState{};
  std::string PduZip5{};
  std::string PduZip4{};
  std::string Service{};
  std::string ShipDate{};
  // Also present in Package, as are the signature, weight, size, insurance, freight class and
  // reference fields further down. These belong to the shipment as a whole; a value set here does
  // not reach the entries of Packages by itself.
  std::string PackagingType{};
  std::string DropoffType{};
  std::string ShipmentDescription{};
  std::string PackageDescription{};
  std::string SignatureType{};
  bool SaturdayDelivery{};
  bool LiftGateRequired{};
  bool DocumentsOnly{};
  bool NegotiatedRates{};
  bool GroundFreight{};
  bool FRSShipment{};
  bool FedexOneRate{};
  std::string SmartPostHubID{};
  std::string SmartPostIndicia{};
  std::string SmartPostEndorsement{};
  double CodAmount{};
  std::string CodFundType{};
  double MonetaryValue{};
  std::string Currency{};
  double Amount{};
  std::string PaymentMethod{};
  std::string SpecialInstructions{};
  bool HoldForManifest{};
  std::string Purpose{};
  std::string PointOfOrigin{};
  std::string CarrierCode{};
  std::string RequestOption{};
  std::vector<std::string> Addons{};
  std::vector<std::string> Attributes{};
  double Weight{};
  std::string WeightUnit{};
  int64_t Length{};
  int64_t Width{};
  int64_t Height{};
  std::string LengthUnit{};
  // This count and the next are independent, and neither is derived from the size of Packages:
  // with three entries added and nothing else set, both still read 0.
  int64_t PackageCount{};
  int64_t NumOfPackages{};
  int64_t NumberOfPriorityMailPieces{};
  double InsuredValue{};
  std::string InsuredCurrency{};
  std::string FreightClass{};
  std::string ReferenceCode{};
  std::string ReferenceValue{};
  std::string ReferenceCode2{};
  std::string ReferenceValue2{};
  std::string ReferenceCode3{};
  std::string ReferenceValue3{};
  std::string ReferenceNumber{};
  std::string ReferenceType{};
  double CustomsValue{};
  double CustomsDiscount{};
  std::string CustomsContentType{};
  std::string CustomsPaymentType{};
  std::string CustomsForms{};
  bool PaperlessCustoms{};
  std::string Invoice{};
  std::string InvoiceDate{};
  // Given by the caller, not summed from the Customs lines; changing a line leaves it as it was.
  double InvoiceLineTotal{};
  double FreightCharges{};
  std::string TradeTerms{};
  std::string ReasonForExport{};
  std::string ExportDate{};
  std::string ExportingCarrier{};
  std::string ModeOfTransport{};
  std::string PartiesToTransaction{};
  std::string InBondCode{};
  std::string LicenseNumber{};
  std::string LicenseDate{};
  std::string BlanketBeginDate{};
  std::string BlanketEndDate{};
  std::string CustomerClassification{};
  std::string ImageType{};
  std::string LabelHeight{};
  std::string LabelWidth{};
  std::string LabelStockType{};
  std::string LabelPrintMethodCode{};
  std::string LabelFormatType{};
  std::string LabelImageFormat{};
  std::string PrintOrientation{};
  std::vector<std::string> GenerateDocs{};
  std::string TrackingNumber{};
  std::string TrackingIDType{};
  std::string ShipmentID{};
  // Adding to this list leaves ShipmentID empty, and setting ShipmentID adds nothing here.
  std::vector<std::string> ShipmentIDs{};
  std::string BeginDate{};
  std::string EndDate{};
  std::string SubscriptionName{};
  std::string Bookmark{};
  double Radius{};
  // Zero leaves the number unspecified; it does not ask for an empty result.
  int64_t ResultsRequested{};
  bool BillThirdParty{};
  std::string ThirdPartyAccount{};
  std::string ThirdPartyPostalCode{};
  std::string ThirdPartyCountryCode{};
  std::string NotificationPhone{};
  std::vector<::zv::shipping::Package> Packages{};
  std::vector<::zv::shipping::CustomsLine> Customs{};
  std::vector<::zv::shipping::Notification> Notify{};
  // The type must be written with its namespace, because this member takes the type's own name and
  // C++ does not let a class use one name in two meanings. Params in Request has the same need.
  std::vector<::zv::shipping::Billing> Billing{};
  static const json::Fields<Params>& JsonFields();
};

// One call.
struct Request {
  std::string Carrier;
  std::string Action;
  ::zv::shipping::Params Params;
  static const json::Fields<Request>& JsonFields();
};

// A request whose every field is empty except the credential and proxy
// fields the environment gives for the carrier.
Request NewRequest(const std::string& carrier);
// Fills the empty credential and proxy fields from ZV_<CARRIER>_<FIELD>.
Request SetEnvVars(const std::string& carrier, Request request);
// The environment name of a carrier: upper case, "-" written "_".
std::string EnvCarrierName(const std::string& carrier);

}  // namespace zv::shipping
