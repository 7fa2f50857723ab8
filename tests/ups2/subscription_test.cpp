// Quantum View requests and the flattening of their answers into events.
#include <gtest/gtest.h>

#include "tests/ups2/ups2_test_util.h"
#include "ups/service/subscription/subscription.h"

namespace zv::ups {
namespace {

using test2::Fixture;
using test2::ParamsFrom;

TEST(UpsQuantumViewRequest, Table) {
  struct Case {
    const char* json;
    // Passed as its own argument, because the builder does not take the bookmark from the
    // parameters. In the third row the JSON says "ignored-here", yet the request carries the
    // escaped BM<1>.
    const char* bookmark;
    const char* wire;
  };
  // begin_date decides whether there is a DateTimeRange. With B and E both dates are written, with
  // a begin alone only BeginDateTime, and with an end alone the whole range is left out. Name is
  // written even when empty, but an empty bookmark adds no element.
  const Case cases[] = {
      {R"({"subscription_name":"Subs"})", "",
       "<QuantumViewRequest xml:lang=\"en-US\"><Request><RequestAction>QVEvents</RequestAction></Request>"
       "<SubscriptionRequest><Name>Subs</Name></SubscriptionRequest></QuantumViewRequest>"},
      {R"({})", "",
       "<QuantumViewRequest xml:lang=\"en-US\"><Request><RequestAction>QVEvents</RequestAction></Request>"
       "<SubscriptionRequest><Name></Name></SubscriptionRequest></QuantumViewRequest>"},
      {R"({"subscription_name":"S","begin_date":"20240301000000","bookmark":"ignored-here"})", "BM<1>",
       "<QuantumViewRequest xml:lang=\"en-US\"><Request><RequestAction>QVEvents</RequestAction></Request>"
       "<Bookmark>BM&lt;1&gt;</Bookmark><SubscriptionRequest><DateTimeRange><BeginDateTime>20240301000000"
       "</BeginDateTime></DateTimeRange><Name>S</Name></SubscriptionRequest></QuantumViewRequest>"},
      {R"({"subscription_name":"S","begin_date":"B","end_date":"E"})", "",
       "<QuantumViewRequest xml:lang=\"en-US\"><Request><RequestAction>QVEvents</RequestAction></Request>"
       "<SubscriptionRequest><DateTimeRange><BeginDateTime>B</BeginDateTime><EndDateTime>E</EndDateTime>"
       "</DateTimeRange><Name>S</Name></SubscriptionRequest></QuantumViewRequest>"},
      {R"({"end_date":"E"})", "",
       "<QuantumViewRequest xml:lang=\"en-US\"><Request><RequestAction>QVEvents</RequestAction></Request>"
       "<SubscriptionRequest><Name></Name></SubscriptionRequest></QuantumViewRequest>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(subscription::BuildQuantumViewRequest(ParamsFrom(c.json), c.bookmark).Compact(), c.wire);
  }
}

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so work only in void
// functions. After a failed parse the test is already marked as failed, and the check on r avoids
// reading an empty result, so callers get empty events.
shipping::Events Flatten(const std::string& text) {
  std::string error;
  auto r = subscription::QuantumViewResponse::Parse(text, &error);
  EXPECT_TRUE(r.has_value()) << error;
  shipping::Events events;
  if (r) subscription::SimplifyEvents(*r, events);
  return events;
}

TEST(UpsQuantumViewAnswer, RecordedDelivery) {
  std::string error;
  auto r = subscription::QuantumViewResponse::Parse(Fixture("qvevents_delivery_event.xml"), &error);
  // Stops here on failure, since the result is dereferenced in the lines that follow.
  ASSERT_TRUE(r.has_value()) << error;
  EXPECT_EQ(r->Bookmark, "");
  shipping::Events events;
  subscription::SimplifyEvents(*r, events);
  EXPECT_FALSE(events.Errors.present());
  ASSERT_EQ(events.Events.size(), 1u);
  const shipping::Event& e = events.Events[0];
  EXPECT_EQ(e.RecordType, "Delivery");
  EXPECT_EQ(e.ShipperNumber, "SHIPPER_NUMBER");
  EXPECT_EQ(e.TrackingNumber, "1ZF96A000000000000");
  // The shipment and the package reference in the recording hold the same text, so this test
  // cannot tell the two fields apart. The next test uses different values, gs and gp, for that.
  EXPECT_EQ(e.ShipmentReferenceValue1, "MY_PACKAGE_REF");
  EXPECT_EQ(e.PkgReferenceValue1, "MY_PACKAGE_REF");
  EXPECT_EQ(e.ShipmentReferenceValue2, "");
  // This delivery leaves the shipper name and pickup date empty. In the next test the Manifest
  // record fills both.
  EXPECT_EQ(e.ShipperName, "");
  EXPECT_EQ(e.PickupDate, "");
}

TEST(UpsQuantumViewAnswer, FilesInOrderAndRecordGroups) {
  // The first file lists its records as Generic, Origin, Manifest, Delivery, the reverse of the
  // order expected in the result. Output that merely followed the document would fail.
  shipping::Events events = Flatten(R"(<QuantumViewResponse>
 <Response><Error><ErrorSeverity>Hard</ErrorSeverity><ErrorCode>330</ErrorCode><ErrorDescription>Late</ErrorDescription></Error></Response>
 <QuantumViewEvents><SubscriptionEvents>
  <SubscriptionFile>
   <Generic><ShipperNumber>G1</ShipperNumber><Service><Code>03</Code></Service><TrackingNumber>TG</TrackingNumber>
    <ShipmentReferenceNumber><Value>gs</Value></ShipmentReferenceNumber><PackageReferenceNumber><Value>gp</Value></PackageReferenceNumber></Generic>
   <Origin><ShipperNumber>O1</ShipperNumber><TrackingNumber>TO</TrackingNumber><ShipmentReferenceNumber><Value>os</Value></ShipmentReferenceNumber></Origin>
   <Manifest><PickupDate>20240301</PickupDate><Shipper><ShipperNumber>M1</ShipperNumber><Name>Acme</Name></Shipper>
    <ShipTo><Address><ConsigneeName>Bo</ConsigneeName></Address></ShipTo><Service><Code>01</Code></Service>
    <Package><TrackingNumber>TM</TrackingNumber></Package>
    <ReferenceNumber><Number>1</Number><Value>r1</Value></ReferenceNumber><ReferenceNumber><Value>r2</Value></ReferenceNumber>
    <ReferenceNumber><Value>r3</Value></ReferenceNumber><ReferenceNumber><Value>r4</Value></ReferenceNumber></Manifest>
   <Delivery><ShipperNumber>D1</ShipperNumber><TrackingNumber>TD</TrackingNumber></Delivery>
  </SubscriptionFile>
  <SubscriptionFile><Delivery><TrackingNumber>TD2</TrackingNumber></Delivery></SubscriptionFile>
 </SubscriptionEvents>
 <SubscriptionEvents><SubscriptionFile><Origin><TrackingNumber>TO3</TrackingNumber></Origin></SubscriptionFile></SubscriptionEvents>
 </QuantumViewEvents>
 <Bookmark>next</Bookmark>
</QuantumViewResponse>)");
  // Four records from the first file and one from each of the other two. The indexes used below
  // depend on this count.
  ASSERT_EQ(events.Events.size(), 6u);
  // Within a file the order is Delivery, Manifest, Origin, Generic, but files are finished one
  // after another. TD2 from the second file therefore comes after TG and is not placed next to TD.
  const char* order[][2] = {{"Delivery", "TD"}, {"Manifest", "TM"}, {"Origin", "TO"},
                            {"Generic", "TG"},  {"Delivery", "TD2"}, {"Origin", "TO3"}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(events.Events[i].RecordType, order[i][0]) << i;
    EXPECT_EQ(events.Events[i].TrackingNumber, order[i][1]) << i;
  }
  const shipping::Event& m = events.Events[1];
  // A manifest nests this number inside Shipper, while the other record kinds in the input hold it
  // directly, so it needs a path of its own.
  EXPECT_EQ(m.ShipperNumber, "M1");
  EXPECT_EQ(m.ShipperName, "Acme");
  EXPECT_EQ(m.ToName, "Bo");
  EXPECT_EQ(m.PickupDate, "20240301");
  EXPECT_EQ(m.Service, "01");
  EXPECT_EQ(m.ShipmentReferenceValue1, "r1");
  EXPECT_EQ(m.ShipmentReferenceValue3, "r3");
  // ReferenceNumber entries of a manifest go to the shipment references in order, r1 to r3 in
  // slots one to three. They do not fill the package references.
  EXPECT_EQ(m.PkgReferenceValue1, "");
  const shipping::Event& g = events.Events[3];
  EXPECT_EQ(g.Service, "03");
  EXPECT_EQ(g.ShipmentReferenceValue1, "gs");
  EXPECT_EQ(g.PkgReferenceValue1, "gp");
  const shipping::Event& o = events.Events[2];
  EXPECT_EQ(o.ShipmentReferenceValue1, "os");
  EXPECT_EQ(o.Service, "");
  // The answer holds an error as well as events, and neither may suppress the other.
  ASSERT_EQ(events.Errors.size(), 1u);
  EXPECT_EQ(events.Errors[0].Code, "330");
  EXPECT_EQ(events.Errors[0].Description, "Late");
  // Type is the fixed word "Error" and not the severity, which is "Hard" in the input.
  EXPECT_EQ(events.Errors[0].Type, "Error");
}

TEST(UpsQuantumViewAnswer, ErrorsOnlyAndBadAnswers) {
  shipping::Events only = Flatten(
      "<QuantumViewResponse><Response><Error><ErrorCode>250003</ErrorCode><ErrorDescription>Invalid Access License"
      "</ErrorDescription></Error></Response></QuantumViewResponse>");
  // An answer with nothing but an error still parses. The failure shows up in Errors, so a caller
  // has to look there even when Parse succeeds.
  EXPECT_FALSE(only.Events.present());
  ASSERT_EQ(only.Errors.size(), 1u);

  // Covers empty text, text that is not XML, well-formed markup with the wrong root, and the right
  // root left unclosed. Each must give no result and a non-empty error message.
  for (const char* bad : {"", "not xml", "<html><body>502 Bad Gateway</body></html>", "<QuantumViewResponse>"}) {
    std::string error;
    EXPECT_FALSE(subscription::QuantumViewResponse::Parse(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace zv::ups
