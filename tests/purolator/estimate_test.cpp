// The full-estimate request as written, and the reading and mapping of
// recorded and written estimate answers.
#include <gtest/gtest.h>

#include <string>

#include "purolator/purolator.h"
#include "soap/client.h"
#include "tests/support/paths.h"

namespace zv::purolator {
namespace {

// Builds the shipment shared by the request tests, as a fresh copy for each call so a test may
// change it freely. The sample sets no phone and no street number, so the ones in kGolden come
// from the builder. The ampersand in the shipper name makes the golden text cover XML escaping.
shipping::Params SampleParams() {
  shipping::Params p;
  p.Shipper = "Acme & Sons";
  p.ShipAddr1 = "100 Main St";
  p.ShipCity = "Toronto";
  p.ShipState = "ON";
  p.ShipCountry = "CA";
  p.ShipCode = "M5V3L9";
  p.ToName = "Jane Doe";
  p.ToAddr1 = "2 Granville St";
  p.ToCity = "Vancouver";
  p.ToState = "BC";
  p.ToCountry = "CA";
  p.ToCode = "V6C1T2";
  p.Service = "PurolatorExpress";
  p.WeightUnit = "lb";
  p.PickupType = "DropOff";
  p.AccountNumber = "9999999999";
  // Two packages of different weight, so that a builder which summed or counted them would show:
  // adding up would give 42.5 and 2 pieces, where kGolden has 2.5 and 1.
  p.Packages = {shipping::Package{}, shipping::Package{}};
  p.Packages[0].Weight = 2.5;
  p.Packages[1].Weight = 40;
  return p;
}

// The whole request in compact form, compared character for character, so element order, escaping
// and the namespace declaration are all fixed by it. The account number of the sample appears
// twice, as registered and as billing account, and ShowAlternativeServicesIndicator is true
// although no parameter asks for it.
constexpr const char* kGolden =
    "<GetFullEstimateRequest xmlns=\"http://purolator.com/pws/datatypes/v1\"><Shipment>"
    "<SenderInformation><Address><Name>Acme &amp; Sons</Name><StreetNumber>1</StreetNumber>"
    "<StreetName>100 Main St</StreetName><City>Toronto</City><Province>ON</Province><Country>CA</Country>"
    "<PostalCode>M5V3L9</PostalCode><PhoneNumber><CountryCode>1</CountryCode><AreaCode>905</AreaCode>"
    "<Phone>5555555</Phone></PhoneNumber></Address></SenderInformation>"
    "<ReceiverInformation><Address><Name>Jane Doe</Name><StreetNumber>1</StreetNumber>"
    "<StreetName>2 Granville St</StreetName><City>Vancouver</City><Province>BC</Province><Country>CA</Country>"
    "<PostalCode>V6C1T2</PostalCode><PhoneNumber><CountryCode>1</CountryCode><AreaCode>604</AreaCode>"
    "<Phone>2982181</Phone></PhoneNumber></Address></ReceiverInformation>"
    "<ShipmentDate>2026-12-21</ShipmentDate>"
    "<PackageInformation><ServiceID>PurolatorExpress</ServiceID><TotalWeight><Value>2.5</Value>"
    "<WeightUnit>lb</WeightUnit></TotalWeight><TotalPieces>1</TotalPieces></PackageInformation>"
    "<PaymentInformation><PaymentType>Sender</PaymentType><RegisteredAccountNumber>9999999999"
    "</RegisteredAccountNumber><BillingAccountNumber>9999999999</BillingAccountNumber></PaymentInformation>"
    "<PickupInformation><PickupType>DropOff</PickupType></PickupInformation></Shipment>"
    "<ShowAlternativeServicesIndicator>true</ShowAlternativeServicesIndicator></GetFullEstimateRequest>";

// The date is passed in as text instead of being read from the clock, which keeps the golden text
// the same on every day the test runs.
TEST(PurolatorRequest, GoldenFullEstimateUsesFirstPackageOnly) {
  EXPECT_EQ(BuildFullEstimateRequest(SampleParams(), "2026-12-21").ToXML().Compact(), kGolden);
}

// Each case changes one field of the sample and checks what the builder then leaves out. An empty
// text or a zero weight drops its own element, while the element around it stays, even when
// nothing is left inside it.
TEST(PurolatorRequest, OmitRules) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // that captured a variable would not convert to it.
    void (*change)(shipping::Params&);
    const char* present;  // must appear
    const char* absent;   // must not appear
  };
  // The absent text is chosen to match nowhere else in the request. AccountNumber> with its
  // closing bracket matches both the registered and the billing element, so one search covers the
  // two. The receiver case looks for the name with its first letters, since the sender still has a
  // Name element. A weight of 1e6 is written as 1e+06, not as 1000000.
  const Case cases[] = {
      {"empty weight unit keeps TotalWeight and Value", [](shipping::Params& p) { p.WeightUnit.clear(); },
       "<TotalWeight><Value>2.5</Value></TotalWeight>", "<WeightUnit>"},
      {"empty service leaves ServiceID out", [](shipping::Params& p) { p.Service.clear(); },
       "<PackageInformation><TotalWeight>", "<ServiceID>"},
      {"empty pickup type keeps an empty PickupInformation", [](shipping::Params& p) { p.PickupType.clear(); },
       "<PickupInformation></PickupInformation>", "<PickupType>"},
      {"empty account keeps PaymentInformation", [](shipping::Params& p) { p.AccountNumber.clear(); },
       "<PaymentInformation><PaymentType>Sender</PaymentType></PaymentInformation>", "AccountNumber>"},
      {"weight zero leaves Value out", [](shipping::Params& p) { p.Packages[0].Weight = 0; },
       "<TotalWeight><WeightUnit>lb</WeightUnit></TotalWeight>", "<Value>"},
      {"large weight in exponent form", [](shipping::Params& p) { p.Packages[0].Weight = 1e6; },
       "<Value>1e+06</Value>", "<Value>1000000</Value>"},
      {"empty receiver name left out", [](shipping::Params& p) { p.ToName.clear(); },
       "<ReceiverInformation><Address><StreetNumber>1</StreetNumber>", "<Name>Jane"},
  };
  for (const Case& c : cases) {
    // A new sample for each case keeps a change such as the cleared service from carrying over
    // into the next one.
    shipping::Params p = SampleParams();
    c.change(p);
    std::string xml = BuildFullEstimateRequest(p, "2026-12-21").ToXML().Compact();
    // The full XML is added to the failure message, since a missing or unexpected fragment says
    // little without its surroundings.
    EXPECT_NE(xml.find(c.present), std::string::npos) << c.name << "\n" << xml;
    EXPECT_EQ(xml.find(c.absent), std::string::npos) << c.name << "\n" << xml;
  }
}

// The action is the service namespace followed by the method name, for the quick estimate as well
// as for the full one.
TEST(PurolatorRequest, Endpoints) {
  EXPECT_EQ(SOAPAction("GetFullEstimate"), "http://purolator.com/pws/service/v1/GetFullEstimate");
  EXPECT_EQ(SOAPAction("GetQuickEstimate"), "http://purolator.com/pws/service/v1/GetQuickEstimate");
}

// Replays an answer body through a client of the estimating profile.
std::pair<std::optional<soap::CallError>, GetFullEstimateResponseContainer> Replay(const std::string& body) {
  // The address is only there to construct the client. Nothing is sent, because the answer is
  // handed straight to DecodeAnswer below.
  soap::SOAPClient client("https://127.0.0.1:1/x", soap::kPurolatorRating);
  GetFullEstimateResponseContainer answer;
  transport::HttpResponse resp;
  // The status is 200 for every replayed body, so a failure reported by a test comes from the
  // content of the answer and not from an HTTP status.
  resp.StatusCode = 200;
  resp.Body = body;
  // The callback fills answer by reference, and its result decides along with the envelope checks
  // whether the call failed. When the error is set, the container may be untouched or partly
  // filled, so callers check the error first.
  auto err = client.DecodeAnswer(resp, [&](const xml::Node& n) { return answer.Decode(n); });
  return {err, answer};
}

// Checks a recorded answer in two stages: first the decoded container, field by field for the
// first estimate, then the rates that MapFullEstimate makes of it.
TEST(PurolatorAnswer, RecordedFullEstimate) {
  auto [err, answer] = Replay(test::Fixture("purolator/fixtures/estimate_full.xml"));
  // The message is read only when the assertion fails, which is when err holds a value, so the
  // dereference never meets an empty optional.
  ASSERT_FALSE(err) << err->Message;
  EXPECT_TRUE(answer.Decoded);
  EXPECT_TRUE(answer.ResponseInformation.Errors.empty());
  // A fatal check, because the lines below index into the list; the same holds for the size checks
  // before the surcharges, taxes, option prices and rate details.
  ASSERT_EQ(answer.ShipmentEstimates.size(), 5u);
  EXPECT_TRUE(answer.ReturnShipmentEstimates.empty());

  const ShipmentEstimate& first = answer.ShipmentEstimates[0];
  EXPECT_EQ(first.ServiceID, "PurolatorExpress9AM");
  EXPECT_EQ(first.ShipmentDate, "2009-04-16");
  EXPECT_EQ(first.ExpectedDeliveryDate, "2009-04-17");
  EXPECT_EQ(first.EstimatedTransitDays, 1);
  EXPECT_DOUBLE_EQ(first.BasePrice, 62.35);
  ASSERT_EQ(first.Surcharges.size(), 2u);
  EXPECT_EQ(first.Surcharges[1].Type, "Fuel");
  EXPECT_DOUBLE_EQ(first.Surcharges[1].Amount, 2.81);
  ASSERT_EQ(first.Taxes.size(), 3u);
  EXPECT_DOUBLE_EQ(first.Taxes[2].Amount, 5.15);
  ASSERT_EQ(first.OptionPrices.size(), 1u);
  EXPECT_EQ(first.OptionPrices[0].ID, "DangerousGoodsClass");
  EXPECT_DOUBLE_EQ(first.TotalPrice, 108.16);

  shipping::Rates rates = MapFullEstimate(answer);
  EXPECT_TRUE(rates.Errors.empty());
  ASSERT_EQ(rates.Rates.size(), 5u);
  // In the order of the answer. The totals are sorted neither up nor down, so a mapping that
  // reordered the services by price would fail here.
  const double totals[] = {108.16, 100.1, 90.38, 72.22, 135.96};
  const int64_t days[] = {1, 1, 1, 4, 4};
  for (size_t i = 0; i < 5; ++i) {
    const shipping::Rate& r = rates.Rates[i];
    EXPECT_DOUBLE_EQ(r.Rate, totals[i]) << i;
    EXPECT_EQ(r.DeliveryDays, days[i]) << i;
    EXPECT_EQ(r.Currency, "CAD");
    // Service code and delivery date are compared with the decoded estimate at the same index,
    // which ties each rate to the estimate it was made from. The delivery date is passed on as the
    // text the carrier wrote.
    EXPECT_EQ(r.ServiceCode, answer.ShipmentEstimates[i].ServiceID);
    EXPECT_EQ(r.EstDeliveryTime, answer.ShipmentEstimates[i].ExpectedDeliveryDate);
  }
  // Base price, two surcharges, three taxes, one option price.
  ASSERT_EQ(rates.Rates[0].RateDetail.size(), 7u);
  // Details follow a fixed order of base price, surcharges, taxes and options. With 1 + 2 + 3 + 1
  // entries the option price is the last one, at index 6, and it is named by its ID where the
  // others use a type.
  EXPECT_EQ(rates.Rates[0].RateDetail[0].Type, "BasePrice");
  EXPECT_DOUBLE_EQ(rates.Rates[0].RateDetail[0].Amount, 62.35);
  EXPECT_EQ(rates.Rates[0].RateDetail[6].Type, "DangerousGoodsClass");
}

// The content goes in as it is, without escaping, so a case can put any markup inside the Body, or
// nothing at all.
std::string Envelope(const std::string& content) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + content +
         "</s:Body></s:Envelope>";
}

// Separates answers that fail the call from those that decode and then map to rates, to error
// entries or to both. A number that cannot be read fails the whole answer, while a missing price
// only costs the service concerned.
TEST(PurolatorAnswer, WrittenAnswers) {
  struct Case {
    const char* name;
    std::string body;
    // When this is true the loop stops after checking the error, so rates and first_error are not
    // looked at for that case.
    bool call_fails;
    size_t rates;
    std::string first_error;  // description of the first entry ("" for none)
  };
  // Starts with a space because it is appended directly to an element name.
  const std::string ns = " xmlns=\"http://purolator.com/pws/datatypes/v1\"";
  // A price that is given as 0.00 still makes a rate, while an absent TotalPrice does not, even
  // with a BasePrice of 8 beside it. So of the three services in that case one rate remains and
  // two are named. The truncated case cuts at 120 characters, which falls inside the namespace
  // value of the answer element and leaves the XML unfinished.
  const Case cases[] = {
      {"carrier errors become entries",
       Envelope("<GetFullEstimateResponse" + ns +
                "><ResponseInformation><Errors><Error><Code>1100522</Code><Description>Invalid postal code"
                "</Description><AdditionalInformation>ReceiverInformation</AdditionalInformation></Error></Errors>"
                "</ResponseInformation><ShipmentEstimates/></GetFullEstimateResponse>"),
       false, 0, "Invalid postal code (ReceiverInformation)"},
      {"empty Body gives one entry", Envelope(""), false, 0, std::string(kEmptyEstimate)},
      {"an answer with no estimates and no errors is said",
       Envelope("<GetFullEstimateResponse" + ns + "><ShipmentEstimates/></GetFullEstimateResponse>"), false, 0,
       std::string(kEmptyEstimate)},
      {"a price that is not a number fails the answer",
       Envelope("<GetFullEstimateResponse" + ns +
                "><ShipmentEstimates><ShipmentEstimate><ServiceID>X</ServiceID><TotalPrice>12,50</TotalPrice>"
                "</ShipmentEstimate></ShipmentEstimates></GetFullEstimateResponse>"),
       true, 0, ""},
      {"an empty price fails the answer",
       Envelope("<GetFullEstimateResponse" + ns +
                "><ShipmentEstimates><ShipmentEstimate><BasePrice></BasePrice></ShipmentEstimate>"
                "</ShipmentEstimates></GetFullEstimateResponse>"),
       true, 0, ""},
      {"transit days beyond 32 bits fail the answer",
       Envelope("<GetFullEstimateResponse" + ns +
                "><ShipmentEstimates><ShipmentEstimate><EstimatedTransitDays>99999999999</EstimatedTransitDays>"
                "</ShipmentEstimate></ShipmentEstimates></GetFullEstimateResponse>"),
       true, 0, ""},
      {"an answer root of any name is read",
       Envelope("<Other" + ns +
                "><ShipmentEstimates><ShipmentEstimate><ServiceID>PurolatorGround</ServiceID><BasePrice>9</BasePrice>"
                "<TotalPrice>9</TotalPrice></ShipmentEstimate></ShipmentEstimates></Other>"),
       false, 1, ""},
      {"a service without a price is left out and named",
       Envelope("<GetFullEstimateResponse" + ns +
                "><ShipmentEstimates><ShipmentEstimate><ServiceID>PurolatorGround</ServiceID><BasePrice>8</BasePrice>"
                "</ShipmentEstimate><ShipmentEstimate><ServiceID>PurolatorExpress</ServiceID><BasePrice>0</BasePrice>"
                "<TotalPrice>0.00</TotalPrice></ShipmentEstimate><ShipmentEstimate><ServiceID>PurolatorExpress9AM</ServiceID>"
                "</ShipmentEstimate></ShipmentEstimates></GetFullEstimateResponse>"),
       false, 1, "the answer gives no price for PurolatorGround, PurolatorExpress9AM; left out of the rates"},
      {"a fault is the call's error",
       Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Authentication failed</faultstring>"
                "</s:Fault>"),
       true, 0, ""},
      {"an HTML page is the call's error", "<html><body>502 Bad Gateway</body></html>", true, 0, ""},
      {"a truncated envelope is the call's error",
       Envelope("<GetFullEstimateResponse" + ns + "><ShipmentEstimates>").substr(0, 120), true, 0, ""},
  };
  for (const Case& c : cases) {
    // The err in the message below is tested before it is read, since a case that was meant to
    // fail may come back without an error.
    auto [err, answer] = Replay(c.body);
    EXPECT_EQ(err.has_value(), c.call_fails) << c.name << (err ? ": " + err->Message : "");
    if (err) continue;
    shipping::Rates rates = MapFullEstimate(answer);
    EXPECT_EQ(rates.Rates.size(), c.rates) << c.name;
    if (c.first_error.empty()) {
      EXPECT_TRUE(rates.Errors.empty()) << c.name;
    } else {
      ASSERT_FALSE(rates.Errors.empty()) << c.name;
      // Only the first entry is compared, so a case does not fix how many entries there are.
      EXPECT_EQ(rates.Errors[0].Description, c.first_error) << c.name;
    }
  }
  // Index 8 is the fault case, counted from 0. Adding or removing a case before it means changing
  // this number. The fault string becomes the error message with nothing added.
  auto [fault, ignored] = Replay(cases[8].body);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->Message, "Authentication failed");
}

// A priced service keeps every part of its price as a detail; a part whose
// amount the answer does not give is shown as 0 beside an entry naming it.
TEST(PurolatorAnswer, PartsOfAPriceWithoutAnAmount) {
  const std::string ns = " xmlns=\"http://purolator.com/pws/datatypes/v1\"";
  // Of the five parts only the Residential surcharge has an amount, and its Amount stands before
  // its Type, so the reading must not depend on the order of the two. TotalPrice is present, which
  // is what keeps the service among the rates.
  auto [err, answer] = Replay(Envelope(
      "<GetFullEstimateResponse" + ns +
      "><ShipmentEstimates><ShipmentEstimate><ServiceID>PurolatorGround</ServiceID>"
      "<Surcharges><Surcharge><Type>Fuel</Type></Surcharge><Surcharge><Amount>1.5</Amount><Type>Residential</Type>"
      "</Surcharge></Surcharges><Taxes><Tax><Type>HST</Type></Tax></Taxes>"
      "<OptionPrices><OptionPrice><ID>SaturdayDelivery</ID></OptionPrice></OptionPrices>"
      "<TotalPrice>20</TotalPrice></ShipmentEstimate></ShipmentEstimates></GetFullEstimateResponse>"));
  ASSERT_FALSE(err) << err->Message;
  shipping::Rates rates = MapFullEstimate(answer);
  ASSERT_EQ(rates.Rates.size(), 1u);
  EXPECT_DOUBLE_EQ(rates.Rates[0].Rate, 20);
  // An unknown amount keeps its place with 0 instead of being dropped, so the five details still
  // line up with the parts of the answer. BasePrice is listed although the answer has no such
  // element.
  const std::pair<const char*, double> details[] = {
      {"BasePrice", 0}, {"Fuel", 0}, {"Residential", 1.5}, {"HST", 0}, {"SaturdayDelivery", 0}};
  ASSERT_EQ(rates.Rates[0].RateDetail.size(), std::size(details));
  for (size_t i = 0; i < std::size(details); ++i) {
    EXPECT_EQ(rates.Rates[0].RateDetail[i].Type, details[i].first);
    EXPECT_DOUBLE_EQ(rates.Rates[0].RateDetail[i].Amount, details[i].second);
  }
  // Four entries for five details, because Residential has its amount. They come in the same order
  // as the details, and each names the element that was missing.
  const char* entries[] = {
      "the answer gives no charge for the base price of PurolatorGround (BasePrice); its rate_detail amount shown as 0",
      "the answer gives no charge for the Fuel surcharge of PurolatorGround (Surcharge/Amount); its rate_detail amount "
      "shown as 0",
      "the answer gives no charge for the HST tax of PurolatorGround (Tax/Amount); its rate_detail amount shown as 0",
      "the answer gives no charge for the SaturdayDelivery option of PurolatorGround (OptionPrice/Amount); its "
      "rate_detail amount shown as 0",
  };
  ASSERT_EQ(rates.Errors.size(), std::size(entries));
  for (size_t i = 0; i < std::size(entries); ++i) {
    EXPECT_EQ(rates.Errors[i].Description, entries[i]);
    // The entries are marked as warnings because the rate of 20 is still returned beside them.
    EXPECT_EQ(rates.Errors[i].Type, "Warning");
  }
}

}  // namespace
}  // namespace zv::purolator
