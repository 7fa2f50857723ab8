// The ShipmentRequest: defaults, addresses, packages, payment, notifications
// and international forms on the wire.
#include <gtest/gtest.h>

#include "tests/ups2/ups2_test_util.h"
#include "ups/service/ship/forms.h"
#include "ups/service/ship/ship.h"

namespace zv::ups {
namespace {

using test2::Count;
using test2::kContext;
using test2::ParamsFrom;

// Applies both steps in the order the builder needs: PrepareShipment fills defaults first, then
// BuildShipmentRequest turns the result into XML. With "{}" the text therefore already carries the
// attention name John Doe. The fixed kContext keeps the text the same from run to run, which exact
// comparison relies on.
std::string ShipWire(const std::string& json) {
  return ship::BuildShipmentRequest(ship::PrepareShipment(ParamsFrom(json)), kContext).Compact();
}

// The values are picked to show rules in the golden text. The ampersand in the shipper name must
// be escaped, and to_company stands in for the missing to_name. No packaging type or units are
// given, so 02, IN and LBS must come from the builder. Both countries are US, which keeps the
// signature and the reference on the package.
constexpr const char* kDomestic = R"({
  "shipper":"Acme & Sons","ship_name":"Ann","account_number":"A1B2C3","tax_id":"T-9",
  "ship_phone":"5551234","ship_email":"ann@acme.test","ship_addr1":"1 Main St","ship_city":"Atlanta",
  "ship_state":"GA","ship_code":"30301","ship_country":"US",
  "to_company":"Bo Ltd","to_phone":"5559876","to_addr1":"2 Elm","to_addr2":"Apt 3","to_city":"Austin",
  "to_state":"TX","to_code":"73301","to_country":"US","residential":true,
  "service":"03","shipment_description":"Books","image_type":"gif",
  "packages":[{"weight":1.5,"length":10,"width":8,"height":4,"insured_value":100,"insured_currency":"USD",
               "signature_type":"ADULT","reference_code":"PO","reference_value":"77"}]})";

// Compares the whole text, so element order and empty elements count as well as values. With no
// billing list the shipper pays under account_number A1B2C3. ADULT becomes DCISType 3 inside
// PackageServiceOptions, while ShipmentServiceOptions is still written, but empty.
TEST(UpsShipmentRequest, GoldenDomestic) {
  EXPECT_EQ(ShipWire(kDomestic),
            "<ShipmentRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Ship/v1.0\">"
            "<Request xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\">"
            "<TransactionReference><CustomerContext>Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI"
            "</CustomerContext></TransactionReference><RequestOption>nonvalidate</RequestOption></Request>"
            "<Shipment><Description>Books</Description>"
            "<Shipper><Name>Acme &amp; Sons</Name><AttentionName>Ann</AttentionName>"
            "<TaxIdentificationNumber>T-9</TaxIdentificationNumber><Phone><Number>5551234</Number></Phone>"
            "<ShipperNumber>A1B2C3</ShipperNumber><EMailAddress>ann@acme.test</EMailAddress>"
            "<Address><AddressLine>1 Main St</AddressLine><City>Atlanta</City><StateProvinceCode>GA"
            "</StateProvinceCode><PostalCode>30301</PostalCode><CountryCode>US</CountryCode></Address></Shipper>"
            "<ShipTo><Name>Bo Ltd</Name><Phone><Number>5559876</Number></Phone>"
            "<Address><AddressLine>2 Elm</AddressLine><AddressLine>Apt 3</AddressLine><City>Austin</City>"
            "<StateProvinceCode>TX</StateProvinceCode><PostalCode>73301</PostalCode><CountryCode>US</CountryCode>"
            "<ResidentialAddressIndicator>true</ResidentialAddressIndicator></Address></ShipTo>"
            "<PaymentInformation><ShipmentCharge><Type>01</Type><BillShipper><AccountNumber>A1B2C3"
            "</AccountNumber></BillShipper></ShipmentCharge></PaymentInformation>"
            "<Service><Code>03</Code></Service>"
            "<ShipmentServiceOptions></ShipmentServiceOptions>"
            "<Package><Description>My Package</Description><Packaging><Code>02</Code></Packaging>"
            "<Dimensions><UnitOfMeasurement><Code>IN</Code></UnitOfMeasurement><Length>10</Length>"
            "<Width>8</Width><Height>4</Height></Dimensions>"
            "<PackageWeight><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement><Weight>1.5</Weight>"
            "</PackageWeight>"
            "<ReferenceNumber><Code>PO</Code><Value>77</Value></ReferenceNumber>"
            "<PackageServiceOptions><DeliveryConfirmation><DCISType>3</DCISType></DeliveryConfirmation>"
            "<DeclaredValue><CurrencyCode>USD</CurrencyCode><MonetaryValue>100</MonetaryValue></DeclaredValue>"
            "</PackageServiceOptions></Package></Shipment>"
            "<LabelSpecification><LabelImageFormat><Code>gif</Code></LabelImageFormat>"
            "<LabelStockSize><Height>8</Height><Width>4</Width></LabelStockSize></LabelSpecification>"
            "</ShipmentRequest>");
}

// Checks the fallback chains on the prepared parameters, before any XML is built. The contact
// comes from ship_contact, then ship_name, then John Doe. The recipient prefers to_name over
// to_company, whereas the sender prefers from_company over from_name.
TEST(UpsShipmentDefaults, InOrder) {
  struct Case {
    const char* json;
    const char* contact;
    const char* to_name;
    const char* from_company;
    const char* image_type;
    // Expected Prepared::PDF flag. It has to be kept apart from the image type, because a PDF
    // request has its ImageType replaced by GIF and the original wish would otherwise be lost.
    bool pdf;
  };
  // The last four rows trace the label format. "PdF" matches pdf in spite of its case and gives
  // GIF with the flag set, and label_print_method_code "pdf" does the same when image_type is
  // absent. ZPL passes through unchanged, and PNG beside ZPL gives PNG because image_type takes
  // precedence.
  const Case cases[] = {
      {R"({})", "John Doe", "", "", "", false},
      {R"({"ship_name":"Ann","to_company":"Bo","from_name":"Cy"})", "Ann", "Bo", "Cy", "", false},
      {R"({"ship_contact":"Al","ship_name":"Ann","to_name":"T","to_company":"Bo","from_company":"F","from_name":"Cy"})",
       "Al", "T", "F", "", false},
      {R"({"image_type":"PdF"})", "John Doe", "", "", "GIF", true},
      {R"({"label_print_method_code":"pdf"})", "John Doe", "", "", "GIF", true},
      {R"({"label_print_method_code":"ZPL"})", "John Doe", "", "", "ZPL", false},
      {R"({"image_type":"PNG","label_print_method_code":"ZPL"})", "John Doe", "", "", "PNG", false},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the JSON itself identifies the failing one.
    SCOPED_TRACE(c.json);
    ship::Prepared s = ship::PrepareShipment(ParamsFrom(c.json));
    EXPECT_EQ(s.Params.ShipContact, c.contact);
    EXPECT_EQ(s.Params.ToName, c.to_name);
    EXPECT_EQ(s.Params.FromCompany, c.from_company);
    // Not a column of the table, since no row sets a sender country and the default US must hold
    // for each of them.
    EXPECT_EQ(s.Params.FromCountry, "US");
    EXPECT_EQ(s.Params.ImageType, c.image_type);
    EXPECT_EQ(s.PDF, c.pdf);
  }
  // The general tax_id fills ShipTaxID only when ship_tax_id is absent: "T" alone gives T, but "T"
  // together with "S" gives S.
  EXPECT_EQ(ship::PrepareShipment(ParamsFrom(R"({"tax_id":"T"})")).Params.ShipTaxID, "T");
  EXPECT_EQ(ship::PrepareShipment(ParamsFrom(R"({"tax_id":"T","ship_tax_id":"S"})")).Params.ShipTaxID, "S");
}

// Fragments that must (or must not) be on the wire for a request.
struct WireCase {
  // Becomes the last part of the test name through the lambda at the end of the instantiation.
  // GoogleTest requires such names to be unique and made of letters, digits or underscores, so no
  // spaces or dashes.
  const char* name;
  // Passes through ShipWire, so left-out keys take their defaults. A present zero matters too: a
  // package with "weight":0 keeps PackageWeight and its LBS unit but gets no Weight element.
  const char* json;
  // Each fragment is searched for separately, so the order between two entries is not checked.
  // Where a position matters, the neighbouring tags belong in one fragment, as in
  // "</PaymentInformation><ReferenceNumber>", which pins the shipment reference directly behind
  // the payment.
  std::vector<std::string> present;
  // Searched for in the whole document, so an entry must not match some unrelated element. In
  // UnitsAndPackagingFromRequest, the request's packaging type 21 is used for the packages.
  // Neither the package's own 99 nor the default 02 may then appear in a Code element anywhere.
  std::vector<std::string> absent;
};

// Needs no members, because each test builds its own text from the parameter and shares nothing
// with the others.
class UpsShipmentWire : public ::testing::TestWithParam<WireCase> {};

// Runs once for each WireCase in the instantiation below. A new rule therefore normally needs just
// another entry there, with no new test body.
TEST_P(UpsShipmentWire, Fragments) {
  const WireCase& c = GetParam();
  const std::string wire = ShipWire(c.json);
  // Uses EXPECT so that one run reports all missing fragments. The full text is added to the
  // message because a bare npos would not show what was written instead.
  for (const std::string& f : c.present) EXPECT_NE(wire.find(f), std::string::npos) << f << "\n" << wire;
  for (const std::string& f : c.absent) EXPECT_EQ(wire.find(f), std::string::npos) << f << "\n" << wire;
}

// Several cases show values moving between levels. From US to CA, the package signatures DIRECT
// and ADULT and the request's INDIRECT end as a single DCISType 3 on the shipment, and codes 1 and
// 2 appear nowhere. From US to DE, the package's PC/PV replaces the request's RC/RV as first
// reference, but the second stays the request's C2/V2, not the package's X/Y. Within PR,
// references stay on their packages, and code D is dropped because it has no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpsShipmentWire,
    ::testing::Values(
        WireCase{"NoDimensionsWithoutHeight",
                 R"({"packages":[{"weight":2,"length":5,"width":5}]})",
                 {"<PackageWeight><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement><Weight>2</Weight>"},
                 {"<Dimensions>"}},
        WireCase{"UnitsAndPackagingFromRequest",
                 R"({"packaging_type":"21","length_unit":"CM","weight_unit":"KGS",
                     "packages":[{"weight":1,"length":1,"width":2,"height":3,"packaging_type":"99"},{"weight":4}]})",
                 {"<Packaging><Code>21</Code></Packaging><Dimensions><UnitOfMeasurement><Code>CM</Code>",
                  "<UnitOfMeasurement><Code>KGS</Code></UnitOfMeasurement><Weight>4</Weight>"},
                 {"<Code>99</Code>", "<Code>02</Code>"}},
        WireCase{"ZeroWeightKeepsPackageWeight",
                 R"({"packages":[{"weight":0}]})",
                 {"<PackageWeight><UnitOfMeasurement><Code>LBS</Code></UnitOfMeasurement></PackageWeight>",
                  "<PackageServiceOptions></PackageServiceOptions>"},
                 {"<Weight>"}},
        WireCase{"NoSignatureRequiredDomestic",
                 R"({"ship_country":"US","to_country":"US","packages":[{"signature_type":"NO_SIGNATURE_REQUIRED"}]})",
                 {"<PackageServiceOptions><DeliveryConfirmation></DeliveryConfirmation></PackageServiceOptions>"},
                 {"<DCISType>"}},
        WireCase{"UnknownSignatureSentAsIs",
                 R"({"packages":[{"signature_type":"WEIRD<1>"}]})",
                 {"<DCISType>WEIRD&lt;1&gt;</DCISType>"},
                 {}},
        WireCase{"InternationalSignatureMovesToShipment",
                 R"({"ship_country":"US","to_country":"CA","signature_type":"INDIRECT",
                     "packages":[{"signature_type":"DIRECT"},{"signature_type":"ADULT"}]})",
                 {"<ShipmentServiceOptions><DeliveryConfirmation><DCISType>3</DCISType></DeliveryConfirmation>"
                  "</ShipmentServiceOptions>",
                  "<PackageServiceOptions></PackageServiceOptions>"},
                 {"<DCISType>2</DCISType>", "<DCISType>1</DCISType>"}},
        WireCase{"RequestSignatureAlone",
                 R"({"signature_type":"DIRECT","packages":[{}]})",
                 {"<ShipmentServiceOptions><DeliveryConfirmation><DCISType>2</DCISType>"},
                 {}},
        WireCase{"InternationalReferenceMovesToShipment",
                 R"({"ship_country":"US","to_country":"DE","reference_code":"RC","reference_value":"RV",
                     "reference_code2":"C2","reference_value2":"V2",
                     "packages":[{"reference_code":"PC","reference_value":"PV","reference_code2":"X","reference_value2":"Y"}]})",
                 {"</PaymentInformation><ReferenceNumber><Code>PC</Code><Value>PV</Value></ReferenceNumber>"
                  "<ReferenceNumber><Code>C2</Code><Value>V2</Value></ReferenceNumber><Service>"},
                 {"<Value>RV</Value>", "<Value>Y</Value>"}},
        WireCase{"PuertoRicoPackageReferences",
                 R"({"ship_country":"PR","to_country":"PR","packages":[
                     {"reference_code":"A","reference_value":"1","reference_code2":"B","reference_value2":"2"},
                     {"reference_code":"C","reference_value":"3","reference_code2":"D"}]})",
                 {"<ReferenceNumber><Code>A</Code><Value>1</Value></ReferenceNumber>"
                  "<ReferenceNumber><Code>B</Code><Value>2</Value></ReferenceNumber><PackageServiceOptions>",
                  "<ReferenceNumber><Code>C</Code><Value>3</Value></ReferenceNumber><PackageServiceOptions>"},
                 {"<Code>D</Code>"}},
        WireCase{"ShipmentReferenceNeedsCodeAndValue",
                 R"({"reference_value":"V","reference_code2":"C2","reference_value2":"V2"})",
                 {"<ReferenceNumber><Code>C2</Code><Value>V2</Value></ReferenceNumber>"},
                 {"<Value>V</Value>"}},
        WireCase{"MonetaryValueWinsOverInvoiceTotal",
                 R"({"monetary_value":25,"customs_forms":"01","invoice_line_total":40,"currency":"EUR"})",
                 {"<InvoiceLineTotal><CurrencyCode>EUR</CurrencyCode><MonetaryValue>25</MonetaryValue>"
                  "</InvoiceLineTotal>"},
                 {"<MonetaryValue>40</MonetaryValue>"}},
        WireCase{"InvoiceTotalZeroStillWritten",
                 R"({"customs_forms":"01"})",
                 {"<InvoiceLineTotal><MonetaryValue>0</MonetaryValue></InvoiceLineTotal>",
                  "<InternationalForms></InternationalForms>"},
                 {"DeclarationStatement"}},
        WireCase{"NoInvoiceTotalWithoutFormsOrValue", R"({"invoice_line_total":40})", {}, {"InvoiceLineTotal",
                 "InternationalForms"}},
        WireCase{"FreightShipmentPayer",
                 R"({"frs_shipment":true,"account_number":"ACC","billing":[{"type":"duties","payment_type":"recipient","account":"R1"}]})",
                 {"<FRSPaymentInformation><Type><Code>01</Code></Type><AccountNumber>ACC</AccountNumber>"
                  "</FRSPaymentInformation><ShipmentRatingOptions><FRSShipmentIndicator>1</FRSShipmentIndicator>"
                  "</ShipmentRatingOptions>"},
                 {"PaymentInformation><ShipmentCharge", "R1", "NegotiatedRatesIndicator"}},
        WireCase{"NegotiatedRates", R"({"negotiated_rates":true})",
                 {"<ShipmentRatingOptions><NegotiatedRatesIndicator>1</NegotiatedRatesIndicator></ShipmentRatingOptions>"},
                 {"FRS"}},
        WireCase{"AlternateDelivery",
                 R"({"alt_name":"Locker","alt_attention_name":"Bo","alt_addr1":"9 Box Rd","alt_addr2":"x2",
                     "alt_city":"Reno","alt_state":"NV","alt_code":"89501","alt_country":"US","to_email":"bo@x.test",
                     "notify":[{"email":"a@x.test","type":"6"}]})",
                 {"</ShipTo><AlternateDeliveryAddress><Name>Locker</Name><AttentionName>Bo</AttentionName>"
                  "<Address><AddressLine>9 Box Rd</AddressLine><City>Reno</City><StateProvinceCode>NV"
                  "</StateProvinceCode><PostalCode>89501</PostalCode><CountryCode>US</CountryCode></Address>"
                  "</AlternateDeliveryAddress><PaymentInformation>",
                  "</Service><ShipmentIndicationType><Code>01</Code></ShipmentIndicationType>",
                  "<ShipmentServiceOptions><Notification><NotificationCode>012</NotificationCode><EMail>"
                  "<EMailAddress>bo@x.test</EMailAddress></EMail><Locale><Language>ENG</Language><Dialect>US"
                  "</Dialect></Locale></Notification><Notification><NotificationCode>013</NotificationCode>",
                  "<Notification><NotificationCode>6</NotificationCode><EMail><EMailAddress>a@x.test"
                  "</EMailAddress></EMail><Locale></Locale></Notification>"},
                 {"x2", "ShipFrom"}},
        WireCase{"ReturnShipment",
                 R"({"return_code":"9","from_name":"Cy","from_attention_name":"Dee","from_addr1":"5 Oak","from_city":"Troy"})",
                 {"<Shipment><ReturnService><Code>9</Code></ReturnService>",
                  "<ShipFrom><Name>Cy</Name><AttentionName>Dee</AttentionName><Address><AddressLine>5 Oak"
                  "</AddressLine><City>Troy</City><CountryCode>US</CountryCode></Address></ShipFrom>"},
                 {}},
        WireCase{"DocumentsOnlySaturdayCod",
                 R"({"documents_only":true,"saturday_delivery":true,"currency":"USD",
                     "packages":[{"cod_amount":12.5,"cod_fund_type":"0","freight_class":"70"}]})",
                 {"<Shipment><DocumentsOnlyIndicator>true</DocumentsOnlyIndicator><Shipper>",
                  "<ShipmentServiceOptions><SaturdayDeliveryIndicator>1</SaturdayDeliveryIndicator>",
                  "<COD><CODFundsCode>0</CODFundsCode><CODAmount><CurrencyCode>USD</CurrencyCode>"
                  "<MonetaryValue>12.5</MonetaryValue></CODAmount></COD></PackageServiceOptions>"
                  "<Commodity><FreightClass>70</FreightClass></Commodity></Package>"},
                 {}},
        WireCase{"EmptyRequestStillCarriesTheFrame",
                 R"({})",
                 {"<Shipper><AttentionName>John Doe</AttentionName><Phone></Phone><Address></Address></Shipper>",
                  "<ShipTo><Address></Address></ShipTo>", "<Service></Service>",
                  "<LabelSpecification><LabelImageFormat></LabelImageFormat>"},
                 {"<Package>", "<Notification>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sender address by itself adds neither element. Compare the ReturnShipment case, where return
// code 9 with sender data yields both ReturnService and ShipFrom. This plain TEST can share the
// suite name with the TEST_P above because GoogleTest registers those instances under the prefix
// "Cases/".
TEST(UpsShipmentWire, ReturnCodeAbsentNoReturnService) {
  const std::string wire = ShipWire(R"({"from_addr1":"5 Oak"})");
  EXPECT_EQ(wire.find("ReturnService"), std::string::npos);
  EXPECT_EQ(wire.find("ShipFrom"), std::string::npos);
}

TEST(UpsShipmentWire, PdfAskedAsGif) {
  // The replacement is made by PrepareShipment, so it is seen here only because ShipWire runs that
  // step first. Other formats keep their spelling: the golden request sends "gif" and gets
  // lower-case gif back.
  EXPECT_NE(ShipWire(R"({"image_type":"pdf"})").find("<LabelImageFormat><Code>GIF</Code>"), std::string::npos);
}

// Bad input: hundreds of packages, very long and hostile texts.
TEST(UpsShipmentWire, HundredsOfPackagesAndHostileTexts) {
  std::string json = R"({"shipper":")" + std::string(20000, 'x') +
                     R"(","ship_addr1":"<script>&\"'</script>\u0001","to_name":"]]><!--","packages":[)";
  // The comma goes before each entry except the first, which keeps the array valid JSON. Weights
  // run from 0 to 399, so the first package also takes the path that leaves out the Weight
  // element.
  for (int i = 0; i < 400; ++i) json += std::string(i ? "," : "") + R"({"weight":)" + std::to_string(i) + "}";
  json += "]}";
  const std::string wire = ShipWire(json);
  // The closing bracket belongs to the search text. Without it, PackageWeight and
  // PackageServiceOptions would be counted too.
  EXPECT_EQ(Count(wire, "<Package>"), 400u);
  // Quotes are expected as the numeric references &#34; and &#39;, not as &quot; and &apos;. An
  // XML reader treats both forms alike, but this comparison works on text, so a change of escaping
  // style would fail here.
  EXPECT_NE(wire.find("&lt;script&gt;&amp;&#34;&#39;&lt;/script&gt;"), std::string::npos);
  // XML forbids a literal "]]>" in character data, so its closing bracket has to be escaped.
  // Escaping the "<" likewise stops "<!--" from opening a comment that would swallow the rest of
  // the document.
  EXPECT_NE(wire.find("<Name>]]&gt;&lt;!--</Name>"), std::string::npos);
  EXPECT_EQ(wire.find("<script>"), std::string::npos);
  // The whole text reads back as one document with every package.
  xml::Node root = test2::Root(wire);
  // Counting parsed children adds to the text count above: it shows that the packages are direct
  // children of Shipment and that none of the texts broke the nesting.
  EXPECT_EQ(root.Child("Shipment").Children("Package").size(), 400u);
  // The length is compared rather than the text, to keep a failure message short. Exactly 20000
  // means that the name was neither cut nor padded on its way out and back.
  EXPECT_EQ(root.Text("Shipment/Shipper/Name").size(), 20000u);
}

// --- payer list, notifications, forms ---------------------------------------

TEST(UpsPaymentInformation, Table) {
  struct Case {
    const char* json;
    // Exact text of the whole PaymentInformation element, so an empty Address or a charge without
    // a payer has to be spelled out.
    const char* wire;
  };
  // Row two maps transportation to type 01 and duties to 02. The recipient's address carries only
  // the postal code although a country is given, while the third party's has both. A sender entry
  // is billed to account_number ACC, not to its own "OWN", and its missing type gives 01. Matching
  // is case-sensitive: "Duties" falls back to 01 and "Recipient" yields no payer element. A
  // recipient without an account or address still gets BillReceiver with an empty Address.
  const Case cases[] = {
      {R"({"account_number":"ACC"})",
       "<PaymentInformation><ShipmentCharge><Type>01</Type><BillShipper><AccountNumber>ACC</AccountNumber>"
       "</BillShipper></ShipmentCharge></PaymentInformation>"},
      {R"({"account_number":"ACC","billing":[
          {"type":"transportation","payment_type":"recipient","account":"R1","postal_code":"10001","country_code":"US"},
          {"type":"duties","payment_type":"third_party","account":"T2","postal_code":"H0H","country_code":"CA"}]})",
       "<PaymentInformation><ShipmentCharge><Type>01</Type><BillReceiver><AccountNumber>R1</AccountNumber>"
       "<Address><PostalCode>10001</PostalCode></Address></BillReceiver></ShipmentCharge>"
       "<ShipmentCharge><Type>02</Type><BillThirdParty><AccountNumber>T2</AccountNumber><Address>"
       "<PostalCode>H0H</PostalCode><CountryCode>CA</CountryCode></Address></BillThirdParty></ShipmentCharge>"
       "</PaymentInformation>"},
      {R"({"account_number":"ACC","billing":[{"payment_type":"sender","account":"OWN"}]})",
       "<PaymentInformation><ShipmentCharge><Type>01</Type><BillShipper><AccountNumber>ACC</AccountNumber>"
       "</BillShipper></ShipmentCharge></PaymentInformation>"},
      {R"({"billing":[{"type":"Duties","payment_type":"Recipient","account":"R"}]})",
       "<PaymentInformation><ShipmentCharge><Type>01</Type></ShipmentCharge></PaymentInformation>"},
      {R"({"billing":[{"payment_type":"recipient"}]})",
       "<PaymentInformation><ShipmentCharge><Type>01</Type><BillReceiver><Address></Address></BillReceiver>"
       "</ShipmentCharge></PaymentInformation>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Calls the builder on the raw parameters without PrepareShipment, so what appears here comes
    // from the billing rules and not from the shipment defaults.
    EXPECT_EQ(ship::BuildPaymentInformation(ParamsFrom(c.json)).Compact(), c.wire);
  }
}

TEST(UpsNotifications, GroupedByTypeInListOrder) {
  // Type 6 appears twice with a 7 in between, so the list tells grouping by type apart from
  // merging neighbours. The last two entries cover an empty address and an empty type.
  shipping::Params p = ParamsFrom(R"({"notify":[{"email":"a@x","type":"6"},{"email":"b@x","type":"7"},
      {"email":"c@x","type":"6"},{"email":"","type":"7"},{"email":"d@x","type":""}]})");
  // Despite its name the result is read by position and yields pairs of type and addresses. Groups
  // stand in the order in which their type first appeared: 6, then 7, then the empty type.
  ship::EmailMap map = ship::BuildEmailMap(p.Notify);
  // Has to stop the test on a mismatch, because the lines below index three groups.
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].first, "6");
  EXPECT_EQ(map[0].second, (std::vector<std::string>{"a@x", "c@x"}));
  EXPECT_EQ(map[1].first, "7");
  // The empty address is kept in the group. It is dropped only when the XML is written, which is
  // why the type 7 notice below holds b@x alone.
  EXPECT_EQ(map[1].second, (std::vector<std::string>{"b@x", ""}));
  // An empty type forms a group of its own instead of being skipped, and its notice is written
  // without a NotificationCode.
  EXPECT_EQ(map[2].first, "");

  std::string wire;
  // BuildNotifications returns separate elements with no common parent, so their texts are joined
  // here to check content and order in a single comparison.
  for (const xml::Element& e : ship::BuildNotifications(p)) wire += e.Compact();
  EXPECT_EQ(wire,
            "<Notification><NotificationCode>6</NotificationCode><EMail><EMailAddress>a@x</EMailAddress>"
            "<EMailAddress>c@x</EMailAddress></EMail><Locale></Locale></Notification>"
            "<Notification><NotificationCode>7</NotificationCode><EMail><EMailAddress>b@x</EMailAddress></EMail>"
            "<Locale></Locale></Notification>"
            "<Notification><EMail><EMailAddress>d@x</EMailAddress></EMail><Locale></Locale></Notification>");
}

// Some fields are there to lose or to vanish. purpose SALE wins over reason_for_export GIFT, a
// customs_discount of 0 writes no Discount, and customs_description must not show up at all.
// invoice_line_value is a string, so "4.50" keeps its trailing zero. The second customs line has
// only a description and shows which parent elements a product writes even when they are empty.
constexpr const char* kForms = R"({
  "customs_forms":"01","purpose":"SALE","reason_for_export":"GIFT","export_date":"20240305",
  "exporting_carrier":"UPS","invoice":"INV-1","invoice_date":"20240304","currency":"USD",
  "customs_discount":0,"freight_charges":12.5,"blanket_begin_date":"20240101","in_bond_code":"70",
  "point_of_origin":"GA","mode_of_transport":"Air","parties_to_transaction":"N","license_number":"L1",
  "consignee_name":"Con","consignee_addr1":"1 C St","consignee_city":"Paris","consignee_country":"FR",
  "producer_name":"Pro","producer_city":"Lyon",
  "sold_company":"Sold Co","sold_name":"Sam","sold_tax_id":"ST","sold_phone":"123","sold_addr1":"S1",
  "sold_addr2":"S2","sold_city":"Nice","sold_code":"06000","sold_country":"FR",
  "customs":[{"invoice_line_description":"Tea","customs_quantity":3,"invoice_line_value":"4.50",
              "customs_quantity_units":"EA","commodity_code":"0902","invoice_line_part_number":"P-7",
              "invoice_line_origin_country_code":"CN","number_of_packages_per_commodity":2,
              "customs_weight_unit":"LBS","customs_weight":1.25,"schedule_b_number":"0902.10",
              "schedule_b_qty":"3","schedule_b_unit_code":"KG","export_type":"D","sed_total_value":"13.5",
              "package_number":"1","product_amount":"3","customs_description":"ignored"},
             {"invoice_line_description":"Cup"}]})";

TEST(UpsInternationalForms, Golden) {
  // The namespace is declared on each direct child of InternationalForms, not on
  // InternationalForms itself. Elements nested deeper inherit it by the XML default namespace rule
  // and so do not repeat it.
  const std::string ifns = " xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/IF/v1.0\"";
  // Compares the full text, since the output does not follow the order of the JSON keys: Contacts
  // comes before FormType, and the products before the invoice date. The declaration sentence is
  // not in the input, so the builder supplies it and any change of wording must be made here as
  // well.
  EXPECT_EQ(ship::BuildInternationalForms(ParamsFrom(kForms)).Compact(),
            "<InternationalForms>"
            "<ReasonForExport" + ifns + ">SALE</ReasonForExport>"
            "<ExportDate" + ifns + ">20240305</ExportDate>"
            "<ExportingCarrier" + ifns + ">UPS</ExportingCarrier>"
            "<Contacts" + ifns + "><UltimateConsignee><CompanyName>Con</CompanyName><Address><AddressLine>1 C St"
            "</AddressLine><City>Paris</City><CountryCode>FR</CountryCode></Address></UltimateConsignee>"
            "<Producer><CompanyName>Pro</CompanyName><Address><City>Lyon</City></Address></Producer>"
            "<SoldTo><Name>Sold Co</Name><AttentionName>Sam</AttentionName><TaxIdentificationNumber>ST"
            "</TaxIdentificationNumber><Phone><Number>123</Number></Phone><Address><AddressLine>S1</AddressLine>"
            "<AddressLine>S2</AddressLine><City>Nice</City><PostalCode>06000</PostalCode><CountryCode>FR"
            "</CountryCode></Address></SoldTo></Contacts>"
            "<FormType" + ifns + ">01</FormType>"
            "<Product" + ifns + "><Description>Tea</Description><Unit><Number>3</Number><Value>4.50</Value>"
            "<UnitOfMeasurement><Code>EA</Code></UnitOfMeasurement></Unit><CommodityCode>0902</CommodityCode>"
            "<PartNumber>P-7</PartNumber><OriginCountryCode>CN</OriginCountryCode>"
            "<NumberOfPackagesPerCommodity>2</NumberOfPackagesPerCommodity><ProductWeight><UnitOfMeasurement>"
            "<Code>LBS</Code></UnitOfMeasurement><Weight>1.25</Weight></ProductWeight><ScheduleB><Number>0902.10"
            "</Number><Quantity>3</Quantity><UnitOfMeasurement><Code>KG</Code></UnitOfMeasurement></ScheduleB>"
            "<ExportType>D</ExportType><SEDTotalValue>13.5</SEDTotalValue><PackingListInfo><PackageAssociated>"
            "<PackageNumber>1</PackageNumber><ProductAmount>3</ProductAmount></PackageAssociated>"
            "</PackingListInfo></Product>"
            "<Product" + ifns + "><Description>Cup</Description><Unit><UnitOfMeasurement></UnitOfMeasurement>"
            "</Unit><ProductWeight><UnitOfMeasurement></UnitOfMeasurement></ProductWeight><ScheduleB>"
            "<UnitOfMeasurement></UnitOfMeasurement></ScheduleB><PackingListInfo><PackageAssociated>"
            "</PackageAssociated></PackingListInfo></Product>"
            "<InvoiceDate" + ifns + ">20240304</InvoiceDate>"
            "<CurrencyCode" + ifns + ">USD</CurrencyCode>"
            "<SEDFilingOption" + ifns + ">01</SEDFilingOption>"
            "<InvoiceNumber" + ifns + ">INV-1</InvoiceNumber>"
            "<DeclarationStatement" + ifns + ">I hereby certify that the information on this invoice is true and "
            "correct and the contents and value of this shipment is as stated above.</DeclarationStatement>"
            "<FreightCharges" + ifns + "><MonetaryValue>12.5</MonetaryValue></FreightCharges>"
            "<BlanketPeriod" + ifns + "><BeginDate>20240101</BeginDate></BlanketPeriod>"
            "<InBondCode" + ifns + ">70</InBondCode>"
            "<PointOfOrigin" + ifns + ">GA</PointOfOrigin>"
            "<ModeOfTransport" + ifns + ">Air</ModeOfTransport>"
            "<PartiesToTransaction" + ifns + ">N</PartiesToTransaction>"
            "<License" + ifns + "><Number>L1</Number></License>"
            "</InternationalForms>");
}

TEST(UpsInternationalForms, ReasonFallbackDiscountAndPlacement) {
  // Leaves out purpose, so reason_for_export supplies the reason. The discount of 3 must be
  // written, in contrast to the 0 in the golden input.
  shipping::Params p = ParamsFrom(R"({"reason_for_export":"GIFT","customs_discount":3,
      "customs":[{"invoice_line_description":"x"}]})");
  // customs_forms is still unset here. The builder fills the forms even so when called directly,
  // and the key is added only below for the complete request.
  const std::string forms = ship::BuildInternationalForms(p).Compact();
  EXPECT_NE(forms.find(">GIFT</ReasonForExport>"), std::string::npos);
  EXPECT_NE(forms.find("<Discount xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/IF/v1.0\"><MonetaryValue>3"),
            std::string::npos);
  // An amount that was not given leaves out the whole element rather than writing a zero.
  EXPECT_EQ(forms.find("FreightCharges"), std::string::npos);

  // In the request the forms sit in the service options, after the notices
  // and before the shipment-level signature.
  p.CustomsForms = "01";
  // Set on the request and not on a package. As there are no packages, the DeliveryConfirmation
  // found below can only be the one at shipment level.
  p.SignatureType = "ADULT";
  p.Notify = {{"n@x", "6"}};
  const std::string wire = ship::BuildShipmentRequest(ship::PrepareShipment(p), kContext).Compact();
  const size_t notice = wire.find("<Notification>"), form = wire.find("<InternationalForms>"),
               signature = wire.find("<DeliveryConfirmation>");
  // A failed find returns npos, the largest size_t, and that would satisfy "notice < form". The
  // forms must therefore be known to exist before their position is compared.
  ASSERT_NE(form, std::string::npos);
  EXPECT_LT(notice, form);
  EXPECT_LT(form, signature);
}

}  // namespace
}  // namespace zv::ups
