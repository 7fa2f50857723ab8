// The ProcessShipmentRequest of each pass: golden request, defaults, the
// option blocks and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fedex/service/ship/ship.h"
#include "tests/fedex2/fedex2_test_util.h"

namespace zv::fedex {
namespace {

using test2::Between;
using test2::Count;
using test2::ParamsFrom;

// Checks the ProcessShipmentRequest XML that ship::BuildProcessShipmentRequest produces, along
// with the helpers that fill in its parameters. JSON text passes through Prepared, which parses
// it, applies defaults and makes sure there is a package; Build then renders one pass of the
// shipment as compact text. One test compares that text whole, a table of cases looks for
// fragments that must or must not occur, and the last test feeds in hostile text and hundreds of
// packages. The time is a fixed constant handed to the builder, so the expected text does not
// depend on the clock. The tests share only constants, and each builds its own parameters.
constexpr const char* kTime = "2024-05-01T10:00:00-05:00";

// Parameters as SubmitShipment prepares them.
shipping::Params Prepared(const std::string& json) {
  // A value, not a reference: the steps below change p in place, and each caller gets its own copy
  // to alter further.
  shipping::Params p = ParamsFrom(json);
  // Runs before the package is made, so SynthesizePackage and the freight check see the shipment
  // with its defaults filled in.
  ship::ApplyShipmentDefaults(p);
  // A shipment whose JSON has no packages, or an empty list, gets exactly one, built from the
  // shipment-level fields. kDomestic has "weight":5 and no packages, so it ends up with one line
  // item of 5 LB and a PackageCount of 1. This also means that index 0 is valid for every shipment
  // that comes through here.
  if (p.Packages.empty()) p.Packages.push_back(ship::SynthesizePackage(p));
  // Parcel shipments skip this step. The freight case in the table goes through it: its JSON gives
  // both account_number A1 and freight_account_number F-9, and the request must name F-9 as the
  // payor.
  if (ship::IsFreight(p)) ship::ApplyFreightBillingDefaults(p);
  return p;
}

// Renders the request for one package of the shipment. The index counts from zero while
// SequenceNumber counts from one, so index 1 yields SequenceNumber 2. An empty master stands for
// the first pass, which sends no MasterTrackingId. The expected fragments run straight from one
// tag to the next, so they depend on Compact() putting no whitespace between elements.
std::string Build(const std::string& json, size_t index = 0, const std::string& master = "") {
  return ship::BuildProcessShipmentRequest(Prepared(json), kTime, index, master).Compact();
}

// Leaves out the service, drop-off type, recipient phone, both countries and the units on purpose
// to let the golden request show their defaults. There is also no ship_addr2, whereas the
// recipient does have a second address line, so the golden text covers both an empty and a filled
// second StreetLines.
constexpr const char* kDomestic =
    R"({"key":"K","password":"P","account_number":"510087","meter_number":"118","shipper":"Acme",)"
    R"("ship_contact":"Ann","ship_phone":"5551234","ship_addr1":"1 Main","ship_city":"Memphis","ship_state":"TN",)"
    R"("ship_code":"38118","to_name":"Bo","to_company":"Bo Inc","to_addr1":"2 Elm","to_addr2":"Apt 3",)"
    R"("to_city":"Troy","to_state":"NY","to_code":"12180","weight":5})";

// The only test that compares a whole request, so it alone notices an extra element, a missing one
// or a changed order anywhere in a plain parcel request. A deliberate change to the builder's
// output for such shipments has to be made in this text too.
TEST(FedexShipRequest, GoldenDomesticParcel) {
  // Some parts are easy to mistake for slips. The phone 1231231234 is the default for a recipient
  // without one, the second StreetLines of the shipper is sent empty rather than left out, and
  // SpecialServicesRequested is present even though the shipment asks for none. With no billing
  // entries the sender pays, under the shipment's own account number and company name.
  const std::string want =
      "<ProcessShipmentRequest xmlns=\"http://fedex.com/ws/ship/v17\">"
      "<WebAuthenticationDetail><UserCredential><Key>K</Key><Password>P</Password></UserCredential>"
      "</WebAuthenticationDetail>"
      "<ClientDetail><AccountNumber>510087</AccountNumber><MeterNumber>118</MeterNumber></ClientDetail>"
      "<Version><ServiceId>ship</ServiceId><Major>17</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version>"
      "<RequestedShipment><ShipTimestamp>2024-05-01T10:00:00-05:00</ShipTimestamp>"
      "<DropoffType>REGULAR_PICKUP</DropoffType><ServiceType>FEDEX_GROUND</ServiceType>"
      "<Shipper><Contact><PersonName>Ann</PersonName><CompanyName>Acme</CompanyName>"
      "<PhoneNumber>5551234</PhoneNumber></Contact><Address><StreetLines>1 Main</StreetLines>"
      "<StreetLines></StreetLines><City>Memphis</City><StateOrProvinceCode>TN</StateOrProvinceCode>"
      "<PostalCode>38118</PostalCode><CountryCode>US</CountryCode></Address></Shipper>"
      "<Recipient><Contact><PersonName>Bo</PersonName><CompanyName>Bo Inc</CompanyName>"
      "<PhoneNumber>1231231234</PhoneNumber></Contact><Address><StreetLines>2 Elm</StreetLines>"
      "<StreetLines>Apt 3</StreetLines><City>Troy</City><StateOrProvinceCode>NY</StateOrProvinceCode>"
      "<PostalCode>12180</PostalCode><CountryCode>US</CountryCode></Address></Recipient>"
      "<ShippingChargesPayment><PaymentType>SENDER</PaymentType><Payor><ResponsibleParty>"
      "<AccountNumber>510087</AccountNumber><Contact><CompanyName>Acme</CompanyName></Contact>"
      "<Address><CountryCode>US</CountryCode></Address></ResponsibleParty></Payor></ShippingChargesPayment>"
      "<SpecialServicesRequested></SpecialServicesRequested>"
      "<LabelSpecification><LabelFormatType>COMMON2D</LabelFormatType><ImageType>PNG</ImageType>"
      "<LabelStockType>PAPER_4X6</LabelStockType><LabelPrintingOrientation>TOP_EDGE_OF_TEXT_FIRST"
      "</LabelPrintingOrientation></LabelSpecification>"
      "<PackageCount>1</PackageCount>"
      "<RequestedPackageLineItems><SequenceNumber>1</SequenceNumber><GroupPackageCount>1</GroupPackageCount>"
      "<Weight><Units>LB</Units><Value>5</Value></Weight></RequestedPackageLineItems>"
      "</RequestedShipment></ProcessShipmentRequest>";
  // An exact match of the text, so even a difference that leaves the XML equivalent, such as
  // another way of writing an empty element, fails here.
  EXPECT_EQ(Build(kDomestic), want);
}

TEST(FedexShipRequest, Defaults) {
  // Gives almost nothing, so nearly every value checked below has to come from the defaults. The
  // residential flag turns the default service into GROUND_HOME_DELIVERY; without it, as in the
  // golden request, the default is FEDEX_GROUND.
  shipping::Params p = ParamsFrom(R"({"residential":true,"to_name":"Same","to_company":"Same"})");
  ship::ApplyShipmentDefaults(p);
  EXPECT_EQ(p.Service, "GROUND_HOME_DELIVERY");
  EXPECT_EQ(p.DropoffType, "REGULAR_PICKUP");
  EXPECT_EQ(p.ToPhone, "1231231234");
  EXPECT_EQ(p.ShipCountry, "US");
  EXPECT_EQ(p.ToCountry, "US");
  EXPECT_EQ(p.WeightUnit, "LB");
  EXPECT_EQ(p.LengthUnit, "IN");
  EXPECT_EQ(p.ImageType, "PNG");
  EXPECT_EQ(p.LabelStockType, "PAPER_4X6");
  EXPECT_EQ(p.ShipTaxIDType, "BUSINESS_NATIONAL");
  // A recipient name equal to the company is cleared and the company is kept. In the request the
  // contact then carries a CompanyName and no PersonName, as the table case with "Bo Inc" for both
  // shows.
  EXPECT_EQ(p.ToName, "");
  EXPECT_EQ(p.ToCompany, "Same");

  // Defaults fill gaps only: a value the caller supplied must survive. The phone "1" is kept as it
  // is, so this step does not judge whether a number is plausible.
  shipping::Params given = ParamsFrom(R"({"service":"PRIORITY_OVERNIGHT","weight_unit":"KG","to_phone":"1"})");
  ship::ApplyShipmentDefaults(given);
  EXPECT_EQ(given.Service, "PRIORITY_OVERNIGHT");
  EXPECT_EQ(given.WeightUnit, "KG");
  EXPECT_EQ(given.ToPhone, "1");
}

TEST(FedexShipRequest, SynthesizedPackageAndHelpers) {
  // Each optional group is given in a different state: the first reference has a code but an empty
  // value, the second is complete, the insured value is zero although a currency is set, and the
  // COD amount stands without a currency.
  shipping::Params p = ParamsFrom(
      R"({"weight":2.5,"length":10,"width":5,"height":4,"reference_code":"PO","reference_value":"",)"
      R"("reference_code2":"IV","reference_value2":"77","insured_value":0,"insured_currency":"USD","cod_amount":3})");
  // Called straight on the parsed parameters without ApplyShipmentDefaults, so what the package
  // holds comes from this JSON and not from filled-in defaults.
  const shipping::Package pkg = ship::SynthesizePackage(p);
  EXPECT_DOUBLE_EQ(pkg.Weight, 2.5);
  EXPECT_EQ(pkg.Length, 10);
  EXPECT_EQ(pkg.ReferenceCode, "");  // pair 1 only with its value
  // The second pair is copied although the first was dropped, because each pair is judged by
  // itself here. The builder is stricter: the table case with only a second reference expects no
  // CustomerReferences at all.
  EXPECT_EQ(pkg.ReferenceCode2, "IV");
  EXPECT_EQ(pkg.ReferenceValue2, "77");
  // The currency is copied only along with an insured value. With "insured_value":0 the given USD
  // is dropped, so the package does not end up with a currency and no amount.
  EXPECT_EQ(pkg.InsuredCurrency, "");
  EXPECT_DOUBLE_EQ(pkg.CodAmount, 3);

  // An empty list adds up to zero and is not an error.
  EXPECT_DOUBLE_EQ(ship::CalculateTotalWeight({}), 0);
  EXPECT_DOUBLE_EQ(ship::CalculateTotalWeight(ParamsFrom(R"({"packages":[{"weight":1.5},{"weight":2}]})").Packages),
                   3.5);

  // The fallback time differs from the ship dates below in its day, offset and half second, so a
  // result shows at once which source it came from. The literal has to parse, because the result
  // is dereferenced directly.
  const helpers::ZonedTime now = *ParseTimestamp("2024-06-03T08:09:10.5+02:00");
  // Local to this test and separate from the larger Case struct declared further down, which
  // drives the table of requests.
  struct Case {
    const char* ship_date;
    const char* want;
  };
  // A ship date is used only when it is a full timestamp with a zone, and it then comes back as
  // written: "Z" stays "Z" and is not turned into "+00:00". An empty string, a bare date such as
  // "2024-05-01" and a word such as "tomorrow" all give the current time, with its fraction and
  // offset intact.
  for (const Case& c :
       {Case{"2024-05-01T10:00:00-05:00", "2024-05-01T10:00:00-05:00"},
        Case{"2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"}, Case{"", "2024-06-03T08:09:10.5+02:00"},
        Case{"2024-05-01", "2024-06-03T08:09:10.5+02:00"}, Case{"tomorrow", "2024-06-03T08:09:10.5+02:00"}}) {
    shipping::Params sp;
    sp.ShipDate = c.ship_date;
    // Adds the input to the failure message, since every row of the loop reports the same line.
    EXPECT_EQ(ship::ShipTimestamp(sp, now), c.want) << c.ship_date;
  }
}

// One request; what it must hold and what it must not.
struct Case {
  // Goes into the failure trace, so it should say which rule the row is about.
  const char* name;
  std::string json;
  // Zero-based position of the package this pass sends. The package has to exist once Prepared has
  // run, so a row without packages can only use 0.
  size_t index = 0;
  // Tracking number passed on to later passes; empty for a first pass.
  std::string master;
  // Each fragment may occur anywhere, and the order between two fragments is not checked. To pin
  // the order or adjacency of elements, put them into one fragment, as the long rows do.
  std::vector<std::string> has;
  // Plain text searched for in the whole request, tags and values alike. "TotalWeight" therefore
  // rules out the element in any place, and "R3" rules out a value wherever it might appear.
  std::vector<std::string> lacks;
};

// Three rules are easiest to see across rows. Customs details are left out from US to US even if a
// customs line is given, yet sent from IN to IN. Of several third-party transportation entries the
// last wins, so T2 pays, not T1, and a later recipient entry does not displace it. Freight goes
// out in one call: three packages make TotalHandlingUnits 3, counting packages rather than the two
// pieces in the first, and class "50" becomes CLASS_050 while CLASS_999 is kept.
TEST(FedexShipRequest, Cases) {
  // Rows are filled by position: name, JSON, index, master, has, lacks. An empty {} therefore has
  // to hold the place of has when a row only lists what must be absent. Total weight is a sum over
  // the packages, not the weight of the one being sent: from US to CA, 1.5 and 2.25 give 3.75.
  const std::vector<Case> cases = {
      {"second pass names the master tracking number",
       R"({"packages":[{"weight":1},{"weight":2,"length":3,"width":2,"height":1}]})",
       1,
       "794604790138",
       {"<MasterTrackingId><TrackingNumber>794604790138</TrackingNumber></MasterTrackingId><PackageCount>2"
        "</PackageCount><RequestedPackageLineItems><SequenceNumber>2</SequenceNumber><GroupPackageCount>1"
        "</GroupPackageCount><Weight><Units>LB</Units><Value>2</Value></Weight><Dimensions><Length>3</Length>"
        "<Width>2</Width><Height>1</Height><Units>IN</Units></Dimensions></RequestedPackageLineItems>"},
       {"<SequenceNumber>1<"}},
      {"first pass sends no master", R"({"packages":[{"weight":1},{"weight":2}]})", 0, "", {}, {"MasterTrackingId"}},
      {"US to US: no total weight, no customs",
       R"({"ship_country":"US","to_country":"US","customs":[{"customs_description":"Tea"}]})",
       0,
       "",
       {},
       {"TotalWeight", "CustomsClearanceDetail"}},
      {"US to CA: total weight of the packages",
       R"({"to_country":"CA","packaging_type":"YOUR_PACKAGING","packages":[{"weight":1.5},{"weight":2.25}]})",
       0,
       "",
       {"<PackagingType>YOUR_PACKAGING</PackagingType><TotalWeight><Units>LB</Units><Value>3.75</Value>"
        "</TotalWeight><Shipper>"},
       {}},
      {"second reference without the first sends none",
       R"({"packages":[{"weight":1,"reference_code2":"PO","reference_value2":"9"}]})",
       0,
       "",
       {},
       {"CustomerReferences"}},
      {"three references",
       R"({"packages":[{"weight":1,"reference_code":"CUSTOMER_REFERENCE","reference_value":"A&B",)"
       R"("reference_code2":"P_O_NUMBER","reference_value2":"2","reference_code3":"INVOICE_NUMBER","reference_value3":"3"}]})",
       0,
       "",
       {"</Weight><CustomerReferences><CustomerReferenceType>CUSTOMER_REFERENCE</CustomerReferenceType><Value>A&amp;B"
        "</Value></CustomerReferences><CustomerReferences><CustomerReferenceType>P_O_NUMBER</CustomerReferenceType>"
        "<Value>2</Value></CustomerReferences><CustomerReferences><CustomerReferenceType>INVOICE_NUMBER"
        "</CustomerReferenceType><Value>3</Value></CustomerReferences>"},
       {}},
      {"length 0 sends no dimensions",
       R"({"packages":[{"weight":1,"width":3,"height":3}]})",
       0,
       "",
       {},
       {"Dimensions"}},
      {"insured value before the weight",
       R"({"packages":[{"weight":1,"insured_value":100,"insured_currency":"USD"}]})",
       0,
       "",
       {"<GroupPackageCount>1</GroupPackageCount><InsuredValue><Currency>USD</Currency><Amount>100</Amount>"
        "</InsuredValue><Weight>"},
       {}},
      {"recipient named like its company; empty phone defaulted",
       R"({"to_name":"Bo Inc","to_company":"Bo Inc","to_phone":""})",
       0,
       "",
       {"<Recipient><Contact><CompanyName>Bo Inc</CompanyName><PhoneNumber>1231231234</PhoneNumber></Contact>"},
       {}},
      {"residential recipient",
       R"({"residential":true})",
       0,
       "",
       {"<CountryCode>US</CountryCode><Residential>true</Residential></Address></Recipient>",
        "<ServiceType>GROUND_HOME_DELIVERY</ServiceType>"},
       {}},
      {"shipper tax id before the contact",
       R"({"ship_tax_id":"12-345","shipper":"Acme"})",
       0,
       "",
       {"<Shipper><Tins><TinType>BUSINESS_NATIONAL</TinType><Number>12-345</Number></Tins><Contact>"},
       {}},
      {"payor country from the first billing entry",
       R"({"billing":[{"type":"duties","payment_type":"sender","country_code":"CA"}]})",
       0,
       "",
       {"<Address><CountryCode>CA</CountryCode></Address></ResponsibleParty>"},
       {}},
      {"transportation billed to a third party (the last entry wins)",
       R"({"account_number":"A1","billing":[{"type":"transportation","payment_type":"third_party","account":"T1"},)"
       R"({"type":"transportation","payment_type":"third_party","account":"T2","company":"Payer Co","country_code":"DE"},)"
       R"({"type":"transportation","payment_type":"recipient","account":"R3"}]})",
       0,
       "",
       {"<ShippingChargesPayment><PaymentType>THIRD_PARTY</PaymentType><Payor><ResponsibleParty><AccountNumber>T2"
        "</AccountNumber><Contact><CompanyName>Payer Co</CompanyName></Contact><Address><CountryCode>DE"
        "</CountryCode></Address></ResponsibleParty></Payor></ShippingChargesPayment>"},
       {"SENDER", "<AccountNumber>T1<", "R3"}},
      {"CA to US, empty billing: customs, duties paid by the recipient",
       R"({"ship_country":"CA","to_country":"US","currency":"CAD","customs_value":40,"purpose":"SOLD",)"
       R"("customs":[{"customs_description":"Maple syrup","country_of_manufacture":"CA","customs_weight":2,)"
       R"("customs_weight_unit":"KG","customs_quantity":4,"customs_quantity_units":"EA","customs_line_amount":10,)"
       R"("number_of_packages_per_commodity":2}]})",
       0,
       "",
       {"<CustomsClearanceDetail><DutiesPayment><PaymentType>RECIPIENT</PaymentType>"
        "</DutiesPayment><CustomsValue><Currency>CAD</Currency><Amount>40</Amount></CustomsValue>"
        "<CommercialInvoice><Purpose>SOLD</Purpose></CommercialInvoice><Commodities><NumberOfPieces>2"
        "</NumberOfPieces><Description>Maple syrup</Description><CountryOfManufacture>CA</CountryOfManufacture>"
        "<Weight><Units>KG</Units><Value>2</Value></Weight><Quantity>4</Quantity><QuantityUnits>EA</QuantityUnits>"
        "<UnitPrice><Currency>CAD</Currency><Amount>10</Amount></UnitPrice></Commodities>"
        "</CustomsClearanceDetail><LabelSpecification>"},
       {"ImporterOfRecord"}},
      {"both IN, only a transportation entry: customs without duties payment",
       R"({"ship_country":"IN","to_country":"IN","billing":[{"type":"transportation","payment_type":"sender"}]})",
       0,
       "",
       {"<CustomsClearanceDetail><CustomsValue><Amount>0</Amount></CustomsValue><CommercialInvoice>"
        "</CommercialInvoice></CustomsClearanceDetail>"},
       {"DutiesPayment"}},
      {"a duties entry decides the duties payer",
       R"({"to_country":"GB","billing":[{"type":"duties","payment_type":"sender"},{"type":"other","payment_type":"x"}]})",
       0,
       "",
       {"<DutiesPayment><PaymentType>SENDER</PaymentType></DutiesPayment>"},
       {"<PaymentType>X</PaymentType>", "RECIPIENT"}},
      {"customs line defaults: one piece, the shipment's weight unit",
       R"({"to_country":"MX","weight_unit":"KG","customs":[{"customs_weight":1}]})",
       0,
       "",
       {"<Commodities><NumberOfPieces>1</NumberOfPieces><Weight><Units>KG</Units><Value>1</Value></Weight>"
        "<UnitPrice><Amount>0</Amount></UnitPrice></Commodities>"},
       {}},
      {"sold-to party with a tax id, also the importer of record",
       R"({"to_country":"FR","sold_company":"Buyer SA","sold_name":"Zoe","sold_tax_id":"FR99","sold_addr1":"3 Rue",)"
       R"("sold_city":"Lyon","sold_country":"FR"})",
       0,
       "",
       {"</Recipient><SoldTo><Tins><TinType>BUSINESS_NATIONAL</TinType><Number>FR99</Number></Tins><Contact>"
        "<PersonName>Zoe</PersonName><CompanyName>Buyer SA</CompanyName></Contact><Address><StreetLines>3 Rue"
        "</StreetLines><StreetLines></StreetLines><City>Lyon</City><CountryCode>FR</CountryCode></Address></SoldTo>"
        "<ShippingChargesPayment>",
        "<CustomsClearanceDetail><ImporterOfRecord><Tins><TinType>BUSINESS_NATIONAL</TinType><Number>FR99</Number>"
        "</Tins>"},
       {}},
      {"SmartPost detail",
       R"({"smart_post_indicia":"PARCEL_SELECT","smart_post_endorsement":"RETURN_SERVICE","smart_post_hub_id":"5531"})",
       0,
       "",
       {"<SmartPostDetail><Indicia>PARCEL_SELECT</Indicia><AncillaryEndorsement>RETURN_SERVICE"
        "</AncillaryEndorsement><HubId>5531</HubId></SmartPostDetail><LabelSpecification>"},
       {}},
      {"empty packages with COD: on the package (with transportation charges) and on the shipment",
       R"({"weight":1,"cod_amount":25,"currency":"USD","cod_fund_type":"GUARANTEED_FUNDS"})",
       0,
       "",
       {"<SpecialServicesRequested><SpecialServiceTypes>COD</SpecialServiceTypes><CodDetail><CodCollectionAmount>"
        "<Currency>USD</Currency><Amount>25</Amount></CodCollectionAmount><CollectionType>GUARANTEED_FUNDS"
        "</CollectionType></CodDetail></SpecialServicesRequested><LabelSpecification>",
        "</Weight><SpecialServicesRequested><SpecialServiceTypes>COD</SpecialServiceTypes><CodDetail>"
        "<CodCollectionAmount><Currency>USD</Currency><Amount>25</Amount></CodCollectionAmount>"
        "<AddTransportationChargesDetail><RateTypeBasis>LIST</RateTypeBasis><ChargeBasis>NET_FREIGHT</ChargeBasis>"
        "<ChargeBasisLevel>SUM_OF_PACKAGES</ChargeBasisLevel></AddTransportationChargesDetail><CollectionType>"
        "GUARANTEED_FUNDS</CollectionType></CodDetail></SpecialServicesRequested></RequestedPackageLineItems>"},
       {}},
      {"package signature and alcohol in one record",
       R"({"packages":[{"weight":1,"signature_type":"ADULT","alcohol":true}]})",
       0,
       "",
       {"<SpecialServicesRequested><SpecialServiceTypes>SIGNATURE_OPTION</SpecialServiceTypes><SpecialServiceTypes>"
        "ALCOHOL</SpecialServiceTypes><SignatureOptionDetail><OptionType>DIRECT</OptionType></SignatureOptionDetail>"
        "<AlcoholDetail><RecipientType>CONSUMER</RecipientType></AlcoholDetail></SpecialServicesRequested>"
        "</RequestedPackageLineItems>"},
       {"ADULT"}},
      {"shipment special services in order",
       R"({"notify":[{"email":"a@x.test","type":"ON_DELIVERY"},{"email":"b@x.test","type":"ON_SHIPMENT"}],)"
       R"("saturday_delivery":true,"return_code":"9","hold_at_location":true,"hold_phone":"555","hold_addr1":"9 Depot",)"
       R"("hold_city":"Reno","hold_country":"US","to_name":"Bo","to_company":"Bo Inc","to_email":"bo@x.test",)"
       R"("generate_docs":["COMMERCIAL_INVOICE"],"paperless_customs":true})",
       0,
       "",
       {"<SpecialServicesRequested><SpecialServiceTypes>EMAIL_NOTIFICATION</SpecialServiceTypes>"
        "<SpecialServiceTypes>SATURDAY_DELIVERY</SpecialServiceTypes><SpecialServiceTypes>RETURN_SHIPMENT"
        "</SpecialServiceTypes><SpecialServiceTypes>HOLD_AT_LOCATION</SpecialServiceTypes><SpecialServiceTypes>"
        "ELECTRONIC_TRADE_DOCUMENTS</SpecialServiceTypes><HoldAtLocationDetail><PhoneNumber>555</PhoneNumber>"
        "<LocationContactAndAddress><Contact><ContactId>123</ContactId><PersonName>Bo</PersonName><CompanyName>"
        "Bo Inc</CompanyName><PhoneNumber>1231231234</PhoneNumber><EMailAddress>bo@x.test</EMailAddress></Contact>"
        "<Address><StreetLines>9 Depot</StreetLines><StreetLines></StreetLines><City>Reno</City><CountryCode>US"
        "</CountryCode></Address></LocationContactAndAddress><LocationType>FEDEX_GROUND_TERMINAL</LocationType>"
        "</HoldAtLocationDetail><EMailNotificationDetail><Recipients><EMailNotificationRecipientType>RECIPIENT"
        "</EMailNotificationRecipientType><EMailAddress>a@x.test</EMailAddress><NotificationEventsRequested>"
        "ON_DELIVERY</NotificationEventsRequested><Format>HTML</Format><Localization><LanguageCode>EN"
        "</LanguageCode></Localization></Recipients><Recipients><EMailNotificationRecipientType>RECIPIENT"
        "</EMailNotificationRecipientType><EMailAddress>b@x.test</EMailAddress>",
        "</EMailNotificationDetail><ReturnShipmentDetail><ReturnType>PRINT_RETURN_LABEL</ReturnType>"
        "</ReturnShipmentDetail><EtdDetail><RequestedDocumentCopies>COMMERCIAL_INVOICE</RequestedDocumentCopies>"
        "</EtdDetail></SpecialServicesRequested>",
        "</LabelSpecification><ShippingDocumentSpecification><ShippingDocumentTypes>COMMERCIAL_INVOICE"
        "</ShippingDocumentTypes><CommercialInvoiceDetail><Format><ImageType>PDF</ImageType><StockType>PAPER_LETTER"
        "</StockType></Format></CommercialInvoiceDetail><NaftaCertificateOfOriginDetail><Format><ImageType>PDF"
        "</ImageType><StockType>PAPER_LETTER</StockType></Format></NaftaCertificateOfOriginDetail>"
        "</ShippingDocumentSpecification><PackageCount>"},
       {}},
      {"documents without paperless customs: no electronic trade documents",
       R"({"generate_docs":["COMMERCIAL_INVOICE","PRO_FORMA_INVOICE"]})",
       0,
       "",
       {"<ShippingDocumentTypes>COMMERCIAL_INVOICE</ShippingDocumentTypes><ShippingDocumentTypes>PRO_FORMA_INVOICE"
        "</ShippingDocumentTypes>",
        "<SpecialServicesRequested></SpecialServicesRequested>"},
       {"ELECTRONIC_TRADE_DOCUMENTS", "EtdDetail"}},
      {"freight shipment of three packages: one call, no package line items",
       R"({"freight_account_number":"F-9","account_number":"A1","shipper":"Acme","ship_contact":"Ann",)"
       R"("ship_phone":"5","ship_addr1":"1 Main","ship_city":"Memphis","ship_state":"TN","ship_code":"38118",)"
       R"("bill_company":"Billing Co","special_instructions":"Dock 4","lift_gate_required":true,)"
       R"("notify":[{"email":"a@x.test","type":"ON_DELIVERY"}],"saturday_delivery":true,"image_type":"PDF",)"
       R"("generate_docs":["COMMERCIAL_INVOICE"],)"
       R"("packages":[{"weight":100,"length":48,"width":40,"height":30,"freight_class":"50","packaging_type":"PALLET",)"
       R"("pieces":2,"po_number":"PO1","description":"Bolts","reference_code":"PO_NUMBER","reference_value":"R1",)"
       R"("reference_code2":"BILL_OF_LADING","reference_value2":"B1","reference_code3":"X","reference_value3":"R3"},)"
       R"({"weight":50,"freight_class":"CLASS_999"},{"weight":25}]})",
       0,
       "",
       {"<Payor><ResponsibleParty><AccountNumber>F-9</AccountNumber>",
        "</ShippingChargesPayment><SpecialServicesRequested><SpecialServiceTypes>LIFTGATE_DELIVERY"
        "</SpecialServiceTypes></SpecialServicesRequested><FreightShipmentDetail><FedExFreightAccountNumber>F-9"
        "</FedExFreightAccountNumber><FedExFreightBillingContactAndAddress><Contact><PersonName>Ann</PersonName>"
        "<CompanyName>Billing Co</CompanyName><PhoneNumber>5</PhoneNumber></Contact><Address><StreetLines>1 Main"
        "</StreetLines><StreetLines></StreetLines><City>Memphis</City><StateOrProvinceCode>TN</StateOrProvinceCode>"
        "<PostalCode>38118</PostalCode><CountryCode>US</CountryCode></Address></FedExFreightBillingContactAndAddress>"
        "<PrintedReferences><Type>PO_NUMBER</Type><Value>R1</Value></PrintedReferences><PrintedReferences><Type>"
        "BILL_OF_LADING</Type><Value>B1</Value></PrintedReferences><Role>SHIPPER</Role><TotalHandlingUnits>3"
        "</TotalHandlingUnits><Comment>Dock 4</Comment><SpecialServicePayments><SpecialService>LIFTGATE_DELIVERY"
        "</SpecialService><PaymentType>SHIPPER</PaymentType></SpecialServicePayments><LineItems><FreightClass>"
        "CLASS_050</FreightClass><HandlingUnits>1</HandlingUnits><Packaging>PALLET</Packaging><Pieces>2</Pieces>"
        "<PurchaseOrderNumber>PO1</PurchaseOrderNumber><Description>Bolts</Description><Weight><Units>LB</Units>"
        "<Value>100</Value></Weight><Dimensions><Length>48</Length><Width>40</Width><Height>30</Height><Units>IN"
        "</Units></Dimensions></LineItems><LineItems><FreightClass>CLASS_999</FreightClass>",
        "<LineItems><HandlingUnits>1</HandlingUnits><Weight><Units>LB</Units><Value>25</Value></Weight><Dimensions>"
        "<Units>IN</Units></Dimensions></LineItems></FreightShipmentDetail><DeliveryInstructions>Dock 4"
        "</DeliveryInstructions><LabelSpecification><LabelFormatType>FEDEX_FREIGHT_STRAIGHT_BILL_OF_LADING"
        "</LabelFormatType><ImageType>PDF</ImageType><LabelStockType>PAPER_LETTER</LabelStockType>"
        "</LabelSpecification><ShippingDocumentSpecification><ShippingDocumentTypes>FREIGHT_ADDRESS_LABEL"
        "</ShippingDocumentTypes><FreightAddressLabelDetail><Format><ImageType>PDF</ImageType><StockType>PAPER_4X6"
        "</StockType></Format></FreightAddressLabelDetail></ShippingDocumentSpecification><PackageCount>3"
        "</PackageCount></RequestedShipment>"},
       {"RequestedPackageLineItems", "EMAIL_NOTIFICATION", "SATURDAY_DELIVERY", "R3", "COMMERCIAL_INVOICE",
        "LabelPrintingOrientation", "<AccountNumber>A1</AccountNumber></ResponsibleParty>"}},
      {"freight without lift gate: no special services at all",
       R"({"freight_account_number":"F-9","packages":[{"weight":1}]})",
       0,
       "",
       {"<FreightShipmentDetail>"},
       {"SpecialServicesRequested", "SpecialServicePayments"}},
  };
  for (const Case& c : cases) {
    // Attaches the row's name to every failure until the end of this iteration; otherwise the rows
    // could not be told apart.
    SCOPED_TRACE(c.name);
    const std::string got = Build(c.json, c.index, c.master);
    test2::Root(got);                     // well-formed
    // Needed beside the parse above: a child that repeated the declaration would still be
    // well-formed, but the count would be 2.
    EXPECT_EQ(Count(got, "xmlns="), 1u);  // only the root declares the namespace
    // EXPECT rather than ASSERT, so one run reports every missing fragment and goes on to the
    // remaining rows. The message prints the fragment and then the full request to compare it
    // with.
    for (const std::string& h : c.has) EXPECT_NE(got.find(h), std::string::npos) << h << "\n---\n" << got;
    for (const std::string& l : c.lacks) EXPECT_EQ(got.find(l), std::string::npos) << l << "\n---\n" << got;
  }
}

TEST(FedexShipRequest, BadInputStaysWellFormed) {
  // Long enough to show up a fixed-size buffer or a length limit on the way into the XML.
  const std::string long_text(20000, 'x');
  // Holds the five characters XML has to escape in some position, a line break, and the control
  // character 0x01, which XML 1.0 does not allow even as a character reference.
  const std::string nasty = "A<B>&\"C'\x01\n" + long_text;
  // Without packages in the JSON, Prepared adds one of weight 0, which the weight check further
  // down relies on.
  shipping::Params p = Prepared(R"({"weight":0})");
  // The fields are altered only after Prepared has run. Done earlier, the defaults would see these
  // values too, and the cleared ShipCountry below would be set back to US.
  p.ToName = nasty;
  p.ShipAddr1 = nasty;
  p.SpecialInstructions = nasty;
  // Tries to close its own element and open another, so it would change the structure of the
  // request if it were written unescaped.
  p.Service = "NOT_A_SERVICE</ServiceType><Injected>";
  p.ShipCountry.clear();  // no addresses at all
  // Calls the builder directly because Build starts again from JSON and could not carry the fields
  // changed above.
  const std::string got = ship::BuildProcessShipmentRequest(p, kTime, 0, "").Compact();
  xml::Node root = test2::Root(got);
  // The prefix A<B>&"C' is eight bytes long, so the ninth is whatever took the place of 0x01. 0xEF
  // is the first byte of U+FFFD, the replacement character, in UTF-8 (EF BF BD). Only that first
  // byte is compared, because substr counts bytes and stops there.
  EXPECT_EQ(root.Text("RequestedShipment/Recipient/Contact/PersonName").substr(0, 9), "A<B>&\"C'\xEF");
  // Parsing returns the very text that was put in, so the markup was escaped, neither dropped nor
  // cut short.
  EXPECT_EQ(root.Text("RequestedShipment/ServiceType"), "NOT_A_SERVICE</ServiceType><Injected>");
  // The counterpart of the check above: the text did not turn into an element next to ServiceType.
  EXPECT_FALSE(root.Path("RequestedShipment/Injected").exists());
  EXPECT_EQ(Between(got, "Value"), "");  // a zero-weight package sends no value
  // The Weight element stays, with its unit but no Value, and Dimensions is missing altogether
  // because the length is 0.
  EXPECT_NE(got.find("<RequestedPackageLineItems><SequenceNumber>1</SequenceNumber><GroupPackageCount>1"
                     "</GroupPackageCount><Weight><Units>LB</Units></Weight></RequestedPackageLineItems>"),
            std::string::npos);

  // Hundreds of packages: the last pass of a parcel shipment, and a freight
  // shipment carrying them all.
  std::string packages;
  // The comma goes before every entry but the first, which keeps the JSON list valid. The weight
  // 1.25 is exact in binary, so adding it 400 times gives exactly 500 and the text below needs no
  // tolerance.
  for (int i = 0; i < 400; ++i) packages += std::string(i ? "," : "") + R"({"weight":1.25})";
  // Index 399 is the last of the 400 packages. The shipment goes to CA because a US to US request
  // carries no TotalWeight.
  const std::string parcel = Build(R"({"to_country":"CA","packages":[)" + packages + "]}", 399, "M");
  test2::Root(parcel);
  // 400 times 1.25 is 500: the last pass still states the weight of the whole shipment, though it
  // describes a single package.
  EXPECT_NE(parcel.find("<TotalWeight><Units>LB</Units><Value>500</Value></TotalWeight>"), std::string::npos);
  // PackageCount gives the size of the shipment and SequenceNumber the position of this package,
  // index 399 plus one.
  EXPECT_NE(parcel.find("<PackageCount>400</PackageCount><RequestedPackageLineItems><SequenceNumber>400"),
            std::string::npos);
  // Counts the opening tag with its bracket, so the closing tag is not counted as a second hit.
  // However many packages there are, a parcel pass sends one line item.
  EXPECT_EQ(Count(parcel, "<RequestedPackageLineItems>"), 1u);
  // Uses the default index and no master tracking number: freight has no later passes, so this one
  // request must hold every package.
  const std::string freight = Build(R"({"freight_account_number":"F","packages":[)" + packages + "]}");
  xml::Node f = test2::Root(freight);
  // Counted on the parsed tree and only among direct children of FreightShipmentDetail, so the
  // line items must also sit in the right place.
  EXPECT_EQ(f.Path("RequestedShipment/FreightShipmentDetail").Children("LineItems").size(), 400u);
  // Each package counts as one handling unit, so the total equals the number of line items.
  EXPECT_EQ(f.Text("RequestedShipment/FreightShipmentDetail/TotalHandlingUnits"), "400");
}

}  // namespace
}  // namespace zv::fedex
