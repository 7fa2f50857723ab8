// Pickup requests on the wire and their answers.
#include <gtest/gtest.h>

#include "tests/ups2/ups2_test_util.h"
#include "transport/http.h"
#include "ups/service/pickup/pickup.h"

namespace zv::ups {
namespace {

using test2::BodyContent;
using test2::Fixture;
using test2::ParamsFrom;

// The pickup namespace attribute, with its leading blank so that it can follow an element name
// directly: "<PickupRateRequest" + kNS + ">". The expected requests and the hand-written answers
// below share it, so both directions are held to the same namespace.
const std::string kNS = " xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Pickup/v1.1\"";

// Compares whole requests as text, so the order of the elements, the fixed values and the absence
// of an element all count. A parameter that a request leaves out, such as pickup_addr2 or
// special_instructions, is given in the JSON and must not show up in the expected XML.
TEST(UpsPickupRequests, Golden) {
  struct Case {
    const char* name;
    // A plain function pointer lets one table drive the four builders; a builder has to keep
    // exactly this signature to be listed.
    xml::Element (*build)(const shipping::Params&);
    const char* json;
    // A std::string, unlike the other fields, because the expected text is joined with kNS at run
    // time.
    std::string wire;
  };
  // Absent parameters drop their own element but not the one around it: the zero quantity case
  // still expects empty PickupDateInfo, Phone and PickupPiece elements. A quantity of 0 is treated
  // as not given, while the yes/no indicators are always written, as N when their parameter is
  // missing.
  const Case cases[] = {
      {"rate", pickup::BuildPickupRateRequest,
       R"({"pickup_addr1":"1 Dock","pickup_addr2":"unused","pickup_city":"Troy","pickup_state":"NY",
           "pickup_code":"12180","pickup_country":"US","pickup_residential":true})",
       "<PickupRateRequest" + kNS + "><PickupAddress><AddressLine>1 Dock</AddressLine><City>Troy</City>"
       "<StateProvince>NY</StateProvince><PostalCode>12180</PostalCode><CountryCode>US</CountryCode>"
       "<ResidentialIndicator>Y</ResidentialIndicator></PickupAddress>"
       "<AlternateAddressIndicator>N</AlternateAddressIndicator><ServiceDateOption>02</ServiceDateOption>"
       "</PickupRateRequest>"},
      {"rate empty", pickup::BuildPickupRateRequest, R"({})",
       "<PickupRateRequest" + kNS + "><PickupAddress><ResidentialIndicator>N</ResidentialIndicator></PickupAddress>"
       "<AlternateAddressIndicator>N</AlternateAddressIndicator><ServiceDateOption>02</ServiceDateOption>"
       "</PickupRateRequest>"},
      {"create", pickup::BuildPickupCreationRequest,
       R"({"pickup_company_name":"Acme","pickup_contact_name":"Ann","pickup_addr1":"1 Dock","pickup_city":"Troy",
           "pickup_state":"NY","pickup_code":"12180","pickup_country":"US","pickup_phone":"555",
           "pickup_alternative":true,"pickup_service_code":"001","pickup_quantity":3,"pickup_destination":"US",
           "pickup_container_code":"01","close_time":"1700","ready_time":"0900","pickup_date":"20240305",
           "payment_method":"01","special_instructions":"not sent","pickup_total_weight":9})",
       "<PickupCreationRequest" + kNS + "><RatePickupIndicator>Y</RatePickupIndicator><PickupDateInfo>"
       "<CloseTime>1700</CloseTime><ReadyTime>0900</ReadyTime><PickupDate>20240305</PickupDate></PickupDateInfo>"
       "<PickupAddress><CompanyName>Acme</CompanyName><ContactName>Ann</ContactName><AddressLine>1 Dock"
       "</AddressLine><City>Troy</City><StateProvince>NY</StateProvince><PostalCode>12180</PostalCode>"
       "<CountryCode>US</CountryCode><ResidentialIndicator>N</ResidentialIndicator><Phone><Number>555</Number>"
       "</Phone></PickupAddress><AlternateAddressIndicator>Y</AlternateAddressIndicator><PickupPiece>"
       "<ServiceCode>001</ServiceCode><Quantity>3</Quantity><DestinationCountryCode>US</DestinationCountryCode>"
       "<ContainerCode>01</ContainerCode></PickupPiece><PaymentMethod>01</PaymentMethod></PickupCreationRequest>"},
      {"create zero quantity", pickup::BuildPickupCreationRequest, R"({"pickup_quantity":0})",
       "<PickupCreationRequest" + kNS + "><RatePickupIndicator>Y</RatePickupIndicator><PickupDateInfo>"
       "</PickupDateInfo><PickupAddress><ResidentialIndicator>N</ResidentialIndicator><Phone></Phone>"
       "</PickupAddress><AlternateAddressIndicator>N</AlternateAddressIndicator><PickupPiece></PickupPiece>"
       "</PickupCreationRequest>"},
      {"status", pickup::BuildPickupPendingStatusRequest, R"({"account_number":"A1"})",
       "<PickupPendingStatusRequest" + kNS + "><PickupType>01</PickupType><AccountNumber>A1</AccountNumber>"
       "</PickupPendingStatusRequest>"},
      {"cancel", pickup::BuildPickupCancelRequest, R"({"pickup_id":"2923843QRO0"})",
       "<PickupCancelRequest" + kNS + "><CancelBy>02</CancelBy><PRN>2923843QRO0</PRN></PickupCancelRequest>"},
      {"cancel without id", pickup::BuildPickupCancelRequest, R"({})",
       "<PickupCancelRequest" + kNS + "><CancelBy>02</CancelBy></PickupCancelRequest>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mismatch does not stop the loop, so one run shows each builder that differs. Compact()
    // puts no blanks between elements, which is why the expected strings have none either.
    EXPECT_EQ(c.build(ParamsFrom(c.json)).Compact(), c.wire);
  }
}

// Takes recorded answers through both stages: Decode reads the XML into the carrier's structure,
// then the Map function turns that into the shipping record. Neither answer may leave an error
// entry behind.
TEST(UpsPickupAnswers, RecordedCreationAndCancel) {
  std::string error;
  auto created = pickup::PickupCreationResponse::Decode(BodyContent(Fixture("pickup_create_success.xml")), &error);
  // Has to be fatal: the optional is dereferenced on the next line, and the decoder's message is
  // the useful part of a failure.
  ASSERT_TRUE(created.has_value()) << error;
  shipping::PickupCreateResponse c = pickup::MapPickupCreationResponse(*created);
  EXPECT_EQ(c.PickupId, "2923843QRO0");
  EXPECT_FALSE(c.Errors.present());

  auto canceled = pickup::PickupCancelResponse::Decode(BodyContent(Fixture("pickup_cancel_success.xml")), &error);
  ASSERT_TRUE(canceled.has_value()) << error;
  EXPECT_EQ(canceled->StatusCode, "1");
  // The second argument is the HTTP status of the answer. It matters when the carrier states a
  // failure, as the CancelStatus cases show; with the status code "1" read here the pickup counts
  // as canceled.
  shipping::PickupCancelResponse x = pickup::MapPickupCancelResponse(*canceled, 200);
  EXPECT_TRUE(x.Canceled);
  EXPECT_FALSE(x.Errors.present());
  // The creation answer is no cancellation answer.
  EXPECT_FALSE(pickup::PickupCancelResponse::Decode(BodyContent(Fixture("pickup_create_success.xml")), &error));
}

// A booking answer without its pickup request number books nothing anyone
// can find: an entry, since the carrier may have booked it.
TEST(UpsPickupAnswers, CreationWithoutPRN) {
  // No element, an empty one and a blank one must all end the same way, with one error entry.
  for (const char* prn : {"", "<PRN></PRN>", "<PRN> </PRN>"}) {
    SCOPED_TRACE(prn);
    std::string error;
    auto r = pickup::PickupCreationResponse::Decode(
        test2::Root("<PickupCreationResponse" + kNS + ">" + prn + "</PickupCreationResponse>"), &error);
    // A missing number is no decoding failure. The mapper reports it, so the caller gets a record
    // with an entry in it rather than no record.
    ASSERT_TRUE(r.has_value()) << error;
    shipping::PickupCreateResponse c = pickup::MapPickupCreationResponse(*r);
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ(c.Errors.size(), 1u);
    // The expected text is built with the same MayHaveActed call, so this test fixes the reason
    // given and not the wording put around it.
    EXPECT_EQ(c.Errors[0].Description, transport::MayHaveActed("the answer holds no pickup request number"));
  }
  // The number is kept without the blanks around it (it is sent back to cancel).
  std::string error;
  // A blank before the number and a line break after it, to see both ends trimmed.
  auto r = pickup::PickupCreationResponse::Decode(
      test2::Root("<PickupCreationResponse" + kNS + "><PRN> 2923843QRO0\n</PRN></PickupCreationResponse>"), &error);
  ASSERT_TRUE(r.has_value()) << error;
  shipping::PickupCreateResponse c = pickup::MapPickupCreationResponse(*r);
  EXPECT_EQ(c.PickupId, "2923843QRO0");
  EXPECT_FALSE(c.Errors.present());
}

// "canceled" only for a stated success, or a cancellation answer that
// states no status at all.
TEST(UpsPickupAnswers, CancelStatus) {
  // Shared by the cases whose code is empty or blank. Unlike a stated failure, a missing status
  // gets the "may have acted" text even when the answer came with HTTP 200.
  const std::string no_status = transport::MayHaveActed("the answer holds no cancellation status");
  // One cancellation answer and its expected outcome. An empty entry means that no error may be
  // present at all.
  struct Case {
    const char* response;
    bool canceled;
    std::string entry;
    // Kept last with a default, so that a case about the answer's content alone can leave it out.
    int64_t status = 200;  // of the answer
  };
  // Read the cases by code first, then by HTTP status. Code 1 is a cancellation even with HTTP
  // 500. Code 0 is a failure whose text stays plain with 200 and 400 but is wrapped by
  // MayHaveActed with 502. The carrier's description is added in parentheses when there is one:
  // "status 0 (Failure)" against "status 0".
  const Case cases[] = {
      {"", true, ""},
      {"<Response><ResponseStatus><Code>1</Code><Description>Success</Description></ResponseStatus></Response>", true,
       ""},
      {"<Response><ResponseStatus><Code> 1 </Code></ResponseStatus></Response>", true, ""},
      {"<Response><ResponseStatus><Code>0</Code><Description>Failure</Description></ResponseStatus></Response>",
       false, "the carrier did not confirm the cancellation: status 0 (Failure)"},
      {"<Response><ResponseStatus><Code> 0 </Code></ResponseStatus></Response>", false,
       "the carrier did not confirm the cancellation: status 0"},
      // A 5xx status says nothing of whether the cancellation was made; a
      // 4xx one leaves the carrier's words plain, and a stated success holds.
      {"<Response><ResponseStatus><Code>0</Code><Description>Failure</Description></ResponseStatus></Response>",
       false, transport::MayHaveActed("the carrier did not confirm the cancellation: status 0 (Failure)"), 502},
      {"<Response><ResponseStatus><Code>0</Code></ResponseStatus></Response>", false,
       "the carrier did not confirm the cancellation: status 0", 400},
      {"<Response><ResponseStatus><Code>1</Code></ResponseStatus></Response>", true, "", 500},
      {"<Response><ResponseStatus><Code></Code></ResponseStatus></Response>", false, no_status, 500},
      // A code that is there but blank states no outcome.
      {"<Response><ResponseStatus><Code></Code></ResponseStatus></Response>", false, no_status},
      {"<Response><ResponseStatus><Code> </Code><Description>?</Description></ResponseStatus></Response>", false,
       no_status},
  };
  for (const Case& c : cases) {
    // The HTTP status is part of the trace because the same XML appears in more than one case with
    // different statuses.
    SCOPED_TRACE(std::string(c.response) + " HTTP " + std::to_string(c.status));
    std::string error;
    auto r = pickup::PickupCancelResponse::Decode(
        test2::Root("<PickupCancelResponse" + kNS + ">" + c.response + "</PickupCancelResponse>"), &error);
    ASSERT_TRUE(r.has_value()) << error;
    // Decode never sees the HTTP status; it reaches the mapper here, which weighs it together with
    // the code in the answer.
    shipping::PickupCancelResponse m = pickup::MapPickupCancelResponse(*r, c.status);
    EXPECT_EQ(m.Canceled, c.canceled);
    if (!c.entry.empty()) {
      ASSERT_EQ(m.Errors.size(), 1u);
      EXPECT_EQ(m.Errors[0].Description, c.entry);
    } else {
      EXPECT_FALSE(m.Errors.present());
    }
  }
}

// A grand total the answer does not give is 0 with the entry saying so; one
// that does not read fails the answer.
TEST(UpsPickupAnswers, RateTotal) {
  // One rate result with its expected total.
  struct Case {
    const char* result;
    // Empty when decoding itself must fail, as for "9,28".
    std::optional<double> want;
    // Tells a stated charge of 0.00, which is a real price, from a 0 that stands for a missing
    // one; the totals alone look the same.
    bool given;
  };
  const Case cases[] = {{"<RateResult><GrandTotalOfAllCharge>9.28</GrandTotalOfAllCharge></RateResult>", 9.28, true},
                        {"<RateResult><GrandTotalOfAllCharge>0.00</GrandTotalOfAllCharge></RateResult>", 0.0, true},
                        {"<RateResult><GrandTotalOfAllCharge></GrandTotalOfAllCharge></RateResult>", 0.0, false},
                        {"<RateResult><GrandTotalOfAllCharge> </GrandTotalOfAllCharge></RateResult>", 0.0, false},
                        {"<RateResult></RateResult>", 0.0, false},
                        {"", 0.0, false},
                        {"<RateResult><GrandTotalOfAllCharge>9,28</GrandTotalOfAllCharge></RateResult>",
                         std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    std::string error;
    auto r = pickup::PickupRateResponse::Decode(
        test2::Root("<PickupRateResponse" + kNS + ">" + c.result + "</PickupRateResponse>"), &error);
    // Compares success with expected success, so a case that should fail and decodes anyway is
    // caught as well.
    ASSERT_EQ(r.has_value(), c.want.has_value()) << error;
    // The check above has shown that both are empty or both filled, so past this line c.want can
    // be dereferenced too.
    if (!r) continue;
    const shipping::PickupRateResponse m = pickup::MapPickupRateResponse(*r);
    EXPECT_DOUBLE_EQ(m.TotalCharge, *c.want);
    if (c.given) {
      EXPECT_FALSE(m.Errors.present());
    } else {
      ASSERT_EQ(m.Errors.size(), 1u);
      EXPECT_EQ(m.Errors[0].Description,
                "the answer gives no charge for the pickup (GrandTotalOfAllCharge); total_charge shown as 0");
      // A missing price is a "Warning": the rest of the rate answer still stands.
      EXPECT_EQ(m.Errors[0].Type, "Warning");
    }
  }
}

// Each PendingStatus element becomes one pickup, in the order of the answer. The second one holds
// just a PRN, so the other elements must be optional to the decoder.
TEST(UpsPickupAnswers, PendingStatus) {
  std::string error;
  auto r = pickup::PickupPendingStatusResponse::Decode(
      test2::Root("<PickupPendingStatusResponse" + kNS +
                  "><PendingStatus><PickupType>01</PickupType><PRN>P1</PRN><PickupStatusMessage>Received"
                  "</PickupStatusMessage><ContactName>Ann</ContactName><ReferenceNumber>R1</ReferenceNumber>"
                  "</PendingStatus><PendingStatus><PRN>P2</PRN></PendingStatus></PickupPendingStatusResponse>"),
      &error);
  ASSERT_TRUE(r.has_value()) << error;
  shipping::PickupStatusResponse s = pickup::MapPickupPendingStatusResponse(*r);
  ASSERT_EQ(s.Pickups.size(), 2u);
  EXPECT_EQ(s.Pickups[0].PickupId, "P1");
  EXPECT_EQ(s.Pickups[0].Description, "Received");
  EXPECT_EQ(s.Pickups[0].Contact, "Ann");
  EXPECT_EQ(s.Pickups[0].ReferenceNumber, "R1");
  EXPECT_EQ(s.Pickups[1].PickupId, "P2");

  // An answer with no PendingStatus at all is valid and means that nothing is pending: it decodes,
  // and the list of pickups is not present.
  auto none = pickup::PickupPendingStatusResponse::Decode(
      test2::Root("<PickupPendingStatusResponse" + kNS + "/>"), &error);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(pickup::MapPickupPendingStatusResponse(*none).Pickups.present());
}

}  // namespace
}  // namespace zv::ups
