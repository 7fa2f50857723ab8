// ProcessShipmentReply and ShipmentReply: the recorded answers and small
// answers after the schema, mapped into the Shipment record pass by pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fedex/service/ship/ship.h"
#include "tests/fedex2/fedex2_test_util.h"

namespace zv::fedex {
namespace {

using test2::BodyContent;
using test2::Envelope;

// Passes the first Body element to the reply decoder and gives nullopt when it refuses. Text that
// is not XML also records a failure in BodyContent, and the decoder then gets an empty node.
std::optional<ship::ProcessShipmentReply> Decode(const std::string& envelope, std::string* error = nullptr) {
  // A local string gives the decoder a valid place for its message even when the caller passes no
  // pointer. Copying it out on each call replaces what a reused string held from an earlier
  // decode.
  std::string e;
  auto r = ship::ProcessShipmentReply::Decode(BodyContent(envelope), &e);
  if (error) *error = e;
  return r;
}

// Sets the ship v17 namespace as the default one, so the unprefixed elements in inner inherit it.
// The text goes in unescaped and must already be well-formed XML.
std::string Reply(const std::string& inner) {
  return Envelope(std::string("<ProcessShipmentReply xmlns=\"") + test2::kShipNS + "\">" + inner +
                  "</ProcessShipmentReply>");
}

// Builds one package detail with a single tracking number and a one-part PNG label. The fixed PNG
// is what lets Cases expect image/png for these packages. Package documents go into extra, which
// lands after the Label.
std::string Package(const std::string& tracking, const std::string& image, const std::string& extra = "") {
  return "<CompletedPackageDetails><TrackingIds><TrackingIdType>FEDEX</TrackingIdType><TrackingNumber>" + tracking +
         "</TrackingNumber></TrackingIds><Label><Type>OUTBOUND_LABEL</Type><ImageType>PNG</ImageType><Parts>"
         "<DocumentPartSequenceNumber>1</DocumentPartSequenceNumber><Image>" +
         image + "</Image></Parts></Label>" + extra + "</CompletedPackageDetails>";
}

TEST(FedexShipAnswer, RecordedSuccess) {
  // ShipFixture rewrites the recorded v26 namespace to v17. Without that step the decoder refuses
  // the answer, as the next test shows.
  auto reply = Decode(test2::ShipFixture("ship_success.xml"));
  // Stops the test here on a refused answer, because the lines below dereference the optional.
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->HighestSeverity, "SUCCESS");
  shipping::Shipment s;
  std::string master;
  // Apply writes into both s and master by reference. The master number travels beside the
  // shipment because a later pass can change it while the shipment's own tracking number stays.
  ship::ApplyProcessShipmentReply(*reply, s, master);
  EXPECT_FALSE(s.Errors.present());  // the one SUCCESS notification is no entry
  EXPECT_EQ(master, "794604790138");
  // The shipment started blank, so its tracking number and its id both take the number of this
  // answer. With a single package that is also the package's number.
  EXPECT_EQ(s.TrackingNumber, "794604790138");
  EXPECT_EQ(s.ShipmentId, "794604790138");
  EXPECT_DOUBLE_EQ(s.Charges, 323.23);
  EXPECT_DOUBLE_EQ(s.BillingWeight, 11.5);
  // The size is asserted before Packages[0] is read, so a missing package fails the test instead
  // of reading past the end.
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].TrackingNumber, "794604790138");
  EXPECT_EQ(s.Packages[0].LabelFormat, "application/pdf");
  // rfind with position 0 tests for a prefix: it can match only at the start and gives 0 when it
  // does. The label text is compared without decoding it.
  EXPECT_EQ(s.Packages[0].Label.rfind("JVBERi0xLjQK", 0), 0u);  // "%PDF-1.4", base64 as received
  // Package documents and shipment documents are separate lists. The invoice belongs to the
  // shipment, so the package's list stays absent.
  EXPECT_FALSE(s.Packages[0].Documents.present());
  ASSERT_EQ(s.Documents.size(), 1u);
  EXPECT_EQ(s.Documents[0].Code, "COMMERCIAL_INVOICE");
  EXPECT_EQ(s.Documents[0].Type, "application/pdf");
  // A lower bound in place of the full text: it shows that the media came through at length
  // without pinning the recording's exact size.
  EXPECT_GT(s.Documents[0].Media.size(), 1000u);
}

// Both the namespace and the element name must fit. The first message has to name the namespace
// that was received, the second the element that was wanted.
TEST(FedexShipAnswer, OtherVersionOrServiceIsRefused) {
  std::string error;
  // The same recording as in RecordedSuccess, but Fixture leaves the namespace as it is, so that
  // is the sole difference between accepted and refused.
  EXPECT_FALSE(Decode(test2::Fixture("ship_success.xml"), &error).has_value());  // ship v26 as recorded
  EXPECT_NE(error.find("http://fedex.com/ws/ship/v26"), std::string::npos) << error;
  // error is used again here. Decode overwrites it, so the message of the refusal above cannot
  // satisfy the check that follows.
  EXPECT_FALSE(Decode(Envelope("<RateReply xmlns=\"http://fedex.com/ws/rate/v18\"/>"), &error).has_value());
  EXPECT_NE(error.find("ProcessShipmentReply"), std::string::npos) << error;
}

// One answer applied to a shipment that may already hold earlier passes.
struct Case {
  const char* name;
  // A whole envelope, or "" to skip decoding and apply a default-built reply.
  std::string answer;
  std::string master_before;
  // Put into both TrackingNumber and ShipmentId before the answer is applied; "" stands for a
  // first pass.
  std::string tracking_before;
  // Expected after:
  std::string master;
  // Expected in both TrackingNumber and ShipmentId. It can differ from master: after 111 was
  // booked, a pass that books 222 moves the master to 222 and leaves this at 111.
  std::string tracking;
  // In the order of the answer. Either side may be empty: "=YQ==" is a label without a number,
  // "123=" a number without a label.
  std::vector<std::string> packages;   // "tracking=label"
  std::vector<std::string> documents;  // codes
  // A leading "::" turns the rest into a substring to find in the entry; without it the entry must
  // match exactly. The number of entries and their order count in both forms.
  std::vector<std::string> errors;     // "type:code:description"
  double charges = 0;
  // Read independently of the charge: the row with blank amounts still expects a weight of 7
  // beside a charge of 0.
  double billing_weight = 0;
  // Whether the answer rates the shipment with a charge that read (nullopt:
  // no rate detail).
  std::optional<bool> rated = std::nullopt;
};

// Each row applies one answer to a shipment in a given state. On a blank shipment the first
// package gives the tracking number and the last one the master, so 555 and 556 end as tracking
// 555 and master 556. A MasterTrackingId with a number overrides both.
TEST(FedexShipAnswer, Cases) {
  // Two rate details with different charges show which one counts: the first, 12.5. Taking the
  // last would give 99, and adding them 111.5.
  const std::string rate =
      "<ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Units>LB</Units><Value>7</Value>"
      "</TotalBillingWeight><TotalNetFedExCharge><Currency>USD</Currency><Amount>12.5</Amount>"
      "</TotalNetFedExCharge></ShipmentRateDetails><ShipmentRateDetails><TotalNetFedExCharge><Amount>99</Amount>"
      "</TotalNetFedExCharge></ShipmentRateDetails></ShipmentRating>";
  // Rows are filled by position, so a new field of Case belongs at the end, with a default. A row
  // that leaves out rated expects nullopt. Package numbers in error texts count the details of the
  // answer, empty ones included: 668 is the fourth package kept but is reported as package 5,
  // because the empty fourth detail still counts.
  const std::vector<Case> cases = {
      {"a package without master id: its number becomes the master",
       Reply("<CompletedShipmentDetail>" + rate + Package("111", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "111",
       "111",
       {"111=aW1n"},
       {},
       {},
       12.5,
       7,
       true},
      {"a later pass keeps the first tracking number",
       Reply("<CompletedShipmentDetail>" + Package("222", "aW1n") + "</CompletedShipmentDetail>"),
       "111",
       "111",
       "222",
       "111",
       {"222=aW1n"},
       {},
       {},
       0,
       0},
      {"the master id replaces what the packages set",
       Reply("<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>999</TrackingNumber></MasterTrackingId>" +
             Package("333", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "999",
       "999",
       {"333=aW1n"},
       {},
       {},
       0,
       0},
      {"a master id without a number keeps the numbers known",
       Reply("<CompletedShipmentDetail><MasterTrackingId><TrackingIdType>FEDEX</TrackingIdType></MasterTrackingId>" +
             Package("444", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "444",
       "444",
       {"444=aW1n"},
       {},
       {},
       0,
       0},
      {"two packages in one answer: the last becomes the master",
       Reply("<CompletedShipmentDetail>" + Package("555", "YQ==") + Package("556", "Yg==") +
             "</CompletedShipmentDetail>"),
       "",
       "",
       "556",
       "555",
       {"555=YQ==", "556=Yg=="},
       {},
       {},
       0,
       0},
      {"a package without a label keeps its number and becomes the master",
       Reply("<CompletedShipmentDetail><CompletedPackageDetails><TrackingIds><TrackingNumber>123</TrackingNumber>"
             "</TrackingIds></CompletedPackageDetails></CompletedShipmentDetail>"),
       "",
       "",
       "123",
       "123",
       {"123="},
       {},
       {"::the carrier sent no label for package 1"},
       0,
       0},
      {"every booked package is kept and says what it lacks; an empty detail is passed over",
       Reply("<CompletedShipmentDetail><CompletedPackageDetails><Label><Parts><Image>YQ==</Image></Parts></Label>"
             "</CompletedPackageDetails><CompletedPackageDetails><TrackingIds><TrackingNumber>666</TrackingNumber>"
             "</TrackingIds><Label><Type>OUTBOUND_LABEL</Type></Label></CompletedPackageDetails>"
             "<CompletedPackageDetails><TrackingIds><TrackingNumber>667</TrackingNumber></TrackingIds>"
             "</CompletedPackageDetails><CompletedPackageDetails><TrackingIds><TrackingIdType>FEDEX</TrackingIdType>"
             "</TrackingIds></CompletedPackageDetails><CompletedPackageDetails><TrackingIds><TrackingNumber>668"
             "</TrackingNumber></TrackingIds><Label><ImageType>PNG</ImageType><Parts><Image></Image></Parts></Label>"
             "</CompletedPackageDetails></CompletedShipmentDetail>"),
       "M",
       "T",
       "668",
       "T",
       {"=YQ==", "666=", "667=", "668="},
       {},
       {"::the carrier sent no tracking number for package 1", "::the carrier sent no label for package 2",
        "::the carrier sent no label for package 3", "::the carrier sent no label for package 5"},
       0,
       0},
      {"documents with parts; associated shipment labels",
       Reply("<CompletedShipmentDetail><ShipmentDocuments><Type>COMMERCIAL_INVOICE</Type><ImageType>PDF</ImageType>"
             "<Parts><Image>cGRm</Image></Parts></ShipmentDocuments><ShipmentDocuments><Type>EMPTY</Type>"
             "</ShipmentDocuments><AssociatedShipments><Label><Type>COD_RETURN_LABEL</Type><ImageType>ZPLII"
             "</ImageType><Parts><Image>enBs</Image></Parts></Label></AssociatedShipments><AssociatedShipments>"
             "<Label><Type>NOPARTS</Type></Label></AssociatedShipments><AssociatedShipments/>" +
             Package("777", "aW1n",
                     "<PackageDocuments><Type>AUXILIARY_LABEL</Type><ImageType>PNG</ImageType><Parts><Image>YXV4"
                     "</Image></Parts></PackageDocuments><PackageDocuments><Type>NONE</Type></PackageDocuments>") +
             "</CompletedShipmentDetail>"),
       "",
       "",
       "777",
       "777",
       {"777=aW1n"},
       {"COMMERCIAL_INVOICE", "COD_RETURN_LABEL"},
       {},
       0,
       0},
      {"a label with a warning: the package and one entry",
       Reply("<HighestSeverity>WARNING</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>7034"
             "</Code><Message>  Address changed. \n</Message></Notifications><Notifications><Severity>SUCCESS"
             "</Severity><Code>0000</Code><Message>Success</Message></Notifications><CompletedShipmentDetail>" +
             Package("888", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "888",
       "888",
       {"888=aW1n"},
       {},
       {"WARNING:7034:Address changed."},
       0,
       0},
      {"only an error notification: no package, the master stays",
       Reply("<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3058</Code>"
             "<Message>Recipient Postal code or routing code is required</Message></Notifications>"),
       "111",
       "111",
       "111",
       "111",
       {},
       {},
       {"ERROR:3058:Recipient Postal code or routing code is required"},
       0,
       0},
      {"an unreadable charge is read as 0 and the label kept",
       Reply("<CompletedShipmentDetail><ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Value>1,5</Value>"
             "</TotalBillingWeight><TotalNetFedExCharge><Amount>12,50</Amount></TotalNetFedExCharge>"
             "</ShipmentRateDetails></ShipmentRating>" +
             Package("999", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "999",
       "999",
       {"999=aW1n"},
       {},
       {"::12,50", "::1,5"},
       0,
       0,
       false},
      {"a charge that is not finite is unreadable like any other, the label kept",
       Reply("<CompletedShipmentDetail><ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Value>inf</Value>"
             "</TotalBillingWeight><TotalNetFedExCharge><Amount>NaN</Amount></TotalNetFedExCharge>"
             "</ShipmentRateDetails><ShipmentRateDetails><TotalNetFedExCharge><Amount>-Infinity</Amount>"
             "</TotalNetFedExCharge></ShipmentRateDetails></ShipmentRating>" +
             Package("990", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "990",
       "990",
       {"990=aW1n"},
       {},
       {"::\"NaN\"", "::\"inf\"", "::\"-Infinity\""},
       0,
       0,
       false},
      {"an empty or blank charge is no charge, not an unreadable number",
       Reply("<CompletedShipmentDetail><ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Value>7</Value>"
             "</TotalBillingWeight><TotalNetFedExCharge><Amount/></TotalNetFedExCharge></ShipmentRateDetails>"
             "<ShipmentRateDetails><TotalNetFedExCharge><Amount> </Amount></TotalNetFedExCharge>"
             "</ShipmentRateDetails></ShipmentRating>" +
             Package("991", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "991",
       "991",
       {"991=aW1n"},
       {},
       {},
       0,
       7,
       false},
      {"an empty answer changes nothing", "", "M", "T", "M", "T", {}, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    // The rows share the same check lines, so the name is what tells in a failure message which
    // row failed.
    SCOPED_TRACE(c.name);
    // Built anew for each row, so nothing carries over. Left untouched, it is the empty answer
    // that must change neither the numbers nor the lists.
    ship::ProcessShipmentReply reply;
    if (!c.answer.empty()) {
      std::string error;
      auto decoded = Decode(c.answer, &error);
      // An assertion that fails inside the loop leaves the whole test, so the rows after it do not
      // run.
      ASSERT_TRUE(decoded.has_value()) << error;
      reply = *decoded;
    }
    shipping::Shipment s;
    s.TrackingNumber = s.ShipmentId = c.tracking_before;
    // A copy, because Apply changes the master in place and the row is const.
    std::string master = c.master_before;
    ship::ApplyProcessShipmentReply(reply, s, master);
    EXPECT_EQ(master, c.master);
    EXPECT_EQ(s.TrackingNumber, c.tracking);
    EXPECT_EQ(s.ShipmentId, c.tracking);
    // Equal sizes are required before the loop indexes both lists with the same i.
    ASSERT_EQ(s.Packages.size(), c.packages.size());
    for (size_t i = 0; i < c.packages.size(); ++i) {
      EXPECT_EQ(s.Packages[i].TrackingNumber + "=" + s.Packages[i].Label, c.packages[i]);
      // A package without a label must have no format, even where the answer named one: 668 says
      // PNG but its image is empty. The one labelled package without a tracking number also has no
      // ImageType, so it expects the converter's result for an empty type. A new row with an
      // unnumbered package that does name its type would need a branch of its own.
      if (s.Packages[i].Label.empty())
        EXPECT_EQ(s.Packages[i].LabelFormat, "");
      else if (s.Packages[i].TrackingNumber.empty())
        EXPECT_EQ(s.Packages[i].LabelFormat, helpers::ConvertLabelTypeToMIME(""));
      else
        EXPECT_EQ(s.Packages[i].LabelFormat, "image/png");
    }
    // Entries without parts, EMPTY and NOPARTS, are dropped, and the labels of associated
    // shipments follow the shipment's documents. Codes alone are compared here;
    // DocumentsAndMediaTypes checks type and media.
    ASSERT_EQ(s.Documents.size(), c.documents.size());
    for (size_t i = 0; i < c.documents.size(); ++i) EXPECT_EQ(s.Documents[i].Code, c.documents[i]);
    ASSERT_EQ(s.Errors.size(), c.errors.size());
    // Unreadable numbers are reported charge first, then weight, within one rate detail before the
    // next. That is why "12,50" precedes "1,5" although the weight stands first in the XML.
    for (size_t i = 0; i < c.errors.size(); ++i) {
      const std::string want = c.errors[i];
      const std::string got = s.Errors[i].Type + ":" + s.Errors[i].Code + ":" + s.Errors[i].Description;
      // For example "::1,5" passes when "1,5" occurs anywhere in the joined entry, while
      // "WARNING:7034:Address changed." must be equal, which also proves that the message was
      // trimmed.
      if (want.rfind("::", 0) == 0)
        EXPECT_NE(got.find(want.substr(2)), std::string::npos) << got;
      else
        EXPECT_EQ(got, want);
    }
    EXPECT_DOUBLE_EQ(s.Charges, c.charges);
    EXPECT_DOUBLE_EQ(s.BillingWeight, c.billing_weight);
    // Asked of the reply, since a charge of 0 in the shipment cannot tell the cases apart: nullopt
    // means no rate detail came, false that details came but no charge could be read from them,
    // and true that one was read.
    EXPECT_EQ(ship::RatedCharge(reply), c.rated);
  }
}

// Uses the three places a document can come from, with PDF and PNG mixed, so that a type or media
// taken from the wrong one shows up.
TEST(FedexShipAnswer, DocumentsAndMediaTypes) {
  auto reply = Decode(
      Reply("<CompletedShipmentDetail><ShipmentDocuments><Type>COMMERCIAL_INVOICE</Type><ImageType>PDF</ImageType>"
            "<Parts><Image>cGRm</Image></Parts></ShipmentDocuments><AssociatedShipments><Label><Type>COD_RETURN_LABEL"
            "</Type><ImageType>PNG</ImageType><Parts><Image>cG5n</Image></Parts><Parts><Image>second</Image></Parts>"
            "</Label></AssociatedShipments>" +
            Package("1", "aW1n",
                    "<PackageDocuments><Type>AUXILIARY_LABEL</Type><ImageType>PDF</ImageType><Parts><Image>YXV4</Image>"
                    "</Parts></PackageDocuments>") +
            "</CompletedShipmentDetail>"));
  ASSERT_TRUE(reply.has_value());
  shipping::Shipment s;
  std::string master;
  ship::ApplyProcessShipmentReply(*reply, s, master);
  // The invoice and the associated shipment's return label. The package's own document must not be
  // counted here.
  ASSERT_EQ(s.Documents.size(), 2u);
  EXPECT_EQ(s.Documents[0].Type, "application/pdf");
  EXPECT_EQ(s.Documents[0].Media, "cGRm");
  EXPECT_EQ(s.Documents[1].Type, "image/png");
  EXPECT_EQ(s.Documents[1].Media, "cG5n");  // the first part
  ASSERT_EQ(s.Packages.size(), 1u);
  // The auxiliary label stays with its package and keeps its own PDF type, although the package's
  // label is a PNG.
  ASSERT_EQ(s.Packages[0].Documents.size(), 1u);
  EXPECT_EQ(s.Packages[0].Documents[0].Code, "AUXILIARY_LABEL");
  EXPECT_EQ(s.Packages[0].Documents[0].Type, "application/pdf");
  EXPECT_EQ(s.Packages[0].Documents[0].Media, "YXV4");
}

// The entry depends on whether packages exist, not on whether they have numbers. The numbers are
// then listed in package order, leaving out blank ones.
TEST(FedexShipAnswer, BookedBeforeFailure) {
  shipping::Shipment s;
  // With no package kept there is nothing to tell about, so no entry is made.
  EXPECT_FALSE(ship::BookedBeforeFailure(s).has_value());
  // A package kept without a tracking number is not listed as an empty one.
  s.Packages.push_back({.TrackingNumber = ""});
  // One package without a number still makes an entry, and its text ends without a colon or a
  // list.
  auto e = ship::BookedBeforeFailure(s);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Description, "packages booked before the failure, labels kept in packages");
  s.Packages.push_back({.TrackingNumber = "111"});
  s.Packages.push_back({.TrackingNumber = ""});
  s.Packages.push_back({.TrackingNumber = "222"});
  // Of four packages now, the second and fourth have numbers. The list reads "111, 222", so a
  // blank between them must not leave an extra separator.
  e = ship::BookedBeforeFailure(s);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Description, "packages booked before the failure, labels kept in packages: 111, 222");
  EXPECT_EQ(e->Code, "");
}

// A pass whose answer neither books nor refuses leaves the package's fate
// unknown: its entry says the carrier may have acted.
TEST(FedexShipAnswer, UnconfirmedPasses) {
  // Held as a std::string so that the rows can append it to a literal with +.
  const std::string may(transport::kMayHaveActed);
  struct Row {
    const char* name;
    std::string answer;  // "" for an empty answer
    // The expected Description, or nullopt when the pass is settled: something was booked, or the
    // carrier refused and said why.
    std::optional<std::string> entry;
    // Decides whether a master tracking number alone counts as a booking: it does for freight and
    // not for parcels. Rows that leave it out are parcel rows. A freight answer with no number at
    // all is still unconfirmed.
    bool freight = false;
  } rows[] = {
      {"empty answer", "", "the carrier answered nothing for package 3" + may},
      {"a bare success", Reply("<HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity>"
                               "<Code>0000</Code><Message>Success</Message></Notifications>"),
       "the answer holds no booked package for package 3" + may},
      {"a warning and no package",
       Reply("<HighestSeverity>WARNING</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>1</Code>"
             "<Message>late</Message></Notifications><CompletedShipmentDetail/>"),
       "the answer holds no booked package for package 3" + may},
      {"a refusal without notification", Reply("<HighestSeverity>FAILURE</HighestSeverity>"),
       "the carrier answered FAILURE without a notification saying why"},
      {"a refusal with a warning only",
       Reply("<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>1</Code>"
             "<Message>late</Message></Notifications>"),
       "the carrier answered ERROR without a notification saying why"},
      {"a refusal with its reason",
       Reply("<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3058</Code>"
             "<Message>no</Message></Notifications>"),
       std::nullopt},
      {"a package with a label",
       Reply("<CompletedShipmentDetail>" + Package("1", "aW1n") + "</CompletedShipmentDetail>"),
       std::nullopt},
      {"a tracking number only",
       Reply("<CompletedShipmentDetail><CompletedPackageDetails><TrackingIds><TrackingNumber>2</TrackingNumber>"
             "</TrackingIds></CompletedPackageDetails></CompletedShipmentDetail>"),
       std::nullopt},
      {"a master tracking number only (freight)",
       Reply("<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>9</TrackingNumber></MasterTrackingId>"
             "</CompletedShipmentDetail>"),
       std::nullopt, true},
      // Every multi-piece answer echoes the master number: it books no parcel package.
      {"a master tracking number only (parcel)",
       Reply("<HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000</Code>"
             "<Message>Success</Message></Notifications><CompletedShipmentDetail><MasterTrackingId><TrackingNumber>9"
             "</TrackingNumber></MasterTrackingId></CompletedShipmentDetail>"),
       "the answer holds no booked package for package 3" + may},
      {"a master tracking number and an empty package detail (parcel)",
       Reply("<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>9</TrackingNumber></MasterTrackingId>"
             "<CompletedPackageDetails><TrackingIds><TrackingIdType>FEDEX</TrackingIdType></TrackingIds>"
             "</CompletedPackageDetails></CompletedShipmentDetail>"),
       "the answer holds no booked package for package 3" + may},
      {"a master tracking number with a refusal (parcel)",
       Reply("<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3058</Code>"
             "<Message>no</Message></Notifications><CompletedShipmentDetail><MasterTrackingId><TrackingNumber>9"
             "</TrackingNumber></MasterTrackingId></CompletedShipmentDetail>"),
       std::nullopt},
      {"a package with a label (freight)",
       Reply("<CompletedShipmentDetail>" + Package("1", "aW1n") + "</CompletedShipmentDetail>"), std::nullopt, true},
      {"a bare success (freight)",
       Reply("<HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity>"
             "<Code>0000</Code><Message>Success</Message></Notifications>"),
       "the answer holds no booked package for package 3" + may, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An untouched reply plays the empty answer. Its entry says the carrier answered nothing,
    // unlike a decoded answer that lacks a package.
    ship::ProcessShipmentReply reply;
    if (!row.answer.empty()) {
      std::string error;
      auto decoded = Decode(row.answer, &error);
      ASSERT_TRUE(decoded.has_value()) << error;
      reply = *decoded;
    }
    // The 3 is the package number that returns in the texts as "package 3". A refusal without a
    // reason gets a text with neither that number nor the suffix, because the carrier did answer
    // no.
    auto entry = ship::UnconfirmedPassEntry(reply, 3, row.freight);
    // Once both sides are known to agree, testing entry alone is enough to make *row.entry below
    // valid too.
    ASSERT_EQ(entry.has_value(), row.entry.has_value());
    if (entry) {
      EXPECT_EQ(entry->Description, *row.entry);
      // The entry is written on this side and not taken from a notification, so it carries no
      // carrier code or type.
      EXPECT_EQ(entry->Code, "");
      EXPECT_EQ(entry->Type, "");
    }
  }
}

// Unlike a shipment answer, a void answer keeps its SUCCESS notification as an entry.
// Notifications come first, in order and trimmed. A refusal accompanied by nothing more than
// warnings or notes gets one further entry, so that it cannot pass for a success.
TEST(FedexShipAnswer, VoidEntries) {
  const std::string may(transport::kMayHaveActed);
  struct Row {
    // The inner XML of the ShipmentReply, also used as the trace text since the rows have no
    // names.
    std::string content;
    // Compared exactly, "::" included: here it means an empty type and code, not the substring
    // match used in Cases.
    std::vector<std::string> errors;  // "type:code:description"
  } rows[] = {
      {"<HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000</Code>"
       "<Message> Success </Message></Notifications>",
       {"SUCCESS:0000:Success"}},
      {"<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>6015</Code>"
       "<Message>Unable to delete</Message></Notifications>",
       {"ERROR:6015:Unable to delete"}},
      {"<HighestSeverity>ERROR</HighestSeverity>", {"::the carrier answered ERROR without a notification saying why"}},
      // A refusal whose notifications only warn or note still refuses.
      {"<HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>WARNING</Severity><Code>1</Code>"
       "<Message>late</Message></Notifications><Notifications><Severity>NOTE</Severity><Code>2</Code>"
       "<Message>note</Message></Notifications>",
       {"WARNING:1:late", "NOTE:2:note", "::the carrier answered ERROR without a notification saying why"}},
      {"<HighestSeverity> FAILURE </HighestSeverity>",
       {"::the carrier answered FAILURE without a notification saying why"}},
      {"", {"::the carrier answered nothing" + may}},
      {"<Unknown>1</Unknown>", {"::the carrier answered nothing" + may}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    std::string error;
    // The envelope is built in place because Reply wraps its content in a ProcessShipmentReply,
    // which is another element.
    auto reply = ship::ShipmentReply::Decode(
        BodyContent(Envelope(std::string("<ShipmentReply xmlns=\"") + test2::kShipNS + "\">" + row.content +
                             "</ShipmentReply>")),
        &error);
    // Even the empty reply and the one with an unknown child must decode. The unknown element is
    // passed over, so both map to the same "answered nothing" entry.
    ASSERT_TRUE(reply.has_value()) << error;
    const shipping::VoidShipment out = ship::MapShipmentReply(*reply);
    std::vector<std::string> got;
    for (const auto& e : out.Errors) got.push_back(e.Type + ":" + e.Code + ":" + e.Description);
    // Comparing the whole lists catches a missing, extra or misplaced entry at once and prints
    // both sides.
    EXPECT_EQ(got, row.errors);
  }
}

TEST(FedexShipAnswer, DeleteShipmentReply) {
  std::string error;
  // Checks that the recorded void answer decodes once its namespace is rewritten to v17. Mapping
  // its entries is left to VoidEntries.
  auto reply = ship::ShipmentReply::Decode(BodyContent(test2::ShipFixture("void_success.xml")), &error);
  ASSERT_TRUE(reply.has_value()) << error;
  ASSERT_EQ(reply->Notifications.size(), 1u);
  EXPECT_EQ(reply->Notifications[0].Severity, "SUCCESS");
  EXPECT_EQ(reply->Notifications[0].Code, "0000");
  // The void decoder is as strict about the version as the shipment one: the same recording with
  // its namespace left alone is refused.
  EXPECT_FALSE(ship::ShipmentReply::Decode(BodyContent(test2::Fixture("void_success.xml")), &error).has_value());
}

}  // namespace
}  // namespace zv::fedex
