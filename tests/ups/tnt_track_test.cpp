// Time in transit and tracking: wire requests and answer mapping.
#include <gtest/gtest.h>

#include "tests/ups/ups_test_util.h"
#include "ups/carrier.h"

namespace zv::ups {
namespace {

using test::BodyContent;
using test::ParamsFrom;
using test::UpsFixture;

// --- time in transit -------------------------------------------------------

TEST(UpsTnTRequest, GoldenFull) {
  // The fallback date passed below lies far from pickup_date, so the golden text shows which of
  // the two was sent. The package weight of 99 is there to be ignored: the shipment weight must
  // come from the top-level 12.5.
  shipping::Params p = ParamsFrom(R"({"ship_city":"Atlanta","ship_state":"GA","ship_country":"US","ship_code":"30301",
    "to_city":"Toronto","to_state":"ON","to_country":"CA","to_code":"M5V","pickup_date":"2024-03-05",
    "weight":12.5,"weight_unit":"KGS","num_of_packages":3,"monetary_value":250,"currency":"USD","documents_only":true,
    "packages":[{"weight":99}]})");
  // The whole document is compared as one string, so a change in element order, namespace
  // placement or number format fails here as well as a wrong value. 2024-03-05 loses its dashes on
  // the wire, and 12.5 and 250 are written without padding zeros.
  EXPECT_EQ(BuildTimeInTransitRequest(p, "20991231").Compact(),
            "<TimeInTransitRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/tnt/v1.0\"><Request "
            "xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\"><RequestAction>TimeInTransit</RequestAction>"
            "</Request><ShipFrom><Address><City>Atlanta</City><StateProvinceCode>GA</StateProvinceCode><CountryCode>"
            "US</CountryCode><PostalCode>30301</PostalCode></Address></ShipFrom><ShipTo><Address><City>Toronto"
            "</City><StateProvinceCode>ON</StateProvinceCode><CountryCode>CA</CountryCode><PostalCode>M5V"
            "</PostalCode></Address></ShipTo><Pickup><Date>20240305</Date></Pickup><ShipmentWeight>"
            "<UnitOfMeasurement><Code>KGS</Code></UnitOfMeasurement><Weight>12.5</Weight></ShipmentWeight>"
            "<TotalPackagesInShipment>3</TotalPackagesInShipment><InvoiceLineTotal><CurrencyCode>USD</CurrencyCode>"
            "<MonetaryValue>250</MonetaryValue></InvoiceLineTotal><DocumentsOnlyIndicator>02"
            "</DocumentsOnlyIndicator></TimeInTransitRequest>");
}

TEST(UpsTnTRequest, PickupDates) {
  // The date is sent only if it is a real calendar day written as YYYY-MM-DD with both zeros;
  // otherwise the caller's fallback goes out unchanged. 2024-02-30 has the right shape but no such
  // day exists, 2024-3-5 lacks the zeros and 20240305 lacks the dashes, so these three fall back,
  // while the leap day 2024-02-29 becomes 20240229.
  const std::pair<const char*, const char*> cases[] = {
      {"", "20991231"},           {"2024-13-40", "20991231"}, {"2024-02-30", "20991231"},
      {"2024-3-5", "20991231"},   {"20240305", "20991231"},   {"2024-02-29", "20240229"},
      {"2024-03-05", "20240305"},
  };
  for (auto [given, sent] : cases) {
    shipping::Params p;
    p.PickupDate = given;
    // No other field is set, so this also shows that a Pickup element is sent even for a request
    // without a pickup date.
    std::string wire = BuildTimeInTransitRequest(p, "20991231").Compact();
    // The search text includes the closing tags, so a date with anything before or after it does
    // not match.
    EXPECT_NE(wire.find(std::string("<Pickup><Date>") + sent + "</Date></Pickup>"), std::string::npos)
        << given << "\n" << wire;
  }
}

TEST(UpsTnTRequest, ZeroValuesLeftOut) {
  shipping::Params p;
  // A unit alone must not bring in the weight block; only a weight other than zero does.
  p.WeightUnit = "LBS";
  std::string wire = BuildTimeInTransitRequest(p, "20240101").Compact();
  for (const char* absent : {"ShipmentWeight", "TotalPackagesInShipment", "InvoiceLineTotal", "DocumentsOnlyIndicator"})
    EXPECT_EQ(wire.find(absent), std::string::npos) << absent;
  // The unit element is still sent when the weight is given without a unit.
  p = shipping::Params{};
  // The params were replaced with a fresh object just above, so the LBS of the first half cannot
  // leak into the unit element checked here.
  p.Weight = 3;
  p.MonetaryValue = 10;
  wire = BuildTimeInTransitRequest(p, "20240101").Compact();
  EXPECT_NE(wire.find("<ShipmentWeight><UnitOfMeasurement></UnitOfMeasurement><Weight>3</Weight>"), std::string::npos);
  // A missing currency is treated differently from a missing weight unit: CurrencyCode disappears,
  // while UnitOfMeasurement stays as an empty element.
  EXPECT_NE(wire.find("<InvoiceLineTotal><MonetaryValue>10</MonetaryValue></InvoiceLineTotal>"), std::string::npos);
}

TEST(UpsTnTArrival, EtaAndText) {
  // Each row pins both steps, the parse to Unix seconds in UTC and the text made from it. For the
  // first row, 2024-03-05 00:00 UTC is 1709596800, and 14:30 adds 52200 seconds, giving
  // 1709649000. Input that cannot be read gives -62135596800, which is midnight on January 1 of
  // year 1, and the formatter still turns that into text. In the row with 2024030 and 1000000 the
  // two strings joined would read as a valid 20240301000000, so date and time must each have the
  // right length on their own.
  struct Case {
    const char* date;
    const char* time;
    int64_t eta;
    const char* text;
  } cases[] = {
      {"20240305", "143000", 1709649000, "Tue March 5 by 02:30 pm"},
      {"20240102", "093000", 1704187800, "Tue January 2 by 09:30 am"},
      {"20241231", "000000", 1735603200, "Tue December 31 by 12:00 am"},
      {"20240615", "120500", 1718453100, "Sat June 15 by 12:05 pm"},
      {"", "", -62135596800, "Mon January 1 by 12:00 am"},
      {"20240230", "100000", -62135596800, "Mon January 1 by 12:00 am"},
      {"2024030", "1000000", -62135596800, "Mon January 1 by 12:00 am"},
      {"20240305", "250000", -62135596800, "Mon January 1 by 12:00 am"},
  };
  for (const Case& c : cases) {
    // The two checks are separate so that a failure tells a wrong instant from wrong wording; the
    // row's date and time are printed with either.
    EXPECT_EQ(ArrivalEta(c.date, c.time), c.eta) << c.date << " " << c.time;
    EXPECT_EQ(FormatEta(ArrivalEta(c.date, c.time)), c.text) << c.date << " " << c.time;
  }
}

TEST(UpsTnTAnswer, ServicesInOrder) {
  // Elements carry the prefixes tnt and common here, while other answers in these tests use a
  // default namespace. The decoder has to accept both spellings.
  auto doc = xml::Document::Parse(R"(<tnt:TimeInTransitResponse xmlns:tnt="http://www.ups.com/XMLSchema/XOLTWS/tnt/v1.0">
    <common:Response xmlns:common="http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0"><common:ResponseStatus><common:Code>1</common:Code></common:ResponseStatus></common:Response>
    <tnt:TransitResponse>
      <tnt:ServiceSummary><tnt:Service><tnt:Code>1DM</tnt:Code><tnt:Description>UPS Next Day Air Early</tnt:Description></tnt:Service>
        <tnt:EstimatedArrival><tnt:Arrival><tnt:Date>20240102</tnt:Date><tnt:Time>093000</tnt:Time></tnt:Arrival><tnt:BusinessDaysInTransit>1</tnt:BusinessDaysInTransit></tnt:EstimatedArrival></tnt:ServiceSummary>
      <tnt:ServiceSummary><tnt:Service><tnt:Code>GND</tnt:Code><tnt:Description>UPS Ground</tnt:Description></tnt:Service></tnt:ServiceSummary>
    </tnt:TransitResponse></tnt:TimeInTransitResponse>)");
  // Later lines dereference the document and the decoded answer, so a failure at either step must
  // end the test instead of only being noted.
  ASSERT_TRUE(doc);
  std::string err;
  auto answer = tnt::TimeInTransitResponse::Decode(doc->Root(), &err);
  ASSERT_TRUE(answer) << err;
  shipping::TimeInTransitResponse r = MapTimeInTransitResponse(*answer);
  EXPECT_FALSE(r.Errors.present());
  ASSERT_EQ(r.Services.size(), 2u);
  EXPECT_EQ(r.Services[0].ServiceCode, "1DM");
  EXPECT_EQ(r.Services[0].Desc, "UPS Next Day Air Early");
  // 1704187800 is 2024-01-02 09:30 UTC, read from the separate Date and Time elements. The
  // formatted text below is made from the same instant, so the two must move together.
  EXPECT_EQ(r.Services[0].Eta, 1704187800);
  EXPECT_EQ(r.Services[0].FormattedEta, "Tue January 2 by 09:30 am");
  // This answer has no guarantee element, and its absence reads as not guaranteed.
  EXPECT_FALSE(r.Services[0].IsGuaranteed);
  // A summary without an arrival: the zero instant, no crash.
  EXPECT_EQ(r.Services[1].Eta, -62135596800);
}

TEST(UpsTnTAnswer, NoSummaries) {
  // A root element with nothing in it is still a valid answer: it must decode, then map to an
  // empty service list and no error entry.
  auto doc = xml::Document::Parse(R"(<TimeInTransitResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/tnt/v1.0"/>)");
  std::string err;
  auto answer = tnt::TimeInTransitResponse::Decode(doc->Root(), &err);
  ASSERT_TRUE(answer) << err;
  shipping::TimeInTransitResponse r = MapTimeInTransitResponse(*answer);
  EXPECT_TRUE(r.Services.empty());
  EXPECT_FALSE(r.Errors.present());
}

// --- tracking --------------------------------------------------------------

TEST(UpsTrackRequest, Goldens) {
  // The context is passed in rather than generated, so the golden texts can be fixed. It has the
  // generated form: a prefix of 13 characters and 35 letters, 48 in total.
  const std::string ctx = "Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI";
  const std::string head =
      "<TrackRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Track/v2.0\"><Request "
      "xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\"><RequestOption>7</RequestOption><SubVersion>1607"
      "</SubVersion><TransactionReference><CustomerContext>" + ctx + "</CustomerContext></TransactionReference>"
      "</Request>";
  // The rows settle which parameter feeds which element. A tracking number becomes InquiryNumber.
  // For a reference, reference_value wins over reference_number, so PO-1 is dropped in favour of
  // INV-9, and reference_number is used only when it stands alone. TrackingOption is sent even
  // when no parameter is given.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"tracking_number":"1Z999"})",
       head + "<InquiryNumber>1Z999</InquiryNumber><TrackingOption>01</TrackingOption></TrackRequest>"},
      {R"({"account_number":"12345E","reference_number":"PO-1","reference_value":"INV-9"})",
       head + "<TrackingOption>01</TrackingOption><ShipperNumber>12345E</ShipperNumber><ReferenceNumber><Value>"
              "INV-9</Value></ReferenceNumber></TrackRequest>"},
      {R"({"reference_number":"PO-1"})",
       head + "<TrackingOption>01</TrackingOption><ReferenceNumber><Value>PO-1</Value></ReferenceNumber>"
              "</TrackRequest>"},
      {R"({})", head + "<TrackingOption>01</TrackingOption></TrackRequest>"},
  };
  for (const auto& [json, wire] : cases) EXPECT_EQ(BuildTrackRequest(ParamsFrom(json), ctx).Compact(), wire) << json;
}

// Decodes a response element and maps it, the shared path of the tracking answer tests. The
// function returns a value, so it cannot use the ASSERT macros, which need a void function. A
// failed decode is recorded as a test failure and an empty answer is mapped in its place, so the
// caller still gets an object to look at.
shipping::TrackResponse MapTrack(const xml::Node& n) {
  std::string err;
  auto answer = tracking::TrackResponse::Decode(n, &err);
  EXPECT_TRUE(answer) << err;
  return MapTrackResponse(answer.value_or(tracking::TrackResponse{}));
}

TEST(UpsTrackAnswer, RecordedDelivered) {
  // The recorded file is a full SOAP envelope, so the first element of its Body has to be taken
  // out before decoding.
  shipping::TrackResponse r = MapTrack(BodyContent(UpsFixture("track_delivered.xml")));
  EXPECT_FALSE(r.Errors.present());
  EXPECT_EQ(r.ShipmentId, "1Z12345E6205277936");
  EXPECT_EQ(r.Service.Code, "13");
  EXPECT_EQ(r.Service.Description, "NEXT DAY AIR SAVER");
  ASSERT_EQ(r.Packages.size(), 1u);
  const shipping::TrackingPackage& pkg = r.Packages[0];
  EXPECT_EQ(pkg.TrackingNumber, "1Z12345E6205277936");
  // The entries at 0, 2, 3 and 4 are read by index below, so the size has to be certain first.
  ASSERT_EQ(pkg.Activity.size(), 6u);
  // Activities keep the answer's order, even when their dates are not in order.
  EXPECT_EQ(pkg.Activity[0].Time, "2010-08-30T10:39:00-00:00");
  EXPECT_EQ(pkg.Activity[0].StatusType, "X");
  EXPECT_EQ(pkg.Activity[0].StatusCode, "KB");
  EXPECT_EQ(pkg.Activity[0].Location.City, "BONN");
  EXPECT_EQ(pkg.Activity[0].Location.Country, "DE");
  EXPECT_EQ(pkg.Activity[2].StatusType, "");  // no Type in the answer
  // The delivery is neither the first nor the last of the six activities, so its position cannot
  // be what identifies it; the status type D does.
  const shipping::Activity& delivered = pkg.Activity[3];
  EXPECT_EQ(delivered.StatusType, "D");
  EXPECT_EQ(delivered.StatusDescription, "DELIVERED");
  EXPECT_EQ(delivered.Location.PostalCode, "30340");
  EXPECT_EQ(delivered.Location.State, "GA");
  EXPECT_EQ(delivered.Location.Code, "MX");
  EXPECT_EQ(delivered.Location.Description, "LEFT AT");
  // This time belongs to the delivery activity, even though two more activities follow it in the
  // list.
  EXPECT_EQ(r.DeliveredTime, "2010-09-12T11:57:00-00:00");
  EXPECT_EQ(pkg.Activity[4].StatusType, "P");
  EXPECT_FALSE(pkg.Messages.present());
  // A date the answer does not give stays an empty string rather than turning into a zero date.
  EXPECT_EQ(r.PickupDate, "");
  EXPECT_EQ(r.Weight.Amount, 0);  // only a package weight in this answer
}

// Built so that the choices of the mapping show: two origin addresses of type 01, one destination
// of type 02, an address type that is not mapped, a delivery detail on both the shipment and the
// package, and a second shipment.
constexpr const char* kTrackAnswer = R"(<TrackResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Track/v2.0">
 <Shipment>
  <InquiryNumber><Value>1ZSHIP</Value></InquiryNumber>
  <ShipmentAddress><Type><Code>01</Code></Type><Address><AddressLine>1 Origin Rd</AddressLine><AddressLine>Unit 2</AddressLine><City>Atlanta</City><StateProvinceCode>GA</StateProvinceCode><PostalCode>30301</PostalCode><CountryCode>US</CountryCode></Address></ShipmentAddress>
  <ShipmentAddress><Type><Code>02</Code></Type><Address><AddressLine>9 Dest Ave</AddressLine><City>Austin</City><CountryCode>US</CountryCode></Address></ShipmentAddress>
  <ShipmentAddress><Type><Code>01</Code></Type><Address><AddressLine>3 Later St</AddressLine><City>Macon</City></Address></ShipmentAddress>
  <ShipmentAddress><Type><Code>03</Code></Type><Address><AddressLine>ignored</AddressLine><City>Nowhere</City></Address></ShipmentAddress>
  <ShipmentWeight><UnitOfMeasurement><Code>KGS</Code></UnitOfMeasurement><Weight>2.50</Weight></ShipmentWeight>
  <Service><Code>003</Code><Description>UPS GROUND</Description></Service>
  <ReferenceNumber><Code>01</Code><Value>PO-1</Value></ReferenceNumber>
  <ReferenceNumber><Code>02</Code><Value>INV-9</Value></ReferenceNumber>
  <PickupDate>20240301</PickupDate>
  <DeliveryDetail><Type><Code>03</Code><Description>Scheduled Delivery</Description></Type><Date>20240304</Date></DeliveryDetail>
  <Package>
   <TrackingNumber>1ZPKG1</TrackingNumber>
   <DeliveryDetail><Type><Code>01</Code><Description>Delivered On</Description></Type><Date>20240305</Date></DeliveryDetail>
   <Activity>
    <ActivityLocation><Address><City>Austin</City></Address><SignedForByName>B SMITH</SignedForByName></ActivityLocation>
    <Status><Type>D</Type><Code>KB</Code><Description>DELIVERED</Description></Status>
    <Date>20240305</Date><Time>101500</Time>
    <Document><Type><Code>01</Code></Type><Content>JVBERi0xLjQKJcOkw7zDtsOfCjIgMCBvYmoK</Content></Document>
   </Activity>
   <Activity><Status><Type>I</Type><Code>AR</Code></Status><Date>20240304</Date><Time>080000</Time></Activity>
   <Message><Code>01</Code><Description>On Time</Description></Message>
  </Package>
 </Shipment>
 <Shipment><InquiryNumber><Value>SECOND</Value></InquiryNumber></Shipment>
</TrackResponse>)";

TEST(UpsTrackAnswer, FullShipment) {
  auto doc = xml::Document::Parse(kTrackAnswer);
  ASSERT_TRUE(doc);
  shipping::TrackResponse r = MapTrack(doc->Root());
  EXPECT_EQ(r.ShipmentId, "1ZSHIP");  // the second shipment is ignored
  // The later origin replaces the city but keeps the second line it lacks.
  EXPECT_EQ(r.Origin.Addr1, "3 Later St");
  // Address lines are overwritten one by one, and only by lines the later address has. The first
  // origin gave "1 Origin Rd" and "Unit 2"; the later one has a single line, so the second
  // survives. City and state are taken from the later address even when absent there, which is why
  // GA is gone and State is empty.
  EXPECT_EQ(r.Origin.Addr2, "Unit 2");
  EXPECT_EQ(r.Origin.City, "Macon");
  EXPECT_EQ(r.Origin.State, "");
  EXPECT_EQ(r.Destination.Addr1, "9 Dest Ave");
  EXPECT_EQ(r.Destination.City, "Austin");
  EXPECT_DOUBLE_EQ(r.Weight.Amount, 2.5);
  EXPECT_EQ(r.Weight.Unit, "KGS");
  EXPECT_EQ(r.Service.Code, "003");
  ASSERT_EQ(r.ReferenceNumbers.size(), 2u);
  EXPECT_EQ(r.ReferenceNumbers[1].Code, "02");
  EXPECT_EQ(r.ReferenceNumbers[1].Value, "INV-9");
  // A date without a time becomes midnight, with the offset written as -00:00.
  EXPECT_EQ(r.PickupDate, "2024-03-01T00:00:00-00:00");
  // The package's delivery detail wins over the shipment's.
  EXPECT_EQ(r.DeliveryDetail.Code, "01");
  EXPECT_EQ(r.DeliveryDetail.Desc, "Delivered On");
  EXPECT_EQ(r.DeliveryDetail.Date, "2024-03-05T00:00:00-00:00");
  ASSERT_EQ(r.Packages.size(), 1u);
  const auto& acts = r.Packages[0].Activity;
  ASSERT_EQ(acts.size(), 2u);
  EXPECT_EQ(acts[0].Signatory, "B SMITH");
  ASSERT_EQ(acts[0].Documents.size(), 1u);
  EXPECT_EQ(acts[0].Documents[0].Code, "01");
  // The answer gives a document code and content but no media type, so this type is supplied by
  // the mapping. The content is passed on unchanged.
  EXPECT_EQ(acts[0].Documents[0].Type, "application/pdf");
  EXPECT_EQ(acts[0].Documents[0].Media, "JVBERi0xLjQKJcOkw7zDtsOfCjIgMCBvYmoK");
  // Joined from the activity's own Date and Time, 20240305 and 101500. The delivery detail carries
  // only a date and could not supply the hour.
  EXPECT_EQ(r.DeliveredTime, "2024-03-05T10:15:00-00:00");
  ASSERT_EQ(r.Packages[0].Messages.size(), 1u);
  EXPECT_EQ(r.Packages[0].Messages[0].Desc, "On Time");
}

TEST(UpsTrackAnswer, ActivityKinds) {
  // Only status type "D" marks a delivery; the last one wins.
  struct Case {
    // Status types of the activities in document order, one activity for each.
    std::vector<std::string> types;
    std::string delivered;
  } cases[] = {
      {{"I", "P", "X"}, ""},
      {{"D", "I"}, "2024-01-01T00:00:00-00:00"},
      {{"D", "D"}, "2024-01-02T00:00:00-00:00"},
      {{"d", "M"}, ""},
  };
  for (const Case& c : cases) {
    std::string xml = R"(<TrackResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Track/v2.0"><Shipment><Package>)";
    int day = 1;
    for (const auto& t : c.types)
      xml += "<Activity><Status><Type>" + t + "</Type></Status><Date>2024010" + std::to_string(day++) +
             "</Date><Time>000000</Time></Activity>";
    xml += "</Package></Shipment></TrackResponse>";
    auto doc = xml::Document::Parse(xml);
    ASSERT_TRUE(doc);
    EXPECT_EQ(MapTrack(doc->Root()).DeliveredTime, c.delivered);
  }
}

TEST(UpsTrackAnswer, NoShipment) {
  auto doc = xml::Document::Parse(R"(<TrackResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Track/v2.0"/>)");
  // With no shipment to read, the mapping returns blank fields and adds no error entry; the caller
  // sees an empty result, not a failure.
  shipping::TrackResponse r = MapTrack(doc->Root());
  EXPECT_FALSE(r.Errors.present());
  EXPECT_FALSE(r.Packages.present());
  EXPECT_EQ(r.ShipmentId, "");
}

}  // namespace
}  // namespace zv::ups
