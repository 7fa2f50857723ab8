// The void, close and pickup requests (golden texts and tables) and their
// replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fedex/service/closer/closer.h"
#include "fedex/service/pickup/pickup.h"
#include "fedex/service/ship/ship.h"
#include "tests/fedex2/fedex2_test_util.h"

namespace zv::fedex {
namespace {

using test2::BodyContent;
using test2::Envelope;
using test2::ParamsFrom;

// The login text that the void, close and pickup golden texts share. It stops before the closing
// ClientDetail tag because the pickup requests put a Localization element there, after
// MeterNumber, while the void and close requests close ClientDetail at once. Each golden text
// therefore adds that closing tag itself.
constexpr const char* kHeader =
    "<WebAuthenticationDetail><UserCredential><Key>K</Key><Password>P</Password></UserCredential>"
    "</WebAuthenticationDetail><ClientDetail><AccountNumber>510087</AccountNumber><MeterNumber>118</MeterNumber>";
// The same four values as kHeader, as JSON members without braces: a test puts an opening brace
// before them and starts any further member with a comma. A value changed here must be changed in
// kHeader too, or the golden texts no longer match.
constexpr const char* kCredentials = R"("key":"K","password":"P","account_number":"510087","meter_number":"118")";

// Dereferences the parse result without a check, so the argument must be a timestamp that parses.
// The tests pass literals only.
helpers::ZonedTime At(const char* rfc3339) { return *ParseTimestamp(rfc3339); }

// Compares one void request as a whole text, which pins the order of the elements as well as their
// values, then checks only the parts that differ in a second one.
TEST(FedexVoid, Request) {
  const std::string want = std::string("<DeleteShipmentRequest xmlns=\"http://fedex.com/ws/ship/v17\">") + kHeader +
                           "</ClientDetail><Version><ServiceId>ship</ServiceId><Major>17</Major><Intermediate>0"
                           "</Intermediate><Minor>0</Minor></Version><ShipTimestamp>2024-05-01T10:00:00.123-05:00"
                           "</ShipTimestamp><TrackingId><TrackingIdType>GROUND</TrackingIdType><FormId>String"
                           "</FormId><TrackingNumber>794604790138</TrackingNumber></TrackingId><DeletionControl>"
                           "DELETE_ALL_PACKAGES</DeletionControl></DeleteShipmentRequest>";
  // No tracking_id_type is given, so the GROUND in the golden text is the default. The timestamp
  // must come out with its milliseconds and its own offset, not converted to UTC.
  const auto p = ParamsFrom(std::string("{") + kCredentials + R"(,"shipment_id":"794604790138"})");
  EXPECT_EQ(ship::BuildDeleteShipmentRequest(p, At("2024-05-01T10:00:00.123-05:00")).Compact(), want);

  // The given type replaces GROUND. The time has no fraction and a zero offset, so it must be
  // written with a plain Z and without ".000".
  const auto express = ParamsFrom(R"({"tracking_id_type":"EXPRESS","shipment_id":"1"})");
  const std::string got = ship::BuildDeleteShipmentRequest(express, At("2024-05-01T10:00:00Z")).Compact();
  EXPECT_NE(got.find("<ShipTimestamp>2024-05-01T10:00:00Z</ShipTimestamp><TrackingId><TrackingIdType>EXPRESS"),
            std::string::npos)
      << got;
  EXPECT_EQ(got.find("WebAuthenticationDetail"), std::string::npos);  // no credentials, none sent
}

// Builds both kinds of close request from the same credentials. What tells them apart is the hub
// id, which only the smart post parameters carry.
TEST(FedexClose, Requests) {
  const auto p = ParamsFrom(std::string("{") + kCredentials + "}");
  // The close date is an argument of its own, not a parameter from the JSON, and reaches CloseDate
  // unchanged. The MANIFEST and PDF in the golden text are not in the parameters either, so they
  // come from the builder.
  EXPECT_EQ(closer::BuildGroundCloseWithDocumentsRequest(p, "2024-05-01").Compact(),
            std::string("<GroundCloseWithDocumentsRequest xmlns=\"http://fedex.com/ws/close/v5\">") + kHeader +
                "</ClientDetail><Version><ServiceId>clos</ServiceId><Major>5</Major><Intermediate>0</Intermediate>"
                "<Minor>0</Minor></Version><CloseDate>2024-05-01</CloseDate><CloseDocumentSpecification>"
                "<CloseDocumentTypes>MANIFEST</CloseDocumentTypes><ManifestDetail><Format><ImageType>PDF</ImageType>"
                "</Format></ManifestDetail></CloseDocumentSpecification></GroundCloseWithDocumentsRequest>");

  // Not const, because ApplySmartPostDefaults writes into the parameters it is given.
  auto sp = ParamsFrom(std::string("{") + kCredentials + R"(,"smart_post_hub_id":"5531"})");
  EXPECT_TRUE(closer::IsSmartPost(sp));
  // These parameters hold the same credentials but no hub id, so the different result can only
  // come from the hub id.
  EXPECT_FALSE(closer::IsSmartPost(p));
  // Runs before the build, since it fills the empty CarrierCode with FXSP, the value that the
  // golden text expects in PickUpCarrier.
  closer::ApplySmartPostDefaults(sp);
  EXPECT_EQ(sp.CarrierCode, "FXSP");
  EXPECT_EQ(closer::BuildSmartPostCloseRequest(sp).Compact(),
            std::string("<SmartPostCloseRequest xmlns=\"http://fedex.com/ws/close/v5\">") + kHeader +
                "</ClientDetail><Version><ServiceId>clos</ServiceId><Major>5</Major><Intermediate>0</Intermediate>"
                "<Minor>0</Minor></Version><HubId>5531</HubId><PickUpCarrier>FXSP</PickUpCarrier>"
                "</SmartPostCloseRequest>");
  // A carrier code that the caller gave is not a gap to fill: FDXG must survive the defaults, even
  // with a hub id present.
  auto given = ParamsFrom(R"({"smart_post_hub_id":"1","carrier_code":"FDXG"})");
  closer::ApplySmartPostDefaults(given);
  EXPECT_EQ(given.CarrierCode, "FDXG");
}

// Decodes both kinds of close reply and maps them to the same response type, so one table can
// describe the two. The last check covers a reply that must not decode at all.
TEST(FedexClose, Replies) {
  // A std::string, so that the literals in the table can be joined to it with +.
  const std::string ns = test2::kCloseNS;
  struct Case {
    // Shown by SCOPED_TRACE when a check fails, as the loop would otherwise not tell which reply
    // was at fault.
    const char* name;
    std::string content;
    std::vector<std::string> errors;     // "type:code:description"
    std::vector<std::string> documents;  // "code:type:media"
  };
  // An expected entry that starts with "::" has neither type nor code: the mapper adds it when the
  // carrier gave no reason of its own, after any note or warning the carrier did send. A ground
  // SUCCESS notification gives no entry, while a smart post one does. A document without Parts is
  // left out, so COD_REPORT is missing from the first result. Without an ImageType the media type
  // is text/plain, with PDF it is application/pdf, and the Image text is passed on unchanged.
  // Messages lose their outer blanks.
  const Case cases[] = {
      {"ground: SUCCESS and one manifest",
       "<GroundCloseDocumentsReply xmlns=\"" + ns +
           "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000"
           "</Code><Message>Success</Message></Notifications><CloseDocuments><Type>MANIFEST</Type>"
           "<ShippingDocumentDisposition>RETURNED</ShippingDocumentDisposition><Parts><DocumentPartSequenceNumber>1"
           "</DocumentPartSequenceNumber><Image>bWFuaWZlc3Q=</Image></Parts></CloseDocuments><CloseDocuments>"
           "<Type>COD_REPORT</Type></CloseDocuments></GroundCloseDocumentsReply>",
       {},
       {"MANIFEST:text/plain:bWFuaWZlc3Q="}},
      {"ground: a document that names its image type",
       "<GroundCloseDocumentsReply xmlns=\"" + ns +
           "\"><CloseDocuments><Type>MANIFEST</Type><ImageType>PDF</ImageType><Parts><Image>cGRm</Image></Parts>"
           "</CloseDocuments></GroundCloseDocumentsReply>",
       {},
       {"MANIFEST:application/pdf:cGRm"}},
      {"ground: nothing to close",
       "<GroundCloseDocumentsReply xmlns=\"" + ns +
           "\"><HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>9804</Code>"
           "<Message> No Shipments to close. </Message></Notifications></GroundCloseDocumentsReply>",
       {"ERROR:9804:No Shipments to close."},
       {}},
      {"ground: success without a manifest says so",
       "<GroundCloseDocumentsReply xmlns=\"" + ns +
           "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000"
           "</Code><Message>Success</Message></Notifications><CloseDocuments><Type>MANIFEST</Type></CloseDocuments>"
           "</GroundCloseDocumentsReply>",
       {"::the carrier sent no manifest"},
       {}},
      {"ground: a refusal without notification names its severity",
       "<GroundCloseDocumentsReply xmlns=\"" + ns + "\"><HighestSeverity>ERROR</HighestSeverity>"
       "</GroundCloseDocumentsReply>",
       {"::the carrier answered ERROR without a notification saying why"},
       {}},
      {"ground: a refusal with a note only names its severity",
       "<GroundCloseDocumentsReply xmlns=\"" + ns + "\"><HighestSeverity>ERROR</HighestSeverity><Notifications>"
       "<Severity>NOTE</Severity><Code>5</Code><Message>note</Message></Notifications></GroundCloseDocumentsReply>",
       {"NOTE:5:note", "::the carrier answered ERROR without a notification saying why"},
       {}},
      {"ground: nothing at all, the close may have run",
       "<GroundCloseDocumentsReply xmlns=\"" + ns + "\"><Other/></GroundCloseDocumentsReply>",
       {"::the carrier answered nothing" + std::string(transport::kMayHaveActed)},
       {}},
      {"smart post: a refusal without notification names its severity",
       "<SmartPostCloseReply xmlns=\"" + ns + "\"><HighestSeverity>FAILURE</HighestSeverity></SmartPostCloseReply>",
       {"::the carrier answered FAILURE without a notification saying why"},
       {}},
      {"smart post: a refusal with a warning only names its severity",
       "<SmartPostCloseReply xmlns=\"" + ns + "\"><HighestSeverity>FAILURE</HighestSeverity><Notifications>"
       "<Severity>WARNING</Severity><Code>4</Code><Message>late</Message></Notifications></SmartPostCloseReply>",
       {"WARNING:4:late", "::the carrier answered FAILURE without a notification saying why"},
       {}},
      {"smart post: SUCCESS is an entry",
       "<SmartPostCloseReply xmlns=\"" + ns +
           "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000"
           "</Code><Message>Success </Message></Notifications></SmartPostCloseReply>",
       {"SUCCESS:0000:Success"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wraps the reply in a SOAP envelope and takes it out again, so that Decode gets a node from
    // inside a parsed body, as with the pickup replies below.
    const xml::Node root = BodyContent(Envelope(c.content));
    std::string error;
    shipping::CreateManifestResponse out;
    // The name of the root element picks the decoder, so a case needs no field for its kind.
    // Anything that is not a smart post reply is taken as a ground reply.
    if (root.LocalName() == "SmartPostCloseReply") {
      auto r = closer::SmartPostCloseReply::Decode(root, &error);
      // Must come before the dereference below, because reading an empty optional is undefined
      // behaviour. The decoder's error text is printed to tell why it failed.
      ASSERT_TRUE(r.has_value()) << error;
      out = closer::MapSmartPostCloseReply(*r);
    } else {
      auto r = closer::GroundCloseDocumentsReply::Decode(root, &error);
      ASSERT_TRUE(r.has_value()) << error;
      out = closer::MapGroundCloseReply(*r);
    }
    // An ASSERT, not an EXPECT, because the loop below indexes out.Errors by the expected count
    // and would read past the end of a shorter list.
    ASSERT_EQ(out.Errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(out.Errors[i].Type + ":" + out.Errors[i].Code + ":" + out.Errors[i].Description, c.errors[i]);
    // The same guard for the documents. An expected list that is empty is a check too: a refusal
    // must not return any document.
    ASSERT_EQ(out.Documents.size(), c.documents.size());
    for (size_t i = 0; i < c.documents.size(); ++i)
      EXPECT_EQ(out.Documents[i].Code + ":" + out.Documents[i].Type + ":" + out.Documents[i].Media, c.documents[i]);
  }
  // A fresh string, separate from the one inside the loop, so the text checked at the end can only
  // come from this failed Decode.
  std::string error;
  // The element name is right but the namespace ends in v2, where the close requests use v5. The
  // decoder must refuse it, not read it as an empty reply.
  EXPECT_FALSE(closer::SmartPostCloseReply::Decode(
                   BodyContent(Envelope("<SmartPostCloseReply xmlns=\"http://fedex.com/ws/close/v2\"/>")), &error)
                   .has_value());
  EXPECT_FALSE(error.empty());
}

// Covers the two conversions by themselves. The Defaults test then shows them at work inside
// ApplyPickupDefaults.
TEST(FedexPickup, ReadyAndCloseTimes) {
  // A Saturday with a fraction of a second. It shows two rules at once: with no date given the
  // pickup moves to Monday, June 3, at the same clock time and offset, and the .75 is dropped.
  const helpers::ZonedTime saturday = At("2024-06-01T09:30:15.75-04:00");
  // A working day, which stays as it is when no date is given.
  const helpers::ZonedTime tuesday = At("2024-06-04T09:30:15-04:00");
  struct Ready {
    const char* date;
    const char* ready;
    helpers::ZonedTime now;
    const char* want;
  };
  // Date and time are joined only when both are valid: "20161212" with "0800" gives
  // 2016-12-12T08:00:00Z, with Z and not the offset of now. If the time is empty or has hour 25,
  // or the date has month 13 or dashes, the date text comes back as it was given. An empty date
  // uses now, and the ready time is then ignored: "0800" on the Saturday still gives 09:30:15.
  for (const Ready& c :
       {Ready{"20161212", "0800", tuesday, "2016-12-12T08:00:00Z"}, Ready{"20161212", "", tuesday, "20161212"},
        Ready{"20161212", "2500", tuesday, "20161212"}, Ready{"20161332", "0800", tuesday, "20161332"},
        Ready{"2016-12-12", "0800", tuesday, "2016-12-12"}, Ready{"", "0800", saturday, "2024-06-03T09:30:15-04:00"},
        Ready{"", "", tuesday, "2024-06-04T09:30:15-04:00"}}) {
    EXPECT_EQ(pickup::ReadyTimestamp(c.date, c.ready, c.now), c.want) << c.date << " " << c.ready;
  }
  struct Close {
    const char* in;
    const char* want;
  };
  // Four digits that form a valid time get colons and seconds, so "0905" becomes "09:05:00". An
  // empty text means 17:00:00. Other text passes through unchanged: "16:00" already has a colon,
  // and "2460" has no valid hour or minute.
  for (const Close& c : {Close{"", "17:00:00"}, Close{"1600", "16:00:00"}, Close{"0905", "09:05:00"},
                         Close{"16:00", "16:00"}, Close{"2460", "2460"}, Close{"late", "late"}}) {
    EXPECT_EQ(pickup::CompanyCloseTime(c.in), c.want) << c.in;
  }
}

// Checks which fields ApplyPickupDefaults fills or corrects in place, and which given values it
// must leave alone.
TEST(FedexPickup, Defaults) {
  // Values below the minimum count as missing: weight 0.4 is raised to 1 and package count 0
  // becomes 1. The date and ready time are given, so the time passed in below has no effect on the
  // result.
  auto p = ParamsFrom(R"({"weight":0.4,"package_count":0,"pickup_date":"20161212","ready_time":"0800"})");
  pickup::ApplyPickupDefaults(p, At("2024-06-04T09:30:15-04:00"));
  EXPECT_EQ(p.PackageCount, 1);
  EXPECT_EQ(p.PickupPackageLocation, "NONE");
  EXPECT_DOUBLE_EQ(p.Weight, 1);
  // The joined timestamp replaces the plain date in the same field, so after the defaults
  // PickupDate holds the ready time as well.
  EXPECT_EQ(p.PickupDate, "2016-12-12T08:00:00Z");
  EXPECT_EQ(p.CloseTime, "17:00:00");
  // Stays empty because no freight account is given. The second half of the test has one and gets
  // PALLET.
  EXPECT_EQ(p.PackagingType, "");

  // Each given value is already acceptable and must come back unchanged. Only the packaging type
  // is filled, as a result of the freight account number.
  auto f =
      ParamsFrom(R"({"weight":12,"package_count":3,"pickup_package_location":"REAR","freight_account_number":"F"})");
  pickup::ApplyPickupDefaults(f, At("2024-06-04T09:30:15-04:00"));
  EXPECT_EQ(f.PackageCount, 3);
  EXPECT_EQ(f.PickupPackageLocation, "REAR");
  EXPECT_DOUBLE_EQ(f.Weight, 12);
  EXPECT_EQ(f.PackagingType, "PALLET");
}

// The caller hands the transaction id to the builder, which lets a test use a fixed one and
// compare whole texts. It goes into CustomerTransactionId unchanged.
constexpr const char* kTxn = "Zolverastone-abcdefghijklmnopqrs";

// Takes a ground pickup from JSON parameters through the defaults to the complete request text.
TEST(FedexPickup, GoldenGroundRequest) {
  // No pickup_addr2 is given, yet the golden text has a second, empty StreetLines element. No
  // freight account is given either, which leads to FEDEX_GROUND with the normal account number,
  // carrier FDXG and no FreightPickupDetail.
  auto p = ParamsFrom(std::string("{") + kCredentials +
                      R"(,"pickup_contact_name":"Ann","pickup_company_name":"Acme","pickup_phone":"555",)"
                      R"("pickup_addr1":"1 Dock","pickup_city":"Memphis","pickup_state":"TN","pickup_code":"38118",)"
                      R"("pickup_country":"US","pickup_residential":true,"weight":0.4,"weight_unit":"LB",)"
                      R"("pickup_date":"20161212","ready_time":"0800","close_time":"1600"})");
  // Needed before the build. The golden text holds the results of this step: PackageCount 1,
  // PackageLocation NONE, weight 1 from 0.4, the joined ready timestamp, and 16:00:00 from "1600".
  pickup::ApplyPickupDefaults(p, At("2024-06-04T09:30:15-04:00"));
  EXPECT_EQ(pickup::BuildCreatePickupRequest(p, kTxn).Compact(),
            std::string("<CreatePickupRequest xmlns=\"http://fedex.com/ws/pickup/v13\">") + kHeader +
                "<Localization><LanguageCode>EN</LanguageCode><LocaleCode>us</LocaleCode></Localization>"
                "</ClientDetail><TransactionDetail><CustomerTransactionId>Zolverastone-abcdefghijklmnopqrs"
                "</CustomerTransactionId></TransactionDetail><Version><ServiceId>disp</ServiceId><Major>13</Major>"
                "<Intermediate>0</Intermediate><Minor>0</Minor></Version><AssociatedAccountNumber><Type>FEDEX_GROUND"
                "</Type><AccountNumber>510087</AccountNumber></AssociatedAccountNumber><OriginDetail><PickupLocation>"
                "<Contact><PersonName>Ann</PersonName><CompanyName>Acme</CompanyName><PhoneNumber>555</PhoneNumber>"
                "</Contact><Address><StreetLines>1 Dock</StreetLines><StreetLines></StreetLines><City>Memphis</City>"
                "<StateOrProvinceCode>TN</StateOrProvinceCode><PostalCode>38118</PostalCode><CountryCode>US"
                "</CountryCode><Residential>true</Residential></Address></PickupLocation><PackageLocation>NONE"
                "</PackageLocation><ReadyTimestamp>2016-12-12T08:00:00Z</ReadyTimestamp><CompanyCloseTime>16:00:00"
                "</CompanyCloseTime></OriginDetail><PackageCount>1</PackageCount><TotalWeight><Units>LB</Units>"
                "<Value>1</Value></TotalWeight><CarrierCode>FDXG</CarrierCode></CreatePickupRequest>");
}

// Looks for the parts that a freight account and debug mode add to the pickup request, then turns
// debug mode off and checks that its parts are gone.
TEST(FedexPickup, FreightAndTestRequests) {
  // The three packages differ on purpose: the first has pieces and packaging, the second has
  // neither, and the third has pieces only. No pickup date is given, so the ready timestamp is the
  // time passed to the defaults, a Tuesday that needs no move.
  auto p = ParamsFrom(
      R"({"account_number":"A1","freight_account_number":"F-9","debug_mode":true,"service":"FEDEX_FREIGHT_PRIORITY",)"
      R"("pickup_contact_name":"Ann","to_addr1":"9 Yard","to_city":"Reno","to_country":"US","weight":300,)"
      R"("weight_unit":"LB","packages":[{"weight":100,"pieces":2,"packaging_type":"SKID"},{"weight":100},)"
      R"({"weight":100,"pieces":1}]})");
  pickup::ApplyPickupDefaults(p, At("2024-06-04T09:30:15-04:00"));
  const std::string got = pickup::BuildCreatePickupRequest(p, kTxn).Compact();
  test2::Root(got);
  // The search works on fragments, so the order is checked only within each one. Package one
  // yields SKID, Pieces 2 and TotalHandlingUnits 2. Package two falls back to PALLET, and its
  // Packaging is followed directly by Weight, so both counts are left out, not sent as zero. State
  // and postal code are omitted when empty, but the empty second street line stays. PackageCount 1
  // is the default for a count that was not given, not the number of packages.
  const std::vector<std::string> has = {
      "<ClientDetail><AccountNumber>A1</AccountNumber>",
      "<AssociatedAccountNumber><Type>FEDEX_FREIGHT</Type><AccountNumber>F-9</AccountNumber></AssociatedAccountNumber>",
      "<ReadyTimestamp>2024-06-04T09:30:15-04:00</ReadyTimestamp><CompanyCloseTime>17:00:00</CompanyCloseTime>"
      "</OriginDetail><FreightPickupDetail><ApprovedBy><PersonName>Ann</PersonName></ApprovedBy><Payment>SENDER"
      "</Payment><Role>SHIPPER</Role><SubmittedBy><PersonName>Ann</PersonName></SubmittedBy><LineItems><Service>"
      "FEDEX_FREIGHT_PRIORITY</Service><SequenceNumber>1</SequenceNumber><Destination><StreetLines>9 Yard"
      "</StreetLines><StreetLines></StreetLines><City>Reno</City><CountryCode>US</CountryCode></Destination>"
      "<Packaging>SKID</Packaging><Pieces>2</Pieces><Weight><Units>LB</Units><Value>100</Value></Weight>"
      "<TotalHandlingUnits>2</TotalHandlingUnits></LineItems>",
      "<SequenceNumber>2</SequenceNumber><Destination>",
      "<Packaging>PALLET</Packaging><Weight><Units>LB</Units><Value>100</Value></Weight></LineItems>",
      "<SequenceNumber>3</SequenceNumber>",
      "</FreightPickupDetail><PackageCount>1</PackageCount><TotalWeight><Units>LB</Units><Value>300</Value>"
      "</TotalWeight><CarrierCode>FXFR</CarrierCode><Remarks>**This is a TEST** Do not send a driver!!</Remarks>"
      "<CommodityDescription>**This is a TEST** Do not send a driver!!</CommodityDescription></CreatePickupRequest>"};
  // Prints the missing fragment and the whole request, since the fragment alone would not show
  // what was sent in its place.
  for (const std::string& h : has) EXPECT_NE(got.find(h), std::string::npos) << h << "\n---\n" << got;
  // Pins the length of the remark, so a change to its text is noticed here as well as in the
  // golden fragment.
  EXPECT_EQ(std::string(pickup::kTestRemark).size(), 41u);

  // The same parameters are built again with only this flag changed, so any difference comes from
  // debug mode. The searches use the bare element names, so even an empty element would fail: a
  // live request must not carry them at all.
  p.DebugMode = false;
  const std::string live = pickup::BuildCreatePickupRequest(p, kTxn).Compact();
  EXPECT_EQ(live.find("Remarks"), std::string::npos);
  EXPECT_EQ(live.find("CommodityDescription"), std::string::npos);
}

// A cancel needs no defaults before the build. The freight account number does not change the
// carrier here: the code is FDXG, where the freight pickup above has FXFR. The blank inside the
// pickup id must be kept.
TEST(FedexPickup, CancelRequest) {
  const auto p = ParamsFrom(std::string("{") + kCredentials + R"(,"pickup_id":"PU 42","freight_account_number":"F"})");
  EXPECT_EQ(pickup::BuildCancelPickupRequest(p, kTxn).Compact(),
            std::string("<CancelPickupRequest xmlns=\"http://fedex.com/ws/pickup/v13\">") + kHeader +
                "<Localization><LanguageCode>EN</LanguageCode><LocaleCode>us</LocaleCode></Localization>"
                "</ClientDetail><TransactionDetail><CustomerTransactionId>Zolverastone-abcdefghijklmnopqrs"
                "</CustomerTransactionId></TransactionDetail><Version><ServiceId>disp</ServiceId><Major>13</Major>"
                "<Intermediate>0</Intermediate><Minor>0</Minor></Version><CarrierCode>FDXG</CarrierCode>"
                "<PickupConfirmationNumber>PU 42</PickupConfirmationNumber></CancelPickupRequest>");
}

// Covers the cancel replies first and the create replies after them. Both answer the same
// question: did the carrier do it, refuse it, or leave it unknown?
TEST(FedexPickup, Replies) {
  std::string error;
  auto cancel =
      pickup::CancelPickupReply::Decode(BodyContent(test2::PickupFixture("pickup_cancel_success.xml")), &error);
  ASSERT_TRUE(cancel.has_value()) << error;
  auto canceled = pickup::MapCancelPickupReply(*cancel);
  EXPECT_TRUE(canceled.Canceled);
  // Asks whether the list is present, not whether it is empty: a plain success must leave Errors
  // out altogether.
  EXPECT_FALSE(canceled.Errors.present());
  // The file of the same name read through test2::Fixture must fail to decode, so Decode does not
  // accept just any cancel reply.
  EXPECT_FALSE(
      pickup::CancelPickupReply::Decode(BodyContent(test2::Fixture("pickup_cancel_success.xml")), &error).has_value());

  const std::string ns = test2::kPickupNS;
  // A std::string copy, so that the expected texts can be formed with literal + may.
  const std::string may(transport::kMayHaveActed);
  struct Case {
    std::string content;
    bool canceled;
    std::vector<std::string> errors;
  };
  // Canceled is true only when the highest severity, without its outer blanks, is SUCCESS, NOTE or
  // WARNING and no notification refuses. Entries with the may-have-acted ending belong to replies
  // that neither confirm nor refuse. A SUCCESS notification alone does not confirm, as the last
  // case but one shows.
  const Case cancels[] = {
      {"<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>9"
       "</Code><Message>Pickup already cancelled </Message></Notifications>",
       false,
       {"ERROR:9:Pickup already cancelled"}},
      {"<HighestSeverity>WARNING</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>1</Code><Message>"
       "late</Message></Notifications>",
       true,
       {"WARNING:1:late"}},
      {"<HighestSeverity>FAILURE</HighestSeverity>",
       false,
       {"::the carrier answered FAILURE without a notification saying why"}},
      {"<HighestSeverity>SUCCESS</HighestSeverity>", true, {}},
      {"<HighestSeverity> NOTE </HighestSeverity>", true, {}},
      // A refusing severity with only a warning: not canceled, and said.
      {"<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>1</Code><Message>"
       "late</Message></Notifications>",
       false,
       {"WARNING:1:late", "::the carrier answered ERROR without a notification saying why"}},
      // A refusing notification wins over the highest severity.
      {"<HighestSeverity>NOTE</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3</Code><Message>no"
       "</Message></Notifications>",
       false,
       {"ERROR:3:no"}},
      // Only a severity that says so cancels; one that confirms nothing
      // leaves the cancellation unknown.
      {"<HighestSeverity>PENDING</HighestSeverity>",
       false,
       {"::the cancellation was not confirmed (severity PENDING)" + may}},
      {"<Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>ok</Message></Notifications>",
       false,
       {"::the cancellation was not confirmed (no severity)" + may}},
      {"", false, {"::the carrier answered nothing" + may}},
  };
  for (const Case& c : cancels) {
    SCOPED_TRACE(c.content);
    // Even the case with no content decodes, because the root element is there. It is the mapper
    // that has to deal with the missing parts.
    auto r = pickup::CancelPickupReply::Decode(
        BodyContent(Envelope("<CancelPickupReply xmlns=\"" + ns + "\">" + c.content + "</CancelPickupReply>")), &error);
    ASSERT_TRUE(r.has_value()) << error;
    auto out = pickup::MapCancelPickupReply(*r);
    EXPECT_EQ(out.Canceled, c.canceled);
    // Guards the indexing below, as in the close replies. An unexpected extra entry fails here
    // too.
    ASSERT_EQ(out.Errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(out.Errors[i].Type + ":" + out.Errors[i].Code + ":" + out.Errors[i].Description, c.errors[i]);
  }

  // Two notifications and a padded confirmation number in one reply: the NOTE is kept with its
  // message trimmed, the SUCCESS gives no entry, and " 20 " becomes "20".
  auto created = pickup::CreatePickupReply::Decode(
      BodyContent(Envelope("<CreatePickupReply xmlns=\"" + ns +
                           "\"><HighestSeverity>NOTE</HighestSeverity><Notifications><Severity>NOTE</Severity><Code>"
                           "2</Code><Message>Pickup booked </Message></Notifications><Notifications><Severity>SUCCESS"
                           "</Severity><Code>0000</Code><Message>Success</Message></Notifications>"
                           "<PickupConfirmationNumber> 20 </PickupConfirmationNumber><Location>NQAA</Location>"
                           "</CreatePickupReply>")),
      &error);
  ASSERT_TRUE(created.has_value()) << error;
  auto booked = pickup::MapCreatePickupReply(*created);
  EXPECT_EQ(booked.PickupId, "20");
  // Stops the test before Errors[0] is read from an empty list.
  ASSERT_EQ(booked.Errors.size(), 1u);
  EXPECT_EQ(booked.Errors[0].Type, "NOTE");
  EXPECT_EQ(booked.Errors[0].Description, "Pickup booked");

  // No confirmation number: a refusal says why itself; anything else says
  // the pickup may be booked.
  struct Create {
    std::string content;
    std::vector<std::string> errors;
  };
  // A number of blanks only counts as missing. SUCCESS and WARNING replies then get the
  // may-be-booked entry, the warning after the carrier's own text. ERROR with a reason keeps just
  // that reason, and a refusal without an ERROR or FAILURE notification gets the added text that
  // names its severity.
  const Create creates[] = {
      {"<HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000</Code>"
       "<Message>Success</Message></Notifications>",
       {"::the answer holds no pickup confirmation number" + may}},
      {"<HighestSeverity>SUCCESS</HighestSeverity><PickupConfirmationNumber>  </PickupConfirmationNumber>",
       {"::the answer holds no pickup confirmation number" + may}},
      {"<HighestSeverity>WARNING</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>5</Code>"
       "<Message>late</Message></Notifications>",
       {"WARNING:5:late", "::the answer holds no pickup confirmation number" + may}},
      {"<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>7</Code>"
       "<Message>Invalid date</Message></Notifications>",
       {"ERROR:7:Invalid date"}},
      {"<HighestSeverity>ERROR</HighestSeverity>", {"::the carrier answered ERROR without a notification saying why"}},
      {"<HighestSeverity>FAILURE</HighestSeverity><Notifications><Severity>NOTE</Severity><Code>2</Code>"
       "<Message>note</Message></Notifications>",
       {"NOTE:2:note", "::the carrier answered FAILURE without a notification saying why"}},
      {"", {"::the carrier answered nothing" + may}},
  };
  for (const Create& c : creates) {
    SCOPED_TRACE(c.content);
    auto r = pickup::CreatePickupReply::Decode(
        BodyContent(Envelope("<CreatePickupReply xmlns=\"" + ns + "\">" + c.content + "</CreatePickupReply>")), &error);
    ASSERT_TRUE(r.has_value()) << error;
    auto out = pickup::MapCreatePickupReply(*r);
    // None of these replies holds a usable number, so the id must stay empty in every case.
    EXPECT_EQ(out.PickupId, "");
    // Joins the entries into strings first, so that one comparison covers their count, order and
    // text without indexing, and a failure prints both lists.
    std::vector<std::string> got;
    for (const auto& e : out.Errors) got.push_back(e.Type + ":" + e.Code + ":" + e.Description);
    EXPECT_EQ(got, c.errors);
  }
}

}  // namespace
}  // namespace zv::fedex
