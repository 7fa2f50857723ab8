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

std::optional<ship::ProcessShipmentReply> Decode(const std::string& envelope, std::string* error = nullptr) {
  std::string e;
  auto r = ship::ProcessShipmentReply::Decode(BodyContent(envelope), &e);
  if (error) *error = e;
  return r;
}

std::string Reply(const std::string& inner) {
  return Envelope(std::string("<ProcessShipmentReply xmlns=\"") + test2::kShipNS + "\">" + inner +
                  "</ProcessShipmentReply>");
}

std::string Package(const std::string& tracking, const std::string& image, const std::string& extra = "") {
  return "<CompletedPackageDetails><TrackingIds><TrackingIdType>FEDEX</TrackingIdType><TrackingNumber>" + tracking +
         "</TrackingNumber></TrackingIds><Label><Type>OUTBOUND_LABEL</Type><ImageType>PNG</ImageType><Parts>"
         "<DocumentPartSequenceNumber>1</DocumentPartSequenceNumber><Image>" +
         image + "</Image></Parts></Label>" + extra + "</CompletedPackageDetails>";
}

TEST(FedexShipAnswer, RecordedSuccess) {
  auto reply = Decode(test2::ShipFixture("ship_success.xml"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->HighestSeverity, "SUCCESS");
  shipping::Shipment s;
  std::string master;
  ship::ApplyProcessShipmentReply(*reply, s, master);
  EXPECT_FALSE(s.Errors.present());  // the one SUCCESS notification is no entry
  EXPECT_EQ(master, "794604790138");
  EXPECT_EQ(s.TrackingNumber, "794604790138");
  EXPECT_EQ(s.ShipmentId, "794604790138");
  EXPECT_DOUBLE_EQ(s.Charges, 323.23);
  EXPECT_DOUBLE_EQ(s.BillingWeight, 11.5);
  ASSERT_EQ(s.Packages.size(), 1u);
  EXPECT_EQ(s.Packages[0].TrackingNumber, "794604790138");
  EXPECT_EQ(s.Packages[0].LabelFormat, "application/pdf");
  EXPECT_EQ(s.Packages[0].Label.rfind("JVBERi0xLjQK", 0), 0u);  // "%PDF-1.4", base64 as received
  EXPECT_FALSE(s.Packages[0].Documents.present());
  ASSERT_EQ(s.Documents.size(), 1u);
  EXPECT_EQ(s.Documents[0].Code, "COMMERCIAL_INVOICE");
  EXPECT_EQ(s.Documents[0].Type, "application/pdf");
  EXPECT_GT(s.Documents[0].Media.size(), 1000u);
}

TEST(FedexShipAnswer, OtherVersionOrServiceIsRefused) {
  std::string error;
  EXPECT_FALSE(Decode(test2::Fixture("ship_success.xml"), &error).has_value());  // ship v26 as recorded
  EXPECT_NE(error.find("http://fedex.com/ws/ship/v26"), std::string::npos) << error;
  EXPECT_FALSE(Decode(Envelope("<RateReply xmlns=\"http://fedex.com/ws/rate/v18\"/>"), &error).has_value());
  EXPECT_NE(error.find("ProcessShipmentReply"), std::string::npos) << error;
}

// One answer applied to a shipment that may already hold earlier passes.
struct Case {
  const char* name;
  std::string answer;
  std::string master_before;
  std::string tracking_before;
  // Expected after:
  std::string master;
  std::string tracking;
  std::vector<std::string> packages;   // tracking numbers
  std::vector<std::string> documents;  // codes
  std::vector<std::string> errors;     // "type:code:description"
  double charges = 0;
  double billing_weight = 0;
};

TEST(FedexShipAnswer, Cases) {
  const std::string rate =
      "<ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Units>LB</Units><Value>7</Value>"
      "</TotalBillingWeight><TotalNetFedExCharge><Currency>USD</Currency><Amount>12.5</Amount>"
      "</TotalNetFedExCharge></ShipmentRateDetails><ShipmentRateDetails><TotalNetFedExCharge><Amount>99</Amount>"
      "</TotalNetFedExCharge></ShipmentRateDetails></ShipmentRating>";
  const std::vector<Case> cases = {
      {"a package without master id: its number becomes the master",
       Reply("<CompletedShipmentDetail>" + rate + Package("111", "aW1n") + "</CompletedShipmentDetail>"),
       "",
       "",
       "111",
       "111",
       {"111"},
       {},
       {},
       12.5,
       7},
      {"a later pass keeps the first tracking number",
       Reply("<CompletedShipmentDetail>" + Package("222", "aW1n") + "</CompletedShipmentDetail>"),
       "111",
       "111",
       "222",
       "111",
       {"222"},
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
       {"333"},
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
       {"444"},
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
       {"555", "556"},
       {},
       {},
       0,
       0},
      {"packages without tracking id or label image are passed over",
       Reply("<CompletedShipmentDetail><CompletedPackageDetails><Label><Parts><Image>YQ==</Image></Parts></Label>"
             "</CompletedPackageDetails><CompletedPackageDetails><TrackingIds><TrackingNumber>666</TrackingNumber>"
             "</TrackingIds><Label><Type>OUTBOUND_LABEL</Type></Label></CompletedPackageDetails>"
             "<CompletedPackageDetails><TrackingIds><TrackingNumber>667</TrackingNumber></TrackingIds>"
             "</CompletedPackageDetails></CompletedShipmentDetail>"),
       "M",
       "T",
       "M",
       "T",
       {},
       {},
       {},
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
       {"777"},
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
       {"888"},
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
       {"999"},
       {},
       {"::12,50", "::1,5"},
       0,
       0},
      {"an empty answer changes nothing", "", "M", "T", "M", "T", {}, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ship::ProcessShipmentReply reply;
    if (!c.answer.empty()) {
      std::string error;
      auto decoded = Decode(c.answer, &error);
      ASSERT_TRUE(decoded.has_value()) << error;
      reply = *decoded;
    }
    shipping::Shipment s;
    s.TrackingNumber = s.ShipmentId = c.tracking_before;
    std::string master = c.master_before;
    ship::ApplyProcessShipmentReply(reply, s, master);
    EXPECT_EQ(master, c.master);
    EXPECT_EQ(s.TrackingNumber, c.tracking);
    EXPECT_EQ(s.ShipmentId, c.tracking);
    ASSERT_EQ(s.Packages.size(), c.packages.size());
    for (size_t i = 0; i < c.packages.size(); ++i) {
      EXPECT_EQ(s.Packages[i].TrackingNumber, c.packages[i]);
      EXPECT_EQ(s.Packages[i].LabelFormat, "image/png");
      EXPECT_FALSE(s.Packages[i].Label.empty());
    }
    ASSERT_EQ(s.Documents.size(), c.documents.size());
    for (size_t i = 0; i < c.documents.size(); ++i) EXPECT_EQ(s.Documents[i].Code, c.documents[i]);
    ASSERT_EQ(s.Errors.size(), c.errors.size());
    for (size_t i = 0; i < c.errors.size(); ++i) {
      const std::string want = c.errors[i];
      const std::string got = s.Errors[i].Type + ":" + s.Errors[i].Code + ":" + s.Errors[i].Description;
      if (want.rfind("::", 0) == 0)
        EXPECT_NE(got.find(want.substr(2)), std::string::npos) << got;
      else
        EXPECT_EQ(got, want);
    }
    EXPECT_DOUBLE_EQ(s.Charges, c.charges);
    EXPECT_DOUBLE_EQ(s.BillingWeight, c.billing_weight);
  }
}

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
  ASSERT_EQ(s.Documents.size(), 2u);
  EXPECT_EQ(s.Documents[0].Type, "application/pdf");
  EXPECT_EQ(s.Documents[0].Media, "cGRm");
  EXPECT_EQ(s.Documents[1].Type, "image/png");
  EXPECT_EQ(s.Documents[1].Media, "cG5n");  // the first part
  ASSERT_EQ(s.Packages.size(), 1u);
  ASSERT_EQ(s.Packages[0].Documents.size(), 1u);
  EXPECT_EQ(s.Packages[0].Documents[0].Code, "AUXILIARY_LABEL");
  EXPECT_EQ(s.Packages[0].Documents[0].Type, "application/pdf");
  EXPECT_EQ(s.Packages[0].Documents[0].Media, "YXV4");
}

TEST(FedexShipAnswer, BookedBeforeFailure) {
  shipping::Shipment s;
  EXPECT_FALSE(ship::BookedBeforeFailure(s).has_value());
  s.Packages.push_back({.TrackingNumber = "111"});
  s.Packages.push_back({.TrackingNumber = "222"});
  auto e = ship::BookedBeforeFailure(s);
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->Description.find("111, 222"), std::string::npos) << e->Description;
  EXPECT_EQ(e->Code, "");
}

TEST(FedexShipAnswer, DeleteShipmentReply) {
  std::string error;
  auto reply = ship::ShipmentReply::Decode(BodyContent(test2::ShipFixture("void_success.xml")), &error);
  ASSERT_TRUE(reply.has_value()) << error;
  ASSERT_EQ(reply->Notifications.size(), 1u);
  EXPECT_EQ(reply->Notifications[0].Severity, "SUCCESS");
  EXPECT_EQ(reply->Notifications[0].Code, "0000");
  EXPECT_FALSE(ship::ShipmentReply::Decode(BodyContent(test2::Fixture("void_success.xml")), &error).has_value());
}

}  // namespace
}  // namespace zv::fedex
