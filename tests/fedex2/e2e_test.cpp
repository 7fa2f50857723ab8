// Shipment, void, close and pickup actions through the dispatcher against the
// loopback mock: the wire requests, the records, the carrier's errors,
// broken answers, multi-package failures and the masking of credentials.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cctype>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "tests/fedex2/fedex2_test_util.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::fedex {
namespace {

using test2::Between;
using test2::Count;
using test2::Envelope;

// The two values are odd enough that finding either of them in a record, the history or the log
// can only mean that it leaked from the request. They are sent with every Call, so each test here
// can search for them.
constexpr const char* kPassword = "Pa55-Canary-c0ffee";
constexpr const char* kKey = "Key-Canary-5eed";

// The headers for answers that should be read as XML. Broken-answer rows that stand for something
// else, such as the HTML error page, leave them out.
const mock::HeaderList kXml = zv::test::XmlHeaders();

// One request through the dispatcher; the answer parsed.
struct Call {
  std::string text;
  rapidjson::Document doc;

  // The request is sent by the constructor itself, so answers must be queued on the mock before a
  // Call is built. The params argument is a raw run of JSON members without braces, for example
  // "weight":1, joined after the credentials with a comma. An empty string adds no comma, which
  // keeps the JSON valid.
  Call(const std::string& action, const std::string& params) {
    text = api::DoRequest(R"({"carrier":"FedEx","action":")" + action +
                          R"(","params":{"debug":true,"account_number":"510087","meter_number":"118","key":")" + kKey +
                          R"(","password":")" + kPassword + "\"" + (params.empty() ? "" : "," + params) + "}}");
    doc = zv::test::ParseEnvelope(text);
  }
  int code() const { return zv::test::Code(doc); }
  const rapidjson::Value& data() const { return zv::test::Data(doc); }
  // Needs data to be an object that has an "errors" member. RapidJSON asserts when a const value
  // is indexed by a missing name, so go through error_count() wherever data may be null.
  const rapidjson::Value& errors() const { return doc["data"]["errors"]; }
  // The object check comes first because some actions answer with null data, as the pickup quote
  // and status do. A null error list counts as 0, the same as an empty one.
  size_t error_count() const { return data().IsObject() && errors().IsArray() ? errors().Size() : 0; }
  // There is no bounds check here. The tests assert error_count() before they read an entry, and
  // new tests have to do the same.
  std::string error(size_t i, const char* field = "description") const { return str(errors()[i][field]); }
  // Collects the descriptions in the order of the answer, so one comparison of vectors checks the
  // number, the text and the order of the entries.
  std::vector<std::string> error_list() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < error_count(); ++i) out.push_back(error(i));
    return out;
  }
  const rapidjson::Value& transactions() const { return zv::test::Txns(doc); }
  size_t transaction_count() const { return zv::test::TxnCount(doc); }
  // The message of the envelope, which is separate from the entries under data. On a failed call
  // the tests expect it to equal the first entry.
  std::string error_message() const {
    const auto& m = doc["meta"]["error_message"];
    return m.IsString() ? m.GetString() : "";
  }
  // Null and any other value that is not a string read as an empty string. An expectation of ""
  // therefore holds for a null field as well as for an empty one.
  static std::string str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : ""; }
};

// GoogleTest builds a new fixture for each test, so the queue and the list of received requests
// start empty. The mock must be declared before the scope, which is made from it; members are
// destroyed in reverse order, so the scope ends while the mock still exists.
class FedexEndToEnd : public ::testing::Test {
 protected:
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "fedex");
};

// Wraps the inner XML in a reply that reports success. The success notification adds no entry to a
// booked shipment: the rated rows further down expect an empty error list from replies built here.
std::string ShipReply(const std::string& inner) {
  return Envelope(std::string("<ProcessShipmentReply xmlns=\"") + test2::kShipNS +
                  "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0000"
                  "</Code><Message>Success</Message></Notifications>" +
                  inner + "</ProcessShipmentReply>");
}

// One booked package with a label and no rating. A shipment answered by nothing but these replies
// has no charge, so its expected entries end with kNoCharge. The image text must come back
// unchanged as the label.
std::string PackageAnswer(const std::string& tracking, const std::string& image = "aW1hZ2U=") {
  return ShipReply("<CompletedShipmentDetail><CompletedPackageDetails><TrackingIds><TrackingNumber>" + tracking +
                   "</TrackingNumber></TrackingIds><Label><Type>OUTBOUND_LABEL</Type><ImageType>PNG</ImageType><Parts>"
                   "<Image>" +
                   image + "</Image></Parts></Label></CompletedPackageDetails></CompletedShipmentDetail>");
}

// The entry of a booking whose charges the answers do not give.
const std::string kNoCharge =
    "the answer gives no charge for the shipment (TotalNetFedExCharge); charges shown as 0";

// A shipment abroad with customs lines, so both requests must carry a customs section. The second
// package gives a weight and no dimensions, which must be accepted too.
constexpr const char* kTwoPackages = R"(
  "shipper":"Acme","ship_addr1":"1 Main","ship_city":"Las Vegas","ship_state":"NV","ship_code":"89109",
  "to_company":"Buyer Ltd","to_addr1":"2 High St","to_city":"London","to_code":"SW1A","to_country":"GB",
  "service":"INTERNATIONAL_ECONOMY","currency":"USD","customs_value":100,
  "customs":[{"customs_description":"Tea","customs_quantity":2,"customs_line_amount":50}],
  "packages":[{"weight":4,"length":10,"width":8,"height":4},{"weight":3}])";

TEST_F(FedexEndToEnd, SubmitShipmentTwoPackages) {
  mock_.Enqueue(200, test2::ShipFixture("ship_success.xml"), kXml);
  // This second answer holds no rating, so the charge of 323.23 and the billing weight of 11.5
  // expected below have to come from the first answer and survive the second pass.
  mock_.Enqueue(200, PackageAnswer("794604790139"), kXml);
  Call r("submitshipment", kTwoPackages);
  ASSERT_EQ(r.code(), 200) << r.text.substr(0, 3000);
  EXPECT_EQ(r.error_count(), 0u);
  // The number of the first package stands for the shipment as a whole, both as tracking number
  // and as shipment id.
  EXPECT_EQ(r.str(r.data()["tracking_number"]), "794604790138");
  EXPECT_EQ(r.str(r.data()["shipment_id"]), "794604790138");
  EXPECT_DOUBLE_EQ(r.data()["charges"].GetDouble(), 323.23);
  EXPECT_DOUBLE_EQ(r.data()["billing_weight"].GetDouble(), 11.5);
  ASSERT_EQ(r.data()["packages"].Size(), 2u);
  EXPECT_EQ(r.str(r.data()["packages"][0]["tracking_number"]), "794604790138");
  EXPECT_EQ(r.str(r.data()["packages"][0]["label_format"]), "application/pdf");
  EXPECT_EQ(r.str(r.data()["packages"][1]["tracking_number"]), "794604790139");
  EXPECT_EQ(r.str(r.data()["packages"][1]["label"]), "aW1hZ2U=");
  ASSERT_EQ(r.data()["documents"].Size(), 1u);
  EXPECT_EQ(r.str(r.data()["documents"][0]["code"]), "COMMERCIAL_INVOICE");
  ASSERT_EQ(r.transaction_count(), 2u);

  // One request goes out per package, in package order. Each repeats the total count and the
  // customs section, and differs in its sequence number and in the master number.
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    EXPECT_EQ(s.Path, "/web-services/ship");
    EXPECT_EQ(s.Header("SOAPAction"), "http://fedex.com/ws/ship/v17/processShipment");
    EXPECT_NE(s.Body.find(std::string("<Password>") + kPassword + "</Password>"), std::string::npos);
    EXPECT_NE(s.Body.find("<PackageCount>2</PackageCount>"), std::string::npos);
    EXPECT_NE(s.Body.find("<CustomsClearanceDetail>"), std::string::npos);
  }
  // The first request cannot name a master, since no number exists yet. The second must carry the
  // number from the first answer, which is why the packages have to be sent one after the other.
  EXPECT_EQ(seen[0].Body.find("MasterTrackingId"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<SequenceNumber>1</SequenceNumber>"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<MasterTrackingId><TrackingNumber>794604790138</TrackingNumber></MasterTrackingId>"),
            std::string::npos);
  EXPECT_NE(seen[1].Body.find("<SequenceNumber>2</SequenceNumber>"), std::string::npos);
  // Both passes carry the same ship time.
  EXPECT_EQ(Between(seen[0].Body, "ShipTimestamp"), Between(seen[1].Body, "ShipTimestamp"));
  // The requests on the wire held the password, as checked above, while the recorded copies must
  // not. The account number stays readable in the record, so masking is limited to the
  // credentials.
  for (size_t i = 0; i < 2; ++i) {
    const std::string recorded = r.str(r.transactions()[i]["request"]);
    EXPECT_EQ(recorded.find(kPassword), std::string::npos);
    EXPECT_EQ(recorded.find(kKey), std::string::npos);
    EXPECT_NE(recorded.find("<AccountNumber>510087</AccountNumber>"), std::string::npos);
    EXPECT_EQ(r.str(r.transactions()[i]["url"]), mock_.URL("/web-services/ship"));
    // The record keeps 0 as its status code even though the mock answered 200. The duration, by
    // contrast, has to be a measured value above zero.
    EXPECT_EQ(r.transactions()[i]["status_code"].GetInt(), 0);
    EXPECT_GT(r.transactions()[i]["duration"].GetInt64(), 0);
  }
  // The answer is recorded whole and byte for byte, label included.
  EXPECT_EQ(r.str(r.transactions()[1]["response"]), PackageAnswer("794604790139"));
}

// A later package that fails never drops the labels booked before it.
TEST_F(FedexEndToEnd, LaterPackageFailureKeepsBookedLabels) {
  struct Case {
    const char* name;
    // The answer to package 2. Packages 1 and 3 have good answers waiting in every row.
    mock::Answer second;
    // The code of the envelope, not the HTTP status. It is 500 when no usable answer came back and
    // 200 when the carrier's own answer could be read, even if that answer was a refusal.
    int code;
    const char* mentions;  // in the first entry
  };
  // The message ends in a blank on purpose. The 5xx row below expects "is required; the carrier
  // may", so the text must be trimmed before the warning is appended.
  const std::string refused =
      Envelope(std::string("<ProcessShipmentReply xmlns=\"") + test2::kShipNS +
               "\"><HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3058</Code>"
               "<Message>Recipient Postal code or routing code is required </Message></Notifications>"
               "</ProcessShipmentReply>");
  // The HTTP status alone does not decide the outcome. An empty body gives 500 under status 503
  // but 200 under status 200, and the same readable refusal gives 200 under both. A 500 row also
  // ends the shipment, while a 200 row goes on to package 3.
  const Case cases[] = {
      {"HTML error page", {.Status = 502, .Headers = {}, .Body = {}, .Mode = mock::Fault::kHtmlError}, 500, ""},
      {"truncated answer",
       {.Status = 200, .Headers = kXml, .Body = PackageAnswer("T2"), .Mode = mock::Fault::kCloseMidBody},
       500,
       ""},
      {"empty answer with an error status",
       {.Status = 503, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody},
       500,
       "503"},
      {"carrier refusal", {.Status = 200, .Headers = kXml, .Body = refused}, 200, "Recipient Postal code"},
      {"carrier refusal under a 5xx status",
       {.Status = 503, .Headers = kXml, .Body = refused},
       200,
       "Recipient Postal code or routing code is required; the carrier may have acted on it; check before sending "
       "again"},
      {"empty answer", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody}, 200, "package 2"},
      {"stalled carrier", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kNoAnswer}, 500,
       "no answer from the carrier for 1 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the stalled carrier waits out a short idle limit; the answers of
    // the other rows keep the default one, however busy the machine.
    mock::ScopedEnv idle;
    if (c.second.Mode == mock::Fault::kNoAnswer) idle.Set("ZV_CARRIER_IDLE_TIMEOUT", "1");
    // Each row gets its own mock, because a row that stops at package 2 leaves the answer for T3
    // in the queue. On a shared mock the next row would receive it as its first answer.
    mock::MockCarrier fresh;
    auto scope = mock::PointCarrier(fresh, "fedex");
    fresh.Enqueue(200, PackageAnswer("T1"), kXml);
    fresh.Enqueue(c.second);
    fresh.Enqueue(200, PackageAnswer("T3"), kXml);
    Call r("submitshipment", R"("packages":[{"weight":1},{"weight":2},{"weight":3}])");
    ASSERT_EQ(r.code(), c.code) << r.text;
    ASSERT_TRUE(r.data()["packages"].IsArray()) << r.text;
    EXPECT_EQ(r.str(r.data()["packages"][0]["tracking_number"]), "T1");
    EXPECT_EQ(r.str(r.data()["packages"][0]["label"]), "aW1hZ2U=");
    EXPECT_EQ(r.str(r.data()["tracking_number"]), "T1");
    ASSERT_GE(r.error_count(), 1u) << r.text;
    // An empty text is found in every string, so the rows with no text of their own pass here and
    // rely on the checks below.
    EXPECT_NE(r.error(0).find(c.mentions), std::string::npos) << r.text;
    // The two branches are the two policies for a failed package: stop when it is unclear what the
    // carrier did, or carry on when the carrier has answered.
    if (c.code == 500) {
      // The failure (also the envelope's message), then the booked packages; nothing more is sent.
      EXPECT_EQ(r.error_message(), r.error(0));
      EXPECT_FALSE(r.error_message().empty());
      // The second package may have been booked: the text says so.
      const std::string may(transport::kMayHaveActed);
      // The size check makes sure that the entry says what went wrong and is not just the warning
      // on its own.
      EXPECT_TRUE(r.error(0).size() > may.size() && r.error(0).ends_with(may)) << r.error(0);
      if (c.second.Mode == mock::Fault::kCloseMidBody) {
        // The part of the answer that arrived is kept in the transaction.
        const std::string kept = r.str(r.transactions()[1]["response"]);
        EXPECT_FALSE(kept.empty());
        // A search backwards from position 0 tests for a prefix: what was kept must be the
        // beginning of the full answer. An empty text would pass as well, hence the check before
        // it.
        EXPECT_EQ(PackageAnswer("T2").rfind(kept, 0), 0u) << kept;
      }
      ASSERT_EQ(r.error_count(), 3u);
      // The second entry names what is already booked, so that the caller knows T1 exists although
      // the call as a whole failed.
      EXPECT_NE(r.error(1).find("T1"), std::string::npos) << r.text;
      // No answer rated the booked package.
      EXPECT_EQ(r.error(2), kNoCharge);
      EXPECT_EQ(r.error(2, "type"), "Warning");
      EXPECT_EQ(r.data()["packages"].Size(), 1u);
      EXPECT_EQ(r.transaction_count(), 2u);
      // Two requests for three packages show that nothing was sent after the failure and that the
      // failed request was not sent again.
      EXPECT_EQ(fresh.Requests().size(), 2u);
    } else {
      // The carrier's own answer: the next package is still sent.
      ASSERT_EQ(r.error_count(), 2u);
      // Selects the two refusal rows. The empty answer is left out because its entry carries the
      // warning even under status 200, so the rule tied to a 5xx status does not hold for it.
      if (c.second.Body == refused) {
        EXPECT_EQ(r.error(0).ends_with(transport::kMayHaveActed), c.second.Status >= 500) << r.error(0);
      }
      EXPECT_EQ(r.error(1), kNoCharge);
      ASSERT_EQ(r.data()["packages"].Size(), 2u);
      // The refused package leaves no gap in the list: the third package sent becomes index 1 of
      // the answer.
      EXPECT_EQ(r.str(r.data()["packages"][1]["tracking_number"]), "T3");
      EXPECT_EQ(r.transaction_count(), 3u);
      auto seen = fresh.Requests();
      ASSERT_EQ(seen.size(), 3u);
      // Package 2 has no number, so package 3 is bound to T1, the last number that was booked.
      EXPECT_NE(seen[2].Body.find("<MasterTrackingId><TrackingNumber>T1</TrackingNumber>"), std::string::npos);
    }
  }
}

// A package answered with a tracking number and no label is kept with its
// number and an entry, and the next package is bound to it as the master.
TEST_F(FedexEndToEnd, PackageWithoutLabelKeepsItsNumber) {
  mock_.Enqueue(200,
                ShipReply("<CompletedShipmentDetail><CompletedPackageDetails><TrackingIds><TrackingNumber>L1"
                          "</TrackingNumber></TrackingIds></CompletedPackageDetails></CompletedShipmentDetail>"),
                kXml);
  mock_.Enqueue(200, PackageAnswer("L2"), kXml);
  Call r("submitshipment", R"("packages":[{"weight":1},{"weight":2}])");
  ASSERT_EQ(r.code(), 200) << r.text;
  ASSERT_EQ(r.error_count(), 2u) << r.text;
  EXPECT_EQ(r.error(0), "the carrier sent no label for package 1");
  EXPECT_EQ(r.error(1), kNoCharge);
  EXPECT_EQ(r.str(r.data()["tracking_number"]), "L1");
  EXPECT_EQ(r.str(r.data()["shipment_id"]), "L1");
  ASSERT_EQ(r.data()["packages"].Size(), 2u);
  EXPECT_EQ(r.str(r.data()["packages"][0]["tracking_number"]), "L1");
  // The package stays in the list with an empty label. Dropping it would lose the number L1 of a
  // package that the carrier has booked.
  EXPECT_EQ(r.str(r.data()["packages"][0]["label"]), "");
  EXPECT_EQ(r.str(r.data()["packages"][1]["tracking_number"]), "L2");
  EXPECT_EQ(r.str(r.data()["packages"][1]["label"]), "aW1hZ2U=");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].Body.find("<MasterTrackingId><TrackingNumber>L1</TrackingNumber></MasterTrackingId>"),
            std::string::npos)
      << seen[1].Body;
}

// A number the reader cannot take (NaN, an infinity) is one unreadable
// field: the booking and its label stay, the answer still encodes.
TEST_F(FedexEndToEnd, NonFiniteChargeKeepsTheBooking) {
  mock_.Enqueue(200,
                ShipReply("<CompletedShipmentDetail><ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Value>"
                          "Infinity</Value></TotalBillingWeight><TotalNetFedExCharge><Currency>USD</Currency><Amount>"
                          "NaN</Amount></TotalNetFedExCharge></ShipmentRateDetails></ShipmentRating>"
                          "<CompletedPackageDetails><TrackingIds><TrackingNumber>N1</TrackingNumber></TrackingIds>"
                          "<Label><ImageType>PNG</ImageType><Parts><Image>aW1n</Image></Parts></Label>"
                          "</CompletedPackageDetails></CompletedShipmentDetail>"),
                kXml);
  // A single weight without a package list still makes one package, read back below as
  // packages[0].
  Call r("submitshipment", R"("weight":1)");
  ASSERT_EQ(r.code(), 200) << r.text;
  EXPECT_EQ(r.str(r.data()["tracking_number"]), "N1");
  EXPECT_EQ(r.str(r.data()["packages"][0]["label"]), "aW1n");
  // JSON has no form for NaN or an infinity, and the RapidJSON writer refuses them by default.
  // Reading such a number as 0 is what allows the rest of the answer, including the label, to be
  // written.
  EXPECT_EQ(r.data()["charges"].GetDouble(), 0);
  EXPECT_FALSE(r.data().HasMember("billing_weight")) << r.text;  // 0, so left out
  // Two entries quote the unreadable texts, the charge first although the weight stands before it
  // in the XML. The third follows because an unreadable amount counts as no charge.
  ASSERT_EQ(r.error_count(), 3u) << r.text;
  EXPECT_NE(r.error(0).find("\"NaN\""), std::string::npos) << r.error(0);
  EXPECT_NE(r.error(1).find("\"Infinity\""), std::string::npos) << r.error(1);
  EXPECT_EQ(r.error(2), kNoCharge);
}

// Builds two rate details, and the second holds a charge of 99 as a decoy. Only the first detail
// may be used: a row whose first detail has no charge must end with 0 and a warning, not with 99.
std::string Rating(const std::string& charge) {
  return "<ShipmentRating><ShipmentRateDetails><TotalBillingWeight><Units>LB</Units><Value>3</Value>"
         "</TotalBillingWeight>" + charge + "</ShipmentRateDetails><ShipmentRateDetails><TotalNetFedExCharge>"
         "<Amount>99</Amount></TotalNetFedExCharge></ShipmentRateDetails></ShipmentRating>";
}
// Takes the complete Amount element and not just its number, so that a row can leave the element
// out, make it empty or fill it with text.
std::string Charge(const std::string& amount) {
  return "<TotalNetFedExCharge><Currency>USD</Currency>" + amount + "</TotalNetFedExCharge>";
}
// One booked package with a label, preceded by a rating if one is given. Without a rating the
// reply has no ShipmentRating element at all, which is a different case from Rating("") with a
// detail but no charge.
std::string Booked(const std::string& tracking, const std::string& rating = "") {
  return ShipReply("<CompletedShipmentDetail>" + rating + "<CompletedPackageDetails><TrackingIds><TrackingNumber>" +
                   tracking + "</TrackingNumber></TrackingIds><Label><ImageType>PNG</ImageType><Parts><Image>aW1n"
                   "</Image></Parts></Label></CompletedPackageDetails></CompletedShipmentDetail>");
}

// A shipment answered by `answers` in turn on a mock of its own; *sent is
// the number of requests that mock received.
Call ShipWith(const std::vector<std::string>& answers, const std::string& params, size_t* sent = nullptr) {
  mock::MockCarrier fresh;
  auto scope = mock::PointCarrier(fresh, "fedex");
  for (const std::string& a : answers) fresh.Enqueue(200, a, kXml);
  Call r("submitshipment", params);
  // The count has to be taken here, since the mock and its list of requests end with this
  // function.
  if (sent) *sent = fresh.Requests().size();
  return r;
}

// The charges are those of the last answer that rates the shipment, read
// once all passes are made; a booking no answer gives a charge for says so.
TEST_F(FedexEndToEnd, ChargesOfTheLastRatedAnswer) {
  const std::string two = R"("packages":[{"weight":1},{"weight":2}])";
  const std::string refused = Envelope(
      std::string("<ProcessShipmentReply xmlns=\"") + test2::kShipNS +
      "\"><HighestSeverity>ERROR</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>3058</Code>"
      "<Message>no</Message></Notifications></ProcessShipmentReply>");
  // A freight reply with a master number, a rate detail without a net charge and no package
  // detail. The row that uses it passes a freight account number, and the master number alone then
  // counts as a booking, unlike for parcels.
  const std::string freight = ShipReply(
      "<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>F1</TrackingNumber></MasterTrackingId>" +
      Rating("<TotalNetFreight><Amount>5</Amount></TotalNetFreight>") + "</CompletedShipmentDetail>");
  struct Row {
    const char* name;
    std::string params;
    std::vector<std::string> answers;
    // Zero stands both for a charge stated as 0.00 and for no charge at all. The error list tells
    // them apart: the first has no entry, the second has kNoCharge.
    double charges;
    std::vector<std::string> errors;
  } rows[] = {
      {"rated", R"("weight":1)", {Booked("A", Rating(Charge("<Amount>12.5</Amount>")))}, 12.5, {}},
      {"a stated 0.00 is a charge", R"("weight":1)", {Booked("A", Rating(Charge("<Amount>0.00</Amount>")))}, 0, {}},
      {"no rating", R"("weight":1)", {Booked("A")}, 0, {kNoCharge}},
      {"a rate detail without the net charge", R"("weight":1)",
       {Booked("A", Rating("<TotalNetFreight><Amount>5</Amount></TotalNetFreight>"))}, 0, {kNoCharge}},
      {"a net charge without amount", R"("weight":1)", {Booked("A", Rating(Charge("")))}, 0, {kNoCharge}},
      {"an empty amount", R"("weight":1)", {Booked("A", Rating(Charge("<Amount/>")))}, 0, {kNoCharge}},
      {"a blank amount", R"("weight":1)", {Booked("A", Rating(Charge("<Amount> </Amount>")))}, 0, {kNoCharge}},
      {"an unreadable amount", R"("weight":1)", {Booked("A", Rating(Charge("<Amount>x</Amount>")))}, 0,
       {"the answer holds a value that is not a number (read as 0): cannot read \"x\" as a number in element <Amount>",
        kNoCharge}},
      {"only the last pass rated", two, {Booked("A"), Booked("B", Rating(Charge("<Amount>20</Amount>")))}, 20, {}},
      {"a later unrated pass leaves the rated one", two,
       {Booked("A", Rating(Charge("<Amount>12.5</Amount>"))), Booked("B")}, 12.5, {}},
      {"the last rated pass gives no charge", two,
       {Booked("A", Rating(Charge("<Amount>12.5</Amount>"))), Booked("B", Rating(""))}, 0, {kNoCharge}},
      {"freight booked by its master number, no charge", R"("freight_account_number":"FA1","weight":1)", {freight},
       0, {kNoCharge}},
      // Nothing booked, nothing charged: the refusal says it all.
      {"refused", R"("weight":1)", {refused}, 0, {"no"}},
  };
  // The two-package rows show what counts as rated. With 12.5 followed by a reply that has no
  // rating, 12.5 stays. With 12.5 followed by a rate detail that lacks a net charge, the later
  // reply replaces it and the result is 0 with a warning.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    size_t sent = 0;
    const Call r = ShipWith(row.answers, row.params, &sent);
    ASSERT_EQ(r.code(), 200) << r.text;
    EXPECT_DOUBLE_EQ(r.data()["charges"].GetDouble(), row.charges);
    EXPECT_EQ(r.error_list(), row.errors);
    for (size_t i = 0; i < r.error_count(); ++i) {
      // The missing charge is marked as a warning, so that a caller can tell it from an entry
      // about a package that failed.
      if (r.error(i) == kNoCharge) {
        EXPECT_EQ(r.error(i, "type"), "Warning");
      }
    }
    // One request per prepared answer: no pass is skipped and none is repeated.
    EXPECT_EQ(sent, row.answers.size());
  }
}

// A parcel package is booked by its own package detail only: every
// multi-piece answer echoes the master tracking number, which says nothing
// about the package just sent.
TEST_F(FedexEndToEnd, ParcelPackageBookedOnlyByItsOwnDetail) {
  const std::string may(transport::kMayHaveActed);
  // Has a master number and a charge but no package detail. The charge of 30 is usable, so the
  // rows expect no kNoCharge entry, even though the package itself does not count as booked.
  const std::string master_only = ShipReply(
      "<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>M1</TrackingNumber></MasterTrackingId>" +
      Rating(Charge("<Amount>30</Amount>")) + "</CompletedShipmentDetail>");
  struct Row {
    const char* name;
    std::string params;
    std::vector<std::string> answers;
    // Empty when no package was booked, which is the case for a lone reply that holds nothing but
    // the master number.
    std::vector<std::string> packages;  // tracking numbers
    std::vector<std::string> errors;
  } rows[] = {
      {"the second pass echoes the master number only", R"("packages":[{"weight":1},{"weight":2}])",
       {Booked("M1"), master_only}, {"M1"}, {"the answer holds no booked package for package 2" + may}},
      {"one package answered with a master number only", R"("weight":1)", {master_only}, {},
       {"the answer holds no booked package for package 1" + may}},
      {"the master number and the package's own detail", R"("packages":[{"weight":1},{"weight":2}])",
       {Booked("M1"), ShipReply("<CompletedShipmentDetail><MasterTrackingId><TrackingNumber>M1</TrackingNumber>"
                                "</MasterTrackingId>" + Rating(Charge("<Amount>30</Amount>")) +
                                "<CompletedPackageDetails><TrackingIds><TrackingNumber>P2</TrackingNumber>"
                                "</TrackingIds></CompletedPackageDetails></CompletedShipmentDetail>")},
       {"M1", "P2"}, {"the carrier sent no label for package 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Call r = ShipWith(row.answers, row.params);
    ASSERT_EQ(r.code(), 200) << r.text;
    // The master number the carrier sent is kept as the shipment's number.
    EXPECT_EQ(r.str(r.data()["tracking_number"]), "M1");
    EXPECT_EQ(r.str(r.data()["shipment_id"]), "M1");
    // Every row ends with an answer rated at 30. The charge is taken from it even when that answer
    // books no package.
    EXPECT_DOUBLE_EQ(r.data()["charges"].GetDouble(), 30);
    std::vector<std::string> packages;
    // With nothing booked, the member is null and not an empty array, so it must be checked before
    // GetArray().
    if (r.data()["packages"].IsArray())
      for (const auto& p : r.data()["packages"].GetArray()) packages.push_back(r.str(p["tracking_number"]));
    EXPECT_EQ(packages, row.packages);
    EXPECT_EQ(r.error_list(), row.errors);
  }
}

TEST_F(FedexEndToEnd, HundredsOfPackages) {
  std::atomic<int> n{0};
  // The handler makes up each answer when its request arrives, numbering them from 1. Package
  // index 119 must therefore carry P120, which also proves that the order was kept.
  mock_.SetHandler([&](const mock::RecordedRequest&) {
    return mock::Answer{.Status = 200, .Headers = kXml, .Body = PackageAnswer("P" + std::to_string(++n))};
  });
  std::string packages;
  for (int i = 0; i < 120; ++i) packages += std::string(i ? "," : "") + R"({"weight":1})";
  Call r("submitshipment", R"("packages":[)" + packages + "]");
  ASSERT_EQ(r.code(), 200) << r.text.substr(0, 2000);
  EXPECT_EQ(r.data()["packages"].Size(), 120u);
  EXPECT_EQ(r.transaction_count(), 120u);
  EXPECT_EQ(r.str(r.data()["packages"][119]["tracking_number"]), "P120");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 120u);
  // These answers carry no master number of their own, so each request is bound to the number
  // booked just before it. The last of the 120 names P119, not P1, and still states the full
  // count.
  EXPECT_NE(seen[119].Body.find("<MasterTrackingId><TrackingNumber>P119</TrackingNumber></MasterTrackingId>"
                                "<PackageCount>120</PackageCount>"),
            std::string::npos);
}

TEST_F(FedexEndToEnd, VoidShipment) {
  mock_.Enqueue(200, test2::ShipFixture("void_success.xml"), kXml);
  Call r("voidshipment", R"("shipment_id":"794604790138")");
  ASSERT_EQ(r.code(), 200) << r.text;
  // A successful void has one entry: the carrier's success notification is passed on in the error
  // list. An entry there does not mean failure by itself; its type has to be read.
  ASSERT_EQ(r.error_count(), 1u);
  EXPECT_EQ(r.error(0, "type"), "SUCCESS");
  EXPECT_EQ(r.error(0, "code"), "0000");
  EXPECT_EQ(r.error(0), "Success");
  EXPECT_EQ(r.str(r.data()["status_code"]), "");
  EXPECT_EQ(r.str(r.data()["status"]), "");
  ASSERT_EQ(r.transaction_count(), 1u);
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/web-services/ship");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/ship/v17/deleteShipment");
  // The caller gave just a shipment id. The id type, the form id and the order to delete all
  // packages are filled in by the request builder.
  EXPECT_NE(seen[0].Body.find("<TrackingId><TrackingIdType>GROUND</TrackingIdType><FormId>String</FormId>"
                              "<TrackingNumber>794604790138</TrackingNumber></TrackingId><DeletionControl>"
                              "DELETE_ALL_PACKAGES</DeletionControl>"),
            std::string::npos);
}

TEST_F(FedexEndToEnd, CreateManifest) {
  const std::string ns = test2::kCloseNS;
  mock_.Enqueue(200,
                Envelope("<GroundCloseDocumentsReply xmlns=\"" + ns +
                         "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity>"
                         "<Code>0000</Code><Message>Success</Message></Notifications><CloseDocuments><Type>MANIFEST"
                         "</Type><Parts><Image>TUFOSUZFU1Q=</Image></Parts></CloseDocuments>"
                         "</GroundCloseDocumentsReply>"),
                kXml);
  // With no parameters the ground close is used; a SmartPost hub id, as in the second call,
  // selects the SmartPost close instead.
  Call ground("createmanifest", "");
  ASSERT_EQ(ground.code(), 200) << ground.text;
  EXPECT_EQ(ground.error_count(), 0u);
  ASSERT_EQ(ground.data()["documents"].Size(), 1u);
  EXPECT_EQ(ground.str(ground.data()["documents"][0]["code"]), "MANIFEST");
  // The answer names no format for the document, yet the result states text/plain.
  EXPECT_EQ(ground.str(ground.data()["documents"][0]["type"]), "text/plain");
  EXPECT_EQ(ground.str(ground.data()["documents"][0]["media"]), "TUFOSUZFU1Q=");

  mock_.Enqueue(200,
                Envelope("<SmartPostCloseReply xmlns=\"" + ns +
                         "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity>"
                         "<Code>0000</Code><Message>Success</Message></Notifications></SmartPostCloseReply>"),
                kXml);
  Call smart("createmanifest", R"("smart_post_hub_id":"5531")");
  ASSERT_EQ(smart.code(), 200) << smart.text;
  // This close returns no documents, so the success notification is reported as the single entry.
  // The ground close above, which did return one, has no entry.
  ASSERT_EQ(smart.error_count(), 1u);
  EXPECT_EQ(smart.error(0, "type"), "SUCCESS");
  EXPECT_TRUE(smart.data()["documents"].IsNull());

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/web-services/close");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/close/v5/groundCloseWithDocuments");
  // No date was passed, so the close date must be the current day as helpers::ZonedTime gives it.
  EXPECT_EQ(Between(seen[0].Body, "CloseDate"), helpers::ZonedTime::Now().Date());
  EXPECT_EQ(seen[1].Header("SOAPAction"), "http://fedex.com/ws/close/v5/smartPostClose");
  EXPECT_NE(seen[1].Body.find("<HubId>5531</HubId><PickUpCarrier>FXSP</PickUpCarrier>"), std::string::npos);
}

TEST_F(FedexEndToEnd, Pickups) {
  const std::string ns = test2::kPickupNS;
  mock_.Enqueue(200,
                Envelope("<CreatePickupReply xmlns=\"" + ns +
                         "\"><HighestSeverity>SUCCESS</HighestSeverity><Notifications><Severity>SUCCESS</Severity>"
                         "<Code>0000</Code><Message>Success</Message></Notifications><PickupConfirmationNumber>"
                         " 20161212 </PickupConfirmationNumber></CreatePickupReply>"),
                kXml);
  // The date and time are joined into one timestamp: 20161212 and 0800 become
  // 2016-12-12T08:00:00Z. The weight of 0.4 must go out as 1, not as 0. The test flag adds the
  // remark that no driver is to be sent.
  Call create("createpickup", R"("pickup_date":"20161212","ready_time":"0800","weight":0.4,"test":true)");
  ASSERT_EQ(create.code(), 200) << create.text;
  // The confirmation number arrives with blanks around it and must be trimmed, because a caller
  // hands it back as the pickup_id of a cancellation.
  EXPECT_EQ(create.str(create.data()["pickup_id"]), "20161212");
  EXPECT_EQ(create.error_count(), 0u);
  ASSERT_EQ(create.transaction_count(), 1u);
  EXPECT_GT(create.transactions()[0]["duration"].GetInt64(), 0);

  mock_.Enqueue(200, test2::PickupFixture("pickup_cancel_success.xml"), kXml);
  Call cancel("cancelpickup", R"("pickup_id":"20161212")");
  ASSERT_EQ(cancel.code(), 200) << cancel.text;
  EXPECT_TRUE(cancel.data()["canceled"].GetBool());
  EXPECT_EQ(cancel.error_count(), 0u);
  ASSERT_EQ(cancel.transaction_count(), 1u);
  // The record of a cancellation keeps a duration of 0, unlike that of the pickup created above.
  EXPECT_EQ(cancel.transactions()[0]["duration"].GetInt64(), 0);

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/web-services/pickup");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/pickup/v13/createPickup");
  EXPECT_NE(seen[0].Body.find("<ReadyTimestamp>2016-12-12T08:00:00Z</ReadyTimestamp>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<TotalWeight><Value>1</Value></TotalWeight>"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<Remarks>**This is a TEST** Do not send a driver!!</Remarks>"), std::string::npos);
  EXPECT_EQ(seen[1].Header("SOAPAction"), "http://fedex.com/ws/pickup/v13/cancelPickup");
  EXPECT_NE(seen[1].Body.find("<CarrierCode>FDXG</CarrierCode><PickupConfirmationNumber>20161212"), std::string::npos);
  EXPECT_EQ(seen[1].Body.find("Remarks"), std::string::npos);
  std::string ids[2];
  // The id has a fixed prefix of 13 characters followed by letters up to a length of 32, which
  // leaves 19 letters. Two calls must not share an id.
  for (int i = 0; i < 2; ++i) {
    ids[i] = Between(seen[i].Body, "CustomerTransactionId");
    ASSERT_EQ(ids[i].size(), 32u) << ids[i];
    EXPECT_EQ(ids[i].rfind("Zolverastone-", 0), 0u);
    // The cast is needed because std::isalpha has undefined behaviour for a negative char.
    for (char ch : ids[i].substr(13)) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch))) << ids[i];
  }
  EXPECT_NE(ids[0], ids[1]);

  // Quote and status have no service: empty answers, nothing sent.
  for (const char* action : {"pickuprate", "pickupstatus"}) {
    Call r(action, "");
    EXPECT_EQ(r.code(), 200) << r.text;
    EXPECT_TRUE(r.data().IsNull());
    EXPECT_EQ(r.transaction_count(), 0u);
  }
  // Still the two requests from before, so neither the quote nor the status call reached the mock.
  EXPECT_EQ(mock_.Requests().size(), 2u);
}

// Gives its reason in two places, the fault string and the description inside the detail. The
// services put these together differently, as the expected texts in the next test show.
constexpr const char* kFault =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
    "<faultcode>soapenv:Server</faultcode><faultstring>Fault</faultstring><detail><desc>Authentication Failed</desc>"
    "</detail></soapenv:Fault></soapenv:Body></soapenv:Envelope>";

// The actions that send a request to the carrier. The quote and status actions are not listed
// because they answer without sending one, and the tests that use this list expect a recorded
// transaction from each action.
const char* const kActions[] = {"submitshipment", "voidshipment", "createmanifest", "createpickup", "cancelpickup"};

TEST_F(FedexEndToEnd, SoapFaultIsErrorAndEntry) {
  struct Case {
    const char* action;
    const char* text;  // the service's fault text
  };
  // The same fault gives three texts: ship joins the two parts with a blank, pickup joins them
  // with a colon, and close reports the fault string alone.
  for (const Case& c :
       {Case{"submitshipment", "Fault Authentication Failed"}, Case{"voidshipment", "Fault Authentication Failed"},
        Case{"createmanifest", "Fault"}, Case{"createpickup", "Fault: Authentication Failed"},
        Case{"cancelpickup", "Fault: Authentication Failed"}}) {
    SCOPED_TRACE(c.action);
    // The fault comes with HTTP 500, but the exact texts expected below do not end in
    // kMayHaveActed. A readable fault is taken as the carrier's own statement that it failed.
    mock_.Enqueue(500, kFault, kXml);
    // Bad input on purpose: no addresses, an unknown service, a zero-weight package.
    Call r(c.action, R"("service":"ZZ","packages":[{"weight":0}])");
    EXPECT_EQ(r.code(), 500) << r.text;
    EXPECT_EQ(r.error_message(), c.text);
    // One entry shows that the poor input added no complaint of its own: it was sent as it stood
    // and the carrier was left to judge it.
    ASSERT_EQ(r.error_count(), 1u) << r.text;
    EXPECT_EQ(r.error(0), c.text);
    EXPECT_EQ(r.error(0, "code"), "");
    EXPECT_EQ(r.error(0, "type"), "");
    ASSERT_EQ(r.transaction_count(), 1u);
    EXPECT_EQ(r.str(r.transactions()[0]["response"]), kFault);
  }
}

TEST_F(FedexEndToEnd, BrokenAnswers) {
  // Five ways for an answer to be unusable: an HTML page, an error status with no body, garbage, a
  // connection closed inside the body, and a body that arrives complete but holds XML that breaks
  // off.
  const mock::Answer answers[] = {
      {.Status = 502, .Headers = {}, .Body = {}, .Mode = mock::Fault::kHtmlError},
      {.Status = 503, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody},
      {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kGarbage},
      {.Status = 200,
       .Headers = kXml,
       .Body = Envelope("<ProcessShipmentReply xmlns=\"x\"><Trunc"),
       .Mode = mock::Fault::kCloseMidBody},
      {.Status = 200,
       .Headers = kXml,
       .Body = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><Reply"},
  };
  for (const char* action : kActions) {
    for (const mock::Answer& a : answers) {
      SCOPED_TRACE(std::string(action) + " status " + std::to_string(a.Status) + " mode " +
                   std::to_string(static_cast<int>(a.Mode)));
      mock::MockCarrier fresh;
      auto scope = mock::PointCarrier(fresh, "fedex");
      fresh.Enqueue(a);
      // Both ids are passed to every action, so that one parameter string serves the whole table.
      // An id that an action does not use must not cause a second entry.
      Call r(action, R"("shipment_id":"1","pickup_id":"2")");
      EXPECT_EQ(r.code(), 500) << r.text;
      EXPECT_FALSE(r.error_message().empty());
      ASSERT_EQ(r.error_count(), 1u) << r.text;
      EXPECT_EQ(r.error(0), r.error_message());
      // Each of these answers came after the request went out.
      EXPECT_TRUE(r.error(0).ends_with(transport::kMayHaveActed)) << r.error(0);
      EXPECT_EQ(r.transaction_count(), 1u);
      if (std::string(action) == "cancelpickup") {
        // The flag is present even when the call fails, and it is false: an unreadable answer must
        // not be taken for a cancellation.
        EXPECT_FALSE(r.data()["canceled"].GetBool());
      }
      if (std::string(action) == "submitshipment") {
        EXPECT_TRUE(r.data()["packages"].IsNull());
      }
      if (std::string(action) == "createpickup") {
        EXPECT_EQ(r.str(r.data()["pickup_id"]), "");
      }
    }
  }
}

// An answer that holds nothing confirms nothing: an entry, never a silent
// success, and a pickup that is not canceled. The carrier may still have
// acted on the request, and the entry says so.
TEST_F(FedexEndToEnd, EmptyAnswersConfirmNothing) {
  const std::string ship = test2::kShipNS, close = test2::kCloseNS, pickup = test2::kPickupNS;
  struct Shape {
    const char* name;
    mock::Answer answer;
  };
  // Makes a reply whose root element is right but empty, so it can be decoded and still tells
  // nothing.
  auto reply = [](const std::string& element, const std::string& ns) {
    return mock::Answer{.Status = 200, .Headers = kXml, .Body = Envelope("<" + element + " xmlns=\"" + ns + "\"/>")};
  };
  struct Row {
    const char* action;
    const char* params;
    mock::Answer element;  // the operation's reply element, empty
    // The text for most rows. A shipment names the package as well, since several may be sent in
    // one call.
    std::string entry = "the carrier answered nothing";
  } rows[] = {
      {"submitshipment", R"("weight":1)", reply("ProcessShipmentReply", ship),
       "the carrier answered nothing for package 1"},
      {"voidshipment", R"("shipment_id":"1")", reply("ShipmentReply", ship)},
      {"createmanifest", "", reply("GroundCloseDocumentsReply", close)},
      {"createmanifest", R"("smart_post_hub_id":"5531")", reply("SmartPostCloseReply", close)},
      {"createpickup", "", reply("CreatePickupReply", pickup)},
      {"cancelpickup", R"("pickup_id":"2")", reply("CancelPickupReply", pickup)},
  };
  for (const Row& row : rows) {
    // Nothing at all, an envelope with an empty body and an empty reply element are three
    // different routes through the reader. All must end in the same entry.
    const Shape shapes[] = {
        {"no bytes", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody}},
        {"empty Body", {.Status = 200, .Headers = kXml, .Body = Envelope("")}},
        {"empty reply element", row.element},
    };
    for (const Shape& s : shapes) {
      SCOPED_TRACE(std::string(row.action) + " " + row.params + ": " + s.name);
      mock_.Enqueue(s.answer);
      Call r(row.action, row.params);
      // Under status 200 an empty answer still gives code 200, while an empty body under 503 gives
      // 500 in the test before. The entry is therefore the only sign that nothing was confirmed.
      EXPECT_EQ(r.code(), 200) << r.text;
      ASSERT_EQ(r.error_count(), 1u) << r.text;
      EXPECT_EQ(r.error(0), row.entry + std::string(transport::kMayHaveActed));
      EXPECT_EQ(r.error(0, "code"), "");
      EXPECT_EQ(r.error(0, "type"), "");
      EXPECT_EQ(r.transaction_count(), 1u);
      if (std::string(row.action) == "cancelpickup") {
        EXPECT_FALSE(r.data()["canceled"].GetBool()) << r.text;
      }
      if (std::string(row.action) == "createmanifest") {
        EXPECT_TRUE(r.data()["documents"].IsNull());
      }
      if (std::string(row.action) == "submitshipment") {
        EXPECT_TRUE(r.data()["packages"].IsNull());
      }
    }
  }
}

// A refusal in a decoded reply is the carrier's word under a 2xx or 4xx
// status; under a 5xx status it says nothing of whether the change was made,
// so the last entry that refuses says the carrier may have acted.
TEST_F(FedexEndToEnd, RefusalsUnderEachStatus) {
  const std::string ship = test2::kShipNS, close = test2::kCloseNS, pickup = test2::kPickupNS;
  struct Row {
    const char* action;
    const char* params;
    const char* element;
    std::string ns;
  } rows[] = {
      {"submitshipment", R"("weight":1)", "ProcessShipmentReply", ship},
      {"voidshipment", R"("shipment_id":"1")", "ShipmentReply", ship},
      {"createmanifest", "", "GroundCloseDocumentsReply", close},
      {"createmanifest", R"("smart_post_hub_id":"5531")", "SmartPostCloseReply", close},
      {"createpickup", "", "CreatePickupReply", pickup},
      {"cancelpickup", R"("pickup_id":"2")", "CancelPickupReply", pickup},
  };
  auto note = [](const std::string& severity, const std::string& message) {
    return "<Notifications><Severity>" + severity + "</Severity><Code>1</Code><Message>" + message +
           "</Message></Notifications>";
  };
  struct Shape {
    const char* name;
    std::string inner;
    std::vector<std::string> entries;
    // An index into entries. Of ERROR, FAILURE and WARNING, the last that refuses is FAILURE at
    // index 1; the warning after it refuses nothing and must stay unchanged.
    size_t refusal;  // the entry that says so under a 5xx status
  } shapes[] = {
      {"several notifications",
       "<HighestSeverity>ERROR</HighestSeverity>" + note("ERROR", "Invalid account") +
           note("FAILURE", " Service unavailable ") + note("WARNING", "Check the ship date"),
       {"Invalid account", "Service unavailable", "Check the ship date"},
       1},
      {"a refusing severity alone",
       "<HighestSeverity>FAILURE</HighestSeverity>",
       {"the carrier answered FAILURE without a notification saying why"},
       0},
  };
  for (const Row& row : rows) {
    for (const Shape& s : shapes) {
      for (int status : {200, 400, 500, 504}) {
        SCOPED_TRACE(std::string(row.action) + " " + row.params + ": " + s.name + ", HTTP " + std::to_string(status));
        // The mock is shared by all rows and statuses here. Without clearing it, the check for
        // exactly one request would fail from the second round on.
        mock_.Clear();
        mock_.Enqueue(status, Envelope(std::string("<") + row.element + " xmlns=\"" + row.ns + "\">" + s.inner +
                                       "</" + row.element + ">"),
                      kXml);
        Call r(row.action, row.params);
        // The code stays 200 even under HTTP 504, since the reply could be read. Only the text of
        // the entry shows that the status was 5xx.
        EXPECT_EQ(r.code(), 200) << r.text;
        ASSERT_EQ(r.error_count(), s.entries.size()) << r.text;
        for (size_t i = 0; i < s.entries.size(); ++i) {
          // For the first shape under status 504, entry 1 gets the warning and entries 0 and 2
          // stay as they are. Under 400 no entry gets it.
          const bool open = i == s.refusal && status >= 500;
          EXPECT_EQ(r.error(i), s.entries[i] + (open ? std::string(transport::kMayHaveActed) : "")) << i;
        }
        EXPECT_EQ(mock_.Requests().size(), 1u);
        if (std::string(row.action) == "cancelpickup") {
          EXPECT_FALSE(r.data()["canceled"].GetBool()) << r.text;
        }
        if (std::string(row.action) == "submitshipment") {
          EXPECT_TRUE(r.data()["packages"].IsNull()) << r.text;
        }
      }
    }
  }
}

// "test" (debug_mode) sends every action to the test host; the production
// host here points at a closed port.
TEST_F(FedexEndToEnd, TestHostWhenAsked) {
  // Set after the fixture has pointed the carrier at the mock, so it replaces just the production
  // host. The test host still leads to the mock.
  mock::ScopedEnv dead("ZV_FEDEX_HOST", "https://127.0.0.1:1");
  // A default answer is enough here, as the test looks at where a request went and not at what
  // came back. An empty body under 200 gives code 200, so the two hosts are easy to tell apart.
  mock_.SetDefaultAnswer({.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody});
  for (const char* action : kActions) {
    SCOPED_TRACE(action);
    Call test(action, R"("test":true)");
    EXPECT_EQ(test.code(), 200) << test.text;
    ASSERT_EQ(test.transaction_count(), 1u);
    EXPECT_EQ(test.str(test.transactions()[0]["url"]).rfind(mock_.BaseURL(), 0), 0u);
    Call production(action, "");
    EXPECT_EQ(production.code(), 500) << production.text;
    // Nothing reached the carrier: the failure keeps its own text.
    EXPECT_EQ(production.error_message().find(transport::kMayHaveActed), std::string::npos)
        << production.error_message();
    // A request that could not connect is still recorded, with the address it was meant for.
    EXPECT_EQ(production.str(production.transactions()[0]["url"]).rfind("https://127.0.0.1:1/", 0), 0u);
  }
  // One request for each of the five actions, all from the calls with the test flag.
  EXPECT_EQ(mock_.Requests().size(), 5u);
}

// Credentials never show in a recorded transaction, the history or the log.
TEST_F(FedexEndToEnd, CanaryCredentialsMasked) {
  // Capturing must begin before the first call, or its log lines would be missing from the final
  // search.
  log::CaptureForTest(true);
  struct Case {
    const char* action;
    std::string answer;
  };
  // Covers successes, faults and empty answers, since each takes its own path to the record, the
  // history and the log.
  const Case cases[] = {
      {"submitshipment", test2::ShipFixture("ship_success.xml")},
      {"submitshipment", kFault},
      {"voidshipment", test2::ShipFixture("void_success.xml")},
      {"createmanifest", Envelope("<GroundCloseDocumentsReply xmlns=\"http://fedex.com/ws/close/v5\"/>")},
      {"createmanifest", Envelope("")},
      {"createpickup", kFault},
      {"cancelpickup", test2::PickupFixture("pickup_cancel_success.xml")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    mock_.Enqueue(200, c.answer, kXml);
    // Puts the password text into an ordinary field as well. Masking has to go by the field and
    // not by the value, so this copy must survive in the history while the real password is
    // hidden.
    Call r(c.action, std::string(R"("ship_name":")") + kPassword + "-not-a-secret-field\"");
    ASSERT_GE(r.transaction_count(), 1u) << r.text;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    // The Writer leaves angle brackets and slashes as they are, so the search for the masked Key
    // element below works on the JSON text.
    r.transactions().Accept(w);
    const std::string recorded = buf.GetString();
    EXPECT_EQ(recorded.find(kKey), std::string::npos) << recorded.substr(0, 2000);
    // The name field holds the same text, so this also demands that the name does not appear in
    // the recorded requests and answers.
    EXPECT_EQ(recorded.find(kPassword), std::string::npos) << recorded.substr(0, 2000);
    EXPECT_NE(recorded.find("<Key>****</Key>"), std::string::npos) << recorded.substr(0, 2000);
    // The request on the wire must still hold the real key. Masking applied too early would spoil
    // the login and yet pass the checks above.
    EXPECT_NE(mock_.Requests().back().Body.find(kKey), std::string::npos);

    auto history = api::RecentHistory(1);
    ASSERT_EQ(history.size(), 1u);
    const std::string all = zv::test::HistoryText(history);
    EXPECT_EQ(all.find(kKey), std::string::npos);
    // Every occurrence of the password must be the start of the ordinary field. One unmasked copy
    // would make the first count larger, for example 2 against 1.
    EXPECT_EQ(Count(all, kPassword), Count(all, std::string(kPassword) + "-not-a-secret-field"));
  }
  const std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(logged.find(kKey), std::string::npos) << logged;
  // In the log the name field may appear, so a plain search for the password would fail wrongly. A
  // leaked password would be followed by an angle bracket in XML or by a quote in JSON, whereas
  // the name goes on with a hyphen.
  EXPECT_EQ(logged.find(std::string(kPassword) + "<"), std::string::npos) << logged;
  EXPECT_EQ(logged.find(std::string(kPassword) + "\""), std::string::npos) << logged;
}

}  // namespace
}  // namespace zv::fedex
