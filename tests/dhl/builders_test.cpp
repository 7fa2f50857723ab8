// The DHL Express wire requests: golden documents and tables of the rules
// that shape them (defaults, pieces, insurance, dates, dutiable shipments).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dhl/express.h"
#include "json/reader.h"
#include "xml/xml.h"

namespace zv::dhl {
namespace {

namespace chr = std::chrono;

// Goes through the JSON reader, so the tests give requests by their wire keys, and keys left out
// keep their defaults. EXPECT is used because ASSERT needs a function returning void. The error is
// dereferenced only when the check fails, as the streamed part is not evaluated otherwise.
shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// A local time at a fixed offset (hours from UTC).
Moment At(int y, unsigned mo, unsigned d, int h, int mi, int s, int64_t micros, int offset_hours) {
  // The calendar fields are first added up as if they were UTC. This is only a carrier for the
  // local clock reading; the offset is taken off below.
  auto local = chr::sys_days(chr::year_month_day{chr::year(y), chr::month(mo), chr::day(d)}) + chr::hours(h) +
               chr::minutes(mi) + chr::seconds(s) + chr::microseconds(micros);
  helpers::ZonedTime t;
  t.offset = chr::hours(offset_hours);
  // Local time minus offset is UTC: 18:01:07 at -05:00 becomes 23:01:07. The cast is needed
  // because the system clock's tick may be coarser than a microsecond on some platforms, and that
  // conversion is not implicit.
  t.time = chr::time_point_cast<chr::system_clock::duration>(local - t.offset);
  // Nineteen fixed letters take the place of the reference that Moment::Current() makes, so whole
  // documents can be compared as text.
  return Moment{t, "abcdefghijklmnopqrs"};
}

// Friday 2017-04-07 18:01:07.123456 at -05:00.
Moment Friday() { return At(2017, 4, 7, 18, 1, 7, 123456, -5); }

// Writes the element out and parses it again, so the checks by path see what goes over the wire,
// escaping included. A parse failure is recorded and gives an empty node.
xml::Node Parsed(const xml::Element& e) {
  std::string err;
  auto doc = xml::Document::Parse(e.Compact(), &err);
  EXPECT_TRUE(doc.has_value()) << err;
  return doc ? doc->Root() : xml::Node{};
}

// Fits only requests built at Friday() with the user name site1 and the password pw1. A golden
// test that uses other values has to write its own header.
const std::string kHeader =
    "<Request><ServiceHeader><MessageTime>2017-04-07T18:01:07.123456-05:00</MessageTime>"
    "<MessageReference>Zolverastone-abcdefghijklmnopqrs</MessageReference><SiteID>site1</SiteID>"
    "<Password>pw1</Password></ServiceHeader></Request>";

// The fraction loses its trailing zeros and vanishes when it is zero: 500000 microseconds print as
// .5, 1 prints as .000001 and 0 prints nothing. An offset of zero is written as Z, not as +00:00.
TEST(DhlMessageTime, Formats) {
  struct Case {
    Moment m;
    const char* want;
  } cases[] = {
      {Friday(), "2017-04-07T18:01:07.123456-05:00"},
      {At(2017, 4, 7, 18, 1, 7, 0, 0), "2017-04-07T18:01:07Z"},
      {At(2017, 4, 7, 18, 1, 7, 500000, 2), "2017-04-07T18:01:07.5+02:00"},
      {At(2020, 1, 1, 0, 0, 0, 1, -10), "2020-01-01T00:00:00.000001-10:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatMessageTime(c.m.Now), c.want);
    // Ties the two functions together: what the formatter writes, the check has to accept.
    EXPECT_TRUE(IsRFC3339(c.want)) << c.want;
  }
  // Built by hand because At() takes whole hours only. 330 minutes are 5:30, so 23:01:07 UTC turns
  // into 04:31:07 on the following day.
  helpers::ZonedTime india{Friday().Now.time, chr::minutes(330)};
  EXPECT_EQ(FormatMessageTime(india), "2017-04-08T04:31:07.123456+05:30");
}

TEST(DhlMessageTime, ReadsOnlyRFC3339) {
  for (const char* good : {"2018-06-21T11:33:15.103000+01:00", "2002-06-25T11:28:56-08:00", "2018-06-22T04:55:31Z"})
    EXPECT_TRUE(IsRFC3339(good)) << good;
  // Each text breaks one rule: empty, leading blank, blank in place of the T, no zone, month 13, a
  // point without digits, and no timestamp at all.
  for (const char* bad : {"", " 2018-06-22T04:55:31Z", "2018-06-22 04:55:31Z", "2018-06-22T04:55:31",
                          "2018-13-22T04:55:31Z", "2018-06-22T04:55:31.+01:00", "yesterday"})
    EXPECT_FALSE(IsRFC3339(bad)) << bad;
}

TEST(DhlQuoteRequest, GoldenWithoutPackages) {
  auto p = ParamsFrom(R"({"username":"site1","password":"pw1","account_number":"123","ship_code":"10001",
                          "ship_city":"New York","to_country":"CA","to_code":"K1A0B1","weight":2.5})");
  // Compares the full text, so element order and empty elements count as well. Without packages,
  // one piece is made from the request's own weight of 2.5. The ready time is 18:01:07 plus one
  // hour, written as PT19H01M with the seconds dropped.
  EXPECT_EQ(BuildQuoteRequest(p, Friday()).Compact(),
            "<p:DCTRequest xmlns:p=\"http://www.dhl.com\"><GetQuote>" + kHeader +
                "<From><CountryCode>US</CountryCode><Postalcode>10001</Postalcode><City>New York</City></From>"
                "<BkgDetails><PaymentCountryCode>US</PaymentCountryCode><Date>2017-04-07</Date>"
                "<ReadyTime>PT19H01M</ReadyTime><ReadyTimeGMTOffset>00:00</ReadyTimeGMTOffset>"
                "<DimensionUnit>IN</DimensionUnit><WeightUnit>LB</WeightUnit><NumberOfPieces>1</NumberOfPieces>"
                "<ShipmentWeight>2.5</ShipmentWeight><Pieces><Piece><PieceID>1</PieceID><Weight>2.5</Weight></Piece>"
                "</Pieces><PaymentAccountNumber>123</PaymentAccountNumber></BkgDetails>"
                "<To><CountryCode>CA</CountryCode><Postalcode>K1A0B1</Postalcode></To></GetQuote></p:DCTRequest>");
  // The defaults land in the adapter's own request.
  EXPECT_EQ(p.ShipCountry, "US");
  // The builder takes the parameters by reference and writes its defaults into them. A set of
  // parameters that has been through one builder is therefore no longer what the caller decoded.
  EXPECT_EQ(p.LengthUnit, "IN");
  EXPECT_EQ(p.WeightUnit, "LB");
}

TEST(DhlQuoteRequest, Pieces) {
  auto p = ParamsFrom(R"({"weight":9,"packages":[{"weight":1},{"weight":2},{"weight":3.5}]})");
  // Once packages are given, the request's weight of 9 is ignored: the total is 1 + 2 + 3.5 = 6.5
  // and the count is the number of packages.
  xml::Node bkg = Parsed(BuildQuoteRequest(p, Friday())).Path("GetQuote/BkgDetails");
  EXPECT_EQ(bkg.Text("NumberOfPieces"), "3");
  EXPECT_EQ(bkg.Text("ShipmentWeight"), "6.5");
  auto pieces = bkg.Child("Pieces").Children("Piece");
  ASSERT_EQ(pieces.size(), 3u);
  const char* weights[] = {"1", "2", "3.5"};
  for (size_t i = 0; i < 3; ++i) {
    // Piece ids count from 1 in package order, while the loop index counts from 0.
    EXPECT_EQ(pieces[i].Text("PieceID"), std::to_string(i + 1));
    EXPECT_EQ(pieces[i].Text("Weight"), weights[i]);
  }
}

TEST(DhlQuoteRequest, Insurance) {
  // A value on the request itself wins over the packages: 50 is sent, not 100. Without one the
  // last package decides, so 100 followed by none sends nothing, while none followed by 100 sends
  // 100. A negative value is passed on from the request but dropped from a package.
  struct Case {
    const char* params;
    const char* value;  // nullptr: no InsuredValue
  } cases[] = {
      {R"({"packages":[{"weight":1,"insured_value":100},{"weight":1}]})", nullptr},
      {R"({"packages":[{"weight":1},{"weight":1,"insured_value":100}]})", "100"},
      {R"({"insured_value":50,"packages":[{"weight":1},{"weight":1,"insured_value":100}]})", "50"},
      {R"({"insured_value":-5})", "-5"},
      {R"({"weight":1})", nullptr},
      {R"({"packages":[{"weight":1,"insured_value":-3}]})", nullptr},
  };
  for (const auto& c : cases) {
    auto p = ParamsFrom(c.params);
    xml::Node bkg = Parsed(BuildQuoteRequest(p, Friday())).Path("GetQuote/BkgDetails");
    // Value and currency come as a pair, so a request without the one must not carry the other.
    if (!c.value) {
      EXPECT_FALSE(bkg.Child("InsuredValue").exists()) << c.params;
      EXPECT_FALSE(bkg.Child("InsuredCurrency").exists()) << c.params;
    } else {
      EXPECT_EQ(bkg.Text("InsuredValue"), c.value) << c.params;
      EXPECT_EQ(bkg.Text("InsuredCurrency"), "USD") << c.params;
      auto kids = bkg.Children();
      // The insurance elements close the BkgDetails block, so anything appended after them would
      // fail here.
      EXPECT_EQ(kids.back().LocalName(), "InsuredCurrency");
    }
  }
}

TEST(DhlQuoteAndCapability, WeightUnitsAndDates) {
  struct Case {
    const char* params;
    Moment m;
    // The quote shortens LBS to LB, but only in that exact spelling; lbs and KG pass through
    // unchanged.
    const char* quote_unit;
    // The capability request sends the unit just as it was given. LB appears only where none was
    // set.
    const char* capability_unit;
    // A weekend day moves to Monday: Saturday 8 April and Sunday 9 April both give 2017-04-10. A
    // pickup_date is not looked at here.
    const char* quote_date;
    // Here the weekend stays as it is, and a pickup_date, when given, replaces the current day.
    const char* capability_date;
  } cases[] = {
      {R"({"weight_unit":"LBS"})", Friday(), "LB", "LBS", "2017-04-07", "2017-04-07"},
      {R"({"weight_unit":"lbs"})", Friday(), "lbs", "lbs", "2017-04-07", "2017-04-07"},
      {R"({"weight_unit":"KG"})", Friday(), "KG", "KG", "2017-04-07", "2017-04-07"},
      {R"({})", At(2017, 4, 8, 10, 0, 0, 0, 0), "LB", "LB", "2017-04-10", "2017-04-08"},
      {R"({})", At(2017, 4, 9, 23, 30, 0, 0, 0), "LB", "LB", "2017-04-10", "2017-04-09"},
      {R"({"pickup_date":"2017-05-01"})", At(2017, 4, 9, 10, 0, 0, 0, 0), "LB", "LB", "2017-04-10", "2017-05-01"},
  };
  for (const auto& c : cases) {
    auto q = ParamsFrom(c.params);
    xml::Node qb = Parsed(BuildQuoteRequest(q, c.m)).Path("GetQuote/BkgDetails");
    EXPECT_EQ(qb.Text("WeightUnit"), c.quote_unit) << c.params;
    EXPECT_EQ(qb.Text("Date"), c.quote_date) << c.params;
    // Decoded afresh, because the quote builder has already written its defaults into the first
    // set and they would show up in the capability request.
    auto t = ParamsFrom(c.params);
    xml::Node tb = Parsed(BuildCapabilityRequest(t, c.m)).Path("GetCapability/BkgDetails");
    EXPECT_EQ(tb.Text("WeightUnit"), c.capability_unit) << c.params;
    EXPECT_EQ(tb.Text("Date"), c.capability_date) << c.params;
  }
  // The ready time is one hour ahead, across midnight too.
  auto p = ParamsFrom("{}");
  // 23:30 plus one hour wraps to 00:30, and the hour keeps its two digits.
  EXPECT_EQ(Parsed(BuildQuoteRequest(p, At(2017, 4, 9, 23, 30, 0, 0, 0))).Text("GetQuote/BkgDetails/ReadyTime"),
            "PT00H30M");
}

TEST(DhlCapabilityRequest, Golden) {
  auto p = ParamsFrom(R"({"username":"site1","password":"pw1","account_number":"123","ship_code":"10001",
                          "to_code":"90210"})");
  // With no weight given, 5 is used for both the shipment and its single piece. The missing city
  // still produces an empty City element, and PaymentAccountNumber is written empty, where the
  // quote request fills it in.
  EXPECT_EQ(BuildCapabilityRequest(p, Friday()).Compact(),
            "<p:DCTRequest xmlns:p=\"http://www.dhl.com\"><GetCapability>" + kHeader +
                "<From><CountryCode>US</CountryCode><Postalcode>10001</Postalcode><City></City></From>"
                "<BkgDetails><PaymentCountryCode>US</PaymentCountryCode><Date>2017-04-07</Date>"
                "<ReadyTime>PT19H01M</ReadyTime><ReadyTimeGMTOffset>00:00</ReadyTimeGMTOffset>"
                "<DimensionUnit>IN</DimensionUnit><WeightUnit>LB</WeightUnit><NumberOfPieces>1</NumberOfPieces>"
                "<ShipmentWeight>5</ShipmentWeight><Pieces><Piece><PieceID>1</PieceID><Weight>5</Weight></Piece>"
                "</Pieces><PaymentAccountNumber></PaymentAccountNumber></BkgDetails>"
                "<To><CountryCode>US</CountryCode><Postalcode>90210</Postalcode></To></GetCapability>"
                "</p:DCTRequest>");
  // The default weight is written back into the caller's parameters too, as the units are by the
  // quote builder.
  EXPECT_EQ(p.Weight, 5.0);
}

TEST(DhlCapabilityRequest, PackagesAreNotRead) {
  auto p = ParamsFrom(R"({"weight":3,"insured_value":20,"packages":[{"weight":1},{"weight":2}]})");
  // The shipment counts as one piece of the request's weight, 3, and the packages' weights 1 and 2
  // are not summed. The insured value of 20 is not sent either, unlike in a quote.
  xml::Node bkg = Parsed(BuildCapabilityRequest(p, Friday())).Path("GetCapability/BkgDetails");
  EXPECT_EQ(bkg.Text("NumberOfPieces"), "1");
  EXPECT_EQ(bkg.Text("ShipmentWeight"), "3");
  EXPECT_TRUE(bkg.Child("Pieces").exists());
  // The element itself remains, but without a piece in it. In the golden request above, which has
  // no packages, it holds one.
  EXPECT_TRUE(bkg.Child("Pieces").Children().empty());
  EXPECT_FALSE(bkg.Child("InsuredValue").exists());
}

TEST(DhlShipmentRequest, GoldenDomestic) {
  // The ampersand in the shipper's name is there to show escaping: it has to reach the wire as
  // &amp;. The shipper has no state, phone or second address line, which brings out how each gap
  // is filled.
  auto p = ParamsFrom(R"({"username":"site1","password":"pw1","account_number":"951","service":"N",
      "ship_country":"US","to_country":"US","shipper":"Acme & Co","ship_contact":"Ann","ship_addr1":"1 Main St",
      "ship_city":"Austin","ship_code":"73301","to_name":"Bob","to_addr1":"2 Elm","to_city":"Dallas",
      "to_state":"TX","to_code":"75201","weight":4,"shipment_description":"books"})");
  // The account number appears in four places, and the service fills both product codes. Units
  // shrink to one letter here, L and I. The shipper's missing phone gets a fixed number, while the
  // consignee's stays empty. The description "books" is not sent, because this shipment stays
  // within one country.
  EXPECT_EQ(BuildShipmentRequest(p, Friday()).Compact(),
            "<p:ShipmentRequest schemaVersion=\"1.0\" xmlns:p=\"http://www.dhl.com\">" + kHeader +
                "<RegionCode>AM</RegionCode><RequestedPickupTime>Y</RequestedPickupTime><NewShipper>Y</NewShipper>"
                "<LanguageCode>en</LanguageCode><PiecesEnabled>Y</PiecesEnabled>"
                "<Billing><ShipperAccountNumber>951</ShipperAccountNumber><ShippingPaymentType>S</ShippingPaymentType>"
                "<BillingAccountNumber>951</BillingAccountNumber></Billing>"
                "<Consignee><CompanyName>Bob</CompanyName><AddressLine>2 Elm</AddressLine><AddressLine></AddressLine>"
                "<City>Dallas</City><Division>TX</Division><DivisionCode>TX</DivisionCode>"
                "<PostalCode>75201</PostalCode><CountryCode>US</CountryCode><CountryName>US</CountryName>"
                "<Contact><PersonName>Bob</PersonName><PhoneNumber></PhoneNumber></Contact></Consignee>"
                "<ShipmentDetails><NumberOfPieces>1</NumberOfPieces><Pieces><Piece><PieceID>1</PieceID>"
                "<Weight>4</Weight></Piece></Pieces><Weight>4</Weight><WeightUnit>L</WeightUnit>"
                "<GlobalProductCode>N</GlobalProductCode><LocalProductCode>N</LocalProductCode>"
                "<Date>2017-04-07</Date><DimensionUnit>I</DimensionUnit><IsDutiable></IsDutiable>"
                "<CurrencyCode>USD</CurrencyCode></ShipmentDetails>"
                "<Shipper><ShipperID>951</ShipperID><CompanyName>Acme &amp; Co</CompanyName>"
                "<RegisteredAccount>951</RegisteredAccount><AddressLine>1 Main St</AddressLine><City>Austin</City>"
                "<PostalCode>73301</PostalCode><CountryCode>US</CountryCode><CountryName>US</CountryName>"
                "<Contact><PersonName>Ann</PersonName><PhoneNumber>1231231234</PhoneNumber></Contact></Shipper>"
                "<LabelImageFormat>PDF</LabelImageFormat><RequestArchiveDoc>N</RequestArchiveDoc>"
                "<Label><LabelTemplate>8X4_A4_PDF</LabelTemplate><Logo>Y</Logo></Label></p:ShipmentRequest>");
}

TEST(DhlShipmentRequest, Dutiable) {
  struct Case {
    const char* params;
    // True when the two country codes differ as plain text. "US" against "us" therefore counts as
    // crossing a border, while a request that names neither country counts as domestic.
    bool dutiable;
    const char* currency;
    const char* terms;     // nullptr: no TermsOfTrade
    const char* contents;  // nullptr: no Contents
  } cases[] = {
      {R"({"ship_country":"US","to_country":"US","shipment_description":"x"})", false, "USD", nullptr, nullptr},
      {R"({"ship_country":"US","to_country":"CA","customs_value":120})", true, "USD", nullptr, nullptr},
      {R"({"ship_country":"US","to_country":"CA","customs_value":120,"currency":"CAD","trade_terms":"DDP",
          "shipment_description":"gifts"})",
       true, "CAD", "DDP", "gifts"},
      {R"({"ship_country":"US","to_country":"us"})", true, "USD", nullptr, nullptr},
      {R"({})", false, "USD", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto p = ParamsFrom(c.params);
    xml::Node root = Parsed(BuildShipmentRequest(p, Friday()));
    xml::Node d = root.Child("Dutiable");
    EXPECT_EQ(d.exists(), c.dutiable) << c.params;
    // The flag is either Y or an empty element; N is not written for a domestic shipment.
    EXPECT_EQ(root.Text("ShipmentDetails/IsDutiable"), c.dutiable ? "Y" : "") << c.params;
    EXPECT_EQ(root.Text("ShipmentDetails/CurrencyCode"), c.currency) << c.params;
    if (c.dutiable) {
      // The declared value is sent even when no customs value was given, and then reads 0.
      EXPECT_EQ(d.Text("DeclaredValue"), p.CustomsValue == 0 ? "0" : "120") << c.params;
      EXPECT_EQ(d.Text("DeclaredCurrency"), c.currency) << c.params;
    }
    EXPECT_EQ(d.Child("TermsOfTrade").exists(), c.terms != nullptr) << c.params;
    // Guarded because terms is null in the cases without trade terms, and a string must not be
    // compared with a null pointer.
    if (c.terms) { EXPECT_EQ(d.Text("TermsOfTrade"), c.terms); }
    // The contents need both a dutiable shipment and a description: the first case has the
    // description "x" but is domestic, so nothing is sent.
    EXPECT_EQ(root.Child("ShipmentDetails").Child("Contents").exists(), c.contents != nullptr) << c.params;
    if (c.contents) { EXPECT_EQ(root.Text("ShipmentDetails/Contents"), c.contents); }
  }
}

TEST(DhlShipmentRequest, LabelsUnitsReferenceInsurance) {
  struct Case {
    const char* params;
    const char* format;
    // A stock type given in the request wins. Otherwise exactly "PDF" gives 8X4_A4_PDF and any
    // other image type in these cases gives 6X4_thermal, including "pdf" in lower case.
    const char* tmpl;
    const char* weight_unit;
    const char* dim_unit;
    // Taken from the first package only: R1 on the first is sent, while R2 on the second is left
    // out.
    const char* reference;  // nullptr: no Reference
    // Only an amount above zero is sent: 0 and -2 leave the element out and 75.5 goes through. The
    // quote request, by contrast, passes a negative request value on.
    const char* insured;    // nullptr: no InsuredAmount
  } cases[] = {
      {R"({})", "PDF", "8X4_A4_PDF", "L", "I", nullptr, nullptr},
      {R"({"image_type":"ZPL2"})", "ZPL2", "6X4_thermal", "L", "I", nullptr, nullptr},
      {R"({"image_type":"pdf"})", "pdf", "6X4_thermal", "L", "I", nullptr, nullptr},
      {R"({"image_type":"ZPL2","label_stock_type":"6X4_PDF"})", "ZPL2", "6X4_PDF", "L", "I", nullptr, nullptr},
      {R"({"weight_unit":"KG","length_unit":"CM","insured_value":0})", "PDF", "8X4_A4_PDF", "K", "C", nullptr,
       nullptr},
      {R"({"insured_value":-2,"packages":[{"weight":1},{"weight":2,"reference_value":"R2"}]})", "PDF",
       "8X4_A4_PDF", "L", "I", nullptr, nullptr},
      {R"({"insured_value":75.5,"packages":[{"weight":1,"reference_value":"R1"},{"weight":2}]})", "PDF",
       "8X4_A4_PDF", "L", "I", "R1", "75.5"},
  };
  for (const auto& c : cases) {
    auto p = ParamsFrom(c.params);
    xml::Node root = Parsed(BuildShipmentRequest(p, Friday()));
    EXPECT_EQ(root.Text("LabelImageFormat"), c.format) << c.params;
    EXPECT_EQ(root.Text("Label/LabelTemplate"), c.tmpl) << c.params;
    EXPECT_EQ(root.Text("ShipmentDetails/WeightUnit"), c.weight_unit) << c.params;
    EXPECT_EQ(root.Text("ShipmentDetails/DimensionUnit"), c.dim_unit) << c.params;
    EXPECT_EQ(root.Child("Reference").exists(), c.reference != nullptr) << c.params;
    if (c.reference) { EXPECT_EQ(root.Text("Reference/ReferenceID"), c.reference); }
    EXPECT_EQ(root.Child("ShipmentDetails").Child("InsuredAmount").exists(), c.insured != nullptr) << c.params;
    if (c.insured) { EXPECT_EQ(root.Text("ShipmentDetails/InsuredAmount"), c.insured); }
  }
  auto p = ParamsFrom(R"({"packages":[{"weight":1.25},{"weight":2}]})");
  xml::Node details = Parsed(BuildShipmentRequest(p, Friday())).Child("ShipmentDetails");
  EXPECT_EQ(details.Text("NumberOfPieces"), "2");
  // The shipment's weight is the sum over its packages, 1.25 + 2 = 3.25.
  EXPECT_EQ(details.Text("Weight"), "3.25");
  EXPECT_EQ(details.Child("Pieces").Children("Piece").size(), 2u);
}

TEST(DhlTrackingRequest, Golden) {
  auto p = ParamsFrom(R"({"username":"site1","password":"pw1","tracking_number":"3180831640"})");
  // This root uses the prefix req where the other requests use p, both bound to the same
  // namespace. The level of detail is fixed and asks for all checkpoints, not just the latest.
  EXPECT_EQ(BuildTrackingRequest(p, Friday()).Compact(),
            "<req:KnownTrackingRequest xmlns:req=\"http://www.dhl.com\">" + kHeader +
                "<LanguageCode>en</LanguageCode><AWBNumber>3180831640</AWBNumber>"
                "<LevelOfDetails>ALL_CHECK_POINTS</LevelOfDetails></req:KnownTrackingRequest>");
}

TEST(DhlServiceHeader, ReferenceIs32Characters) {
  // Uses the live clock and a reference made at run time, so only the shape of the header can be
  // checked here, not its text.
  Moment m = Moment::Current();
  auto p = ParamsFrom("{}");
  xml::Node h = Parsed(ServiceHeader(p, m));
  std::string ref = h.Text("MessageReference");
  // Has to stop the test on failure, because substr(13) below throws when the reference is shorter
  // than its prefix.
  ASSERT_EQ(ref.size(), 32u);
  EXPECT_EQ(ref.rfind("Zolverastone-", 0), 0u);
  // The prefix takes 13 characters, which leaves 19 letters to reach 32. The cast is needed
  // because isalpha is undefined for negative char values.
  for (char c : ref.substr(13)) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << ref;
  EXPECT_TRUE(IsRFC3339(h.Text("MessageTime"))) << h.Text("MessageTime");
}

}  // namespace
}  // namespace zv::dhl
