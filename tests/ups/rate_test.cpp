// Parcel and freight rating: wire requests and answer mapping.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/ups/ups_test_util.h"
#include "ups/carrier.h"

namespace zv::ups {
namespace {

using test::BodyContent;
using test::ParamsFrom;
using test::UpsFixture;

// The second package leaves height out and sets its own signature type, so one request covers both
// the with and the without case for dimensions, insurance, freight class and signature.
constexpr const char* kDomesticTwoPackages = R"({
  "shipper":"Acme","account_number":"A1B2C3","ship_addr1":"1 Main St","ship_city":"Atlanta",
  "ship_state":"GA","ship_code":"30301","ship_country":"US","to_name":"Bo","to_addr1":"2 Elm",
  "to_addr2":"Apt 3","to_city":"Austin","to_state":"TX","to_code":"73301","to_country":"US",
  "residential":true,"signature_type":"ADULT",
  "packages":[{"weight":1.5,"length":10,"width":8,"height":4,"insured_value":100},
              {"weight":2,"length":5,"width":5,"freight_class":"70","signature_type":"DIRECT"}]})";

// Runs the two steps in the order the builder relies on: SetDefaults first fills the empty codes
// and units, then BuildRateRequest writes them out. The date is passed in, not taken from the
// clock, so the expected strings stay valid on another day. Compact() output has no whitespace
// between elements, which lets the tests compare and search plain text.
std::string RateWire(const std::string& json) {
  shipping::Params p = ParamsFrom(json);
  SetDefaults(p, "2024-03-05");
  return BuildRateRequest(p).Compact();
}

// Element order and empty elements count here, as the whole text is compared. The values trace
// back as follows: total weight 3.5 is 1.5 + 2; the first package inherits the request's ADULT,
// code 3, while the second has its own DIRECT, code 2; the second has no height, so its Dimensions
// is missing; insured_value 100 gives a DeclaredValue in USD, the currency used when none is
// given. The shipper has no second address line, yet an empty AddressLine is sent for it.
TEST(UpsRateRequest, GoldenDomesticTwoPackages) {
  EXPECT_EQ(RateWire(kDomesticTwoPackages),
            "<RateRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1\">"
            "<Request xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\"><RequestOption>Shoptimeintransit"
            "</RequestOption><SubVersion>1701</SubVersion></Request><PickupType><Code>01</Code></PickupType>"
            "<Shipment><Shipper><Name>Acme</Name><ShipperNumber>A1B2C3</ShipperNumber><Address>"
            "<AddressLine>1 Main St</AddressLine><AddressLine></AddressLine><City>Atlanta</City>"
            "<StateProvinceCode>GA</StateProvinceCode><PostalCode>30301</PostalCode><CountryCode>US</CountryCode>"
            "</Address></Shipper><ShipTo><Name>Bo</Name><Address><AddressLine>2 Elm</AddressLine>"
            "<AddressLine>Apt 3</AddressLine><City>Austin</City><StateProvinceCode>TX</StateProvinceCode>"
            "<PostalCode>73301</PostalCode><CountryCode>US</CountryCode>"
            "<ResidentialAddressIndicator>true</ResidentialAddressIndicator></Address></ShipTo>"
            "<NumOfPieces>2</NumOfPieces>"
            "<Package><PackagingType><Code>02</Code></PackagingType><Dimensions><UnitOfMeasurement><Code>IN</Code>"
            "</UnitOfMeasurement><Length>10</Length><Width>8</Width><Height>4</Height></Dimensions>"
            "<PackageWeight><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement><Weight>1.5</Weight>"
            "</PackageWeight><PackageServiceOptions><DeliveryConfirmation><DCISType>3</DCISType>"
            "</DeliveryConfirmation><DeclaredValue><CurrencyCode>USD</CurrencyCode><MonetaryValue>100"
            "</MonetaryValue></DeclaredValue></PackageServiceOptions></Package>"
            "<Package><PackagingType><Code>02</Code></PackagingType><PackageWeight><UnitOfMeasurement>"
            "<Code>LBS</Code></UnitOfMeasurement><Weight>2</Weight></PackageWeight><Commodity>"
            "<FreightClass>70</FreightClass></Commodity><PackageServiceOptions><DeliveryConfirmation>"
            "<DCISType>2</DCISType></DeliveryConfirmation></PackageServiceOptions></Package>"
            "<TaxInformationIndicator>1</TaxInformationIndicator><ShipmentTotalWeight><UnitOfMeasurement>"
            "<Code>LBS</Code></UnitOfMeasurement><Weight>3.5</Weight></ShipmentTotalWeight>"
            "<DeliveryTimeInformation><PackageBillType>03</PackageBillType><Pickup><Date>2024-03-05</Date>"
            "<Time></Time></Pickup></DeliveryTimeInformation></Shipment></RateRequest>");
}

// One row: parameters in, and fragments that must or must not occur in the wire text. This keeps
// the rule under test visible, which a full golden text would bury.
struct WireCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  const char* params;
  // Many fragments span neighbouring elements, so they fix nesting and order as well as presence.
  std::vector<std::string> contains;
  // Catches elements that would be wrong to send, such as a second signature code next to the one
  // that won.
  std::vector<std::string> absent;
};

class UpsRateRequestCases : public ::testing::TestWithParam<WireCase> {};

// Rules the rows pin besides signatures: without packages one Package element is still sent,
// weighted from the request (4.25), while NumOfPieces says 0 and the total weight has no number.
// Ground freight asks for Rate instead of Shoptimeintransit and sends service 03. The documents
// row has bill type 02 where the golden request has 03. A missing height drops Dimensions even
// though length and width are given.
TEST_P(UpsRateRequestCases, Wire) {
  const WireCase& c = GetParam();
  std::string wire = RateWire(c.params);
  for (const auto& s : c.contains) EXPECT_NE(wire.find(s), std::string::npos) << c.name << ": " << s << "\n" << wire;
  for (const auto& s : c.absent) EXPECT_EQ(wire.find(s), std::string::npos) << c.name << ": " << s << "\n" << wire;
}

// Signature placement: from US to US the code goes on the packages, or on the shipment when there
// are none; from US to CA or MX it goes on the shipment, and a package's DIRECT then replaces the
// request's ADULT, giving 2 and no 3. A signature type outside the table is sent unchanged. US to
// CA also adds InvoiceLineTotal, with 5.00 USD when no value is given and two decimals, 12.5 as
// 12.50, whereas an insured value of 2.5 stays 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpsRateRequestCases,
    ::testing::Values(
        WireCase{"no_packages",
                 R"({"weight":4.25,"ship_country":"US","to_country":"US"})",
                 {"<NumOfPieces>0</NumOfPieces><Package><PackagingType><Code>02</Code></PackagingType><PackageWeight>"
                  "<UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement><Weight>4.25</Weight></PackageWeight>"
                  "</Package><TaxInformationIndicator>",
                  "<ShipmentTotalWeight><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement>"
                  "</ShipmentTotalWeight>"},
                 {"PackageServiceOptions", "InvoiceLineTotal", "ShipFrom", "AlternateDeliveryAddress"}},
        WireCase{"domestic_signature_without_packages_goes_to_shipment",
                 R"({"ship_country":"US","to_country":"US","signature_type":"INDIRECT"})",
                 {"<ShipmentServiceOptions><DeliveryConfirmation><DCISType>1</DCISType></DeliveryConfirmation>"
                  "</ShipmentServiceOptions>"},
                 {}},
        WireCase{"international_signature_at_shipment_level",
                 R"({"ship_country":"US","to_country":"CA","signature_type":"ADULT","packages":[{"weight":1}]})",
                 {"<PackageServiceOptions></PackageServiceOptions>",
                  "<ShipmentServiceOptions><DeliveryConfirmation><DCISType>3</DCISType>",
                  "<InvoiceLineTotal><CurrencyCode>USD</CurrencyCode><MonetaryValue>5.00</MonetaryValue>"
                  "</InvoiceLineTotal>"},
                 {}},
        WireCase{"international_package_signature_replaces_request_level",
                 R"({"ship_country":"US","to_country":"CA","signature_type":"ADULT","currency":"CAD",
                     "monetary_value":12.5,"packages":[{"weight":1,"signature_type":"DIRECT"},{"weight":1}]})",
                 {"<ShipmentServiceOptions><DeliveryConfirmation><DCISType>2</DCISType>",
                  "<InvoiceLineTotal><CurrencyCode>CAD</CurrencyCode><MonetaryValue>12.50</MonetaryValue>"},
                 {"<DCISType>3</DCISType>"}},
        WireCase{"unknown_signature_sent_unchanged",
                 R"({"ship_country":"US","to_country":"US","signature_type":"XYZ","packages":[{"weight":1}]})",
                 {"<PackageServiceOptions><DeliveryConfirmation><DCISType>XYZ</DCISType>"},
                 {"ShipmentServiceOptions"}},
        WireCase{"no_signature_required_sends_empty_confirmation",
                 R"({"ship_country":"US","to_country":"US","signature_type":"NO_SIGNATURE_REQUIRED",
                     "packages":[{"weight":1}]})",
                 {"<PackageServiceOptions><DeliveryConfirmation></DeliveryConfirmation></PackageServiceOptions>"},
                 {"DCISType"}},
        WireCase{"height_zero_no_dimensions",
                 R"({"packages":[{"weight":1,"length":3,"width":3}]})",
                 {"<NumOfPieces>1</NumOfPieces>"},
                 {"Dimensions"}},
        WireCase{"ground_freight",
                 R"({"ground_freight":true,"account_number":"X9","negotiated_rates":true})",
                 {"<RequestOption>Rate</RequestOption>",
                  "<FRSPaymentInformation><Type><Code>01</Code></Type><AccountNumber>X9</AccountNumber>"
                  "</FRSPaymentInformation><Service><Code>03</Code><Description>Service Code</Description>"
                  "</Service>",
                  "<ShipmentRatingOptions><NegotiatedRatesIndicator>1</NegotiatedRatesIndicator>"
                  "<FRSShipmentIndicator>1</FRSShipmentIndicator></ShipmentRatingOptions>"},
                 {"Shoptimeintransit"}},
        WireCase{"saturday_and_documents",
                 R"({"saturday_delivery":true,"documents_only":true,"ship_country":"US","to_country":"US"})",
                 {"<DocumentsOnlyIndicator>true</DocumentsOnlyIndicator><NumOfPieces>",
                  "<ShipmentServiceOptions><SaturdayDeliveryIndicator>true</SaturdayDeliveryIndicator>"
                  "</ShipmentServiceOptions>",
                  "<PackageBillType>02</PackageBillType>"},
                 {"ShipmentRatingOptions"}},
        WireCase{"saturday_with_shipment_signature_sends_both",
                 R"({"saturday_delivery":true,"ship_country":"US","to_country":"MX","signature_type":"DIRECT"})",
                 {"<ShipmentServiceOptions><SaturdayDeliveryIndicator>true</SaturdayDeliveryIndicator>"
                  "<DeliveryConfirmation><DCISType>2</DCISType></DeliveryConfirmation></ShipmentServiceOptions>"},
                 {}},
        WireCase{"ship_from_and_alternate_address",
                 R"({"from_code":"10001","from_name":"W","from_addr1":"5 Av","alt_city":"Reno","alt_addr1":"7 Rd"})",
                 {"<ShipFrom><Name>W</Name><Address><AddressLine>5 Av</AddressLine><AddressLine></AddressLine>"
                  "<PostalCode>10001</PostalCode></Address></ShipFrom><AlternateDeliveryAddress><Address>"
                  "<AddressLine>7 Rd</AddressLine><City>Reno</City></Address></AlternateDeliveryAddress>"},
                 {}},
        WireCase{"insured_currency_kept", R"({"packages":[{"weight":1,"insured_value":2.5,"insured_currency":"EUR"}]})",
                 {"<DeclaredValue><CurrencyCode>EUR</CurrencyCode><MonetaryValue>2.5</MonetaryValue>"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// SetDefaults fills gaps and leaves given values alone. A freight account changes which defaults
// apply: packaging PLT and service 308 instead of packaging 02 and no service. It must therefore
// be set before the call, since a packaging type once filled with 02 counts as given.
TEST(UpsRateDefaults, OnlyWhenEmpty) {
  shipping::Params p;
  SetDefaults(p, "2024-03-05");
  EXPECT_EQ(p.PickupType, "01");
  EXPECT_EQ(p.WeightUnit, "LBS");
  EXPECT_EQ(p.LengthUnit, "IN");
  EXPECT_EQ(p.PackagingType, "02");
  // Left empty for parcels; the freight branch below is the one that fills it.
  EXPECT_EQ(p.Service, "");
  EXPECT_EQ(p.ShipDate, "2024-03-05");

  shipping::Params f;
  f.FreightAccountNumber = "F1";
  // KGS and the 2020 date are the values under test: they must come back unchanged, not as LBS and
  // the date argument.
  f.WeightUnit = "KGS";
  f.ShipDate = "2020-01-01";
  SetDefaults(f, "2024-03-05");
  EXPECT_EQ(f.PackagingType, "PLT");
  EXPECT_EQ(f.Service, "308");
  EXPECT_EQ(f.WeightUnit, "KGS");
  EXPECT_EQ(f.ShipDate, "2020-01-01");
}

// Names and two-digit codes give the same result, so ADULT and 03 both become 3. Matching is
// case-sensitive: adult is not in the table and, like XYZ, passes through as it came.
// NO_SIGNATURE_REQUIRED gives an empty code, and the request then carries an empty
// DeliveryConfirmation.
TEST(UpsRateTables, SignatureCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"INDIRECT", "1"}, {"DIRECT", "2"}, {"ADULT", "3"}, {"USPS", "4"}, {"NO_SIGNATURE_REQUIRED", ""},
      {"01", "1"},       {"02", "2"},     {"03", "3"},    {"04", "4"}, {"XYZ", "XYZ"}, {"adult", "adult"}};
  for (auto [in, out] : cases) EXPECT_EQ(DCISTypeCode(in), out) << in;
}

// The match is on the exact two-character text: 3 and 003 do not find 03. An unlisted code gives a
// fixed text instead of an error, so a rate with an unfamiliar service code still has a
// description.
TEST(UpsRateTables, ServiceNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"01", "UPS Next Day Air"},          {"02", "UPS 2nd Day Air"},         {"03", "UPS Ground"},
      {"07", "UPS Worldwide Express"},     {"08", "UPS Worldwide Expedited"}, {"11", "UPS Standard"},
      {"12", "UPS 3 Day Select"},          {"13", "UPS Next Day Air Saver"},  {"14", "UPS Next Day Air Early AM"},
      {"54", "UPS Worldwide Express Plus"}, {"59", "UPS Second Day Air AM"},  {"65", "UPS Worldwide Saver"},
      {"82", "UPS Today Standard"},        {"83", "UPS Today Dedicated"},     {"84", "UPS Today Intercity"},
      {"85", "UPS Today Express"},         {"86", "UPS Today Express Saver"}, {"99", "Unknown service code"},
      {"3", "Unknown service code"},       {"003", "Unknown service code"},   {"", "Unknown service code"}};
  for (auto [in, out] : cases) EXPECT_EQ(GetDescriptionFromServiceCode(in), out) << in;
}

// Separate from the parcel table. 30 is the start of 308 and 309 and still finds nothing, so
// prefixes do not match.
TEST(UpsRateTables, FreightServiceNames) {
  const std::pair<const char*, const char*> cases[] = {{"308", "UPS Freight LTL"},
                                                       {"309", "UPS Freight LTL - Guaranteed"},
                                                       {"334", "UPS Freight LTL - Guaranteed A.M."},
                                                       {"349", "UPS Standard LTL"},
                                                       {"350", "Unknown service code"},
                                                       {"30", "Unknown service code"}};
  for (auto [in, out] : cases) EXPECT_EQ(FreightServiceName(in), out) << in;
}

// Decodes or, on failure, records the error and returns an empty response. ASSERT cannot be used
// in a function that returns a value, hence EXPECT, and the caller keeps running; its own ASSERT
// on the number of rates stops it before a missing rate is read.
rating::RateResponse DecodeRate(const xml::Node& n) {
  std::string err;
  auto r = rating::RateResponse::Decode(n, &err);
  EXPECT_TRUE(r.has_value()) << err;
  return r.value_or(rating::RateResponse{});
}

// Takes a recorded answer the whole way: BodyContent gives the element inside the SOAP body,
// Decode makes typed fields of it, and MapRateResponse turns these into rates and warnings.
TEST(UpsRateAnswer, RecordedSingleService) {
  shipping::Rates rates = MapRateResponse(DecodeRate(BodyContent(UpsFixture("rate_single_service.xml"))));
  // Its rated package gives no base charge: the line stays at 0, said.
  ASSERT_EQ(rates.Errors.size(), 1u);
  EXPECT_EQ(rates.Errors[0].Description,
            "the answer gives no charge for UPS Ground (service 03) (RatedPackage/BaseServiceCharge); the rate_detail "
            "amount shown as 0");
  EXPECT_EQ(rates.Errors[0].Type, "Warning");
  ASSERT_EQ(rates.Rates.size(), 1u);
  const shipping::Rate& r = rates.Rates[0];
  EXPECT_EQ(r.ServiceCode, "03");
  EXPECT_EQ(r.Desc, "UPS Ground");
  EXPECT_DOUBLE_EQ(r.Rate, 9.86);
  EXPECT_EQ(r.Currency, "USD");
  EXPECT_DOUBLE_EQ(r.BillingWeight, 2.0);
  // Zero and empty stand for parts without a usable value. Unlike the missing base charge they
  // raise no warning: Errors holds just the one entry checked above.
  EXPECT_EQ(r.NegotiatedRate, 0);
  EXPECT_EQ(r.DeliveryDays, 0);
  EXPECT_EQ(r.EstDeliveryTime, "");
  // Service options of 0.00 are left out; the package's base charge is kept even at 0.
  ASSERT_EQ(r.RateDetail.size(), 2u);
  EXPECT_EQ(r.RateDetail[0].Type, "TransportationCharges");
  EXPECT_DOUBLE_EQ(r.RateDetail[0].Amount, 9.86);
  EXPECT_EQ(r.RateDetail[0].Currency, "USD");
  EXPECT_EQ(r.RateDetail[1].Type, "BaseServiceCharge");
  EXPECT_EQ(r.RateDetail[1].Amount, 0);
  EXPECT_FALSE(r.Taxes.present());
}

// Two shipments, the first rich and the second sparse. The first has two packages, so that sums
// are needed, and a negotiated total beside the ordinary one. The second has a service code
// outside the table, a day count that is no number, and its TotalCharges after GuaranteedDelivery,
// so decoding has to go by element name and not by a fixed sequence.
constexpr const char* kNegotiatedAnswer = R"(<rate:RateResponse xmlns:rate="http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1">
 <rate:RatedShipment>
  <rate:Service><rate:Code>01</rate:Code></rate:Service>
  <rate:BillingWeight><rate:Weight>5.5</rate:Weight></rate:BillingWeight>
  <rate:TransportationCharges><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>40.00</rate:MonetaryValue></rate:TransportationCharges>
  <rate:ServiceOptionsCharges><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>3.50</rate:MonetaryValue></rate:ServiceOptionsCharges>
  <rate:TotalCharges><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>43.50</rate:MonetaryValue></rate:TotalCharges>
  <rate:NegotiatedRateCharges>
   <rate:TaxCharges><rate:Type>GST</rate:Type><rate:MonetaryValue>1.25</rate:MonetaryValue></rate:TaxCharges>
   <rate:TaxCharges><rate:Type>PST</rate:Type><rate:MonetaryValue>0.75</rate:MonetaryValue></rate:TaxCharges>
   <rate:TotalCharge><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>39.10</rate:MonetaryValue></rate:TotalCharge>
  </rate:NegotiatedRateCharges>
  <rate:GuaranteedDelivery><rate:BusinessDaysInTransit>1</rate:BusinessDaysInTransit></rate:GuaranteedDelivery>
  <rate:RatedPackage>
   <rate:BaseServiceCharge><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>10</rate:MonetaryValue></rate:BaseServiceCharge>
   <rate:ItemizedCharges><rate:Code>FUEL</rate:Code><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>1.5</rate:MonetaryValue></rate:ItemizedCharges>
  </rate:RatedPackage>
  <rate:RatedPackage>
   <rate:BaseServiceCharge><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>12</rate:MonetaryValue></rate:BaseServiceCharge>
   <rate:ItemizedCharges><rate:Code>FUEL</rate:Code><rate:CurrencyCode>USD</rate:CurrencyCode><rate:MonetaryValue>2</rate:MonetaryValue></rate:ItemizedCharges>
  </rate:RatedPackage>
  <rate:TimeInTransit><rate:ServiceSummary><rate:EstimatedArrival><rate:Arrival><rate:Date>20240306</rate:Date><rate:Time>103000</rate:Time></rate:Arrival></rate:EstimatedArrival></rate:ServiceSummary></rate:TimeInTransit>
 </rate:RatedShipment>
 <rate:RatedShipment>
  <rate:Service><rate:Code>99</rate:Code></rate:Service>
  <rate:GuaranteedDelivery><rate:BusinessDaysInTransit>two</rate:BusinessDaysInTransit></rate:GuaranteedDelivery>
  <rate:TotalCharges><rate:CurrencyCode>EUR</rate:CurrencyCode><rate:MonetaryValue>7</rate:MonetaryValue></rate:TotalCharges>
 </rate:RatedShipment>
</rate:RateResponse>)";

TEST(UpsRateAnswer, NegotiatedChargesSumsAndArrival) {
  auto doc = xml::Document::Parse(kNegotiatedAnswer);
  ASSERT_TRUE(doc);
  shipping::Rates rates = MapRateResponse(DecodeRate(doc->Root()));
  ASSERT_EQ(rates.Rates.size(), 2u);
  const shipping::Rate& r = rates.Rates[0];
  EXPECT_EQ(r.Desc, "UPS Next Day Air");
  // The ordinary total, 43.50, is the rate; the negotiated 39.10 goes into its own field and does
  // not replace it.
  EXPECT_DOUBLE_EQ(r.Rate, 43.5);
  EXPECT_DOUBLE_EQ(r.NegotiatedRate, 39.1);
  EXPECT_EQ(r.DeliveryDays, 1);
  EXPECT_DOUBLE_EQ(r.BillingWeight, 5.5);
  // Date 20240306 and time 103000 joined into one timestamp; the offset -00:00 does not come from
  // the answer.
  EXPECT_EQ(r.EstDeliveryTime, "2024-03-06T10:30:00-00:00");
  // The checks go by index, so the order counts: service options, transportation, itemised
  // charges, then base charge. ServiceOptionsCharges appears because 3.50 is not zero.
  ASSERT_EQ(r.RateDetail.size(), 4u);
  EXPECT_EQ(r.RateDetail[0].Type, "ServiceOptionsCharges");
  EXPECT_DOUBLE_EQ(r.RateDetail[0].Amount, 3.5);
  EXPECT_EQ(r.RateDetail[1].Type, "TransportationCharges");
  EXPECT_EQ(r.RateDetail[2].Type, "FUEL");
  // FUEL from both packages in one line: 1.5 + 2 = 3.5. That it equals the service options charge
  // is a coincidence of the test data.
  EXPECT_DOUBLE_EQ(r.RateDetail[2].Amount, 3.5);
  EXPECT_EQ(r.RateDetail[3].Type, "BaseServiceCharge");
  // Likewise summed over the two packages: 10 + 12.
  EXPECT_DOUBLE_EQ(r.RateDetail[3].Amount, 22);
  ASSERT_EQ(r.Taxes.size(), 2u);
  EXPECT_EQ(r.Taxes[0].Type, "GST");
  EXPECT_DOUBLE_EQ(r.Taxes[0].Amount, 1.25);
  // The tax has no CurrencyCode, and the currency is not borrowed from the total next to it.
  EXPECT_EQ(r.Taxes[0].Currency, "");

  const shipping::Rate& unknown = rates.Rates[1];
  EXPECT_EQ(unknown.Desc, "Unknown service code");
  EXPECT_EQ(unknown.DeliveryDays, 0);  // unreadable
  EXPECT_EQ(unknown.Currency, "EUR");
  // No rated package: no package charge entries at all.
  ASSERT_EQ(unknown.RateDetail.size(), 1u);
  // The answer has no TransportationCharges for this shipment. The line is present nevertheless,
  // with amount 0 and a warning, as the next test pins.
  EXPECT_EQ(unknown.RateDetail[0].Type, "TransportationCharges");
}

// A charge line or tax the answer does not give is 0 with one entry each;
// a package sum that misses one package's part is 0 too, never the parts
// that came. The price itself stands.
TEST(UpsRateAnswer, ChargeLinesNotGiven) {
  const std::string transport =
      "<TransportationCharges><CurrencyCode>USD</CurrencyCode><MonetaryValue>8.00</MonetaryValue>"
      "</TransportationCharges>";
  auto base = [](const std::string& value) {
    return "<BaseServiceCharge><CurrencyCode>USD</CurrencyCode>" + value + "</BaseServiceCharge>";
  };
  // Takes the MonetaryValue element as text, not a number, so a case can pass a blank one.
  auto fuel = [](const std::string& value) {
    return "<ItemizedCharges><Code>FUEL</Code><CurrencyCode>USD</CurrencyCode>" + value + "</ItemizedCharges>";
  };
  auto package = [](const std::string& charges) { return "<RatedPackage>" + charges + "</RatedPackage>"; };
  const std::string ten = "<MonetaryValue>10</MonetaryValue>";
  const std::string one = "<MonetaryValue>1</MonetaryValue>";
  // Common start of the expected warnings. What follows in parentheses is the path of the missing
  // element, with the charge code or tax type when there is one.
  const std::string named = "the answer gives no charge for UPS Ground (service 03) ";
  struct Case {
    const char* name;
    std::string charges;
    std::vector<std::pair<std::string, double>> lines;  // type, amount
    std::vector<std::string> entries;
  };
  // With two packages of fuel 1 and base 10, the sums are 2 and 20. If the second package lacks
  // its base charge, the line is 0 and not 10. A blank fuel part likewise zeroes FUEL but leaves
  // the base charge at 20, as the lines are summed separately. The tax case has no extra
  // rate_detail line: its warning speaks of the taxes amount.
  const Case cases[] = {
      {"all given", transport + package(fuel(one) + base(ten)) + package(fuel(one) + base(ten)),
       {{"TransportationCharges", 8}, {"FUEL", 2}, {"BaseServiceCharge", 20}},
       {}},
      {"no transportation charges", package(base(ten)),
       {{"TransportationCharges", 0}, {"BaseServiceCharge", 10}},
       {named + "(TransportationCharges); the rate_detail amount shown as 0"}},
      {"second package without base charge", transport + package(base(ten)) + package(""),
       {{"TransportationCharges", 8}, {"BaseServiceCharge", 0}},
       {named + "(RatedPackage/BaseServiceCharge); the rate_detail amount shown as 0"}},
      {"one blank fuel part",
       transport + package(fuel(one) + base(ten)) + package(fuel("<MonetaryValue> </MonetaryValue>") + base(ten)),
       {{"TransportationCharges", 8}, {"FUEL", 0}, {"BaseServiceCharge", 20}},
       {named + "(RatedPackage/ItemizedCharges FUEL); the rate_detail amount shown as 0"}},
      {"tax without amount",
       transport + "<NegotiatedRateCharges><TaxCharges><Type>GST</Type></TaxCharges><TotalCharge><MonetaryValue>9"
                   "</MonetaryValue></TotalCharge></NegotiatedRateCharges>",
       {{"TransportationCharges", 8}},
       {named + "(NegotiatedRateCharges/TaxCharges GST); the taxes amount shown as 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = xml::Document::Parse(
        "<RateResponse xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1\"><RatedShipment><Service><Code>03"
        "</Code></Service><TotalCharges><MonetaryValue>30</MonetaryValue></TotalCharges>" +
        c.charges + "</RatedShipment></RateResponse>");
    ASSERT_TRUE(doc);
    shipping::Rates rates = MapRateResponse(DecodeRate(doc->Root()));
    ASSERT_EQ(rates.Rates.size(), 1u);
    // 30 is the stated total. In the first case the lines add up to it, 8 + 2 + 20; in the others
    // they fall short, and the price must still be 30.
    EXPECT_EQ(rates.Rates[0].Rate, 30);
    ASSERT_EQ(rates.Rates[0].RateDetail.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(rates.Rates[0].RateDetail[i].Type, c.lines[i].first);
      // Exact comparison is fine for these small whole numbers, which a double holds without
      // rounding.
      EXPECT_EQ(rates.Rates[0].RateDetail[i].Amount, c.lines[i].second);
    }
    ASSERT_EQ(rates.Errors.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(rates.Errors[i].Description, c.entries[i]);
      EXPECT_EQ(rates.Errors[i].Type, "Warning");
    }
  }
}

// Input that is well-formed XML but not a usable RateResponse: another element, another namespace
// version, or a number that cannot be read. Decode then gives no value and puts the reason in err.
// This is stricter than for a blank price, which drops one service, and for an unreadable day
// count, which becomes 0: a bad total or weight fails the whole answer.
TEST(UpsRateAnswer, DecodeFailures) {
  struct Case {
    const char* xml;
    // In most rows the offending text itself, such as 12,50, so that the message can be traced
    // back to the answer.
    const char* message_part;
  } cases[] = {
      {R"(<TrackResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Track/v2.0"/>)", "expected element <RateResponse>"},
      {R"(<RateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.0"/>)", "v1.0"},
      {R"(<RateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1"><RatedShipment><TotalCharges>
          <MonetaryValue>12,50</MonetaryValue></TotalCharges></RatedShipment></RateResponse>)",
       "12,50"},
      // Not finite: unreadable like any other text.
      {R"(<RateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1"><RatedShipment><TotalCharges>
          <MonetaryValue>NaN</MonetaryValue></TotalCharges></RatedShipment></RateResponse>)",
       "NaN"},
      {R"(<RateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1"><RatedShipment><BillingWeight>
          <Weight>inf</Weight></BillingWeight></RatedShipment></RateResponse>)",
       "inf"},
  };
  for (const Case& c : cases) {
    auto doc = xml::Document::Parse(c.xml);
    // Parsing must succeed, otherwise the case would say nothing about Decode.
    ASSERT_TRUE(doc);
    std::string err;
    EXPECT_FALSE(rating::RateResponse::Decode(doc->Root(), &err).has_value()) << c.xml;
    EXPECT_NE(err.find(c.message_part), std::string::npos) << err;
  }
}

// Services the answer gives no price for are left out, named in one entry;
// a stated 0.00 is a price.
TEST(UpsRateAnswer, ServicesWithoutPriceAreLeftOut) {
  // Builds a shipment with the same two charge lines whatever the price is: transportation 4.00
  // and a stated base charge of 0.00. That is why the loop below can expect two lines for a listed
  // service. total is the complete TotalCharges element, or empty to leave it out.
  auto shipment = [](const std::string& code, const std::string& total) {
    return "<RatedShipment><Service><Code>" + code + "</Code></Service><TransportationCharges><CurrencyCode>USD"
           "</CurrencyCode><MonetaryValue>4.00</MonetaryValue></TransportationCharges>" + total +
           "<RatedPackage><BaseServiceCharge><MonetaryValue>0.00</MonetaryValue></BaseServiceCharge></RatedPackage>"
           "</RatedShipment>";
  };
  struct Case {
    const char* name;
    std::string shipments;
    std::vector<std::pair<std::string, double>> rates;  // service code, rate
    std::string entry;                                  // "" for none
  };
  const std::string priced =
      "<TotalCharges><CurrencyCode>USD</CurrencyCode><MonetaryValue>12.30</MonetaryValue></TotalCharges>";
  // Services without a price share one entry, joined by commas in the order of the answer: with 02
  // and 99 unpriced and 03 priced, the entry names 02 and 99 and the rates hold 03 alone. An
  // answer with no RatedShipment has no service to name and gets a message of its own.
  const Case cases[] = {
      {"all priced", shipment("03", priced), {{"03", 12.3}}, ""},
      {"a stated zero is a price",
       shipment("03", "<TotalCharges><CurrencyCode>USD</CurrencyCode><MonetaryValue>0.00</MonetaryValue>"
                      "</TotalCharges>"),
       {{"03", 0}},
       ""},
      {"no TotalCharges", shipment("03", priced) + shipment("01", ""), {{"03", 12.3}},
       "the answer gives no price for UPS Next Day Air (service 01); left out of the rates"},
      {"TotalCharges without MonetaryValue",
       shipment("02", "<TotalCharges><CurrencyCode>USD</CurrencyCode></TotalCharges>") + shipment("03", priced) +
           shipment("99", ""),
       {{"03", 12.3}},
       "the answer gives no price for UPS 2nd Day Air (service 02), Unknown service code (service 99); left out of "
       "the rates"},
      {"none priced", shipment("01", ""), {}, "the answer gives no price for UPS Next Day Air (service 01); left "
                                              "out of the rates"},
      // An empty or blank price is no price, as an absent one; the service
      // beside it stays.
      {"empty price",
       shipment("12", "<TotalCharges><CurrencyCode>USD</CurrencyCode><MonetaryValue></MonetaryValue></TotalCharges>") +
           shipment("03", priced),
       {{"03", 12.3}},
       "the answer gives no price for UPS 3 Day Select (service 12); left out of the rates"},
      {"blank price",
       shipment("03", priced) + shipment("12", "<TotalCharges><MonetaryValue> \n </MonetaryValue></TotalCharges>"),
       {{"03", 12.3}},
       "the answer gives no price for UPS 3 Day Select (service 12); left out of the rates"},
      {"no service at all", "", {}, "the answer holds no rates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = xml::Document::Parse("<RateResponse xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1\">" +
                                    c.shipments + "</RateResponse>");
    ASSERT_TRUE(doc);
    shipping::Rates rates = MapRateResponse(DecodeRate(doc->Root()));
    // Both sizes are zero in the cases "none priced" and "no service at all"; the loop is then
    // skipped and the entry is what counts.
    ASSERT_EQ(rates.Rates.size(), c.rates.size());
    for (size_t i = 0; i < c.rates.size(); ++i) {
      EXPECT_EQ(rates.Rates[i].ServiceCode, c.rates[i].first);
      EXPECT_EQ(rates.Rates[i].Rate, c.rates[i].second);
      // The charge lines of a listed service stay, a 0.00 base charge too.
      ASSERT_EQ(rates.Rates[i].RateDetail.size(), 2u);
      EXPECT_EQ(rates.Rates[i].RateDetail[1].Type, "BaseServiceCharge");
      // The zero was stated in the answer, so it is kept without a warning, unlike a missing
      // amount, which is also 0 but reported.
      EXPECT_EQ(rates.Rates[i].RateDetail[1].Amount, 0);
    }
    if (c.entry.empty()) {
      // present() is checked, not size(): with nothing to report there is no list at all.
      EXPECT_FALSE(rates.Errors.present());
    } else {
      ASSERT_EQ(rates.Errors.size(), 1u);
      EXPECT_EQ(rates.Errors[0].Description, c.entry);
      EXPECT_EQ(rates.Errors[0].Code, "");
    }
  }
}

// --- freight ---------------------------------------------------------------

TEST(UpsFreightRequest, GoldenWithDefaults) {
  shipping::Params p = ParamsFrom(R"({"freight_account_number":"F1","shipper":"Acme","account_number":"A1",
    "ship_addr1":"1 Main","ship_city":"Atlanta","ship_state":"GA","ship_code":"30301","ship_country":"US",
    "to_name":"Bo","to_addr1":"2 Elm","to_city":"Austin","to_state":"TX","to_code":"73301","to_country":"US",
    "packages":[{"weight":150,"description":"TV","freight_class":"85"},{"weight":20.5}]})");
  // Fills service 308, packaging PLT and unit LBS, which the parameters leave out and the golden
  // text contains.
  SetDefaults(p, "2024-03-05");
  // With no from_ fields the shipper's address serves as ShipFrom, and again as the payer's.
  // freight_account_number F1 is not sent: the ShipperNumber is account_number A1. The two
  // packages become two Commodity elements of one piece each, while HandlingUnitOne has quantity 1
  // for both together. The second package has no description or freight class, so these elements
  // are left out, unlike the missing second address line, which is sent empty.
  EXPECT_EQ(BuildFreightRateRequest(p).Compact(),
            "<FreightRateRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/FreightRate/v1.0\"><ShipFrom>"
            "<Name>Acme</Name><Address><AddressLine>1 Main</AddressLine><AddressLine></AddressLine><City>Atlanta"
            "</City><StateProvinceCode>GA</StateProvinceCode><PostalCode>30301</PostalCode><CountryCode>US"
            "</CountryCode></Address></ShipFrom><ShipTo><Name>Bo</Name><Address><AddressLine>2 Elm</AddressLine>"
            "<AddressLine></AddressLine><City>Austin</City><StateProvinceCode>TX</StateProvinceCode><PostalCode>"
            "73301</PostalCode><CountryCode>US</CountryCode></Address></ShipTo><PaymentInformation><Payer><Name>"
            "Acme</Name><Address><AddressLine>1 Main</AddressLine><AddressLine></AddressLine><City>Atlanta</City>"
            "<StateProvinceCode>GA</StateProvinceCode><PostalCode>30301</PostalCode><CountryCode>US</CountryCode>"
            "</Address><ShipperNumber>A1</ShipperNumber></Payer><ShipmentBillingOption><Code>10</Code>"
            "</ShipmentBillingOption></PaymentInformation><Service><Code>308</Code></Service><HandlingUnitOne>"
            "<Quantity>1</Quantity><Type><Code>PLT</Code></Type></HandlingUnitOne><Commodity><Description>TV"
            "</Description><Weight><Value>150</Value><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement>"
            "</Weight><NumberOfPieces>1</NumberOfPieces><PackagingType><Code>PLT</Code></PackagingType>"
            "<FreightClass>85</FreightClass></Commodity><Commodity><Weight><Value>20.5</Value><UnitOfMeasurement>"
            "<Code>LBS</Code></UnitOfMeasurement></Weight><NumberOfPieces>1</NumberOfPieces><PackagingType><Code>"
            "PLT</Code></PackagingType></Commodity></FreightRateRequest>");
}

TEST(UpsFreightAnswer, RecordedGuaranteed) {
  std::string err;
  auto answer = freight::FreightRateResponse::Decode(BodyContent(UpsFixture("freightrate_success.xml")), &err);
  // Dereferencing an empty answer below would be undefined behaviour, so this has to stop the
  // test, with err as the explanation.
  ASSERT_TRUE(answer) << err;
  shipping::Rates rates = MapFreightRateResponse(*answer);
  ASSERT_EQ(rates.Rates.size(), 1u);
  const shipping::Rate& r = rates.Rates[0];
  EXPECT_EQ(r.ServiceCode, "309");
  EXPECT_EQ(r.Desc, "UPS Freight LTL - Guaranteed");
  EXPECT_DOUBLE_EQ(r.Rate, 909.26);
  EXPECT_EQ(r.Currency, "USD");
  EXPECT_DOUBLE_EQ(r.BillingWeight, 4);
  ASSERT_EQ(r.RateDetail.size(), 7u);
  EXPECT_EQ(r.RateDetail[0].Type, "DSCNT");
  EXPECT_DOUBLE_EQ(r.RateDetail[0].Amount, 776.36);
  EXPECT_EQ(r.RateDetail[1].Type, "DSCNT_RATE");
  // This line is a percentage and not money: the unit sits in Currency. Adding up RateDetail for
  // freight would therefore give no price.
  EXPECT_EQ(r.RateDetail[1].Currency, "%");
  EXPECT_EQ(r.RateDetail[6].Type, "AFTR_DSCNT");
  EXPECT_DOUBLE_EQ(r.RateDetail[6].Amount, 332.72);
  EXPECT_EQ(r.DeliveryDays, 0);
  EXPECT_FALSE(r.Taxes.present());
}

TEST(UpsFreightAnswer, MissingPartsGiveEmptyFields) {
  // A stated 0.00 total is a price; the other parts are missing.
  auto doc = xml::Document::Parse(
      R"(<FreightRateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/FreightRate/v1.0"><TotalShipmentCharge>)"
      R"(<MonetaryValue>0.00</MonetaryValue></TotalShipmentCharge><Rate><Factor>)"
      R"(<Value>1</Value></Factor></Rate></FreightRateResponse>)");
  ASSERT_TRUE(doc);
  std::string err;
  auto answer = freight::FreightRateResponse::Decode(doc->Root(), &err);
  ASSERT_TRUE(answer) << err;
  shipping::Rates rates = MapFreightRateResponse(*answer);
  // Nothing is warned about: the total is stated, even though it is 0.00, and the one rate line
  // has its factor value 1. A missing service, type or currency shows just as a fallback or empty
  // text.
  EXPECT_FALSE(rates.Errors.present());
  ASSERT_EQ(rates.Rates.size(), 1u);
  // No Service element means an empty code, which ends in the same text as an unlisted one.
  EXPECT_EQ(rates.Rates[0].Desc, "Unknown service code");
  EXPECT_EQ(rates.Rates[0].Rate, 0);
  ASSERT_EQ(rates.Rates[0].RateDetail.size(), 1u);
  EXPECT_EQ(rates.Rates[0].RateDetail[0].Type, "");
  EXPECT_EQ(rates.Rates[0].RateDetail[0].Currency, "");
}

// A rate line without its factor value is 0 and said; the quote stands.
TEST(UpsFreightAnswer, RateLineWithoutValue) {
  // Three ways of giving no value: no Factor, an empty Value and a blank one. They must lead to
  // the same result.
  for (const char* factor : {"", "<Factor><Value/></Factor>", "<Factor><Value> </Value></Factor>"}) {
    SCOPED_TRACE(factor);
    auto doc = xml::Document::Parse(
        std::string(R"(<FreightRateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/FreightRate/v1.0">)") +
        "<Service><Code>308</Code></Service><TotalShipmentCharge><MonetaryValue>90</MonetaryValue>"
        "</TotalShipmentCharge><Rate><Type><Code>LND_GROSS</Code></Type><Factor><Value>80</Value></Factor></Rate>"
        "<Rate><Type><Code>DSCNT</Code></Type>" + factor + "</Rate></FreightRateResponse>");
    ASSERT_TRUE(doc);
    std::string err;
    auto answer = freight::FreightRateResponse::Decode(doc->Root(), &err);
    ASSERT_TRUE(answer) << err;
    shipping::Rates rates = MapFreightRateResponse(*answer);
    ASSERT_EQ(rates.Rates.size(), 1u);
    // The quote rests on TotalShipmentCharge 90, so a gap in a line does not touch it.
    EXPECT_EQ(rates.Rates[0].Rate, 90);
    ASSERT_EQ(rates.Rates[0].RateDetail.size(), 2u);
    // The complete line keeps its 80. Lines stay in answer order, so index 1 is the one without a
    // value.
    EXPECT_EQ(rates.Rates[0].RateDetail[0].Amount, 80);
    EXPECT_EQ(rates.Rates[0].RateDetail[1].Amount, 0);
    ASSERT_EQ(rates.Errors.size(), 1u);
    EXPECT_EQ(rates.Errors[0].Description,
              "the answer gives no charge for UPS Freight LTL (service 308) (Rate/Factor DSCNT); the rate_detail amount "
              "shown as 0");
    EXPECT_EQ(rates.Errors[0].Type, "Warning");
  }
}

TEST(UpsFreightAnswer, NoTotalIsNoQuote) {
  // Four forms of no total, from absent to blank. A total of 0.00 is different:
  // MissingPartsGiveEmptyFields keeps it as a price.
  for (const char* total : {"", "<TotalShipmentCharge><CurrencyCode>USD</CurrencyCode></TotalShipmentCharge>",
                            "<TotalShipmentCharge><MonetaryValue></MonetaryValue></TotalShipmentCharge>",
                            "<TotalShipmentCharge><MonetaryValue>  </MonetaryValue></TotalShipmentCharge>"}) {
    SCOPED_TRACE(total);
    auto doc = xml::Document::Parse(
        std::string(R"(<FreightRateResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/FreightRate/v1.0">)") +
        "<Service><Code>308</Code></Service>" + total +
        "<Rate><Type><Code>DSCNT</Code></Type><Factor><Value>1</Value></Factor></Rate></FreightRateResponse>");
    ASSERT_TRUE(doc);
    std::string err;
    auto answer = freight::FreightRateResponse::Decode(doc->Root(), &err);
    // Decoding succeeds here: a missing total is dealt with in the mapping, whereas an unreadable
    // one in a parcel answer already fails in Decode.
    ASSERT_TRUE(answer) << err;
    shipping::Rates rates = MapFreightRateResponse(*answer);
    // With its one quote left out, Rates is absent and not an empty list; the rate line with value
    // 1 does not rescue it.
    EXPECT_FALSE(rates.Rates.present());
    ASSERT_EQ(rates.Errors.size(), 1u);
    EXPECT_EQ(rates.Errors[0].Description,
              "the answer gives no price for UPS Freight LTL (service 308); left out of the rates");
  }
}

}  // namespace
}  // namespace zv::ups
