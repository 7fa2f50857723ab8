// Every FedEx action once end to end: request JSON -> DoRequest -> HTTPS mock
// carrier -> response JSON; the bad answers; endpoints; masking.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/fedex/fedex_test_util.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::fedex {
namespace {

using zv::test::Code;
using zv::test::Data;
using zv::test::Txns;
using zv::test::Str;
using zv::test::Message;
using zv::test::XmlHeaders;
using zv::test::Exec;

using test::Envelope;
using test::FedexFixture;
using test::Rewritten;

// Runs FedEx requests through the gateway against a local mock carrier and checks both sides of an
// exchange: what the carrier was sent and what the caller gets back. Request builds the request
// text, Exec runs it and hands back the parsed response, and the mock keeps the requests it
// received. Replies come from small builders or recorded fixtures. An action that makes one call
// can take a queued answer, while tracking makes two calls and uses AnswerTrack, which chooses by
// SOAP action. Answers and environment settings must be in place before Exec, because the exchange
// happens inside it.
constexpr const char* kCanaryKey = "CANARY-KEY-5821";
// Differs from the key, so a search of recorded text tells which of the two values got through.
constexpr const char* kCanaryPassword = "CANARY-PW-9034";

// Tracking and the letter are posted to the same path, /web-services/track, so the tests tell the
// two exchanges apart by SOAP action.
constexpr const char* kTrackAction = "http://fedex.com/ws/track/v10/track";
constexpr const char* kLetterAction = "http://fedex.com/ws/track/v10/retrieveSignatureProofOfDeliveryLetter";

// Splices params as raw JSON members after the fixed credentials, so the caller passes them
// without outer braces or a leading comma. With "tracking_number":"1" the text ends in
// "meter_number":"118785166","tracking_number":"1"}}, and with an empty string no comma is added,
// which keeps the JSON valid. Nothing is escaped or merged: a member that is already in the fixed
// part would appear twice.
std::string Request(const std::string& action, const std::string& params) {
  return std::string(R"({"carrier":"fedex","action":")") + action + R"(","params":{"debug":true,"key":")" +
         kCanaryKey + R"(","password":")" + kCanaryPassword +
         R"(","account_number":"510087020","meter_number":"118785166")" + (params.empty() ? "" : "," + params) +
         "}}";
}

// Pairs an overall SUCCESS with an ERROR notification on purpose of the check in
// TrackWithProofOfDelivery: if the gateway read the letter's notifications, that error would show
// up in the tracking answer.
std::string Letter() {
  return Envelope(
      "<SignatureProofOfDeliveryLetterReply xmlns=\"http://fedex.com/ws/track/v10\"><HighestSeverity>SUCCESS"
      "</HighestSeverity><Notifications><Severity>ERROR</Severity><Code>1</Code><Message>not read</Message>"
      "</Notifications><Letter>JVBERi0xLjQK</Letter></SignatureProofOfDeliveryLetterReply>");
}

// The recorded answer speaks track v14, so its namespace is changed to the v10 that the gateway
// reads. Tests also compare a transaction's response with this text, which works because each call
// builds the same string.
std::string TrackReply() {
  return Rewritten("track_label_created.xml", "track/v14", "track/v10");
}

// Two services with different dates, so a test can see that reply order is kept and that each date
// stays with its service.
std::string TransitReply() {
  return Envelope(
      "<ServiceAvailabilityReply xmlns=\"http://fedex.com/ws/vacs/v4\"><HighestSeverity>SUCCESS</HighestSeverity>"
      "<Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>ok</Message></Notifications>"
      "<Options><Service>PRIORITY_OVERNIGHT</Service><DeliveryDate>2017-04-10</DeliveryDate></Options>"
      "<Options><Service>FEDEX_2_DAY</Service><DeliveryDate>2017-04-11</DeliveryDate></Options>"
      "</ServiceAvailabilityReply>");
}

// One location with distance, contact, address, type, attribute and map link. Its SUCCESS
// notification does come back as an entry in errors, as FindLocations checks, whereas the one in
// TransitReply leaves errors null.
std::string LocateReply() {
  return Envelope(
      "<SearchLocationsReply xmlns=\"http://fedex.com/ws/locs/v5\"><HighestSeverity>SUCCESS</HighestSeverity>"
      "<Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>Request was successfully processed."
      "</Message></Notifications><AddressToLocationRelationships><DistanceAndLocationDetails><Distance><Value>1.2"
      "</Value><Units>MI</Units></Distance><LocationDetail><LocationId>MEMA</LocationId><LocationContactAndAddress>"
      "<Contact><CompanyName>FedEx Ship Center</CompanyName></Contact><Address><StreetLines>1 Hub</StreetLines>"
      "<City>Memphis</City></Address></LocationContactAndAddress><LocationType>FEDEX_SHIP_CENTER</LocationType>"
      "<Attributes>ACCEPTS_CASH</Attributes><MapUrl>https://maps.example.com/m?markers=color:red%7C35.1,-89.9"
      "</MapUrl></LocationDetail></DistanceAndLocationDetails></AddressToLocationRelationships>"
      "</SearchLocationsReply>");
}

// Answers the two track exchanges by their SOAP action.
void AnswerTrack(mock::MockCarrier& mock, mock::Answer track, mock::Answer letter) {
  // Both answers are captured by value, because the handler runs later, during Exec, when the
  // temporaries passed by the caller are gone.
  mock.SetHandler([track, letter](const mock::RecordedRequest& r) {
    // Only the letter action is matched; any other request gets the track answer. Choosing by
    // header instead of by arrival means that the order of the two calls cannot swap their
    // answers.
    return r.Header("SOAPAction") == kLetterAction ? letter : track;
  });
}

// The status comes second and defaults to 200, so a fault is written as Xml(Fault("bad"), 500) and
// a normal reply as Xml(body).
mock::Answer Xml(std::string body, int status = 200) {
  return {.Status = status, .Headers = XmlHeaders(), .Body = std::move(body)};
}

// GoogleTest builds a new fixture object for each test, so requests recorded in one test are not
// counted in another. Tests that run several cases within one body have to clear the mock
// themselves.
class FedexEndToEnd : public ::testing::Test {
 protected:
  mock::MockCarrier mock_;
  // Must stay below mock_: members are initialised in declaration order and this one is built from
  // the mock. Destruction runs the other way round, so the scope ends while the mock still exists.
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "fedex");
};

// Follows one rating call through each stage: the mapped rates, the HTTP request as the mock
// received it, and the transaction returned with the response.
TEST_F(FedexEndToEnd, GetAllRates) {
  // Kept in a variable because the same text is compared with the transaction's response further
  // down.
  const std::string answer = Rewritten("rate_multiple_services.xml", "rate/v28", "rate/v18");
  mock_.Enqueue(200, answer, XmlHeaders());
  auto d = Exec(Request("getallrates", R"("ship_date":"2017-04-07","ship_country":"CA","to_country":"CA",
      "weight_unit":"LBS","packages":[{"weight":2,"length":10,"width":6,"height":4}])"));
  EXPECT_EQ(Code(d), 200);
  const auto& rates = Data(d)["rates"];
  ASSERT_TRUE(rates.IsArray());
  // One list rate for each of the six services in the recorded answer, since the request does not
  // ask for negotiated rates. ASSERT is used because the lines below index into the array.
  ASSERT_EQ(rates.Size(), 6u);
  EXPECT_EQ(Str(rates[0]["service_code"]), "FIRST_OVERNIGHT");
  EXPECT_EQ(Str(rates[0]["desc"]), "FedEx First Overnight\xC2\xAE");
  EXPECT_EQ(Str(rates[0]["currency"]), "CAD");
  // The carrier's NOTE is passed on beside the rates and does not turn the answer into a failure:
  // the code is still 200.
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "NOTE");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "/web-services/rate");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/rate/v18/getRates");
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  // The carrier gets the credentials in full, in the body; no SOAP header.
  EXPECT_NE(seen[0].Body.find(std::string("<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body "
                                          "xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><RateRequest xmlns="
                                          "\"http://fedex.com/ws/rate/v18\"><WebAuthenticationDetail><UserCredential>"
                                          "<Key>") + kCanaryKey + "</Key><Password>" + kCanaryPassword +
                              "</Password></UserCredential></WebAuthenticationDetail><ClientDetail><AccountNumber>"
                              "510087020</AccountNumber><MeterNumber>118785166</MeterNumber></ClientDetail>"),
            std::string::npos)
      << seen[0].Body;
  // A ship date without a time goes out as midnight UTC, so 2017-04-07 becomes
  // 2017-04-07T00:00:00Z.
  EXPECT_NE(seen[0].Body.find("<ShipTimestamp>2017-04-07T00:00:00Z</ShipTimestamp>"), std::string::npos);
  // The caller's LBS is translated to LB, the spelling used on the wire.
  EXPECT_NE(seen[0].Body.find("<Weight><Units>LB</Units><Value>2</Value></Weight>"), std::string::npos);

  ASSERT_EQ(Txns(d).Size(), 1u);
  const auto& t = Txns(d)[0];
  EXPECT_EQ(Str(t["url"]), mock_.URL("/web-services/rate"));
  // The mock answered 200, yet the recorded status_code is 0, so this field does not tell which
  // HTTP status came back.
  EXPECT_EQ(t["status_code"].GetInt(), 0);
  EXPECT_GT(t["duration"].GetInt64(), 0);
  // The response is recorded as the exact text received, before any mapping.
  EXPECT_EQ(Str(t["response"]), answer);
  // The account number stays readable in the recorded request. Only the key and the password,
  // checked next, must be gone from it.
  EXPECT_NE(Str(t["request"]).find("<AccountNumber>510087020</AccountNumber>"), std::string::npos);
  EXPECT_EQ(Str(t["request"]).find(kCanaryKey), std::string::npos);
  EXPECT_EQ(Str(t["request"]).find(kCanaryPassword), std::string::npos);
}

// A rate detail of the kind not asked for is passed over with whatever it
// holds: an empty or unreadable amount there fails nothing.
TEST_F(FedexEndToEnd, RateOfTheOtherKindNeverFailsTheAnswer) {
  // One answer serves both runs below. It holds an empty and an unreadable amount, both in list
  // details, so only a request for list rates should meet them.
  std::string answer = Rewritten("rate_multiple_services.xml", "rate/v28", "rate/v18");
  // The first service's list charge emptied, the second's made unreadable.
  size_t list = answer.find("PAYOR_LIST_SHIPMENT");
  // Searching from the list label onwards keeps the account detail of the same service untouched.
  // The ASSERT below stops the test if the recorded amount is not there, since replacing at npos
  // would throw.
  size_t at = answer.find("<Amount>318.9</Amount>", list);
  ASSERT_NE(at, std::string::npos);
  answer.replace(at, std::string("<Amount>318.9</Amount>").size(), "<Amount/>");
  // The search goes on from the amount just emptied, so the next label found belongs to a later
  // detail and not to the one already changed.
  list = answer.find("PAYOR_LIST_SHIPMENT", at);
  at = answer.find("<TotalNetFedExCharge>", list);
  // Steps past the opening tag so that only the number itself is replaced, which leaves
  // <Amount>x</Amount> as well-formed XML.
  at = answer.find("<Amount>", at) + std::string("<Amount>").size();
  answer.replace(at, answer.find("</Amount>", at) - at, "x");
  // Negotiated rates give 7 entries for six services, because the ground service has two account
  // rates. List rates meet the x and fail as a whole, with no rates returned.
  struct Row {
    const char* negotiated;
    int code;
    size_t rates;
    const char* message;
  } rows[] = {
      {"true", 200, 7, ""},
      {"false", 500, 0, "cannot read \"x\" of <Amount> as a number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.negotiated);
    mock_.Enqueue(200, answer, XmlHeaders());
    auto d = Exec(Request("getallrates", std::string(R"("negotiated_rates":)") + row.negotiated));
    EXPECT_EQ(Code(d), row.code);
    EXPECT_EQ(Message(d), row.message);
    const auto& rates = Data(d)["rates"];
    // A failed answer has no rates array, and asking a non-array for its size is not allowed in
    // RapidJSON, so a missing list is counted as 0.
    EXPECT_EQ(rates.IsArray() ? rates.Size() : 0u, row.rates);
    // One entry either way, but not the same one: the carrier's note when the answer is read, the
    // reading error when it is not. The note does not come along with a failure.
    ASSERT_EQ(Data(d)["errors"].Size(), 1u);
    EXPECT_EQ(Str(Data(d)["errors"][0]["description"]),
              row.code == 200 ? "The origin state/province code has been changed." : row.message);
  }
}

// Checks that the dates of the reply come back both as a number and as display text, and that the
// pickup date is sent as ShipDate.
TEST_F(FedexEndToEnd, TimeInTransit) {
  mock_.Enqueue(200, TransitReply(), XmlHeaders());
  auto d = Exec(Request("timeintransit", R"("ship_code":"38116","to_code":"73301","pickup_date":"2017-04-07")"));
  EXPECT_EQ(Code(d), 200);
  const auto& services = Data(d)["services"];
  ASSERT_EQ(services.Size(), 2u);
  EXPECT_EQ(Str(services[0]["service_code"]), "PRIORITY_OVERNIGHT");
  // Seconds since the Unix epoch for 2017-04-10 at midnight UTC: 17266 days times 86400 is
  // 1491782400.
  EXPECT_EQ(services[0]["eta"].GetInt64(), 1491782400);
  EXPECT_EQ(Str(services[0]["formatted_eta"]), "Mon April 10");
  // The reply's SUCCESS notification does not become an entry, so errors stays null instead of
  // being an empty array.
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/web-services/ValidationAvailabilityAndCommitment");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/vacs/v4/serviceAvailability");
  EXPECT_NE(seen[0].Body.find("<ShipDate>2017-04-07</ShipDate><CarrierCode>FDXE</CarrierCode>"), std::string::npos);
  EXPECT_EQ(Txns(d).Size(), 1u);
}

// One track request causes two carrier calls, one for the tracking data and one for the signature
// letter, and the letter is placed into the tracking result.
TEST_F(FedexEndToEnd, TrackWithProofOfDelivery) {
  AnswerTrack(mock_, Xml(TrackReply()), Xml(Letter()));
  auto d = Exec(Request("track", R"("tracking_number":"794887075005")"));
  EXPECT_EQ(Code(d), 200);
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "794887075005");
  const auto& acts = Data(d)["packages"][0]["activity"];
  ASSERT_EQ(acts.Size(), 3u);
  EXPECT_EQ(Str(acts[0]["proof_of_delivery"]), "JVBERi0xLjQK");
  // The letter goes to the first activity alone; the others carry an empty string.
  EXPECT_EQ(Str(acts[1]["proof_of_delivery"]), "");
  EXPECT_TRUE(Data(d)["errors"].IsNull());  // the letter's notifications are not read

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  // Actions are collected and sorted before comparing, since the test does not depend on which
  // call reaches the mock first.
  std::vector<std::string> actions;
  for (const auto& r : seen) {
    EXPECT_EQ(r.Path, "/web-services/track");
    actions.push_back(r.Header("SOAPAction"));
    // The body to expect depends on which of the two calls this is. The letter request also names
    // the account number and asks for a PDF.
    if (actions.back() == kLetterAction)
      EXPECT_NE(r.Body.find("<QualifiedTrackingNumber><TrackingNumber>794887075005</TrackingNumber><AccountNumber>"
                            "510087020</AccountNumber></QualifiedTrackingNumber><LetterFormat>PDF</LetterFormat>"),
                std::string::npos);
    else
      EXPECT_NE(r.Body.find("<Type>TRACKING_NUMBER_OR_DOORTAG</Type><Value>794887075005</Value>"), std::string::npos);
  }
  // After sorting the letter action comes first, because "retrieve..." sorts before "track", which
  // gives the order of the expected list.
  std::sort(actions.begin(), actions.end());
  EXPECT_EQ(actions, (std::vector<std::string>{kLetterAction, kTrackAction}));
  ASSERT_EQ(Txns(d).Size(), 2u);
  // A multiset compares the two recorded answers without regard to their order, and would still
  // notice the same answer recorded twice.
  std::multiset<std::string> answers = {Str(Txns(d)[0]["response"]), Str(Txns(d)[1]["response"])};
  EXPECT_EQ(answers, (std::multiset<std::string>{TrackReply(), Letter()}));
}

// The tracking data decides the result: a letter alone does not rescue the answer, and the caller
// gets the failure of the tracking call.
TEST_F(FedexEndToEnd, TrackFailsLetterSucceeds) {
  // With an empty body there is no fault text to report, so the message is made from the HTTP
  // status.
  AnswerTrack(mock_, {.Status = 503, .Mode = mock::Fault::kEmptyBody}, Xml(Letter()));
  auto d = Exec(Request("track", R"("tracking_number":"1")"));
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(Message(d), "HTTP 503");
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), "HTTP 503");
  EXPECT_TRUE(Data(d)["packages"].IsNull());
  // The letter exchange is recorded too, although its content is not used.
  EXPECT_EQ(Txns(d).Size(), 2u);
}

TEST_F(FedexEndToEnd, LetterFailureIsLoggedOnly) {
  // Capture has to start before Exec, because the line looked for is written while the request
  // runs.
  log::CaptureForTest(true);
  AnswerTrack(mock_, Xml(TrackReply()), {.Status = 500, .Mode = mock::Fault::kHtmlError});
  auto d = Exec(Request("track", R"("tracking_number":"794887075005")"));
  // Capture ends before the first check, so an ASSERT that leaves a test early cannot leave it
  // switched on for the tests that follow.
  const std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(Code(d), 200);
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  EXPECT_EQ(Str(Data(d)["packages"][0]["activity"][0]["proof_of_delivery"]), "");
  // The failed letter call is still listed as a transaction, so the caller can see it there even
  // though errors is null.
  EXPECT_EQ(Txns(d).Size(), 2u);
  EXPECT_NE(logged.find("proof of delivery"), std::string::npos) << logged;
}

// A letter service that never answers gives up after the idle limit: the
// tracking answer comes back with an empty letter.
TEST_F(FedexEndToEnd, StalledLetterGivesUpWithAnEmptyLetter) {
  // Shortens the wait for a silent carrier. It is a local that outlives the Exec call, so the
  // setting holds for the whole exchange.
  mock::ScopedEnv idle("ZV_CARRIER_IDLE_TIMEOUT", "1");
  AnswerTrack(mock_, Xml(TrackReply()), {.Status = 200, .Mode = mock::Fault::kNoAnswer});
  auto d = Exec(Request("track", R"("tracking_number":"794887075005")"));
  EXPECT_EQ(Code(d), 200);
  EXPECT_EQ(Str(Data(d)["shipment_id"]), "794887075005");
  EXPECT_EQ(Str(Data(d)["packages"][0]["activity"][0]["proof_of_delivery"]), "");
  // The call that was given up counts as a transaction as well.
  EXPECT_EQ(Txns(d).Size(), 2u);
}

// Checks the mapping of a recorded validation answer and the address that was sent for it.
TEST_F(FedexEndToEnd, AddressValidate) {
  mock_.Enqueue(200, FedexFixture("addressvalidation_success.xml"), XmlHeaders());
  auto d = Exec(Request("addressvalidate", R"("to_name":"Bo","to_addr1":"1 Main","to_city":"Austin")"));
  EXPECT_EQ(Code(d), 200);
  EXPECT_EQ(Str(Data(d)["name"]), "Bo");
  // The street differs from the "1 Main" that was sent, so it comes from the carrier's answer,
  // while the name equals the to_name of the request.
  EXPECT_EQ(Str(Data(d)["addr1"]), "Input Your Information");
  EXPECT_TRUE(Data(d)["match"].GetBool());
  EXPECT_EQ(Data(d)["checks"].Size(), 11u);
  EXPECT_TRUE(Data(d)["errors"].IsNull());
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/web-services/addressvalidation");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/addressvalidation/v4/addressValidation");
  EXPECT_NE(seen[0].Body.find("<AddressesToValidate><Address><StreetLines>1 Main</StreetLines><City>Austin</City>"),
            std::string::npos);
}

TEST_F(FedexEndToEnd, FindLocations) {
  mock_.Enqueue(200, LocateReply(), XmlHeaders());
  auto d = Exec(Request("findlocations", R"("ship_code":"38116","ship_country":"US","radius":5)"));
  EXPECT_EQ(Code(d), 200);
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  // Here a SUCCESS notification is reported as an entry although the code is 200, so a filled
  // errors array does not by itself mean that the search failed.
  EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "SUCCESS");
  const auto& locs = Data(d)["locations"];
  ASSERT_EQ(locs.Size(), 1u);
  EXPECT_EQ(Str(locs[0]["id"]), "MEMA");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/web-services/locs");
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://fedex.com/ws/locs/v5/searchLocations");
  EXPECT_NE(seen[0].Body.find("<Region>CA</Region>"), std::string::npos);
  // The request gives a radius of 5 and no unit; the distance goes out in miles.
  EXPECT_NE(seen[0].Body.find("<RadiusDistance><Value>5</Value><Units>MI</Units></RadiusDistance>"), std::string::npos);
}

// Covers two groups that must not reach the carrier: actions that succeed with no data, and
// actions that are refused with code 500.
TEST_F(FedexEndToEnd, OperationsWithoutTheCarrier) {
  for (const char* action : {"pickuprate", "pickupstatus", "getsubscription"}) {
    SCOPED_TRACE(action);
    auto d = Exec(Request(action, ""));
    EXPECT_EQ(Code(d), 200);
    EXPECT_TRUE(Data(d).IsNull());
    // Either form of "no transactions" is accepted. The null check comes first, because Size() may
    // only be called on an array.
    EXPECT_TRUE(Txns(d).IsNull() || Txns(d).Size() == 0u);
  }
  for (const char* action : {"accountinfo", "purchasepostage"}) {
    SCOPED_TRACE(action);
    auto d = Exec(Request(action, ""));
    EXPECT_EQ(Code(d), 500);
    EXPECT_EQ(Message(d), "Unsupported action");
    EXPECT_TRUE(Data(d).IsNull());
  }
  // Checked once after both loops, so a single request from any of the five actions fails the
  // test.
  EXPECT_TRUE(mock_.Requests().empty());
}

// An answer that holds nothing (no bytes, an empty Body, a reply element
// with foreign content only, a bare severity) is never "nothing found": one
// entry says so, code 200.
TEST_F(FedexEndToEnd, EmptyAnswersAreEmptyRecords) {
  // Ties each action to the reply element and namespace it expects, from which the reply shapes
  // below are put together.
  struct Reply {
    const char* action;
    const char* element;
    const char* ns;
  } replies[] = {
      {"getallrates", "RateReply", "http://fedex.com/ws/rate/v18"},
      {"timeintransit", "ServiceAvailabilityReply", "http://fedex.com/ws/vacs/v4"},
      {"addressvalidate", "AddressValidationReply", "http://fedex.com/ws/addressvalidation/v4"},
      {"findlocations", "SearchLocationsReply", "http://fedex.com/ws/locs/v5"},
      {"track", "TrackReply", "http://fedex.com/ws/track/v10"},
  };
  for (const Reply& r : replies) {
    // The namespace is set on the reply element itself, so the elements inside it inherit it and
    // are looked up under the right version.
    const std::string open = std::string("<") + r.element + " xmlns=\"" + r.ns + "\">";
    const std::string close = std::string("</") + r.element + ">";
    // Declared inside the loop because three of the shapes are built from this action's own open
    // and close tags.
    struct Shape {
      const char* name;
      mock::Answer answer;
      const char* entry;
    } shapes[] = {
        {"no bytes", {.Status = 200, .Mode = mock::Fault::kEmptyBody}, "the carrier answered nothing"},
        {"empty Body", Xml(Envelope("")), "the carrier answered nothing"},
        {"foreign content", Xml(Envelope(open + "<Other><Rates>1</Rates></Other>" + close)),
         "the carrier answered nothing"},
        {"a bare success", Xml(Envelope(open + "<HighestSeverity>SUCCESS</HighestSeverity>" + close)),
         "the carrier answered nothing"},
        {"a bare error", Xml(Envelope(open + "<HighestSeverity>ERROR</HighestSeverity>" + close)),
         "the carrier answered ERROR without a notification saying why"},
    };
    for (const Shape& s : shapes) {
      SCOPED_TRACE(std::string(r.action) + ": " + s.name);
      // Removes what the previous shape left in the mock before the next answer is set up.
      mock_.Clear();
      const bool track = std::string(r.action) == "track";
      if (track)
        AnswerTrack(mock_, s.answer, Xml(Letter()));
      else
        mock_.Enqueue(s.answer);
      // One parameter set for all five actions: track needs the tracking number and address
      // validation uses the name.
      auto d = Exec(Request(r.action, R"("to_name":"Bo","tracking_number":"1")"));
      EXPECT_EQ(Code(d), 200);
      ASSERT_TRUE(Data(d).IsObject());
      ASSERT_TRUE(Data(d)["errors"].IsArray());
      ASSERT_EQ(Data(d)["errors"].Size(), 1u);
      EXPECT_EQ(Str(Data(d)["errors"][0]["description"]), s.entry);
      // An entry written by the gateway has an empty type, whereas one taken from a carrier
      // notification carries a severity such as NOTE.
      EXPECT_EQ(Str(Data(d)["errors"][0]["type"]), "");
      // Track is counted as two because its letter call is made even when the tracking answer is
      // empty.
      EXPECT_EQ(Txns(d).Size(), track ? 2u : 1u);
      if (track) mock_.SetHandler(nullptr);
    }
  }
}

// Bad answers: the one error entry, the same text as the error (code 500),
// the transaction recorded.
struct BadCase {
  // Shown by SCOPED_TRACE, so a failure in the shared loop can be traced to its row.
  const char* name;
  const char* action;
  mock::Answer answer;
  std::string description;  // exact, or a part of it when partial
  // Used where the text holds wording that the test does not fix in full, such as a parser
  // message.
  bool partial;
};

// The soapenv prefix is declared by Envelope, so this fragment is valid only inside it. The
// actions turn the same fault into different texts: rating gives "Fault: " plus desc, transit and
// tracking give "Fault " plus desc, and address validation and location search give only the
// faultstring.
std::string Fault(const std::string& desc) {
  return Envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Fault</faultstring><detail>"
                  "<desc>" + desc + "</desc><code>VALIDATION.FAILED</code></detail></soapenv:Fault>");
}

std::vector<BadCase> BadCases() {
  // Well-formed XML in a valid envelope, but with a foreign root element, so the failure comes
  // from decoding the reply and not from parsing.
  const std::string unexpected = Envelope(R"(<Other xmlns="urn:x"><A/></Other>)");
  return {
      {"rate_fault", "getallrates", Xml(Fault("Invalid ship date"), 500), "Fault: Invalid ship date", false},
      {"rate_fault_without_desc", "getallrates", Xml(Envelope("<soapenv:Fault><faultcode>c</faultcode><faultstring>"
                                                              "Fault</faultstring></soapenv:Fault>"), 500),
       "Fault: ", false},
      {"transit_fault", "timeintransit", Xml(Fault("bad"), 500), "Fault bad", false},
      {"track_fault", "track", Xml(Fault("bad number"), 500), "Fault bad number", false},
      {"address_fault", "addressvalidate", Xml(Fault("ignored"), 500), "Fault", false},
      {"locate_fault", "findlocations", Xml(Fault("ignored"), 500), "Fault", false},
      {"rate_html", "getallrates", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true},
      {"track_html", "track", {.Status = 502, .Mode = mock::Fault::kHtmlError}, "", true},
      {"transit_empty_error_status", "timeintransit", {.Status = 503, .Mode = mock::Fault::kEmptyBody}, "HTTP 503",
       false},
      {"locate_empty_error_status", "findlocations", {.Status = 500, .Mode = mock::Fault::kEmptyBody}, "HTTP 500",
       false},
      {"address_truncated", "addressvalidate",
       {.Status = 200, .Body = FedexFixture("addressvalidation_success.xml"), .Mode = mock::Fault::kCloseMidBody}, "",
       true},
      {"rate_garbage", "getallrates", {.Status = 200, .Mode = mock::Fault::kGarbage}, "", true},
      {"rate_unexpected_root", "getallrates", Xml(unexpected), "expected element <RateReply>", true},
      {"rate_other_version", "getallrates", Xml(FedexFixture("rate_error_account_mismatch.xml")),
       "http://fedex.com/ws/rate/v18", true},
      {"track_unexpected_root", "track", Xml(unexpected), "expected element <TrackReply>", true},
      {"locate_unexpected_root", "findlocations", Xml(unexpected), "expected element <SearchLocationsReply>", true},
      {"transit_whitespace_body", "timeintransit", Xml(Envelope("  ")), "", true},
      // A number that is not finite is unreadable: the reading fails with
      // its text instead of the whole answer failing to encode.
      {"rate_nan", "getallrates",
       Xml(Envelope("<RateReply xmlns=\"http://fedex.com/ws/rate/v18\"><RateReplyDetails><RatedShipmentDetails>"
                    "<ShipmentRateDetail><RateType>PAYOR_LIST_SHIPMENT</RateType><TotalNetFedExCharge><Amount>NaN"
                    "</Amount></TotalNetFedExCharge></ShipmentRateDetail></RatedShipmentDetails></RateReplyDetails>"
                    "</RateReply>")),
       "\"NaN\"", true},
      {"track_infinite_weight", "track",
       Xml(Envelope("<TrackReply xmlns=\"http://fedex.com/ws/track/v10\"><CompletedTrackDetails><TrackDetails>"
                    "<PackageWeight><Value>inf</Value></PackageWeight></TrackDetails></CompletedTrackDetails>"
                    "</TrackReply>")),
       "\"inf\"", true},
      {"locate_nan_distance", "findlocations",
       Xml(Envelope("<SearchLocationsReply xmlns=\"http://fedex.com/ws/locs/v5\"><AddressToLocationRelationships>"
                    "<DistanceAndLocationDetails><Distance><Value>nan</Value></Distance></DistanceAndLocationDetails>"
                    "</AddressToLocationRelationships></SearchLocationsReply>")),
       "\"nan\"", true},
      {"address_bad_flag", "addressvalidate",
       Xml(Envelope("<AddressValidationReply xmlns=\"http://fedex.com/ws/addressvalidation/v4\"><AddressResults>"
                    "<Attributes><Name>POBox</Name><Value>perhaps</Value></Attributes></AddressResults>"
                    "</AddressValidationReply>")),
       "perhaps", true},
  };
}

// Runs each bad answer through the gateway and checks the common outcome. The code is 500 even
// when the HTTP status was 200, as with garbage or a wrong root element.
TEST_F(FedexEndToEnd, BadAnswers) {
  for (BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    mock_.Clear();
    const bool track = std::string(c.action) == "track";
    // Only the tracking answer is bad here; the letter is a good one, so the error must stem from
    // the tracking call.
    if (track)
      AnswerTrack(mock_, c.answer, Xml(Letter()));
    else
      mock_.Enqueue(c.answer);
    auto d = Exec(Request(c.action, R"("tracking_number":"1","to_addr1":"x")"));
    EXPECT_EQ(Code(d), 500);
    const auto& errors = Data(d)["errors"];
    ASSERT_TRUE(errors.IsArray());
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(Str(errors[0]["code"]), "");
    EXPECT_EQ(Str(errors[0]["type"]), "");
    const std::string desc = Str(errors[0]["description"]);
    // The top-level message and the single entry must carry the same text, so a caller may read
    // either.
    EXPECT_EQ(Message(d), desc);
    if (c.partial) {
      EXPECT_NE(desc.find(c.description), std::string::npos) << desc;
      // A search for an empty part would succeed on any text, so this line makes sure that there
      // is a description at all.
      EXPECT_FALSE(desc.empty());
    } else {
      EXPECT_EQ(desc, c.description);
    }
    ASSERT_EQ(Txns(d).Size(), track ? 2u : 1u);
    for (const auto& t : Txns(d).GetArray()) {
      EXPECT_NE(Str(t["request"]).find("<Envelope"), std::string::npos);
      // rfind with position 0 can match only at the start, so this checks that the URL begins with
      // the mock's address.
      EXPECT_EQ(Str(t["url"]).rfind(mock_.BaseURL(), 0), 0u);
    }
    // Track rows are mixed with others in the table. Dropping the handler lets the next row be
    // served from its queued answer instead.
    if (track) mock_.SetHandler(nullptr);
  }
}

// The fault text is mapped to an error for the caller, but the transaction must still hold the
// carrier's answer unchanged for diagnosis.
TEST_F(FedexEndToEnd, FaultTransactionKeepsTheAnswer) {
  mock_.Enqueue(500, Fault("Invalid ship date"), XmlHeaders());
  auto d = Exec(Request("getallrates", ""));
  EXPECT_EQ(Code(d), 500);
  EXPECT_EQ(Str(Txns(d)[0]["response"]), Fault("Invalid ship date"));
  EXPECT_TRUE(Data(d)["rates"].IsNull());
}

// Uses no fixture because it needs the two host settings to differ: the test host is the mock and
// the production host is an address that refuses connections. An answer from the mock therefore
// proves that the test host was chosen.
TEST(FedexEndpoints, DebugModeSelectsTheTestHost) {
  mock::MockCarrier mock;
  mock::ScopedEnv env;
  env.Set("ZV_CA_BUNDLE", mock.CAFile());
  env.Set("ZV_FEDEX_TEST_HOST", mock.BaseURL());
  env.Set("ZV_FEDEX_HOST", "https://127.0.0.1:1");  // nothing listens there

  struct Case {
    const char* action;
    const char* path;
    // Carrier calls per action; track has two, and both go to the same path, so looking at the
    // first one is enough.
    size_t calls;
  } cases[] = {
      {"getallrates", "/web-services/rate", 1},
      {"timeintransit", "/web-services/ValidationAvailabilityAndCommitment", 1},
      {"track", "/web-services/track", 2},
      {"addressvalidate", "/web-services/addressvalidation", 1},
      {"findlocations", "/web-services/locs", 1},
  };
  for (const Case& c : cases) {
    // Either flag alone must select the test host, so each is tried separately with every action.
    for (const char* flag : {R"("debug_mode":true)", R"("test":true)"}) {
      SCOPED_TRACE(std::string(c.action) + " " + flag);
      mock.Clear();
      // A default answer serves any number of calls, which covers both calls of track. The empty
      // envelope is read as an empty record, hence code 200.
      mock.SetDefaultAnswer(Xml(Envelope("")));
      auto d = Exec(Request(c.action, flag));
      EXPECT_EQ(Code(d), 200);
      ASSERT_EQ(Txns(d).Size(), c.calls);
      EXPECT_EQ(Str(Txns(d)[0]["url"]), mock.URL(c.path));
      ASSERT_EQ(mock.Requests().size(), c.calls);
      EXPECT_EQ(mock.Requests()[0].Path, c.path);
    }
  }

  // Production: a transport failure is the one entry and the error, the
  // transaction still recorded with the production URL and no response.
  mock.Clear();
  // Request sets "debug":true here too, so that parameter alone does not select the test host.
  auto d = Exec(Request("getallrates", ""));
  EXPECT_EQ(Code(d), 500);
  ASSERT_EQ(Data(d)["errors"].Size(), 1u);
  EXPECT_FALSE(Str(Data(d)["errors"][0]["description"]).empty());
  EXPECT_EQ(Str(Txns(d)[0]["url"]), "https://127.0.0.1:1/web-services/rate");
  EXPECT_EQ(Str(Txns(d)[0]["response"]), "");
  EXPECT_NE(Str(Txns(d)[0]["request"]).find("<RateRequest"), std::string::npos);
  // Nothing may fall back to the test host when production cannot be reached.
  EXPECT_TRUE(mock.Requests().empty());
}

TEST_F(FedexEndToEnd, MissingCredentialsSendNoCredentialExceptForTrack) {
  mock::ScopedEnv env;
  // Credentials missing from the parameters could otherwise be filled from the environment of the
  // machine running the test.
  for (const char* v : {"ZV_FEDEX_KEY", "ZV_FEDEX_PASSWORD", "ZV_FEDEX_ACCOUNT_NUMBER", "ZV_FEDEX_METER_NUMBER"})
    env.Unset(v);
  mock_.SetDefaultAnswer(Xml(Envelope("")));
  Exec(R"({"carrier":"fedex","action":"timeintransit","params":{}})");
  Exec(R"({"carrier":"fedex","action":"track","params":{"tracking_number":"1"}})");
  auto seen = mock_.Requests();
  // One call for transit and two for track. Exec has returned before the second request starts, so
  // index 0 is the transit call.
  ASSERT_EQ(seen.size(), 3u);
  // Without credentials the authentication block is left out, but an empty ClientDetail is still
  // sent.
  EXPECT_EQ(seen[0].Body.find("WebAuthenticationDetail"), std::string::npos);
  EXPECT_NE(seen[0].Body.find("<ClientDetail></ClientDetail>"), std::string::npos);
  // Both track calls send the authentication block with an empty UserCredential, so the loop needs
  // no knowledge of which came first.
  for (size_t i = 1; i < 3; ++i)
    EXPECT_NE(seen[i].Body.find("<WebAuthenticationDetail><UserCredential></UserCredential>"
                                "</WebAuthenticationDetail><ClientDetail></ClientDetail>"),
              std::string::npos)
        << seen[i].Body;
}

// Sends the marked credentials through all five carrier actions, then searches everything that was
// kept or returned: log, responses, history and transactions.
TEST_F(FedexEndToEnd, CanarySecretsNeverRecorded) {
  log::CaptureForTest(true);
  // Mixes good answers, a fault and a broken letter, so that success and failure paths both get a
  // chance to record something.
  mock_.SetHandler([](const mock::RecordedRequest& r) {
    const std::string action = r.Header("SOAPAction");
    if (action == kLetterAction) return mock::Answer{.Status = 500, .Mode = mock::Fault::kHtmlError};
    if (action == kTrackAction) return Xml(TrackReply());
    if (action.find("/rate/") != std::string::npos) return Xml(Fault("bad"), 500);
    if (action.find("/vacs/") != std::string::npos) return Xml(TransitReply());
    if (action.find("/locs/") != std::string::npos) return Xml(LocateReply());
    return Xml(FedexFixture("addressvalidation_success.xml"));
  });
  const char* actions[] = {"getallrates", "timeintransit", "track", "addressvalidate", "findlocations"};
  std::vector<std::string> outputs;
  // Calls DoRequest directly to keep the raw response text, since the search must cover the whole
  // output and not just selected fields.
  for (const char* a : actions) outputs.push_back(api::DoRequest(Request(a, R"("tracking_number":"1")")));
  const std::string logged = zv::test::EndLogCapture();

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 6u);
  // The carrier must still receive the real values. This shows that masking applies to what is
  // recorded and not to what is sent.
  for (const auto& r : seen) {
    EXPECT_NE(r.Body.find(kCanaryKey), std::string::npos);
    EXPECT_NE(r.Body.find(kCanaryPassword), std::string::npos);
  }
  std::string everything = logged;
  for (const auto& o : outputs) everything += o;
  size_t transactions = 0;
  // One history record per action run above, so the newest five are the ones from this test.
  for (const api::HistoryRecord& h : api::RecentHistory(std::size(actions))) {
    everything += h.Request + h.Response;
    for (const auto& t : h.Transactions) {
      everything += t.Request + t.Response + t.URL;
      ++transactions;
    }
  }
  // Four single calls plus two for track. The count proves that the transactions were really
  // collected before their text is searched.
  EXPECT_EQ(transactions, 6u);
  // These two finds guard against an empty result: the recorded requests, including the Key
  // element, are present, so a missing secret means that its value was masked.
  EXPECT_NE(everything.find("<MeterNumber>118785166</MeterNumber>"), std::string::npos);
  EXPECT_NE(everything.find("<UserCredential><Key>"), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryKey), std::string::npos);
  EXPECT_EQ(everything.find(kCanaryPassword), std::string::npos);
}

}  // namespace
}  // namespace zv::fedex
