// Time in transit and tracking: wire requests and reply mapping, on
// recorded answers (namespaces rewritten to track v10) and written ones.
#include <gtest/gtest.h>

#include "fedex/carrier.h"
#include "tests/fedex/fedex_test_util.h"

namespace zv::fedex {
namespace {

using test::FixedNow;
using test::ParamsFrom;

// --- time in transit ---

TEST(FedexTransitRequest, Golden) {
  // The pickup date uses slashes while FixedNow falls on the same day, so a ShipDate of 2017/04/07
  // in the output shows that the caller's text is passed through rather than reformatted or
  // replaced by the clock.
  const shipping::Params p = ParamsFrom(R"({"key":"K","password":"P","account_number":"A","meter_number":"M",
      "ship_code":"38116","ship_country":"US","to_code":"73301","to_country":"US","pickup_date":"2017/04/07"})");
  // The whole string is compared, so element order counts as much as content. Packaging is not in
  // the params here, which makes YOUR_PACKAGING the default that the second half of the test
  // overrides.
  EXPECT_EQ(BuildServiceAvailabilityRequest(p, FixedNow()).Compact(),
            "<ServiceAvailabilityRequest xmlns=\"http://fedex.com/ws/vacs/v4\"><WebAuthenticationDetail>"
            "<UserCredential><Key>K</Key><Password>P</Password></UserCredential></WebAuthenticationDetail>"
            "<ClientDetail><AccountNumber>A</AccountNumber><MeterNumber>M</MeterNumber></ClientDetail><Version>"
            "<ServiceId>vacs</ServiceId><Major>4</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version>"
            "<Origin><PostalCode>38116</PostalCode><CountryCode>US</CountryCode></Origin><Destination><PostalCode>"
            "73301</PostalCode><CountryCode>US</CountryCode></Destination><ShipDate>2017/04/07</ShipDate>"
            "<CarrierCode>FDXE</CarrierCode><Packaging>YOUR_PACKAGING</Packaging></ServiceAvailabilityRequest>");
  // Empty codes still write Origin and Destination; no date takes today's.
  const std::string empty = BuildServiceAvailabilityRequest(ParamsFrom(R"({"packaging_type":"FEDEX_BOX"})"),
                                                            FixedNow())
                                .Compact();
  // One search string spans three neighbouring elements, so it also fails if anything is written
  // between them. The date built from the clock uses dashes, unlike the caller's date above.
  EXPECT_NE(empty.find("<Origin></Origin><Destination></Destination><ShipDate>2017-04-07</ShipDate>"),
            std::string::npos)
      << empty;
  EXPECT_NE(empty.find("<Packaging>FEDEX_BOX</Packaging>"), std::string::npos);
}

// Covers the path from reply text through Decode to the mapped response: which notifications
// become errors, how service codes get their names, and how delivery dates become a number and a
// label.
TEST(FedexTransitReply, Options) {
  // Two notifications and four options, each chosen for one case: a known service with date and
  // weekday, a known service without a weekday, an unknown service whose date carries a time, and
  // a known service without any date.
  const std::string reply =
      "<v4:ServiceAvailabilityReply xmlns:v4=\"http://fedex.com/ws/vacs/v4\"><v4:HighestSeverity>WARNING"
      "</v4:HighestSeverity><v4:Notifications><v4:Severity>SUCCESS</v4:Severity><v4:Code>0</v4:Code><v4:Message>"
      "ok</v4:Message></v4:Notifications><v4:Notifications><v4:Severity>WARNING</v4:Severity><v4:Code>9</v4:Code>"
      "<v4:Message> Check the date </v4:Message></v4:Notifications>"
      "<v4:Options><v4:Service>PRIORITY_OVERNIGHT</v4:Service><v4:DeliveryDate>2017-04-10</v4:DeliveryDate>"
      "<v4:DeliveryDay>MON</v4:DeliveryDay></v4:Options>"
      "<v4:Options><v4:Service>FEDEX_2_DAY</v4:Service><v4:DeliveryDate>2017-11-02</v4:DeliveryDate></v4:Options>"
      "<v4:Options><v4:Service>NEW_ONE</v4:Service><v4:DeliveryDate>2017-04-10T10:00:00</v4:DeliveryDate>"
      "</v4:Options><v4:Options><v4:Service>FEDEX_GROUND</v4:Service></v4:Options></v4:ServiceAvailabilityReply>";
  std::string error;
  auto r = transit::ServiceAvailabilityReply::Decode(test::ReplyContent(reply), &error);
  // A fatal check, because the optional is dereferenced on the next line. The decoder's message is
  // streamed so that a failure shows its cause.
  ASSERT_TRUE(r.has_value()) << error;
  const shipping::TimeInTransitResponse out = MapServiceAvailabilityReply(*r);
  // Of the two notifications the SUCCESS one is dropped and the WARNING one is kept. Its message
  // arrives as " Check the date " and is trimmed here, which the tracking mapper does not do.
  ASSERT_EQ(out.Errors.size(), 1u);
  EXPECT_EQ(out.Errors[0].Description, "Check the date");
  EXPECT_EQ(out.Errors[0].Type, "WARNING");
  // One row per option, in reply order, since the loop below pairs rows and services by index.
  struct Want {
    const char* code;
    const char* desc;
    // Seconds since 1970 for midnight UTC of the delivery date: 2017-04-10 is day 17266, and 17266
    // * 86400 = 1491782400. A missing date, or one with a time part such as 2017-04-10T10:00:00,
    // gives -62135596800, which is midnight on January 1 of year 1.
    int64_t eta;
    // Short weekday, full month name and day without a leading zero. The weekday follows from the
    // date and not from DeliveryDay: FEDEX_2_DAY sends no day, yet 2017-11-02 gives Thu. Year 1
    // began on a Monday, hence "Mon January 1" for the rows without a usable date.
    const char* formatted;
  } want[] = {
      {"PRIORITY_OVERNIGHT", "FedEx Priority Overnight\xC2\xAE", 1491782400, "Mon April 10"},
      {"FEDEX_2_DAY", "FedEx 2Day\xC2\xAE", 1509580800, "Thu November 2"},
      {"NEW_ONE", "Unknown service code", -62135596800, "Mon January 1"},
      {"FEDEX_GROUND", "FedEx Ground\xC2\xAE", -62135596800, "Mon January 1"},
  };
  // Must stop the test on a mismatch, since the loop indexes Services up to the size of the table.
  ASSERT_EQ(out.Services.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    // Adds the service code to any failure message inside the loop, where the line number alone
    // would not tell the rows apart.
    SCOPED_TRACE(want[i].code);
    EXPECT_EQ(out.Services[i].ServiceCode, want[i].code);
    EXPECT_EQ(out.Services[i].Desc, want[i].desc);
    EXPECT_EQ(out.Services[i].Eta, want[i].eta);
    EXPECT_EQ(out.Services[i].FormattedEta, want[i].formatted);
    // The mapped flag stays false for each of these services, the overnight one included.
    EXPECT_FALSE(out.Services[i].IsGuaranteed);
  }
  // No options: an empty list.
  auto none = transit::ServiceAvailabilityReply::Decode(
      test::ReplyContent("<ServiceAvailabilityReply xmlns=\"http://fedex.com/ws/vacs/v4\"/>"), &error);
  // This root uses a default namespace instead of the v4 prefix, so the check also shows that
  // decoding does not depend on the prefix.
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(MapServiceAvailabilityReply(*none).Services.empty());
}

// --- tracking ---

TEST(FedexTrackRequest, GoldenAndDefaults) {
  // No key, password or meter number is given. The expected text below therefore has an empty
  // UserCredential element, while MeterNumber is left out altogether.
  shipping::Params p = ParamsFrom(R"({"account_number":"A1","tracking_number":"794887075005"})");
  // Defaults are written into the params themselves, so this call has to come before the builders;
  // both builders then read the same prepared object.
  ApplyRequestDefaults(p);
  EXPECT_EQ(BuildTrackRequest(p).Compact(),
            "<TrackRequest xmlns=\"http://fedex.com/ws/track/v10\"><WebAuthenticationDetail><UserCredential>"
            "</UserCredential></WebAuthenticationDetail><ClientDetail><AccountNumber>A1</AccountNumber>"
            "</ClientDetail><Version><ServiceId>trck</ServiceId><Major>10</Major><Intermediate>0</Intermediate>"
            "<Minor>0</Minor></Version><SelectionDetails><PackageIdentifier><Type>TRACKING_NUMBER_OR_DOORTAG</Type>"
            "<Value>794887075005</Value></PackageIdentifier></SelectionDetails><ProcessingOptions>"
            "INCLUDE_DETAILED_SCANS</ProcessingOptions></TrackRequest>");
  // The account number is written twice, once in ClientDetail and once beside the tracking number
  // it qualifies. The PDF letter format appears although the params never set it.
  EXPECT_EQ(BuildProofOfDeliveryRequest(p).Compact(),
            "<SignatureProofOfDeliveryLetterRequest xmlns=\"http://fedex.com/ws/track/v10\"><WebAuthenticationDetail>"
            "<UserCredential></UserCredential></WebAuthenticationDetail><ClientDetail><AccountNumber>A1"
            "</AccountNumber></ClientDetail><Version><ServiceId>trck</ServiceId><Major>10</Major><Intermediate>0"
            "</Intermediate><Minor>0</Minor></Version><QualifiedTrackingNumber><TrackingNumber>794887075005"
            "</TrackingNumber><AccountNumber>A1</AccountNumber></QualifiedTrackingNumber><LetterFormat>PDF"
            "</LetterFormat></SignatureProofOfDeliveryLetterRequest>");

  // Both numbers are set on purpose: the reference number PO-9 must win over tracking number 1 in
  // both requests, and the given id type must survive the defaults.
  shipping::Params ref = ParamsFrom(R"({"tracking_number":"1","reference_number":"PO-9","tracking_id_type":"PO"})");
  ApplyRequestDefaults(ref);
  EXPECT_NE(BuildTrackRequest(ref).Compact().find("<PackageIdentifier><Type>PO</Type><Value>PO-9</Value>"),
            std::string::npos);
  // This request has no type element in its qualified number, so the reference goes out under
  // TrackingNumber.
  EXPECT_NE(BuildProofOfDeliveryRequest(ref).Compact().find("<TrackingNumber>PO-9</TrackingNumber>"),
            std::string::npos);
}

// Decodes reply text for the tests below. A failed decode is reported but not fatal, because
// gtest's ASSERT macros need a function returning void; the caller then gets an empty reply and
// its own checks fail in turn.
tracking::TrackReply DecodeTrack(const std::string& text) {
  std::string error;
  auto r = tracking::TrackReply::Decode(test::ReplyContent(text), &error);
  EXPECT_TRUE(r.has_value()) << error;
  return r.value_or(tracking::TrackReply{});
}

TEST(FedexTrackReply, RecordedLabelCreated) {
  // Recorded against track v14.
  const auto out =
      MapTrackReply(DecodeTrack(test::Rewritten("track_label_created.xml", "track/v14", "track/v10")), "JVBERi0x");
  // The second argument of MapTrackReply is the proof of delivery letter, passed in as text and
  // attached to an activity further down.
  EXPECT_TRUE(out.Errors.empty());
  EXPECT_EQ(out.ShipmentId, "794887075005");
  // Fatal size checks guard the indexing that follows, here and for the activities.
  ASSERT_EQ(out.Packages.size(), 1u);
  const shipping::TrackingPackage& pkg = out.Packages[0];
  EXPECT_EQ(pkg.TrackingNumber, "794887075005");
  ASSERT_EQ(pkg.Activity.size(), 3u);
  std::vector<std::string> codes;
  for (const auto& a : pkg.Activity) codes.push_back(a.StatusCode);
  // The extra parentheses keep the commas of the braced list from being read as separate macro
  // arguments. Order matters, because the first activity is the one that receives the letter.
  EXPECT_EQ(codes, (std::vector<std::string>{"AE", "PU", "OC"}));
  // Event times stay text, with their own UTC offset, and are not converted.
  EXPECT_EQ(pkg.Activity[0].Time, "2022-12-02T14:24:00-07:00");
  EXPECT_EQ(pkg.Activity[0].Description, "Shipment arriving early");
  EXPECT_EQ(pkg.Activity[0].StatusDescription, "Shipment arriving early");
  EXPECT_EQ(pkg.Activity[0].Location.City, "LETHBRIDGE");
  EXPECT_EQ(pkg.Activity[0].Location.State, "AB");
  EXPECT_EQ(pkg.Activity[0].Location.PostalCode, "T1H5K9");
  EXPECT_EQ(pkg.Activity[0].Location.Country, "CA");
  // The letter goes to the first activity whatever its status: this one is AE, not a delivery.
  EXPECT_EQ(pkg.Activity[0].ProofOfDelivery, "JVBERi0x");
  EXPECT_EQ(pkg.Activity[1].ProofOfDelivery, "");
  EXPECT_EQ(pkg.Activity[2].Location.City, "");
  // No origin location: the shipper's address stands in.
  EXPECT_EQ(out.Origin.City, "COLORADO SPRINGS");
  EXPECT_EQ(out.Origin.State, "CO");
  EXPECT_EQ(out.Destination.City, "DENVER");
  EXPECT_EQ(out.Weight.Amount, 60);
  EXPECT_EQ(out.Weight.Unit, "LB");
  EXPECT_EQ(out.Dimensions.Length, 12);
  EXPECT_EQ(out.Dimensions.Unit, "IN");
  EXPECT_EQ(out.Service.Code, "PRIORITY_OVERNIGHT");
  EXPECT_EQ(out.Service.Description, "FedEx Priority Overnight");
  ASSERT_EQ(out.ReferenceNumbers.size(), 3u);
  EXPECT_EQ(out.ReferenceNumbers[0].Code, "INVOICE");
  EXPECT_EQ(out.ReferenceNumbers[0].Value, "IO10570705");
  EXPECT_EQ(out.ReferenceNumbers[2].Code, "SHIPPER_REFERENCE");
  // Values with nothing to fill them come out as empty strings.
  EXPECT_EQ(out.PickupDate, "");
  EXPECT_EQ(out.DeliveryDetail.Code, "");
}

TEST(FedexTrackReply, RecordedErrors) {
  // Recorded against track v14: the reply succeeds, the detail carries the error.
  const auto invalid =
      MapTrackReply(DecodeTrack(test::Rewritten("track_invalid_number.xml", "track/v14", "track/v10")), "");
  ASSERT_EQ(invalid.Errors.size(), 1u);
  EXPECT_EQ(invalid.Errors[0].Code, "6035");
  EXPECT_EQ(invalid.Errors[0].Type, "ERROR");
  EXPECT_EQ(invalid.Errors[0].Description,
            "Invalid tracking numbers.   Please check the following numbers and resubmit.");
  // A number that could not be found still yields a package, with no activities, next to its
  // error. Callers cannot take a non-empty package list as success.
  ASSERT_EQ(invalid.Packages.size(), 1u);
  EXPECT_TRUE(invalid.Packages[0].Activity.empty());

  // Prefixed elements that declare their namespace again on every element.
  const auto auth = MapTrackReply(DecodeTrack(test::Rewritten("track_auth_error.xml", "track/v14", "track/v10")), "");
  ASSERT_EQ(auth.Errors.size(), 1u);
  EXPECT_EQ(auth.Errors[0].Code, "1000");
  EXPECT_EQ(auth.Errors[0].Description, "Authentication Failed");
  // With an authentication error there is no package at all, so ShipmentId has no source and stays
  // empty.
  EXPECT_TRUE(auth.Packages.empty());
  EXPECT_EQ(auth.ShipmentId, "");
}

TEST(FedexTrackReply, RecordedMultipleAndExceptions) {
  // Recorded against track v7, without an envelope.
  const auto multi =
      MapTrackReply(DecodeTrack(test::Rewritten("track_multiple_results.xml", "track/v7", "track/v10")), "L");
  // Three results share one tracking number and are kept as three packages; nothing is merged by
  // number.
  ASSERT_EQ(multi.Packages.size(), 3u);
  for (const auto& p : multi.Packages) EXPECT_EQ(p.TrackingNumber, "123456789012");
  EXPECT_EQ(multi.ShipmentId, "123456789012");
  EXPECT_TRUE(multi.Errors.empty());

  const auto exc =
      MapTrackReply(DecodeTrack(test::Rewritten("track_shipment_exception.xml", "track/v7", "track/v10")), "LETTER");
  ASSERT_EQ(exc.Packages.size(), 1u);
  const auto& acts = exc.Packages[0].Activity;
  ASSERT_EQ(acts.size(), 8u);
  EXPECT_EQ(acts[0].StatusCode, "SE");
  // StatusDescription joins the event text and the exception text with " - ", while Description
  // holds the event text alone. Without an exception the two are equal, as in the label test
  // above.
  EXPECT_EQ(acts[0].StatusDescription, "Shipment exception - Unable to deliver");
  EXPECT_EQ(acts[0].Description, "Shipment exception");
  EXPECT_EQ(acts[0].ProofOfDelivery, "LETTER");
  for (size_t i = 1; i < acts.size(); ++i) EXPECT_EQ(acts[i].ProofOfDelivery, "");
  EXPECT_EQ(exc.Origin.City, "AUSTIN");
  EXPECT_EQ(exc.Destination.City, "GOOSE CREEK");
  EXPECT_EQ(exc.Service.Code, "GROUND_HOME_DELIVERY");
  EXPECT_EQ(exc.Weight.Amount, 1);
}

TEST(FedexTrackReply, WrittenDetails) {
  // Three packages in two completed details: 111 and 222 share the first, 333 sits in the second.
  // 111 has an origin with a street but no city, and full delivery data; 222 carries its own error
  // and no delivery data.
  const std::string reply =
      "<TrackReply xmlns=\"http://fedex.com/ws/track/v10\"><HighestSeverity>WARNING</HighestSeverity>"
      "<Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>ok</Message></Notifications>"
      "<Notifications><Severity>WARNING</Severity><Code>7</Code><Message>  kept as sent </Message></Notifications>"
      "<CompletedTrackDetails><TrackDetails><TrackingNumber>111</TrackingNumber>"
      "<OriginLocationAddress><StreetLines>1 Dock</StreetLines></OriginLocationAddress>"
      "<ShipperAddress><StreetLines>3 Main</StreetLines><StreetLines>Unit 2</StreetLines><City>MEMPHIS</City>"
      "<StateOrProvinceCode>TN</StateOrProvinceCode><PostalCode>38116</PostalCode><CountryCode>US</CountryCode>"
      "</ShipperAddress><DestinationAddress><StreetLines>9 Away</StreetLines><City>AUSTIN</City></DestinationAddress>"
      "<EstimatedDeliveryTimestamp>2017-04-10T12:00:00-05:00</EstimatedDeliveryTimestamp>"
      "<ActualDeliveryTimestamp>2017-04-10T10:12:00-05:00</ActualDeliveryTimestamp>"
      "<DeliveryLocationType>FRONT_DOOR</DeliveryLocationType><DeliveryLocationDescription>Front door"
      "</DeliveryLocationDescription><DeliverySignatureName>J.SMITH</DeliverySignatureName>"
      "<DeliveryAttempts>2</DeliveryAttempts>"
      "<Events><EventType>DL</EventType><EventDescription>Delivered</EventDescription></Events>"
      "<Events><EventType>OD</EventType></Events><Events><EventType>PU</EventType></Events>"
      "</TrackDetails><TrackDetails><Notification><Severity>ERROR</Severity><Code>6035</Code><Message> bad "
      "</Message></Notification><TrackingNumber>222</TrackingNumber><Events><EventType>OC</EventType></Events>"
      "</TrackDetails></CompletedTrackDetails>"
      "<CompletedTrackDetails><TrackDetails><TrackingNumber>333</TrackingNumber></TrackDetails>"
      "</CompletedTrackDetails></TrackReply>";
  const auto out = MapTrackReply(DecodeTrack(reply), "POD");
  // Reply notifications come first, then those of the details, with SUCCESS skipped in between.
  // The padding spaces are expected unchanged.
  ASSERT_EQ(out.Errors.size(), 2u);
  EXPECT_EQ(out.Errors[0].Description, "  kept as sent ");
  EXPECT_EQ(out.Errors[1].Description, " bad ");
  EXPECT_EQ(out.Errors[1].Type, "ERROR");
  ASSERT_EQ(out.Packages.size(), 2u);  // only the first completed detail is read
  const auto& first = out.Packages[0].Activity;
  ASSERT_EQ(first.size(), 3u);
  // Signature name and letter both belong to the first activity; the later ones get neither.
  EXPECT_EQ(first[0].Signatory, "J.SMITH");
  EXPECT_EQ(first[0].ProofOfDelivery, "POD");
  EXPECT_EQ(first[1].Signatory, "");
  EXPECT_EQ(first[1].ProofOfDelivery, "");
  // The second activity of the first detail emptied the letter for the rest.
  EXPECT_EQ(out.Packages[1].Activity[0].ProofOfDelivery, "");
  // Later details overwrite the single fields.
  EXPECT_EQ(out.ShipmentId, "222");
  // Overwriting applies to missing values too: 111 was delivered at 10:12, but 222 has no such
  // timestamp and leaves the field empty.
  EXPECT_EQ(out.DeliveredTime, "");

  // Cuts the text just before the detail of 222 and closes the open elements again, so 111 is the
  // last detail and its single fields survive. The search text must match the literal above
  // exactly; if it were not found, the whole reply would be kept and the added end tags would make
  // it malformed.
  const auto one = MapTrackReply(DecodeTrack(reply.substr(0, reply.find("<TrackDetails><Notification>")) +
                                             "</CompletedTrackDetails></TrackReply>"),
                                 "POD");
  EXPECT_EQ(one.ShipmentId, "111");
  EXPECT_EQ(one.Origin.City, "MEMPHIS");  // origin without city: the shipper's address
  // The address is replaced as a whole, not field by field: the origin's own street, 1 Dock, is
  // gone once its city is missing.
  EXPECT_EQ(one.Origin.Addr1, "3 Main");
  EXPECT_EQ(one.Origin.Addr2, "Unit 2");
  EXPECT_EQ(one.Origin.PostalCode, "38116");
  EXPECT_EQ(one.Destination.City, "AUSTIN");
  EXPECT_EQ(one.Destination.Addr1, "");  // no street lines for the destination
  EXPECT_EQ(one.EstimatedDelivery, "2017-04-10T12:00:00-05:00");
  EXPECT_EQ(one.DeliveredTime, "2017-04-10T10:12:00-05:00");
  EXPECT_EQ(one.DeliveryDetail.LocationType, "FRONT_DOOR");
  EXPECT_EQ(one.DeliveryDetail.LocationDesc, "Front door");
  EXPECT_EQ(one.DeliveryDetail.DeliveryAttempts, 2);
}

}  // namespace
}  // namespace zv::fedex
