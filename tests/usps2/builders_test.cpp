// Golden request documents of the USPS label, return-label and eVS calls.
#include <gtest/gtest.h>

#include <chrono>

#include "json/reader.h"
#include "usps/evs/evs.h"
#include "usps/service/domestic/label.h"
#include "usps/service/emrs/emrs.h"
#include "usps/service/international/label.h"

namespace zv::usps {
namespace {

// Decodes small JSON texts into shipping parameters, hands them to the USPS request builders and
// compares the resulting compact XML with literal text. Golden tests compare a whole document, so
// element order, empty elements and escaping are all pinned; rules tests look for fragments and
// cover defaults, rounding and missing input. P is the way in for the builder tests: a decode
// error is recorded as a non-fatal failure, and the test carries on with whatever was filled in.
// The international label tests must also run the defaults step on the parameters before building,
// while the eVS tests build from the decoded parameters directly.
shipping::Params P(const char* json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err) << *err;
  return p;
}

// 2017-07-04 15:00 UTC, in a zone five hours behind.
helpers::ZonedTime July4() {
  using namespace std::chrono;
  helpers::ZonedTime t;
  t.time = sys_days{year{2017} / 7 / 4} + hours{15};
  // Minus five hours turns 15:00 UTC into 10:00 local time, still on 4 July. The fixed moment
  // keeps the expected ship date independent of the clock and time zone of the machine running the
  // tests.
  t.offset = -hours{5};
  return t;
}

// One table row: the JSON to decode and the complete document it must produce. The name is used
// just for the failure message, so it says which behaviour the row pins.
struct Golden {
  const char* name;
  const char* params;
  std::string document;
};

// The rows are two extremes, a filled request and an empty JSON object. Together they show which
// elements depend on input and which are written regardless, such as Option 1 and the single space
// in FromZip4.
TEST(DeliveryConfirmationRequest, GoldenDocuments) {
  // In the full row the recipient lines swap places: to_addr2 "Suite 5" lands in ToAddress1 and
  // to_addr1 in ToAddress2. With no to_name, to_company fills both ToName and ToFirm. The weight
  // is that of the first package, 2.5 lb x 16 = 40 ounces; the 7 lb package adds nothing. The
  // ampersand in the shipper must come out as an entity. FromAddress1 is expected to be one space
  // even though ship_addr2 is given.
  const Golden cases[] = {
      {"full request: addresses crossed, company as name, first package only, escaped text",
       R"({"username":"u1","ship_contact":"Jane Doe","shipper":"ACME & Sons","ship_addr1":"1 Main St",
           "ship_addr2":"Dock 4","ship_city":"Durham","ship_state":"NC","ship_code":"27703","to_company":"Big Co",
           "to_addr1":"405 E 42nd St","to_addr2":"Suite 5","to_city":"New York","to_state":"NY","to_code":"10017",
           "service":"us-pmi","image_type":"PDF","packages":[{"weight":2.5},{"weight":7}]})",
       R"(<DeliveryConfirmationV4.0Request USERID="u1"><Option>1</Option><ImageParameters></ImageParameters>)"
       R"(<FromName>Jane Doe</FromName><FromFirm>ACME &amp; Sons</FromFirm><FromAddress1> </FromAddress1>)"
       R"(<FromAddress2>1 Main St</FromAddress2><FromCity>Durham</FromCity><FromState>NC</FromState>)"
       R"(<FromZip5>27703</FromZip5><FromZip4> </FromZip4><ToName>Big Co</ToName><ToFirm>Big Co</ToFirm>)"
       R"(<ToAddress1>Suite 5</ToAddress1><ToAddress2>405 E 42nd St</ToAddress2><ToCity>New York</ToCity>)"
       R"(<ToState>NY</ToState><ToZip5>10017</ToZip5><ToZip4> </ToZip4><WeightInOunces>40</WeightInOunces>)"
       R"(<ServiceType>us-pmi</ServiceType><POZipCode></POZipCode><ImageType>PDF</ImageType><LabelDate></LabelDate>)"
       R"(</DeliveryConfirmationV4.0Request>)"},
      {"empty request: placeholder user id, every element written, weight 0",
       R"({})",
       R"(<DeliveryConfirmationV4.0Request USERID="CHANGEME"><Option>1</Option><ImageParameters></ImageParameters>)"
       R"(<FromName></FromName><FromFirm></FromFirm><FromAddress1> </FromAddress1><FromAddress2></FromAddress2>)"
       R"(<FromCity></FromCity><FromState></FromState><FromZip5></FromZip5><FromZip4> </FromZip4><ToName></ToName>)"
       R"(<ToFirm></ToFirm><ToAddress1></ToAddress1><ToAddress2></ToAddress2><ToCity></ToCity><ToState></ToState>)"
       R"(<ToZip5></ToZip5><ToZip4> </ToZip4><WeightInOunces>0</WeightInOunces><ServiceType></ServiceType>)"
       R"(<POZipCode></POZipCode><ImageType></ImageType><LabelDate></LabelDate></DeliveryConfirmationV4.0Request>)"},
  };
  // EXPECT_EQ is non-fatal, so a mismatch in the first row does not hide the result of the second.
  // The comparison is exact: adding, dropping or reordering an element in the builder means
  // changing both expected texts.
  for (const auto& c : cases)
    EXPECT_EQ(domestic::BuildDeliveryConfirmationRequest(P(c.params)).ToXML().Compact(), c.document) << c.name;
}

// Covers single rules without repeating the whole document. 0.3 lb becomes 4.8 ounces, so
// fractions are kept and not rounded up. A shipment-level weight of 9 with an empty package list
// gives 0, because the weight comes from the packages. A given to_name takes precedence over the
// company in ToName. In the user id attribute a double quote becomes a numeric entity and a
// less-than sign a named one.
TEST(DeliveryConfirmationRequest, WeightAndNames) {
  // The fragment may sit anywhere in the document. A fragment spanning two neighbouring elements
  // also pins that they are adjacent and in that order.
  struct Case {
    const char* params;
    const char* fragment;
  } cases[] = {
      {R"({"packages":[{"weight":0.3}]})", "<WeightInOunces>4.8</WeightInOunces>"},
      {R"({"weight":9,"packages":[]})", "<WeightInOunces>0</WeightInOunces>"},
      {R"({"to_name":"Ann","to_company":"Big Co"})", "<ToName>Ann</ToName><ToFirm>Big Co</ToFirm>"},
      {R"({"username":"a\"b<c"})", R"(USERID="a&#34;b&lt;c")"},
  };
  for (const auto& c : cases) {
    std::string doc = domestic::BuildDeliveryConfirmationRequest(P(c.params)).ToXML().Compact();
    // Streams the input and the whole document on failure, since a failed search would otherwise
    // report nothing but a position.
    EXPECT_NE(doc.find(c.fragment), std::string::npos) << c.params << "\n" << doc;
  }
}

// Return label: here the customer is the sender, so the from_ fields fill the Customer elements,
// the shipper becomes the retailer and the pdu_ fields give the delivery unit.
TEST(EMRSRequest, GoldenDocument) {
  // The input deliberately carries values that must not reach the document: to_name "Not Sent",
  // to_addr1 "Nowhere", the shipment weight 40 and the package weight 30. Leaving out username
  // brings in the placeholder user id.
  auto p = P(R"({"from_name":"Pat Buyer","from_addr1":"9 Elm St","from_addr2":"Apt 2","from_city":"Austin",
                 "from_state":"TX","from_code":"78701","shipper":"ACME","ship_addr1":"1 Main St","permit_number":"293",
                 "permit_issuing_po_city":"New York","permit_issuing_po_state":"NY","permit_issuing_po_zip5":"10001",
                 "pdu_firm_name":"ACME Returns","pdu_po_box":"PO Box 100","pdu_city":"New York","pdu_state":"NY",
                 "pdu_zip5":"10001","pdu_zip4":"1234","service":"Priority","reference_value":"RMA-7","image_type":"TIF",
                 "to_name":"Not Sent","to_addr1":"Nowhere","weight":40,"packages":[{"weight":30}]})");
  // The customer lines are crossed as in the domestic label, with "Apt 2" in CustomerAddress1. The
  // weight is expected as 5 pounds 10 ounces, which follows from neither 40 nor 30, so it does not
  // depend on the input here. CustomerZip4 is empty, not the single space used for the Zip4
  // elements of the domestic request. The reference_value goes out as RMA.
  EXPECT_EQ(emrs::BuildEMRSRequest(p).ToXML().Compact(),
            R"(<EMRSV4.0Request USERID="CHANGEME"><Option>LEFTWINDOW</Option><CustomerName>Pat Buyer</CustomerName>)"
            R"(<CustomerAddress1>Apt 2</CustomerAddress1><CustomerAddress2>9 Elm St</CustomerAddress2>)"
            R"(<CustomerCity>Austin</CustomerCity><CustomerState>TX</CustomerState><CustomerZip5>78701</CustomerZip5>)"
            R"(<CustomerZip4></CustomerZip4><RetailerName>ACME</RetailerName><RetailerAddress>1 Main St</RetailerAddress>)"
            R"(<PermitNumber>293</PermitNumber><PermitIssuingPOCity>New York</PermitIssuingPOCity>)"
            R"(<PermitIssuingPOState>NY</PermitIssuingPOState><PermitIssuingPOZip5>10001</PermitIssuingPOZip5>)"
            R"(<PDUFirmName>ACME Returns</PDUFirmName><PDUPOBox>PO Box 100</PDUPOBox><PDUCity>New York</PDUCity>)"
            R"(<PDUState>NY</PDUState><PDUZip5>10001</PDUZip5><PDUZip4>1234</PDUZip4><ServiceType>Priority</ServiceType>)"
            R"(<DeliveryConfirmation>False</DeliveryConfirmation><InsuranceValue></InsuranceValue>)"
            R"(<WeightInPounds>5</WeightInPounds><WeightInOunces>10</WeightInOunces><RMA>RMA-7</RMA>)"
            R"(<RMAPICFlag>False</RMAPICFlag><ImageType>TIF</ImageType>)"
            R"(<AllowNonCleansedDestAddr>False</AllowNonCleansedDestAddr></EMRSV4.0Request>)");
}

// Input for the three international label documents. It leaves out customs_content_type and
// image_type so that the defaults step has something to fill. The shipment weight 50 and
// ship_addr2 "Not sent" are there to prove they stay out; the gross weight must come from the two
// packages, 1.5 + 2.25 = 3.75.
const char* kIntlParams =
    R"({"username":"u2","shipper":"ACME","ship_addr1":"1 Main St","ship_addr2":"Not sent","ship_city":"Durham",
        "ship_state":"NC","ship_code":"27703","ship_phone":"9195550100","to_name":"Jean Luc Picard",
        "to_company":"Starfleet","to_addr1":"24 Sussex Dr","to_addr2":"Unit 3","to_city":"Ottawa","to_state":"ON",
        "to_country":"CA","to_code":"K1M 1M4","weight":50,"debug_mode":true,
        "packages":[{"weight":1.5},{"weight":2.25}],
        "customs":[{"customs_description":"Books","customs_quantity":3,"customs_weight":0.5,"customs_value":19.99}]})";

// Customs line shared by the international and the eVS international documents, whose JSON inputs
// carry the same customs entry; change one input and the other must follow. The 0.5 lb becomes 0
// pounds 8 ounces, and neither weight nor value is multiplied by the quantity of 3. It is a
// std::string so that it can be joined with + to the literals around it.
const std::string kItem =
    "<ItemDetail><Description>Books</Description><Quantity>3</Quantity><Value>19.99</Value><NetPounds>0</NetPounds>"
    "<NetOunces>8</NetOunces><HSTariffNumber></HSTariffNumber><CountryOfOrigin></CountryOfOrigin></ItemDetail>";

// One set of parameters feeds three builders, so differences between the three expected texts come
// from the builders and not from the input.
TEST(IntlLabelRequests, GoldenDocuments) {
  auto p = P(kIntlParams);
  // Changes p in place and has to run before the builders, which read the content type and image
  // type from p. The two checks that follow confirm the defaults themselves, so a wrong default is
  // reported apart from a wrong document.
  international::ApplyIntlLabelDefaults(p);
  EXPECT_EQ(p.CustomsContentType, "SAMPLE");
  EXPECT_EQ(p.ImageType, "PDF");

  // Priority Mail document. "Jean Luc Picard" is cut to its first two words, Jean and Luc, and the
  // third is dropped. Country code CA is written out as Canada. The gross weight stays a decimal
  // number of pounds, 3.75 with 0 ounces, unlike the customs line, which is split. With no addons
  // given, ExtraServices still holds one empty ExtraService. Calling value() relies on the builder
  // having succeeded.
  EXPECT_EQ(international::BuildIntReq(p).value().ToXML().Compact(),
            R"(<PriorityMailIntlCertifyRequest USERID="u2"><Option></Option><Revision>2</Revision>)"
            R"(<ImageParameters></ImageParameters><FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial>)"
            R"(<FromLastName></FromLastName><FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1>)"
            R"(<FromAddress2>1 Main St</FromAddress2><FromUrbanization></FromUrbanization><FromCity>Durham</FromCity>)"
            R"(<FromState>NC</FromState><FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone>)"
            R"(<FromCustomsReference></FromCustomsReference><ToName></ToName><ToFirstName>Jean</ToFirstName>)"
            R"(<ToLastName>Luc</ToLastName><ToFirm>Starfleet</ToFirm><ToAddress1>Unit 3</ToAddress1>)"
            R"(<ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3><ToCity>Ottawa</ToCity>)"
            R"(<ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry><ToPostalCode>K1M 1M4</ToPostalCode>)"
            R"(<ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax><ToEmail></ToEmail>)"
            R"(<ToCustomsReference></ToCustomsReference><NonDeliveryOption></NonDeliveryOption><Container></Container>)"
            R"(<ShippingContents>)" + kItem +
                R"(</ShippingContents><Insured></Insured><InsuredNumber></InsuredNumber><InsuredAmount></InsuredAmount>)"
                R"(<GrossPounds>3.75</GrossPounds><GrossOunces>0</GrossOunces><ContentType>SAMPLE</ContentType>)"
                R"(<ContentTypeOther></ContentTypeOther><Agreement>Y</Agreement><Comments></Comments>)"
                R"(<LicenseNumber></LicenseNumber><CertificateNumber></CertificateNumber><InvoiceNumber></InvoiceNumber>)"
                R"(<ImageType>PDF</ImageType><ImageLayout></ImageLayout><CustomerRefNo></CustomerRefNo>)"
                R"(<POZipCode></POZipCode><LabelDate></LabelDate><HoldForManifest></HoldForManifest><EELPFC></EELPFC>)"
                R"(<CommercialPrice></CommercialPrice><Size>REGULAR</Size><Length></Length><Width></Width>)"
                R"(<Height></Height><Girth></Girth><ExtraServices><ExtraService></ExtraService></ExtraServices>)"
                R"(</PriorityMailIntlCertifyRequest>)");

  // Express document for the same p. It matches the Priority one up to the customs contents, then
  // differs: there is no Insured element ahead of InsuredNumber, and the text ends after Girth
  // with no ExtraServices block.
  EXPECT_EQ(international::BuildEMIReq(p).value().ToXML().Compact(),
            R"(<ExpressMailIntlCertifyRequest USERID="u2"><Option></Option><Revision>2</Revision>)"
            R"(<ImageParameters></ImageParameters><FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial>)"
            R"(<FromLastName></FromLastName><FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1>)"
            R"(<FromAddress2>1 Main St</FromAddress2><FromUrbanization></FromUrbanization><FromCity>Durham</FromCity>)"
            R"(<FromState>NC</FromState><FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone>)"
            R"(<FromCustomsReference></FromCustomsReference><ToName></ToName><ToFirstName>Jean</ToFirstName>)"
            R"(<ToLastName>Luc</ToLastName><ToFirm>Starfleet</ToFirm><ToAddress1>Unit 3</ToAddress1>)"
            R"(<ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3><ToCity>Ottawa</ToCity>)"
            R"(<ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry><ToPostalCode>K1M 1M4</ToPostalCode>)"
            R"(<ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax><ToEmail></ToEmail>)"
            R"(<ToCustomsReference></ToCustomsReference><NonDeliveryOption></NonDeliveryOption><Container></Container>)"
            R"(<ShippingContents>)" + kItem +
                R"(</ShippingContents><InsuredNumber></InsuredNumber><InsuredAmount></InsuredAmount>)"
                R"(<GrossPounds>3.75</GrossPounds><GrossOunces>0</GrossOunces><ContentType>SAMPLE</ContentType>)"
                R"(<ContentTypeOther></ContentTypeOther><Agreement>Y</Agreement><Comments></Comments>)"
                R"(<LicenseNumber></LicenseNumber><CertificateNumber></CertificateNumber><InvoiceNumber></InvoiceNumber>)"
                R"(<ImageType>PDF</ImageType><ImageLayout></ImageLayout><CustomerRefNo></CustomerRefNo>)"
                R"(<POZipCode></POZipCode><LabelDate></LabelDate><HoldForManifest></HoldForManifest><EELPFC></EELPFC>)"
                R"(<CommercialPrice></CommercialPrice><Size>REGULAR</Size><Length></Length><Width></Width>)"
                R"(<Height></Height><Girth></Girth></ExpressMailIntlCertifyRequest>)");

  // First-Class document, with a shorter layout: no ImageParameters, no customs reference
  // elements, no NonDeliveryOption and no insurance elements. It adds FirstClassMailType with
  // PARCEL. Container moves behind EELPFC and holds RECTANGULAR, where the other two write it
  // empty ahead of the contents.
  EXPECT_EQ(international::BuildFCIReq(p).value().ToXML().Compact(),
            R"(<FirstClassMailIntlCertifyRequest USERID="u2"><Option></Option><Revision>2</Revision>)"
            R"(<FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial><FromLastName></FromLastName>)"
            R"(<FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1><FromAddress2>1 Main St</FromAddress2>)"
            R"(<FromUrbanization></FromUrbanization><FromCity>Durham</FromCity><FromState>NC</FromState>)"
            R"(<FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone><ToName></ToName>)"
            R"(<ToFirstName>Jean</ToFirstName><ToLastName>Luc</ToLastName><ToFirm>Starfleet</ToFirm>)"
            R"(<ToAddress1>Unit 3</ToAddress1><ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3>)"
            R"(<ToCity>Ottawa</ToCity><ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry>)"
            R"(<ToPostalCode>K1M 1M4</ToPostalCode><ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax>)"
            R"(<ToEmail></ToEmail><FirstClassMailType>PARCEL</FirstClassMailType><ShippingContents>)" + kItem +
                R"(</ShippingContents><GrossPounds>3.75</GrossPounds><GrossOunces>0</GrossOunces>)"
                R"(<ContentType>SAMPLE</ContentType><ContentTypeOther></ContentTypeOther><Agreement>Y</Agreement>)"
                R"(<Comments></Comments><LicenseNumber></LicenseNumber><CertificateNumber></CertificateNumber>)"
                R"(<InvoiceNumber></InvoiceNumber><ImageType>PDF</ImageType><ImageLayout></ImageLayout>)"
                R"(<CustomerRefNo></CustomerRefNo><POZipCode></POZipCode><LabelDate></LabelDate>)"
                R"(<HoldForManifest></HoldForManifest><EELPFC></EELPFC><Container>RECTANGULAR</Container>)"
                R"(<Size>REGULAR</Size><Length></Length><Width></Width><Height></Height><Girth></Girth>)"
                R"(</FirstClassMailIntlCertifyRequest>)");
}

// Edge cases run through the Priority builder. Country lookup is by exact code: GB becomes United
// Kingdom, while lower-case "ca" and the full name "Canada" pass through unchanged. Content and
// image types already given, such as "gift" and "zpl", survive the defaults step with their case
// kept. A missing username gives an empty USERID here, not the placeholder of the domestic
// request.
TEST(IntlLabelRequests, Rules) {
  // Several fragments per input, checked independently of one another. For the 2.99 lb customs
  // line, 0.99 x 16 = 15.84 rounds up to 16 ounces, which must carry to give 3 pounds 0 ounces
  // rather than 2 pounds 16. The same row pins number formatting: a value of 1000000 is written as
  // 1e+06.
  struct Case {
    const char* params;
    std::vector<std::string> fragments;
  } cases[] = {
      {R"({"to_name":"Cher","to_country":"ca"})",
       {"<ToFirstName></ToFirstName><ToLastName></ToLastName>", "<ToCountry>ca</ToCountry>", R"(USERID="")",
        "<ShippingContents></ShippingContents>", "<GrossPounds>0</GrossPounds><GrossOunces>0</GrossOunces>"}},
      {R"({"to_name":"Ann  Lee","to_country":"GB"})",
       {"<ToFirstName>Ann</ToFirstName><ToLastName></ToLastName>", "<ToCountry>United Kingdom</ToCountry>"}},
      {R"({"to_country":"Canada","customs_content_type":"gift","image_type":"zpl"})",
       {"<ToCountry>Canada</ToCountry>", "<ContentType>gift</ContentType>", "<ImageType>zpl</ImageType>"}},
      // A line of 2.99 lb: the ounces round up to a whole pound.
      {R"({"customs":[{"customs_weight":2.99,"customs_value":1000000,"customs_quantity":0.5}]})",
       {"<Quantity>0.5</Quantity><Value>1e+06</Value><NetPounds>3</NetPounds><NetOunces>0</NetOunces>"}},
  };
  for (const auto& c : cases) {
    auto p = P(c.params);
    // Applied for every row, as in the golden test, so the rows show the combined result of
    // defaults and builder.
    international::ApplyIntlLabelDefaults(p);
    std::string doc = international::BuildIntReq(p).value().ToXML().Compact();
    for (const auto& f : c.fragments) EXPECT_NE(doc.find(f), std::string::npos) << c.params << ": " << f << "\n" << doc;
  }
  using Names = std::pair<std::string, std::string>;
  // The pair is filled only when there are at least two pieces: an empty string and the single
  // word "Cher" both give two empty names.
  EXPECT_EQ(international::FirstTwoNames(""), Names("", ""));
  EXPECT_EQ(international::FirstTwoNames("Cher"), Names("", ""));
  EXPECT_EQ(international::FirstTwoNames("Jean Luc Picard"), Names("Jean", "Luc"));
  // Two spaces in a row enclose an empty piece, which counts as the second name, so Lee is lost.
  // Collapsing repeated spaces in the splitter would change this result.
  EXPECT_EQ(international::FirstTwoNames("Ann  Lee"), Names("Ann", ""));
}

// Full eVS request. Unlike the domestic label, the sender's second line does go out: "Dock 4" is
// in FromAddress1 and the street in FromAddress2.
TEST(EVSRequest, GoldenDocument) {
  // Some inputs are present to show that they leave no trace: the second package of 9 lb, to_phone
  // "555", whose element stays empty, and a customs entry, because the destination state is SC.
  // Weight, dimensions and insured value come from the first package.
  auto p = P(R"({"username":"evs1","ship_contact":"Jane Doe","shipper":"ACME","ship_addr1":"1 Main St",
                 "ship_addr2":"Dock 4","ship_city":"Durham","ship_state":"NC","ship_code":"27703",
                 "ship_phone":"9195550100","to_name":"Tall Tom","to_company":"ABC Corp.","to_addr1":"1098 N Fraser St",
                 "to_addr2":"Apt 1","to_city":"Georgetown","to_state":"SC","to_code":"29440","to_phone":"555",
                 "service":"PRIORITY","image_type":"PDF","addons":["120","100"],"hold_for_manifest":true,
                 "customs":[{"customs_description":"Shirt","customs_weight":1}],
                 "packages":[{"weight":2.5,"length":10,"width":6,"height":4,"insured_value":50},{"weight":9}]})");
  // The caller passes the time in, so ShipDate can be compared literally. The weight is 2.5 x 16 =
  // 40 ounces, the addons become ExtraService elements in input order, 120 before 100, and
  // hold_for_manifest true is written as Y.
  EXPECT_EQ(evs::BuildEVSRequest(p, July4()).ToXML().Compact(),
            R"(<eVSRequest USERID="evs1"><Option></Option><Revision></Revision><FromName>Jane Doe</FromName>)"
            R"(<FromFirm>ACME</FromFirm><FromAddress1>Dock 4</FromAddress1><FromAddress2>1 Main St</FromAddress2>)"
            R"(<FromCity>Durham</FromCity><FromState>NC</FromState><FromZip5>27703</FromZip5><FromZip4> </FromZip4>)"
            R"(<FromPhone>9195550100</FromPhone><POZipCode></POZipCode>)"
            R"(<AllowNonCleansedOriginAddr></AllowNonCleansedOriginAddr><ToName>Tall Tom</ToName>)"
            R"(<ToFirm>ABC Corp.</ToFirm><ToAddress1>Apt 1</ToAddress1><ToAddress2>1098 N Fraser St</ToAddress2>)"
            R"(<ToCity>Georgetown</ToCity><ToState>SC</ToState><ToZip5>29440</ToZip5><ToZip4> </ToZip4>)"
            R"(<ToPhone></ToPhone><POBox></POBox><AllowNonCleansedDestAddr></AllowNonCleansedDestAddr>)"
            R"(<WeightInOunces>40</WeightInOunces><ServiceType>PRIORITY</ServiceType><Container>RECTANGULAR</Container>)"
            R"(<Width>6</Width><Length>10</Length><Height>4</Height><Machinable></Machinable>)"
            R"(<ProcessingCategory></ProcessingCategory><PriceOptions></PriceOptions><InsuredAmount>50</InsuredAmount>)"
            R"(<AddressServiceRequested></AddressServiceRequested><ExpressMailOptions><DeliveryOption></DeliveryOption>)"
            R"(<WaiverOfSignature></WaiverOfSignature></ExpressMailOptions><ShipDate>07/04/2017</ShipDate>)"
            R"(<CustomerRefNo></CustomerRefNo><ExtraServices><ExtraService>120</ExtraService>)"
            R"(<ExtraService>100</ExtraService></ExtraServices><HoldForPickup></HoldForPickup>)"
            R"(<OpenDistribute></OpenDistribute><PermitNumber></PermitNumber><PermitZIPCode></PermitZIPCode>)"
            R"(<PermitHolderName></PermitHolderName><CRID></CRID><MID></MID><SenderName></SenderName>)"
            R"(<SenderEMail></SenderEMail><RecipientName></RecipientName><RecipientEMail></RecipientEMail>)"
            R"(<ReceiptOption></ReceiptOption><ImageType>PDF</ImageType><HoldForManifest>Y</HoldForManifest>)"
            R"(<NineDigitRoutingZip></NineDigitRoutingZip><ShipInfo></ShipInfo><CarrierRelease></CarrierRelease>)"
            R"(<ReturnCommitments></ReturnCommitments><PrintCustomerRefNo></PrintCustomerRefNo>)"
            R"(<CustomsContentType></CustomsContentType><ContentComments></ContentComments>)"
            R"(<RestrictionType></RestrictionType><RestrictionComments></RestrictionComments><AESITN></AESITN>)"
            R"(<ImportersReference></ImportersReference><ImportersContact></ImportersContact>)"
            R"(<ExportersReference></ExportersReference><ExportersContact></ExportersContact>)"
            R"(<InvoiceNumber></InvoiceNumber><LicenseNumber></LicenseNumber><CertificateNumber></CertificateNumber>)"
            R"(</eVSRequest>)");
}

// Shows when customs data is sent and what stands in for absent input. State AP gives the
// MERCHANDISE content type, plus the contents block if there are customs lines; with AE neither
// appears, even though a line is given.
TEST(EVSRequest, Rules) {
  // Expected text for two customs lines, including the elements before and after so that the
  // block's position is pinned too. Weights go out wholly in ounces with NetPounds 0: 0.5 gives 8
  // and 2.5 gives 40. Value is taken from customs_line_amount, 30 for the shirt, not from
  // customs_value 99; the hat has no line amount and gets 0. The KG unit on the shirt does not
  // alter its 8 ounces.
  const std::string two_lines =
      "<PrintCustomerRefNo></PrintCustomerRefNo><ShippingContents><ItemDetail><Description>Shirt</Description>"
      "<Quantity>2</Quantity><Value>30</Value><NetPounds>0</NetPounds><NetOunces>8</NetOunces>"
      "<HSTariffNumber></HSTariffNumber><CountryOfOrigin></CountryOfOrigin></ItemDetail><ItemDetail>"
      "<Description>Hat</Description><Quantity>1</Quantity><Value>0</Value><NetPounds>0</NetPounds>"
      "<NetOunces>40</NetOunces><HSTariffNumber></HSTariffNumber><CountryOfOrigin></CountryOfOrigin></ItemDetail>"
      "</ShippingContents><CustomsContentType>MERCHANDISE</CustomsContentType>";
  // Adds a list of texts that must not occur, needed because some elements are left out altogether
  // instead of being written empty. For the empty request, absent numbers appear as 0, the
  // container falls back to RECTANGULAR and ExtraServices has no children.
  struct Case {
    const char* params;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {R"({"to_state":"AP","customs":[
           {"customs_description":"Shirt","customs_quantity":2,"customs_weight":0.5,"customs_line_amount":30,
            "customs_value":99,"customs_weight_unit":"KG"},
           {"customs_description":"Hat","customs_quantity":1,"customs_weight":2.5,"customs_value":12}]})",
       {two_lines}, {}},
      {R"({"to_state":"AP"})",
       {"<PrintCustomerRefNo></PrintCustomerRefNo><CustomsContentType>MERCHANDISE</CustomsContentType>"},
       {"<ShippingContents>"}},
      {R"({"to_state":"AE","customs":[{"customs_description":"Shirt"}]})",
       {"<CustomsContentType></CustomsContentType>"}, {"<ShippingContents>", "MERCHANDISE"}},
      {R"({})",
       {R"(<eVSRequest USERID="">)", "<WeightInOunces>0</WeightInOunces>", "<Container>RECTANGULAR</Container>",
        "<Width>0</Width><Length>0</Length><Height>0</Height>", "<InsuredAmount>0</InsuredAmount>",
        "<ExtraServices></ExtraServices>", "<HoldForManifest></HoldForManifest>", "<ToName></ToName>"},
       {"<ImageParameters>", "<VendorCode>", "<Content>"}},
      {R"({"packaging_type":"FLAT RATE ENVELOPE"})", {"<Container>FLAT RATE ENVELOPE</Container>"}, {}},
  };
  for (const auto& c : cases) {
    std::string doc = evs::BuildEVSRequest(P(c.params), July4()).ToXML().Compact();
    for (const auto& f : c.present) EXPECT_NE(doc.find(f), std::string::npos) << c.params << ": " << f << "\n" << doc;
    // The search text includes the angle brackets, so an absent "<Content>" does not clash with
    // ContentComments or Container, which the document does hold.
    for (const auto& f : c.absent) EXPECT_EQ(doc.find(f), std::string::npos) << c.params << ": " << f;
  }
}

// The date must be taken after the offset is added, not from the UTC time. The moments are chosen
// close to midnight so that the two readings differ.
TEST(EVSRequest, ShipDateIsTheLocalDate) {
  using namespace std::chrono;
  helpers::ZonedTime t;
  t.time = sys_days{year{2017} / 7 / 4} + hours{23} + minutes{30};
  // No offset is set here, so 23:30 UTC is expected to give the UTC date.
  EXPECT_EQ(evs::ShipDate(t), "07/04/2017");
  t.offset = hours{2};
  // Same moment two hours ahead: 23:30 becomes 01:30 on the next day.
  EXPECT_EQ(evs::ShipDate(t), "07/05/2017");
  t.time = sys_days{year{2024} / 1 / 1} + hours{3};
  t.offset = -hours{8};
  // 03:00 on 1 January less eight hours is 19:00 on 31 December, so day, month and year all step
  // back together.
  EXPECT_EQ(evs::ShipDate(t), "12/31/2023");
}

// The cancel request carries just the user id and the barcode, which is taken from shipment_id.
TEST(EVSCancelRequest, GoldenDocument) {
  // The barcode has 30 digits, more than a 64-bit integer can hold, so it has to remain text from
  // the JSON through to the XML.
  EXPECT_EQ(evs::BuildCancelRequest(P(R"({"username":"evs1","shipment_id":"420902109411202901089817001111"})"))
                .ToXML()
                .Compact(),
            R"(<eVSCancelRequest USERID="evs1"><BarcodeNumber>420902109411202901089817001111</BarcodeNumber>)"
            R"(</eVSCancelRequest>)");
  // Without input the barcode element is still written and the user id is empty; no placeholder is
  // filled in and no error is raised.
  EXPECT_EQ(evs::BuildCancelRequest(P("{}")).ToXML().Compact(),
            R"(<eVSCancelRequest USERID=""><BarcodeNumber></BarcodeNumber></eVSCancelRequest>)");
}

// Input for the eVS international documents, also reused by the insurance check at the end. It
// states the content type and image type itself, as no defaults step is run. The insured value
// appears twice, 100 on the shipment and 7 on the first package, to show which one is used.
const char* kEVSIntlParams =
    R"({"shipper":"ACME","ship_addr1":"1 Main St","ship_city":"Durham","ship_state":"NC","ship_code":"27703",
        "ship_phone":"9195550100","to_name":"Jean Luc Picard","to_company":"Starfleet","to_addr1":"24 Sussex Dr",
        "to_addr2":"Unit 3","to_city":"Ottawa","to_state":"ON","to_country":"CA","to_code":"K1M 1M4",
        "packaging_type":"RECTANGULAR","insured_value":100,"addons":["A","B"],"hold_for_manifest":true,
        "image_type":"PDF","customs_content_type":"GIFT","packages":[{"weight":1.5,"insured_value":7},{"weight":2.25}],
        "customs":[{"customs_description":"Books","customs_quantity":3,"customs_weight":0.5,"customs_value":19.99}]})";

// Same recipient, customs line and package weights as the international label test, but other
// rules apply. The last word alone becomes the last name, giving "Jean Luc" and "Picard". The
// gross weight of 3.75 lb is split: 3 pounds and 0.75 x 16 = 12 ounces.
TEST(EVSIntlLabelRequests, GoldenDocuments) {
  auto p = P(kEVSIntlParams);
  // Priority Mail document. It uses the shipment's insured value of 100, not the package's 7,
  // takes Container from packaging_type and lists both addons as ExtraService elements.
  EXPECT_EQ(evs::BuildIntEVSPMIReq(p).value().ToXML().Compact(),
            R"(<eVSPriorityMailIntlCertifyRequest USERID=""><Option></Option><Revision>2</Revision>)"
            R"(<ImageParameters></ImageParameters><FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial>)"
            R"(<FromLastName></FromLastName><FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1>)"
            R"(<FromAddress2>1 Main St</FromAddress2><FromCity>Durham</FromCity><FromState>NC</FromState>)"
            R"(<FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone><ToName></ToName>)"
            R"(<ToFirstName>Jean Luc</ToFirstName><ToLastName>Picard</ToLastName><ToFirm>Starfleet</ToFirm>)"
            R"(<ToAddress1>Unit 3</ToAddress1><ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3>)"
            R"(<ToCity>Ottawa</ToCity><ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry>)"
            R"(<ToPostalCode>K1M 1M4</ToPostalCode><ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax>)"
            R"(<ToEmail></ToEmail><NonDeliveryOption></NonDeliveryOption><Container>RECTANGULAR</Container>)"
            R"(<ShippingContents>)" + kItem +
                R"(</ShippingContents><Insured></Insured><InsuredNumber></InsuredNumber><InsuredAmount>100</InsuredAmount>)"
                R"(<GrossPounds>3</GrossPounds><GrossOunces>12</GrossOunces><ContentType>GIFT</ContentType>)"
                R"(<Agreement>Y</Agreement><Comments></Comments><ImageType>PDF</ImageType><POZipCode></POZipCode>)"
                R"(<LabelDate></LabelDate><HoldForManifest>Y</HoldForManifest><Size>REGULAR</Size>)"
                R"(<ExtraServices><ExtraService>A</ExtraService><ExtraService>B</ExtraService></ExtraServices>)"
                R"(<DestinationRateIndicator>N</DestinationRateIndicator></eVSPriorityMailIntlCertifyRequest>)");

  // Express document. It adds the Redirect elements, a second customer reference and LabelTime,
  // all empty here. It has no ExtraServices block, so the addons A and B in the input do not show
  // up, and no Insured element ahead of InsuredNumber.
  EXPECT_EQ(evs::BuildIntEVSEMIReq(p).value().ToXML().Compact(),
            R"(<eVSExpressMailIntlCertifyRequest USERID=""><Option></Option><Revision>2</Revision>)"
            R"(<ImageParameters></ImageParameters><FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial>)"
            R"(<FromLastName></FromLastName><FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1>)"
            R"(<FromAddress2>1 Main St</FromAddress2><FromUrbanization></FromUrbanization><FromCity>Durham</FromCity>)"
            R"(<FromState>NC</FromState><FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone>)"
            R"(<FromCustomsReference></FromCustomsReference><ToName></ToName><ToFirstName>Jean Luc</ToFirstName>)"
            R"(<ToLastName>Picard</ToLastName><ToFirm>Starfleet</ToFirm><ToAddress1>Unit 3</ToAddress1>)"
            R"(<ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3><ToCity>Ottawa</ToCity>)"
            R"(<ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry><ToPostalCode>K1M 1M4</ToPostalCode>)"
            R"(<ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax><ToEmail></ToEmail>)"
            R"(<ImportersReferenceNumber></ImportersReferenceNumber><NonDeliveryOption></NonDeliveryOption>)"
            R"(<RedirectName></RedirectName><RedirectEmail></RedirectEmail><RedirectSMS></RedirectSMS>)"
            R"(<RedirectAddress></RedirectAddress><RedirectCity></RedirectCity><RedirectState></RedirectState>)"
            R"(<RedirectZIPCode></RedirectZIPCode><Container>RECTANGULAR</Container><ShippingContents>)" + kItem +
                R"(</ShippingContents><InsuredNumber></InsuredNumber><InsuredAmount>100</InsuredAmount>)"
                R"(<GrossPounds>3</GrossPounds><GrossOunces>12</GrossOunces><ContentType>GIFT</ContentType>)"
                R"(<ContentTypeOther></ContentTypeOther><Agreement>Y</Agreement><Comments></Comments>)"
                R"(<LicenseNumber></LicenseNumber><CertificateNumber></CertificateNumber><InvoiceNumber></InvoiceNumber>)"
                R"(<ImageType>PDF</ImageType><ImageLayout></ImageLayout><CustomerRefNo></CustomerRefNo>)"
                R"(<CustomerRefNo2></CustomerRefNo2><POZipCode></POZipCode><LabelDate></LabelDate>)"
                R"(<HoldForManifest>Y</HoldForManifest><PriceOptions></PriceOptions><Size>REGULAR</Size>)"
                R"(<Length></Length><Width></Width><Height></Height><Girth></Girth><LabelTime></LabelTime>)"
                R"(<MeterPaymentFlag></MeterPaymentFlag><DestinationRateIndicator>N</DestinationRateIndicator>)"
                R"(</eVSExpressMailIntlCertifyRequest>)");

  // First-Class document. Container and ExtraServices are written but stay empty although
  // packaging_type and addons are given, and FirstClassMailType is empty where the non-eVS request
  // says PARCEL. POZipCode is not part of this layout.
  EXPECT_EQ(evs::BuildIntEVSFCIReq(p).value().ToXML().Compact(),
            R"(<eVSFirstClassMailIntlCertifyRequest USERID=""><Option></Option><Revision>2</Revision>)"
            R"(<ImageParameters></ImageParameters><FromFirstName></FromFirstName><FromMiddleInitial></FromMiddleInitial>)"
            R"(<FromLastName></FromLastName><FromFirm>ACME</FromFirm><FromAddress1> </FromAddress1>)"
            R"(<FromAddress2>1 Main St</FromAddress2><FromCity>Durham</FromCity><FromState>NC</FromState>)"
            R"(<FromZip5>27703</FromZip5><FromZip4> </FromZip4><FromPhone>9195550100</FromPhone><ToName></ToName>)"
            R"(<ToFirstName>Jean Luc</ToFirstName><ToLastName>Picard</ToLastName><ToFirm>Starfleet</ToFirm>)"
            R"(<ToAddress1>Unit 3</ToAddress1><ToAddress2>24 Sussex Dr</ToAddress2><ToAddress3></ToAddress3>)"
            R"(<ToCity>Ottawa</ToCity><ToProvince>ON</ToProvince><ToCountry>Canada</ToCountry>)"
            R"(<ToPostalCode>K1M 1M4</ToPostalCode><ToPOBoxFlag></ToPOBoxFlag><ToPhone></ToPhone><ToFax></ToFax>)"
            R"(<ToEmail></ToEmail><FirstClassMailType></FirstClassMailType><ShippingContents>)" + kItem +
                R"(</ShippingContents><GrossPounds>3</GrossPounds><GrossOunces>12</GrossOunces>)"
                R"(<ContentType>GIFT</ContentType><Agreement>Y</Agreement><Comments></Comments><ImageType>PDF</ImageType>)"
                R"(<LabelDate></LabelDate><HoldForManifest>Y</HoldForManifest><Container></Container>)"
                R"(<Size>REGULAR</Size><Length></Length><Width></Width><Height></Height><Girth></Girth>)"
                R"(<ExtraServices></ExtraServices><PriceOptions></PriceOptions>)"
                R"(<DestinationRateIndicator>N</DestinationRateIndicator></eVSFirstClassMailIntlCertifyRequest>)");
}

// Sparse input for the eVS Priority builder. A single word such as "Cher" goes into the first
// name, whereas the other international builder leaves both names empty. Image and content types
// stay empty when not given, and missing addons give an ExtraServices element with no child.
TEST(EVSIntlLabelRequests, Rules) {
  // The 2.99 lb package checks the carry for the gross weight: 15.84 ounces round up to 16 and
  // become a whole pound, giving 3 pounds 0 ounces.
  struct Case {
    const char* params;
    std::vector<std::string> fragments;
  } cases[] = {
      {R"({"to_name":"Cher"})",
       {"<ToFirstName>Cher</ToFirstName><ToLastName></ToLastName>", "<ImageType></ImageType>",
        "<ContentType></ContentType>", "<Container></Container>", "<InsuredAmount>0</InsuredAmount>",
        "<GrossPounds>0</GrossPounds><GrossOunces>0</GrossOunces>", "<ExtraServices></ExtraServices>",
        "<HoldForManifest></HoldForManifest>", "<ShippingContents></ShippingContents>"}},
      {R"({"to_name":"","packages":[{"weight":2.99}]})",
       {"<ToFirstName></ToFirstName><ToLastName></ToLastName>", "<GrossPounds>3</GrossPounds><GrossOunces>0</GrossOunces>"}},
  };
  for (const auto& c : cases) {
    std::string doc = evs::BuildIntEVSPMIReq(P(c.params)).value().ToXML().Compact();
    for (const auto& f : c.fragments) EXPECT_NE(doc.find(f), std::string::npos) << c.params << ": " << f << "\n" << doc;
  }
  // The First-Class request has no insurance element.
  std::string fci = evs::BuildIntEVSFCIReq(P(kEVSIntlParams)).value().ToXML().Compact();
  // Searching for the bare word, without brackets, rules out Insured, InsuredNumber and
  // InsuredAmount in one go. The input does carry an insured value, so the check shows that the
  // value is left out rather than merely missing.
  EXPECT_EQ(fci.find("Insured"), std::string::npos);
}

}  // namespace
}  // namespace zv::usps
