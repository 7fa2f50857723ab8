// Every action of the shipment, pickup, locator and Quantum View families
// once through the dispatcher against the loopback mock, with the carrier's
// errors, broken answers and the masking of credentials.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>

#include "api/dispatch.h"
#include "api/history.h"
#include "helpers/log.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/ups2/ups2_test_util.h"
#include "transport/http.h"

namespace zv::ups {
namespace {

using test2::Count;
using test2::Envelope;
using test2::Fixture;

// Unusual texts that occur nowhere else in the requests or answers, so finding one in an output
// means that a credential was copied there.
constexpr const char* kPassword = "Pa55-Canary-7f3e";
constexpr const char* kKey = "Key-Canary-91ab";

const mock::HeaderList kXml = zv::test::XmlHeaders();

// A run of JSON members without braces, ready to be placed inside the params object.
std::string Credentials() {
  return std::string(R"("username":"shipper-user","password":")") + kPassword + R"(","key":")" + kKey + R"(")";
}

// One request through the dispatcher; the answer parsed.
struct Call {
  std::string text;
  rapidjson::Document doc;

  // Sends the request at once, so answers must be queued on the mock before a Call is constructed.
  // The params text is pasted in as raw JSON members without outer braces. The comma is added only
  // when there are some, because a trailing comma would make the request invalid JSON.
  Call(const std::string& action, const std::string& params) {
    text = api::DoRequest(R"({"carrier":"UPS","action":")" + action + R"(","params":{"debug":true,)" +
                          Credentials() + (params.empty() ? "" : "," + params) + "}}");
    doc = zv::test::ParseEnvelope(text);
  }
  int code() const { return zv::test::Code(doc); }
  const rapidjson::Value& data() const { return zv::test::Data(doc); }
  const rapidjson::Value& transactions() const { return zv::test::Txns(doc); }
  size_t transaction_count() const { return zv::test::TxnCount(doc); }
  // Empty when the envelope holds no message, so a test can compare without checking for null
  // first.
  std::string error_message() const {
    const auto& m = doc["meta"]["error_message"];
    return m.IsString() ? m.GetString() : "";
  }
  // A null or a number also gives an empty string. Comparing with "" therefore does not tell an
  // empty text from a null one.
  std::string str(const rapidjson::Value& v) const { return v.IsString() ? v.GetString() : ""; }
};

class UpsEndToEnd : public ::testing::Test {
 protected:
  // Declared before the scope because the scope's initializer uses it. Members are destroyed in
  // reverse order, so the scope ends while the mock still exists. Google Test builds a new fixture
  // for each test, which gives each an empty request list.
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "ups");
};

// From the US to France, so that customs forms, duties billing and the reference rules for
// international shipments come into play. Two units at 15 match the invoice total of 30.
constexpr const char* kShipment = R"(
  "shipper":"Acme","account_number":"A1B2C3","ship_addr1":"1 Main","ship_city":"Atlanta","ship_state":"GA",
  "ship_code":"30301","ship_country":"US","to_name":"Bo","to_addr1":"2 Rue","to_city":"Paris","to_code":"75001",
  "to_country":"FR","service":"65","image_type":"gif","customs_forms":"01","invoice":"I-1","currency":"USD",
  "invoice_line_total":30,"to_email":"bo@x.test","notify":[{"email":"ann@x.test","type":"6"}],
  "billing":[{"type":"duties","payment_type":"recipient","account":"R9","postal_code":"75001"}],
  "customs":[{"invoice_line_description":"Tea","customs_quantity":2,"invoice_line_value":"15"}],
  "packages":[{"weight":2,"length":10,"width":8,"height":4,"reference_code":"PO","reference_value":"77"}])";

TEST_F(UpsEndToEnd, SubmitShipment) {
  mock_.Enqueue(200, Fixture("ship_success.xml"), kXml);
  Call r("submitshipment", kShipment);
  // The answer text is printed on failure, and the test stops because the lines below index into
  // the data.
  ASSERT_EQ(r.code(), 200) << r.text;
  EXPECT_EQ(r.str(r.data()["tracking_number"]), "1ZWA82900191640782");
  EXPECT_EQ(r.str(r.data()["shipment_id"]), "1ZWA82900191640782");
  EXPECT_DOUBLE_EQ(r.data()["charges"].GetDouble(), 88.12);
  ASSERT_TRUE(r.data()["packages"].IsArray());
  ASSERT_EQ(r.data()["packages"].Size(), 1u);
  // The request asked for gif and the result says image/png: the format reported is not simply the
  // one requested.
  EXPECT_EQ(r.str(r.data()["packages"][0]["label_format"]), "image/png");
  // A rough size check is enough to tell a complete label image from an empty or shortened field.
  EXPECT_GT(r.str(r.data()["packages"][0]["label"]).size(), 1000u);
  // No errors means a null value, not an empty array; a client reading the envelope has to expect
  // that.
  EXPECT_TRUE(r.data()["errors"].IsNull());
  ASSERT_EQ(r.transaction_count(), 1u);

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/webservices/Ship");
  // The action header keeps the production name although the request itself went to the mock.
  EXPECT_EQ(seen[0].Header("SOAPAction"), "http://onlinetools.ups.com/webservices/ShipBinding/v1.0");
  const std::string& sent = seen[0].Body;
  EXPECT_NE(sent.find(kPassword), std::string::npos);  // the carrier gets the credentials in full
  EXPECT_NE(sent.find("<InternationalForms>"), std::string::npos);
  // The customs quantity is sent as a number of units with the value for one unit, not the total
  // of 30.
  EXPECT_NE(sent.find("<Unit><Number>2</Number><Value>15</Value>"), std::string::npos);
  // Duties are billed to the receiver's account R9, which is separate from the shipper's own
  // account.
  EXPECT_NE(sent.find("<BillReceiver><AccountNumber>R9</AccountNumber>"), std::string::npos);
  // International: the package reference travels on the shipment.
  EXPECT_NE(sent.find("</PaymentInformation><ReferenceNumber><Code>PO</Code><Value>77</Value>"), std::string::npos);
  const size_t at = sent.find("<CustomerContext>");
  ASSERT_NE(at, std::string::npos);
  // 17 is the length of the opening tag, so the cut runs from the first character of the context
  // up to its closing tag.
  const std::string context = sent.substr(at + 17, sent.find("</CustomerContext>") - at - 17);
  ASSERT_EQ(context.size(), 48u);
  EXPECT_EQ(context.rfind("Zolverastone-", 0), 0u);
  // The first 13 characters are the prefix checked above. The cast is needed because isalpha is
  // undefined for a negative char.
  for (char ch : context.substr(13)) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(ch))) << context;
}

TEST_F(UpsEndToEnd, SubmitShipmentPdfLabelConversionFailureKeepsLabel) {
  // The answer names GIF as its format, but the content is not an image that can be turned into a
  // PDF, so the conversion step has to fail.
  const std::string answer = Envelope(
      "<ShipmentResponse xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Ship/v1.0\"><ShipmentResults>"
      "<ShipmentCharges><TotalCharges><MonetaryValue>9</MonetaryValue></TotalCharges></ShipmentCharges>"
      "<ShipmentIdentificationNumber>1ZX</ShipmentIdentificationNumber><PackageResults><TrackingNumber>1ZX"
      "</TrackingNumber><ShippingLabel><ImageFormat><Code>GIF</Code></ImageFormat><GraphicImage>bm90IGEgZ2lm"
      "</GraphicImage></ShippingLabel></PackageResults></ShipmentResults></ShipmentResponse>");
  mock_.Enqueue(200, answer, kXml);
  Call r("submitshipment", R"("image_type":"pdf","packages":[{"weight":1}])");
  ASSERT_EQ(r.code(), 200) << r.text;
  // A PDF label is not requested from the carrier: GIF is asked for and converted afterwards.
  EXPECT_NE(mock_.Requests().at(0).Body.find("<LabelImageFormat><Code>GIF</Code>"), std::string::npos);
  // The shipment is booked by now, so a failed conversion must not lose the label. The carrier's
  // content is returned untouched, labelled with the format it really has, and the failure becomes
  // an entry beside it while the call still answers 200.
  EXPECT_EQ(r.str(r.data()["packages"][0]["label"]), "bm90IGEgZ2lm");
  EXPECT_EQ(r.str(r.data()["packages"][0]["label_format"]), "image/gif");
  ASSERT_TRUE(r.data()["errors"].IsArray());
  EXPECT_NE(r.str(r.data()["errors"][0]["description"]).find("PDF"), std::string::npos);
}

constexpr const char* kFault =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
    "<faultcode>Client</faultcode><faultstring>An exception has been raised as a result of client data."
    "</faultstring><detail><err:Errors xmlns:err=\"http://www.ups.com/XMLSchema/XOLTWS/Error/v1.1\">"
    "<err:ErrorDetail><err:Severity>Hard</err:Severity><err:PrimaryErrorCode><err:Code>120802</err:Code>"
    "<err:Description>Address Validation Error on ShipTo address</err:Description></err:PrimaryErrorCode>"
    "</err:ErrorDetail></err:Errors></detail></soapenv:Fault></soapenv:Body></soapenv:Envelope>";

TEST_F(UpsEndToEnd, CarrierFaultBecomesAnEntry) {
  struct Case {
    const char* action;
    // The shipment action marks its entry with the type "Error", while the four pickup actions
    // leave the type blank.
    const char* type;
  };
  for (const Case& c : {Case{"submitshipment", "Error"}, Case{"pickuprate", ""}, Case{"createpickup", ""},
                        Case{"pickupstatus", ""}, Case{"cancelpickup", ""}}) {
    SCOPED_TRACE(c.action);
    // The mock answers with HTTP 500, yet the dispatcher has to return 200: a fault from the
    // carrier is data of the action, not a failure of the call.
    mock_.Enqueue(500, kFault, kXml);
    // Bad input on purpose: no addresses, an unknown service, a zero-weight package.
    Call r(c.action, R"("service":"ZZ","packages":[{"weight":0}])");
    ASSERT_EQ(r.code(), 200) << r.text;
    ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
    ASSERT_EQ(r.data()["errors"].Size(), 1u);
    // The text comes from the carrier's detailed error inside the fault, which says more than the
    // general faultstring.
    EXPECT_NE(r.str(r.data()["errors"][0]["description"]).find("Address Validation Error"), std::string::npos)
        << r.text;
    // The carrier's own number 120802 is not placed in the code field, which stays blank.
    EXPECT_EQ(r.str(r.data()["errors"][0]["code"]), "");
    EXPECT_EQ(r.str(r.data()["errors"][0]["type"]), c.type);
    ASSERT_EQ(r.transaction_count(), 1u);
    // The transaction keeps the carrier's answer word for word, so the full fault can still be
    // read there.
    EXPECT_EQ(r.str(r.transactions()[0]["response"]), kFault);
    // Only the cancellation result has this flag, so it is read for that action alone. A fault
    // must not leave it true.
    if (std::string(c.action) == "cancelpickup") {
      EXPECT_FALSE(r.data()["canceled"].GetBool());
    }
  }
}

TEST_F(UpsEndToEnd, MockFaultsOnSoapActions) {
  // These range from an answer without a body to a connection closed without any answer. Each is
  // combined with the five SOAP actions.
  const mock::Fault faults[] = {mock::Fault::kEmptyBody,    mock::Fault::kHtmlError, mock::Fault::kGarbage,
                                mock::Fault::kNotHttp,      mock::Fault::kCloseMidBody,
                                mock::Fault::kCloseNoAnswer};
  for (const char* action : {"submitshipment", "pickuprate", "createpickup", "pickupstatus", "cancelpickup"}) {
    // Every one of these faults comes after the request went out: a booking
    // or cancellation may have been made; a reading says nothing of the kind.
    const std::string name = action;
    // The three actions that change something at the carrier. The expectations below split on this
    // flag.
    const bool changes = name == "submitshipment" || name == "createpickup" || name == "cancelpickup";
    for (mock::Fault f : faults) {
      SCOPED_TRACE(std::string(action) + " fault " + std::to_string(static_cast<int>(f)));
      mock_.Enqueue({.Status = 502, .Headers = kXml, .Body = {}, .Mode = f});
      Call r(action, "");
      ASSERT_EQ(r.code(), 200) << r.text;
      ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
      EXPECT_EQ(r.data()["errors"].Size(), 1u);
      const std::string desc = r.str(r.data()["errors"][0]["description"]);
      EXPECT_FALSE(desc.empty());
      if (changes) {
        // The warning comes last, and the length check after it proves that a cause stands in
        // front, so the entry is never the bare warning.
        EXPECT_TRUE(desc.ends_with(transport::kMayHaveActed)) << desc;
        EXPECT_GT(desc.size(), transport::kMayHaveActed.size()) << desc;
      } else {
        // Rating and status calls change nothing, and warning about a possible action there would
        // mislead the caller.
        EXPECT_EQ(desc.find(transport::kMayHaveActed), std::string::npos) << desc;
      }
      // A SOAP exchange is recorded even when nothing came back. The Locator behaves differently:
      // its test further down expects no transaction in that case.
      EXPECT_EQ(r.transaction_count(), 1u);
      if (std::string(action) == "cancelpickup") {
        EXPECT_FALSE(r.data()["canceled"].GetBool()) << r.text;
      }
      if (std::string(action) == "submitshipment") {
        // Null, not an empty list: no package results can be given when the answer was not
        // readable.
        EXPECT_TRUE(r.data()["packages"].IsNull());
      }
    }
  }
}

constexpr const char* kNS = "xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Pickup/v1.1\"";

TEST_F(UpsEndToEnd, Pickups) {
  // Four actions run one after another on one mock. Each answer is queued right before its call,
  // and the requests are checked together at the end.
  mock_.Enqueue(200,
                Envelope(std::string("<PickupRateResponse ") + kNS +
                         "><RateResult><GrandTotalOfAllCharge>7.35</GrandTotalOfAllCharge></RateResult>"
                         "</PickupRateResponse>"),
                kXml);
  Call rate("pickuprate", R"("pickup_addr1":"1 Dock","pickup_city":"Troy","pickup_country":"US")");
  ASSERT_EQ(rate.code(), 200) << rate.text;
  EXPECT_DOUBLE_EQ(rate.data()["total_charge"].GetDouble(), 7.35);
  ASSERT_EQ(rate.transaction_count(), 1u);
  // The rate call records a measured duration, while the creation call below records 0. A client
  // cannot read 0 as "took no time".
  EXPECT_GT(rate.transactions()[0]["duration"].GetInt64(), 0);

  mock_.Enqueue(200, Fixture("pickup_create_success.xml"), kXml);
  Call create("createpickup", R"("pickup_quantity":2,"pickup_date":"20240305")");
  ASSERT_EQ(create.code(), 200) << create.text;
  EXPECT_EQ(create.str(create.data()["pickup_id"]), "2923843QRO0");
  EXPECT_EQ(create.transactions()[0]["duration"].GetInt64(), 0);

  mock_.Enqueue(200,
                Envelope(std::string("<PickupPendingStatusResponse ") + kNS +
                         "><PendingStatus><PRN>P1</PRN><ContactName>Ann</ContactName></PendingStatus>"
                         "</PickupPendingStatusResponse>"),
                kXml);
  Call status("pickupstatus", R"("account_number":"A1")");
  ASSERT_EQ(status.code(), 200) << status.text;
  ASSERT_TRUE(status.data()["pending_status"].IsArray()) << status.text;
  // The carrier's PRN is returned as pickup_id, the same name the cancellation below takes as its
  // input.
  EXPECT_EQ(status.str(status.data()["pending_status"][0]["pickup_id"]), "P1");
  EXPECT_EQ(status.str(status.data()["pending_status"][0]["contact"]), "Ann");

  mock_.Enqueue(200, Fixture("pickup_cancel_success.xml"), kXml);
  Call cancel("cancelpickup", R"("pickup_id":"2923843QRO0")");
  ASSERT_EQ(cancel.code(), 200) << cancel.text;
  EXPECT_TRUE(cancel.data()["canceled"].GetBool());
  EXPECT_TRUE(cancel.data()["errors"].IsNull());

  // The list is in sending order, so 0 to 3 are rate, create, status and cancel.
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& s : seen) {
    // The four actions share one path and one action header. The carrier can tell them apart only
    // by the root element of the body.
    EXPECT_EQ(s.Path, "/webservices/Pickup");
    EXPECT_EQ(s.Header("SOAPAction"), "http://onlinetools.ups.com/webservices/PickupBinding/v1.1");
    // Pickup requests carry no customer context, unlike shipment requests.
    EXPECT_EQ(s.Body.find("CustomerContext"), std::string::npos);
  }
  EXPECT_NE(seen[0].Body.find("<PickupRateRequest"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<Quantity>2</Quantity>"), std::string::npos);
  EXPECT_NE(seen[2].Body.find("<AccountNumber>A1</AccountNumber>"), std::string::npos);
  EXPECT_NE(seen[3].Body.find("<PRN>2923843QRO0</PRN>"), std::string::npos);
}

// Only a cancellation answer cancels: an answer that holds none confirms
// nothing, and the pickup may or may not be cancelled.
TEST_F(UpsEndToEnd, CancelPickupEmptyAnswers) {
  const std::string nothing = transport::MayHaveActed("the carrier answered nothing");
  // What the mock answers and what the action must report. An empty entry on a row that is not
  // cancelled means that the text is checked in parts instead of being compared whole.
  struct Case {
    const char* name;
    mock::Answer answer;
    bool canceled;
    std::string entry;
  };
  // Four groups of answers. Nothing readable gives the warning that the pickup may be cancelled,
  // naming the HTTP status if it was an error. A stated failure with status 200 is definite and
  // gets no warning, but the same answer under status 500 does. A different response element
  // counts as unreadable. A cancellation response without any status counts as cancelled, because
  // the element itself is taken as the confirmation.
  const Case cases[] = {
      {"no bytes", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody}, false, nothing},
      {"empty Body", {.Status = 200, .Headers = kXml, .Body = Envelope("")}, false, nothing},
      {"no Body",
       {.Status = 200, .Headers = kXml,
        .Body = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
                "</soapenv:Envelope>"},
       false, nothing},
      {"empty with an error status", {.Status = 503, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody},
       false, transport::MayHaveActed("HTTP 503")},
      {"another answer", {.Status = 200, .Headers = kXml, .Body = Fixture("pickup_create_success.xml")}, false, ""},
      {"stated failure",
       {.Status = 200, .Headers = kXml,
        .Body = Envelope(std::string("<PickupCancelResponse ") + kNS +
                         "><Response><ResponseStatus><Code>0</Code><Description>Failure</Description>"
                         "</ResponseStatus></Response></PickupCancelResponse>")},
       false, "the carrier did not confirm the cancellation: status 0 (Failure)"},
      {"stated failure under a 5xx status",
       {.Status = 500, .Headers = kXml,
        .Body = Envelope(std::string("<PickupCancelResponse ") + kNS +
                         "><Response><ResponseStatus><Code>0</Code><Description>Failure</Description>"
                         "</ResponseStatus></Response></PickupCancelResponse>")},
       false, transport::MayHaveActed("the carrier did not confirm the cancellation: status 0 (Failure)")},
      {"cancellation without status",
       {.Status = 200, .Headers = kXml, .Body = Envelope(std::string("<PickupCancelResponse ") + kNS + "/>")}, true,
       ""},
      {"recorded success", {.Status = 200, .Headers = kXml, .Body = Fixture("pickup_cancel_success.xml")}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mock_.Enqueue(c.answer);
    // The answer is queued per row and used up by this one call, so rows cannot affect each other.
    Call r("cancelpickup", R"("pickup_id":"P")");
    ASSERT_EQ(r.code(), 200) << r.text;
    EXPECT_EQ(r.data()["canceled"].GetBool(), c.canceled) << r.text;
    // One transaction in every row, even if the carrier sent no bytes at all.
    EXPECT_EQ(r.transaction_count(), 1u);
    // A confirmed cancellation has a null error list, so the entry checks that follow must be
    // skipped.
    if (c.canceled) {
      EXPECT_TRUE(r.data()["errors"].IsNull()) << r.text;
      continue;
    }
    ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
    ASSERT_EQ(r.data()["errors"].Size(), 1u);
    const std::string desc = r.str(r.data()["errors"][0]["description"]);
    if (c.entry.empty()) {
      // Not a cancellation answer: the reading failure, and the warning.
      EXPECT_NE(desc.find("PickupCancelResponse"), std::string::npos) << desc;
      EXPECT_TRUE(desc.ends_with(transport::kMayHaveActed)) << desc;
    } else {
      EXPECT_EQ(desc, c.entry);
    }
  }
}

// A booking that confirms nothing, or only half, is never a plain success.
TEST_F(UpsEndToEnd, BookingsThatConfirmNothing) {
  // An answer of status 200 without a single byte is not a success: the booking may exist, and the
  // entry has to say so.
  mock_.Enqueue({.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody});
  Call empty("createpickup", "");
  ASSERT_TRUE(empty.data()["errors"].IsArray()) << empty.text;
  EXPECT_EQ(empty.str(empty.data()["errors"][0]["description"]), transport::MayHaveActed("empty response"));

  // Here the answer is well formed and decodes, but it lacks the number that identifies the
  // pickup. Without that number the caller could neither cancel it nor look it up.
  mock_.Enqueue(200,
                Envelope(std::string("<PickupCreationResponse ") + kNS + "><RateStatus/></PickupCreationResponse>"),
                kXml);
  Call no_prn("createpickup", "");
  EXPECT_EQ(no_prn.str(no_prn.data()["pickup_id"]), "");
  ASSERT_TRUE(no_prn.data()["errors"].IsArray()) << no_prn.text;
  EXPECT_EQ(no_prn.str(no_prn.data()["errors"][0]["description"]),
            transport::MayHaveActed("the answer holds no pickup request number"));

  // An envelope with an empty Body is reported in the same words as no bytes at all.
  mock_.Enqueue(200, Envelope(""), kXml);
  Call ship("submitshipment", kShipment);
  ASSERT_TRUE(ship.data()["errors"].IsArray()) << ship.text;
  EXPECT_EQ(ship.str(ship.data()["errors"][0]["description"]), transport::MayHaveActed("empty response"));
  EXPECT_EQ(ship.str(ship.data()["errors"][0]["type"]), "Error");
}

// A booking answer cut off mid-body: the exchange fails with the carrier's
// action unknown, and the record keeps what arrived (the shipment number
// among it).
TEST_F(UpsEndToEnd, SubmitShipmentCutOffKeepsWhatArrived) {
  // Kept in a variable because the recorded part is compared with it below.
  const std::string answer = Fixture("ship_success.xml");
  mock_.Enqueue({.Status = 200, .Headers = kXml, .Body = answer, .Mode = mock::Fault::kCloseMidBody});
  Call r("submitshipment", kShipment);
  ASSERT_EQ(r.code(), 200) << r.text;
  ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
  ASSERT_EQ(r.data()["errors"].Size(), 1u);
  EXPECT_TRUE(r.str(r.data()["errors"][0]["description"]).ends_with(transport::kMayHaveActed));
  // The partial text is kept for the record only. It is not mapped, so no package or label is
  // taken from half an answer.
  EXPECT_TRUE(r.data()["packages"].IsNull());
  ASSERT_EQ(r.transaction_count(), 1u);
  const std::string kept = r.str(r.transactions()[0]["response"]);
  EXPECT_FALSE(kept.empty());
  // Strictly shorter, which proves that the answer was really cut and that the test did not run
  // against a complete one.
  EXPECT_LT(kept.size(), answer.size());
  EXPECT_EQ(answer.rfind(kept, 0), 0u);  // a prefix of the answer
}

// One unreadable amount in a booking answer: the booking and its label stay
// (the response envelope cannot carry a number that is not finite).
TEST_F(UpsEndToEnd, SubmitShipmentWithNonFiniteAmounts) {
  for (const char* bad : {"NaN", "inf", "-infinity"}) {
    SCOPED_TRACE(bad);
    std::string answer = Fixture("ship_success.xml");
    // Every 88.12 of the answer (the total charges among them).
    const std::string total = "<ship:MonetaryValue>88.12</ship:MonetaryValue>";
    // Makes sure the recorded answer still holds this amount. If the file changed, the loop below
    // would replace nothing and the later failures would be harder to understand.
    ASSERT_NE(answer.find(total), std::string::npos);
    // Searching from the start again is fine because the replacement no longer contains the
    // amount, so each pass leaves one fewer and the loop ends.
    for (size_t at = answer.find(total); at != std::string::npos; at = answer.find(total))
      answer.replace(at, total.size(), std::string("<ship:MonetaryValue>") + bad + "</ship:MonetaryValue>");
    mock_.Enqueue(200, answer, kXml);
    Call r("submitshipment", kShipment);
    ASSERT_EQ(r.code(), 200) << r.text;
    EXPECT_EQ(r.str(r.data()["tracking_number"]), "1ZWA82900191640782");
    ASSERT_TRUE(r.data()["packages"].IsArray()) << r.text;
    EXPECT_GT(r.str(r.data()["packages"][0]["label"]).size(), 1000u);
    // The unreadable total falls back to 0 so that the envelope stays valid JSON, which has no way
    // to write NaN or infinity. The warning below tells the caller that this 0 is not a real
    // price.
    EXPECT_EQ(r.data()["charges"].GetDouble(), 0);
    ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
    bool named = false;
    // One matching entry is enough. Several amounts were replaced, so the number of warnings is
    // left open.
    for (const auto& e : r.data()["errors"].GetArray())
      named |= r.str(e["type"]) == "Warning" && r.str(e["description"]).find(bad) != std::string::npos;
    EXPECT_TRUE(named) << r.text;
  }
}

// The address line holds a line break written as &#xA;, which tests the splitting of one element
// into two address fields.
constexpr const char* kLocatorAnswer =
    "<?xml version=\"1.0\"?><LocatorResponse><Response><ResponseStatusCode>1</ResponseStatusCode></Response>"
    "<SearchResults><DropLocation><LocationID>L9</LocationID><AddressKeyFormat><ConsigneeName>Store"
    "</ConsigneeName><AddressLine>1 A St&#xA;Suite 2</AddressLine><PoliticalDivision2>Atlanta"
    "</PoliticalDivision2></AddressKeyFormat><Distance><Value>1.2</Value><UnitOfMeasurement><Code>MI</Code>"
    "</UnitOfMeasurement></Distance><OperatingHours><StandardHours><DayOfWeek><Day>2</Day><OpenHours>0800"
    "</OpenHours><CloseHours>1800</CloseHours></DayOfWeek></StandardHours></OperatingHours></DropLocation>"
    "</SearchResults></LocatorResponse>";

TEST_F(UpsEndToEnd, FindLocations) {
  mock_.Enqueue(200, kLocatorAnswer, kXml);
  Call r("findlocations", R"("ship_addr1":"1 Main","ship_city":"Atlanta","ship_country":"US","test":true)");
  ASSERT_EQ(r.code(), 200) << r.text;
  ASSERT_TRUE(r.data()["locations"].IsArray()) << r.text;
  const auto& loc = r.data()["locations"][0];
  EXPECT_EQ(r.str(loc["id"]), "L9");
  // One AddressLine, "1 A St" and "Suite 2" around the line break, is split into addr1 and addr2.
  EXPECT_EQ(r.str(loc["addr1"]), "1 A St");
  EXPECT_EQ(r.str(loc["addr2"]), "Suite 2");
  // The carrier sends the day as a number; 2 becomes Monday, so its week starts on Sunday.
  EXPECT_EQ(r.str(loc["normal_hours"][0]["day_of_week"]), "Monday");

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/ups.app/xml/Locator");
  // The XML services are sent as text/xml with a charset and use their own path, unlike the SOAP
  // endpoints.
  EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
  const std::string& sent = seen[0].Body;
  // The body is two XML documents in a row, first the credentials and then the request. rfind with
  // position 0 looks only at the very start, so it works as a prefix test.
  EXPECT_EQ(sent.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AccessRequest xml:lang=\"en-US\">", 0), 0u);
  EXPECT_NE(sent.find(std::string("<Password>") + kPassword + "</Password>"), std::string::npos);
  // One declaration for each of the two documents; a parser that expects a single document would
  // reject the body.
  EXPECT_EQ(Count(sent, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), 2u);
  ASSERT_EQ(r.transaction_count(), 1u);
  const std::string recorded = r.str(r.transactions()[0]["request"]);
  // The record keeps the user name and the request itself. The masking of the key and the password
  // has its own test at the end.
  EXPECT_NE(recorded.find("<UserId>shipper-user</UserId>"), std::string::npos);
  EXPECT_NE(recorded.find("<LocatorRequest>"), std::string::npos);
  // The recorded status code is 0 although the mock answered 200, so this field does not tell how
  // a Locator exchange ended.
  EXPECT_EQ(r.transactions()[0]["status_code"].GetInt(), 0);
  EXPECT_EQ(r.str(r.transactions()[0]["url"]), mock_.URL("/ups.app/xml/Locator"));
}

TEST_F(UpsEndToEnd, FindLocationsBadAnswers) {
  // Unreadable answers are an entry with the transaction kept.
  struct Case {
    mock::Answer answer;
    // A word the description must contain: the service name, the HTTP status, or the text that
    // could not be read as a number.
    const char* mentions;
  };
  const Case cases[] = {
      {{.Status = 200, .Headers = kXml, .Body = "Service Unavailable"}, "Locator"},
      {{.Status = 503, .Headers = {}, .Body = {}, .Mode = mock::Fault::kHtmlError}, "HTTP 503"},
      {{.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kEmptyBody}, "Locator"},
      {{.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kGarbage}, "Locator"},
      {{.Status = 200, .Headers = kXml,
        .Body = "<LocatorResponse><SearchResults><DropLocation><Distance><Value>far</Value></Distance>"
                "</DropLocation></SearchResults></LocatorResponse>"},
       "far"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.Body);
    // In all five rows bytes or at least a status arrived, which is what separates them from the
    // faults in the second half.
    mock_.Enqueue(c.answer);
    Call r("findlocations", "");
    ASSERT_EQ(r.code(), 200) << r.text;
    ASSERT_TRUE(r.data()["errors"].IsArray()) << r.text;
    EXPECT_NE(r.str(r.data()["errors"][0]["description"]).find(c.mentions), std::string::npos) << r.text;
    // One unreadable distance spoils the whole answer: no partial list of locations is returned.
    EXPECT_TRUE(r.data()["locations"].IsNull());
    EXPECT_EQ(r.transaction_count(), 1u);
  }
  // Nothing received: the operation's error, no transaction. (A fresh mock
  // each time: a connection that dies unused is retried by the transport.)
  for (mock::Fault f : {mock::Fault::kCloseNoAnswer, mock::Fault::kNotHttp, mock::Fault::kCloseMidBody}) {
    mock::MockCarrier fresh;
    // Points the carrier at the fresh mock for this pass instead of the fixture's own.
    auto scope = mock::PointCarrier(fresh, "ups");
    fresh.Enqueue({.Status = 200, .Headers = kXml, .Body = kLocatorAnswer, .Mode = f});
    Call r("findlocations", "");
    // With no complete answer there is nothing to report as data, so the call itself fails with
    // 500 and a message. A SOAP action answers 200 with an entry in the same situation.
    EXPECT_EQ(r.code(), 500) << r.text;
    EXPECT_FALSE(r.error_message().empty());
    EXPECT_EQ(r.transaction_count(), 0u);
    EXPECT_TRUE(r.data().IsNull());
  }
}

// Builds one answer page with a single event. An empty bookmark leaves the element out, which
// marks the last page; any other value makes the client ask for another.
std::string QVPage(const std::string& tracking, const std::string& bookmark) {
  return "<QuantumViewResponse><Response><ResponseStatusCode>1</ResponseStatusCode></Response><QuantumViewEvents>"
         "<SubscriptionEvents><SubscriptionFile><Origin><TrackingNumber>" +
         tracking + "</TrackingNumber></Origin></SubscriptionFile></SubscriptionEvents></QuantumViewEvents>" +
         (bookmark.empty() ? "" : "<Bookmark>" + bookmark + "</Bookmark>") + "</QuantumViewResponse>";
}

TEST_F(UpsEndToEnd, GetSubscriptionFollowsBookmarks) {
  // The recorded answer is a complete result of one page, so exactly one request follows.
  mock_.Enqueue(200, Fixture("qvevents_delivery_event.xml"), kXml);
  Call one("getsubscription", R"("subscription_name":"TestNotifications")");
  ASSERT_EQ(one.code(), 200) << one.text;
  ASSERT_EQ(one.data()["events"].Size(), 1u);
  EXPECT_EQ(one.str(one.data()["events"][0]["tracking_number"]), "1ZF96A000000000000");
  EXPECT_EQ(one.transaction_count(), 1u);
  // Drops the recorded requests, so that the count and the indexes below cover the next call only.
  mock_.Clear();

  mock_.Enqueue(200, QVPage("T1", "BM-2"), kXml);
  mock_.Enqueue(200, QVPage("T2", ""), kXml);
  Call two("getsubscription", R"("subscription_name":"S","bookmark":"BM-1")");
  ASSERT_EQ(two.code(), 200) << two.text;
  ASSERT_EQ(two.data()["events"].Size(), 2u);
  EXPECT_EQ(two.str(two.data()["events"][1]["tracking_number"]), "T2");
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/ups.app/xml/QVEvents");
  // The first request carries the caller's own bookmark and the second the one returned by the
  // page before it. Sending BM-1 twice would ask for the same page again.
  EXPECT_NE(seen[0].Body.find("<Bookmark>BM-1</Bookmark>"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<Bookmark>BM-2</Bookmark>"), std::string::npos);
  EXPECT_NE(seen[1].Body.find("<QuantumViewRequest xml:lang=\"en-US\">"), std::string::npos);
  mock_.Clear();

  // Atomic so that the count stays right even if the handler does not run on the thread of the
  // test.
  std::atomic<int> page{0};
  mock_.SetHandler([&](const mock::RecordedRequest&) {
    const int n = ++page;
    // Each page claims that more will follow, so only the client's own limit can end the loop.
    return mock::Answer{.Status = 200, .Headers = kXml, .Body = QVPage("P" + std::to_string(n), "more")};
  });
  Call many("getsubscription", R"("subscription_name":"S")");
  ASSERT_EQ(many.code(), 200);
  // The limit is 20 pages per call. It stops a bookmark that never ends, and the events of the
  // pages already read are still returned.
  EXPECT_EQ(mock_.Requests().size(), 20u);
  EXPECT_EQ(many.transaction_count(), 20u);
  ASSERT_EQ(many.data()["events"].Size(), 20u);
  // The counter is raised before use, so the first page is P1 and index 19 holds P20.
  EXPECT_EQ(many.str(many.data()["events"][19]["tracking_number"]), "P20");
}

// Once a page was read its files are marked read at the carrier: a later
// page that fails keeps the events read, and the entry names the bookmark
// the failed request carried. A first page that fails stays the error.
TEST_F(UpsEndToEnd, GetSubscriptionBrokenPages) {
  struct Case {
    const char* name;
    mock::Answer second;
    // The unreadable page did deliver an answer and is recorded, giving 2. The other two rows
    // received no HTTP answer, so only the first page counts.
    size_t transactions;
    std::string description;  // the entry begins so
  };
  // The row that is not HTTP gives only the start of its text, because the middle is worded by the
  // transport. The ending is the same for the three rows and is checked apart.
  const Case cases[] = {
      {"unreadable", {.Status = 502, .Headers = {}, .Body = {}, .Mode = mock::Fault::kHtmlError}, 2,
       "cannot read the Quantum View answer (HTTP 502)"},
      {"not http", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kNotHttp}, 1,
       "page 2 could not be read: "},
      {"dropped", {.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kCloseNoAnswer}, 1,
       "page 2 could not be read: Empty reply from server; resume with bookmark B1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the request list and whatever an earlier row may have left behind before this row's
    // two pages are queued.
    mock_.Clear();
    mock_.Enqueue(200, QVPage("T1", "B1"), kXml);
    mock_.Enqueue(c.second);
    Call r("getsubscription", R"("subscription_name":"S")");
    // The first page was read, so the call is a success with an entry, even if the second page
    // brought nothing at all.
    ASSERT_EQ(r.code(), 200) << r.text;
    EXPECT_EQ(r.transaction_count(), c.transactions);
    ASSERT_EQ(r.data()["events"].Size(), 1u);
    EXPECT_EQ(r.str(r.data()["events"][0]["tracking_number"]), "T1");
    ASSERT_TRUE(r.data()["errors"].IsArray());
    ASSERT_EQ(r.data()["errors"].Size(), 1u);
    const std::string text = r.str(r.data()["errors"][0]["description"]);
    EXPECT_EQ(text.rfind(c.description, 0), 0u) << text;
    // B1 came with the first page and was sent with the failed request. Starting again from it
    // continues after the events returned here, without asking for page one again.
    EXPECT_TRUE(text.ends_with("; resume with bookmark B1")) << text;
    EXPECT_EQ(r.str(r.data()["errors"][0]["type"]), "Error");
  }

  // The caller's own bookmark on an unreadable first page is named the same way.
  mock_.Clear();
  mock_.Enqueue({.Status = 502, .Headers = {}, .Body = {}, .Mode = mock::Fault::kHtmlError});
  Call first("getsubscription", R"("subscription_name":"S","bookmark":"B0")");
  ASSERT_EQ(first.code(), 200) << first.text;
  // No page was read, so there are no events to keep. An answer did arrive, though, and that makes
  // this an entry under 200 rather than a failed call.
  EXPECT_TRUE(first.data()["events"].IsNull());
  const std::string text = first.str(first.data()["errors"][0]["description"]);
  EXPECT_TRUE(text.ends_with("; resume with bookmark B0")) << text;

  // Nothing received for the first page: the operation's error, no data.
  mock_.Clear();
  // The counterpart of the block above: the same bookmark, but no HTTP answer. This becomes the
  // 500 with no data and no transaction.
  mock_.Enqueue({.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kNotHttp});
  Call lost("getsubscription", R"("subscription_name":"S","bookmark":"B0")");
  EXPECT_EQ(lost.code(), 500) << lost.text;
  EXPECT_TRUE(lost.data().IsNull());
  EXPECT_EQ(lost.transaction_count(), 0u);
}

// The carrier marks subscription files read as it hands them out: a page
// request is never sent twice, not even when a kept-alive connection drops
// it. A Locator search only reads and may go again.
TEST_F(UpsEndToEnd, OnlyTheLocatorIsSentAgainOnADroppedConnection) {
  mock_.Enqueue(200, QVPage("T1", "BM"), kXml);
  mock_.Enqueue({.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kCloseNoAnswer});
  // This answer must stay unused. If the dropped page request were sent again, T2 would arrive and
  // the call would report two events instead of one.
  mock_.Enqueue(200, QVPage("T2", ""), kXml);
  Call qv("getsubscription", R"("subscription_name":"S")");
  ASSERT_EQ(qv.code(), 200) << qv.text;
  EXPECT_EQ(qv.data()["events"].Size(), 1u);
  EXPECT_EQ(qv.str(qv.data()["errors"][0]["description"]).rfind("page 2 could not be read: ", 0), 0u) << qv.text;
  auto seen = mock_.Requests();
  // The first page and the dropped second, with no third attempt.
  ASSERT_EQ(seen.size(), 2u);
  // The second page went over a new connection. A request on a fresh connection cannot fail
  // because an old one had gone stale, so there is no reason to resend it.
  EXPECT_NE(seen[1].Connection, seen[0].Connection);
  mock_.Clear();

  // A first search that succeeds, so that an open connection is there for the next one to use when
  // the mock drops it.
  mock_.Enqueue(200, kLocatorAnswer, kXml);
  Call warm("findlocations", "");
  ASSERT_EQ(warm.code(), 200) << warm.text;
  mock_.Enqueue({.Status = 200, .Headers = kXml, .Body = {}, .Mode = mock::Fault::kCloseNoAnswer});
  mock_.Enqueue(200, kLocatorAnswer, kXml);
  Call again("findlocations", "");
  EXPECT_EQ(again.code(), 200) << again.text;
  // Three requests: the warm-up, the one that was dropped and its repetition, which received the
  // second answer.
  EXPECT_EQ(mock_.Requests().size(), 3u);
}

// "test" (debug_mode) picks the test host for the SOAP and the XML services;
// the production host here points at a closed port.
TEST_F(UpsEndToEnd, TestHostWhenAsked) {
  // With the production host unreachable, a request that ignored the flag would fail instead of
  // quietly reaching the mock.
  mock::ScopedEnv dead("ZV_UPS_HOST", "https://127.0.0.1:1");
  mock_.Enqueue(200, Fixture("pickup_cancel_success.xml"), kXml);
  Call soap("cancelpickup", R"("pickup_id":"P","test":true)");
  EXPECT_TRUE(soap.data()["canceled"].GetBool()) << soap.text;
  // The recorded address confirms where the call went, beyond the mere fact that it succeeded.
  EXPECT_EQ(soap.str(soap.transactions()[0]["url"]), mock_.URL("/webservices/Pickup"));

  mock_.Enqueue(200, Fixture("qvevents_delivery_event.xml"), kXml);
  // The flag is accepted under either name; this call uses debug_mode where the one above used
  // test.
  Call xmlsvc("getsubscription", R"("debug_mode":true)");
  EXPECT_EQ(xmlsvc.code(), 200) << xmlsvc.text;
  EXPECT_EQ(xmlsvc.data()["events"].Size(), 1u);

  // No flag this time. The "debug" member that each Call sends does not choose the test host, so
  // this request goes to the closed port.
  Call production("getsubscription", "");
  EXPECT_EQ(production.code(), 500) << production.text;
  // Still only the two earlier requests: the failed call did not fall back to the test host.
  EXPECT_EQ(mock_.Requests().size(), 2u);
}

// Credentials never show in a recorded transaction, the history or the log.
TEST_F(UpsEndToEnd, CanaryCredentialsMasked) {
  // Capturing starts before the first request, so the log lines of all seven actions are included
  // in the check at the end.
  log::CaptureForTest(true);
  struct Case {
    const char* action;
    std::string answer;
  };
  // The actions that talk to the carrier, with a successful answer, a fault or an empty body, so
  // that masking is also checked on the error paths.
  const Case cases[] = {
      {"submitshipment", Fixture("ship_success.xml")},
      {"pickuprate", kFault},
      {"createpickup", Fixture("pickup_create_success.xml")},
      {"pickupstatus", ""},
      {"cancelpickup", Fixture("pickup_cancel_success.xml")},
      {"findlocations", kLocatorAnswer},
      {"getsubscription", Fixture("qvevents_delivery_event.xml")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    mock_.Enqueue(200, c.answer, kXml);
    // The ship-from name contains the password text on purpose, followed by a marker. Masking has
    // to work on the credential fields and must not blank the same text wherever it appears in
    // other data.
    Call r(c.action, std::string(R"("ship_name":")") + kPassword + "-not-a-secret-field\"");
    ASSERT_GE(r.transaction_count(), 1u) << r.text;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    // The transactions are written back to one JSON string, so that a single search covers the
    // request, the answer and any other member.
    r.transactions().Accept(w);
    const std::string recorded = buf.GetString();
    EXPECT_EQ(recorded.find(kKey), std::string::npos) << recorded.substr(0, 2000);
    // The password shows only inside the one field that is not a credential.
    EXPECT_EQ(Count(recorded, kPassword), Count(recorded, std::string(kPassword) + "-not-a-secret-field"));
    // The carrier must still receive the real key. Masking applies to the recorded copy and not to
    // the request sent.
    EXPECT_NE(mock_.Requests().back().Body.find(kKey), std::string::npos);

    // Asks for one history entry, which is expected to belong to the call just made. It gets the
    // same two checks as the transactions.
    auto history = api::RecentHistory(1);
    ASSERT_EQ(history.size(), 1u);
    const std::string all = zv::test::HistoryText(history);
    EXPECT_EQ(all.find(kKey), std::string::npos);
    EXPECT_EQ(Count(all, kPassword), Count(all, std::string(kPassword) + "-not-a-secret-field"));
  }
  const std::string logged = zv::test::EndLogCapture();
  EXPECT_EQ(logged.find(kKey), std::string::npos) << logged;
  // A leaked password would be followed by a quote in JSON or by an angle bracket in XML. In the
  // ship-from name a dash follows it, so that harmless copy matches neither of the two searches.
  EXPECT_EQ(logged.find(std::string(kPassword) + "\""), std::string::npos) << logged;
  EXPECT_EQ(logged.find(std::string(kPassword) + "<"), std::string::npos) << logged;
}

}  // namespace
}  // namespace zv::ups
