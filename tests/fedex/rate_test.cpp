// Rating: the wire request, the service tables and the reply mapping, on
// recorded answers (namespace rewritten to rate v18) and small written ones.
#include <gtest/gtest.h>

#include "fedex/carrier.h"
#include "tests/fedex/fedex_test_util.h"

namespace zv::fedex {
namespace {

using test::FixedNow;
using test::ParamsFrom;

// Checks FedEx rating without any network: how parameters become a RateRequest, how the lookup
// tables translate codes, and how a decoded reply becomes rates and error entries. On the request
// side Build applies the defaults and compares compact XML text. On the reply side Decode reads
// recorded or hand-written XML, and MapRateReply then picks either list or account rates by its
// flag, while UnreadableRateDetail reports a bad number in the chosen kind. FixedNow supplies the
// clock, so dates counted from today stay the same on each run.
std::string Build(const std::string& json) {
  shipping::Params p = ParamsFrom(json);
  // The defaults have to be filled in before the request is built, because the builder works on
  // the parameters as it finds them.
  ApplyRequestDefaults(p);
  // The fixed clock and the compact form make the result repeatable, so tests can compare it as
  // plain text.
  return BuildRateRequest(p, FixedNow()).Compact();
}

// Compares the complete parcel request as one string, so a change in element order, an added
// element or a dropped empty one all show up here.
TEST(FedexRateRequest, GoldenParcelRequest) {
  // The ship date carries its own offset and is sent unchanged. No second shipper street and no
  // weight unit are given, so the expected text has an empty StreetLines and the unit LB.
  const std::string got = Build(R"({"key":"K","password":"P","account_number":"510087","meter_number":"118",
      "ship_date":"2017-04-07T10:00:00-05:00","service":"FEDEX_GROUND","packaging_type":"YOUR_PACKAGING",
      "ship_addr1":"1 Main St","ship_city":"Memphis","ship_state":"TN","ship_code":"38116","ship_country":"US",
      "to_addr1":"2 Elm St","to_addr2":"Suite 4","to_city":"Austin","to_state":"TX","to_code":"73301",
      "to_country":"US","residential":true,"length_unit":"IN",
      "packages":[{"weight":2.5,"length":10,"width":6,"height":4,"insured_value":100,"signature_type":"ADULT"}]})");
  // Residential appears under the recipient only. The address lines are always a pair here, even
  // when the second one is empty.
  const std::string want =
      "<RateRequest xmlns=\"http://fedex.com/ws/rate/v18\"><WebAuthenticationDetail><UserCredential><Key>K</Key>"
      "<Password>P</Password></UserCredential></WebAuthenticationDetail><ClientDetail><AccountNumber>510087"
      "</AccountNumber><MeterNumber>118</MeterNumber></ClientDetail><Version><ServiceId>crs</ServiceId>"
      "<Major>18</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version>"
      "<ReturnTransitAndCommit>true</ReturnTransitAndCommit><RequestedShipment>"
      "<ShipTimestamp>2017-04-07T10:00:00-05:00</ShipTimestamp><DropoffType>REGULAR_PICKUP</DropoffType>"
      "<ServiceType>FEDEX_GROUND</ServiceType><PackagingType>YOUR_PACKAGING</PackagingType>"
      "<Shipper><Address><StreetLines>1 Main St</StreetLines><StreetLines></StreetLines><City>Memphis</City>"
      "<StateOrProvinceCode>TN</StateOrProvinceCode><PostalCode>38116</PostalCode><CountryCode>US</CountryCode>"
      "</Address></Shipper><Recipient><Address><StreetLines>2 Elm St</StreetLines><StreetLines>Suite 4"
      "</StreetLines><City>Austin</City><StateOrProvinceCode>TX</StateOrProvinceCode><PostalCode>73301"
      "</PostalCode><CountryCode>US</CountryCode><Residential>true</Residential></Address></Recipient>"
      "<SpecialServicesRequested></SpecialServicesRequested><RateRequestTypes>LIST</RateRequestTypes>"
      "<PackageCount>1</PackageCount><RequestedPackageLineItems><SequenceNumber>1</SequenceNumber>"
      "<GroupPackageCount>1</GroupPackageCount><InsuredValue><Currency>USD</Currency><Amount>100</Amount>"
      "</InsuredValue><Weight><Units>LB</Units><Value>2.5</Value></Weight><Dimensions><Length>10</Length>"
      "<Width>6</Width><Height>4</Height><Units>IN</Units></Dimensions><SpecialServicesRequested>"
      "<SignatureOptionDetail><OptionType>DIRECT</OptionType></SignatureOptionDetail></SpecialServicesRequested>"
      "</RequestedPackageLineItems></RequestedShipment></RateRequest>";
  EXPECT_EQ(got, want);
}

// A freight account changes the shape of the request: the packages become LineItems under
// FreightShipmentDetail instead of RequestedPackageLineItems, while PackageCount still counts
// both. Without key and password there is no authentication block, and ClientDetail is empty.
TEST(FedexRateRequest, GoldenFreightRequest) {
  // Only the city is given for billing, so the billing address combines Dallas with the shipper's
  // street and country. The second package shows two details of formatting: class 92.5 passes
  // through as written, and the weight 1e6 is sent as 1e+06.
  const std::string got = Build(R"({"ship_date":"2017-04-07","freight_account_number":"FA1","shipper":"Acme",
      "ship_contact":"Jo","ship_phone":"555","ship_addr1":"1 Main","ship_city":"Memphis","ship_country":"US",
      "bill_city":"Dallas","weight_unit":"LBS",
      "packages":[{"weight":500,"freight_class":"925","packaging_type":"PALLET"},
                  {"weight":1e6,"freight_class":"92.5"}]})");
  const std::string want =
      "<RateRequest xmlns=\"http://fedex.com/ws/rate/v18\"><ClientDetail></ClientDetail><Version><ServiceId>crs"
      "</ServiceId><Major>18</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version>"
      "<ReturnTransitAndCommit>true</ReturnTransitAndCommit><RequestedShipment>"
      "<ShipTimestamp>2017-04-07T00:00:00Z</ShipTimestamp><DropoffType>REGULAR_PICKUP</DropoffType>"
      "<Shipper><Address><StreetLines>1 Main</StreetLines><StreetLines></StreetLines><City>Memphis</City>"
      "<CountryCode>US</CountryCode></Address></Shipper><Recipient><Address><StreetLines></StreetLines>"
      "<StreetLines></StreetLines></Address></Recipient><ShippingChargesPayment><PaymentType>SENDER</PaymentType>"
      "<Payor><ResponsibleParty><AccountNumber>FA1</AccountNumber></ResponsibleParty></Payor>"
      "</ShippingChargesPayment><SpecialServicesRequested></SpecialServicesRequested><FreightShipmentDetail>"
      "<FedExFreightAccountNumber>FA1</FedExFreightAccountNumber><FedExFreightBillingContactAndAddress><Contact>"
      "<PersonName>Jo</PersonName><CompanyName>Acme</CompanyName><PhoneNumber>555</PhoneNumber></Contact>"
      "<Address><StreetLines>1 Main</StreetLines><StreetLines></StreetLines><City>Dallas</City>"
      "<CountryCode>US</CountryCode></Address></FedExFreightBillingContactAndAddress><Role>SHIPPER</Role>"
      "<LineItems><FreightClass>CLASS_0925</FreightClass><Packaging>PALLET</Packaging><Weight><Units>LB</Units>"
      "<Value>500</Value></Weight><Dimensions></Dimensions></LineItems><LineItems><FreightClass>92.5"
      "</FreightClass><Weight><Units>LB</Units><Value>1e+06</Value></Weight><Dimensions></Dimensions></LineItems>"
      "</FreightShipmentDetail><RateRequestTypes>LIST</RateRequestTypes><PackageCount>2</PackageCount>"
      "</RequestedShipment></RateRequest>";
  EXPECT_EQ(got, want);
}

// One row per optional feature. Instead of repeating the whole request, a row lists the fragments
// that must appear and those that must not.
TEST(FedexRateRequest, OptionsTable) {
  struct Case {
    const char* name;
    const char* params;
    // Long fragments also fix the order of the elements inside them, for example both special
    // service types ahead of the hold details.
    std::vector<std::string> present;
    // Shows that an option stays out when its condition is not met, such as a customs value
    // without a currency or smart post fields without that service.
    std::vector<std::string> absent;
  } cases[] = {
      {"one rate and hold at location", R"({"fedex_one_rate":true,"hold_at_location":true,"hold_phone":"901",
         "to_name":"Bo","to_company":"Co","hold_addr1":"9 Hub","hold_city":"Memphis","hold_country":"US"})",
       {"<SpecialServicesRequested><SpecialServiceTypes>FEDEX_ONE_RATE</SpecialServiceTypes><SpecialServiceTypes>"
        "HOLD_AT_LOCATION</SpecialServiceTypes><HoldAtLocationDetail><PhoneNumber>901</PhoneNumber>"
        "<LocationContactAndAddress><Contact><ContactId>123</ContactId><PersonName>Bo</PersonName><CompanyName>Co"
        "</CompanyName></Contact><Address><StreetLines>9 Hub</StreetLines><StreetLines></StreetLines><City>Memphis"
        "</City><CountryCode>US</CountryCode></Address></LocationContactAndAddress><LocationType>"
        "FEDEX_GROUND_TERMINAL</LocationType></HoldAtLocationDetail></SpecialServicesRequested>"},
       {}},
      {"one rate and lift gate send both types", R"({"fedex_one_rate":true,"lift_gate_required":true})",
       {"<SpecialServiceTypes>FEDEX_ONE_RATE</SpecialServiceTypes><SpecialServiceTypes>LIFTGATE_DELIVERY"
        "</SpecialServiceTypes></SpecialServicesRequested>"},
       {}},
      {"customs", R"({"customs_value":250.5,"currency":"CAD","purpose":"SOLD"})",
       {"<CustomsClearanceDetail><CustomsValue><Currency>CAD</Currency><Amount>250.5</Amount></CustomsValue>"
        "<CommercialInvoice><Purpose>SOLD</Purpose></CommercialInvoice></CustomsClearanceDetail>"},
       {}},
      {"customs needs a currency", R"({"customs_value":250.5})", {}, {"CustomsClearanceDetail"}},
      {"smart post", R"({"service":"SMART_POST","smart_post_indicia":"PARCEL_SELECT","smart_post_hub_id":"5531"})",
       {"<SmartPostDetail><Indicia>PARCEL_SELECT</Indicia><HubId>5531</HubId></SmartPostDetail>"
        "<RateRequestTypes>LIST</RateRequestTypes>"},
       {}},
      {"smart post fields without the service", R"({"smart_post_indicia":"PARCEL_SELECT"})", {},
       {"SmartPostDetail"}},
      {"pickup date when no ship date", R"({"pickup_date":"2017-04-07"})",
       {"<ShipTimestamp>2017-04-07T00:00:00Z</ShipTimestamp>"}, {}},
      {"unreadable ship date takes the clock", R"({"ship_date":"04/07/2017"})",
       {"<ShipTimestamp>2017-04-07T10:00:00-05:00</ShipTimestamp>"}, {}},
      {"no date takes the clock", R"({})", {"<ShipTimestamp>2017-04-07T10:00:00-05:00</ShipTimestamp>"},
       {"PackageCount", "RequestedPackageLineItems", "ServiceType", "PackagingType"}},
      {"dropoff type", R"({"dropoff_type":"STATION"})", {"<DropoffType>STATION</DropoffType>"}, {}},
      {"weight unit other than LBS sent unchanged", R"({"weight_unit":"KG","packages":[{"weight":1}]})",
       {"<Weight><Units>KG</Units><Value>1</Value></Weight>"}, {}},
      {"insured currency and no signature", R"({"packages":[{"weight":1,"insured_currency":"EUR"}]})",
       {"<InsuredValue><Currency>EUR</Currency></InsuredValue>", "<Dimensions></Dimensions>"},
       {"SignatureOptionDetail"}},
      {"two packages numbered", R"({"packages":[{"weight":1},{"weight":2}]})",
       {"<PackageCount>2</PackageCount>", "<SequenceNumber>1</SequenceNumber>", "<SequenceNumber>2</SequenceNumber>"},
       {}},
      {"escaped text", R"({"to_addr1":"A & B <c>"})", {"<StreetLines>A &amp; B &lt;c&gt;</StreetLines>"}, {}},
  };
  // The full request is printed with a failed fragment, since a missing piece is hard to place
  // without its surroundings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = Build(c.params);
    for (const std::string& s : c.present) EXPECT_NE(got.find(s), std::string::npos) << s << "\n" << got;
    for (const std::string& s : c.absent) EXPECT_EQ(got.find(s), std::string::npos) << s << "\n" << got;
  }
}

// Tries known and unknown input for each lookup, because the fallback differs: a fixed text for
// services, the input itself for freight classes and times, and 0 for days.
TEST(FedexRateTables, ServiceNamesFreightClassesTransitWords) {
  EXPECT_EQ(ServiceDescription("FEDEX_GROUND"), "FedEx Ground\xC2\xAE");
  EXPECT_EQ(ServiceDescription("FEDEX_2_DAY_AM"), "FedEx 2Day\xC2\xAE A.M.");
  EXPECT_EQ(ServiceDescription("INTERNATIONAL_DISTRIBUTION_FREIGHT"), "FedEx International Distribution Freight");
  EXPECT_EQ(ServiceDescription("EUROPE_FIRST_INTERNATIONAL_PRIORITY"),
            "FedEx Europe First International Priority\xC2\xAE");
  // The lookup is case-sensitive and does not fail on an unknown code, so a new carrier service
  // still gets a description.
  EXPECT_EQ(ServiceDescription("fedex_ground"), "Unknown service code");
  EXPECT_EQ(ServiceDescription(""), "Unknown service code");

  // Matching is by the exact text. 925 becomes CLASS_0925, while 92.5 and a value already in the
  // carrier's form, such as CLASS_100, come back as they were.
  struct Class {
    const char* in;
    const char* out;
  } classes[] = {{"50", "CLASS_050"}, {"75", "CLASS_0775"}, {"77.5", "77.5"}, {"925", "CLASS_0925"},
                 {"92.5", "92.5"},    {"500", "CLASS_500"}, {"", ""},         {"CLASS_100", "CLASS_100"}};
  for (const Class& c : classes) EXPECT_EQ(FreightClassCode(c.in), c.out) << c.in;

  EXPECT_EQ(FormatDeliveryDays("ONE_DAY"), 1);
  EXPECT_EQ(FormatDeliveryDays("TWENTY_DAYS"), 20);
  // Words outside the table count as 0 days, the same as no word at all, so 0 means unknown and
  // not same-day.
  EXPECT_EQ(FormatDeliveryDays("TWENTY_ONE_DAYS"), 0);
  EXPECT_EQ(FormatDeliveryDays(""), 0);

  // Three kinds of input: a transit word is added to the clock's date, so TWO_DAYS from 2017-04-07
  // gives 2017-04-09. A timestamp without a zone gets -00:00 appended. Anything else is returned
  // unchanged, including month 13, which is not a valid date.
  struct Time {
    const char* in;
    const char* out;
  } times[] = {
      {"TWO_DAYS", "2017-04-09"},
      {"2017-04-10T10:30:00", "2017-04-10T10:30:00-00:00"},
      {"2017-04-10T10:30:00-05:00", "2017-04-10T10:30:00-05:00"},
      {"2017-04-10", "2017-04-10"},
      {"2017-13-10T10:30:00", "2017-13-10T10:30:00"},
      {"", ""},
  };
  for (const Time& t : times) EXPECT_EQ(FormatDeliveryTime(t.in, FixedNow()), t.out) << t.in;
}

// Turns reply text into the decoded structure for the mapping tests. It returns a value, so it
// cannot use ASSERT, which needs a void function.
rating::RateReply Decode(const std::string& text) {
  std::string error;
  auto r = rating::RateReply::Decode(test::ReplyContent(text), &error);
  EXPECT_TRUE(r.has_value()) << error;
  // After a failed decode the test goes on with an empty reply instead of reading an absent
  // optional. The failure is already recorded with its reason.
  return r.value_or(rating::RateReply{});
}

// Maps the same recorded answer twice, once for list and once for account rates, to show that the
// flag alone decides which details are used.
TEST(FedexRateReply, RecordedMultipleServices) {
  // Recorded against rate v28; read with the namespace rewritten to v18.
  const rating::RateReply reply = Decode(test::Rewritten("rate_multiple_services.xml", "rate/v28", "rate/v18"));
  ASSERT_EQ(reply.RateReplyDetails.size(), 6u);

  // The false asks for list rates; the true further down asks for account rates.
  const shipping::Rates list = MapRateReply(reply, false, FixedNow());
  ASSERT_EQ(list.Errors.size(), 1u);
  EXPECT_EQ(list.Errors[0].Type, "NOTE");
  EXPECT_EQ(list.Errors[0].Code, "819");
  EXPECT_EQ(list.Errors[0].Description, "The origin state/province code has been changed.");
  // Six services, each with its list rate; the ground service has a list
  // package rate only.
  ASSERT_EQ(list.Rates.size(), 6u);
  const shipping::Rate& first = list.Rates[0];
  EXPECT_EQ(first.ServiceCode, "FIRST_OVERNIGHT");
  EXPECT_EQ(first.Desc, "FedEx First Overnight\xC2\xAE");
  EXPECT_EQ(first.PackageType, "YOUR_PACKAGING");
  EXPECT_EQ(first.Currency, "CAD");
  // The whole charge, surcharges and fuel included, not the net freight.
  EXPECT_DOUBLE_EQ(first.Rate, 318.9);
  EXPECT_GT(first.BillingWeight, 0);
  ASSERT_FALSE(first.RateDetail.empty());
  // The base charge is added after the other lines, so it is the last one whatever surcharges the
  // service has.
  EXPECT_EQ(first.RateDetail.items().back().Type, "TotalBaseCharge");
  EXPECT_FALSE(first.Taxes.empty());
  // This service ends up without a transit estimate, which shows as 0 days and an empty time
  // instead of an error.
  EXPECT_EQ(first.EstDeliveryDays, 0);
  EXPECT_EQ(first.EstDeliveryTime, "");
  const shipping::Rate& ground = list.Rates[5];
  EXPECT_EQ(ground.ServiceCode, "FEDEX_GROUND");
  EXPECT_EQ(ground.EstDeliveryDays, 5);
  // Five days counted from the clock's 2017-04-07.
  EXPECT_EQ(ground.EstDeliveryTime, "2017-04-12");

  const shipping::Rates account = MapRateReply(reply, true, FixedNow());
  ASSERT_EQ(account.Rates.size(), 7u);  // the ground service has an account shipment and an account package rate
  for (const shipping::Rate& r : account.Rates) EXPECT_EQ(r.Currency, "CAD");
  // Guards against both calls reading the same detail: the account price must differ from the list
  // price of the same service.
  EXPECT_NE(account.Rates[0].Rate, list.Rates[0].Rate);
  EXPECT_DOUBLE_EQ(account.Rates[0].Rate, 270.66);  // 245.35 freight + 25.31 surcharges
  // Taxes are not in the net charge: the reply lists the GST beside it
  // (284.19 with taxes).
  ASSERT_EQ(account.Rates[0].Taxes.size(), 1u);
  EXPECT_EQ(account.Rates[0].Taxes[0].Type, "GST");
  EXPECT_DOUBLE_EQ(account.Rates[0].Taxes[0].Amount, 13.53);
}

// Uses two older recordings. An answer with an error has no rates, while one with a warning can
// still carry a price.
TEST(FedexRateReply, RecordedErrorAndWarning) {
  // Recorded against rate v22.
  const shipping::Rates error =
      MapRateReply(Decode(test::Rewritten("rate_error_account_mismatch.xml", "rate/v22", "rate/v18")), false, FixedNow());
  // The carrier's own ERROR is the only entry. No further entry is added to say that there are no
  // rates.
  ASSERT_EQ(error.Errors.size(), 1u);
  EXPECT_EQ(error.Errors[0].Code, "873");
  EXPECT_EQ(error.Errors[0].Type, "ERROR");
  EXPECT_EQ(error.Errors[0].Description, "All specified account numbers must match.");
  EXPECT_TRUE(error.Rates.empty());

  // Recorded against rate v6, without an envelope. Its one rate is an
  // account rate (PAYOR_ACCOUNT): no list rate, one negotiated one.
  const rating::RateReply v6 = Decode(test::Rewritten("rate_warning_partial.xml", "rate/v6", "rate/v18"));
  const shipping::Rates list = MapRateReply(v6, false, FixedNow());
  // The count is 2 here and 2 again for account rates, so no entry about a missing list rate is
  // added when the carrier has sent notifications of its own.
  EXPECT_EQ(list.Errors.size(), 2u);
  EXPECT_TRUE(list.Rates.empty());
  const shipping::Rates warning = MapRateReply(v6, true, FixedNow());
  ASSERT_EQ(warning.Errors.size(), 2u);
  EXPECT_EQ(warning.Errors[0].Type, "WARNING");
  EXPECT_EQ(warning.Errors[1].Type, "NOTE");
  ASSERT_EQ(warning.Rates.size(), 1u);
  EXPECT_EQ(warning.Rates[0].ServiceCode, "FEDEX_GROUND");
  EXPECT_EQ(warning.Rates[0].Currency, "CAD");
  EXPECT_EQ(warning.Rates[0].EstDeliveryDays, 5);
}

// Uses the recording without rewriting its namespace. The decoder matches name and namespace
// together, so a reply of another version is refused instead of being read as an empty one.
TEST(FedexRateReply, OtherVersionIsRefused) {
  std::string error;
  auto r = rating::RateReply::Decode(test::ReplyContent(test::FedexFixture("rate_error_account_mismatch.xml")), &error);
  EXPECT_FALSE(r.has_value());
  EXPECT_NE(error.find("RateReply"), std::string::npos) << error;
}

// Wraps the given XML in a reply with one service. NEW_SERVICE is not in the description table, so
// the mapped text is the fallback, and the SUCCESS notification leaves no entry in Errors.
std::string Detail(const std::string& inner) {
  return "<RateReply xmlns=\"http://fedex.com/ws/rate/v18\"><HighestSeverity>SUCCESS</HighestSeverity>"
         "<Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>ok</Message></Notifications>"
         "<RateReplyDetails><ServiceType>NEW_SERVICE</ServiceType><PackagingType>YOUR_PACKAGING</PackagingType>" +
         inner + "</RateReplyDetails></RateReply>";
}

// The net freight (12.5) and the full charge (14) differ, so a test can tell which of them became
// the price. The extra XML lands inside the rate detail, after the charges.
std::string Shipment(const std::string& rate_type, const std::string& extra = "") {
  return "<RatedShipmentDetails><ShipmentRateDetail><RateType>" + rate_type +
         "</RateType><TotalNetFreight><Currency>USD</Currency><Amount>12.5</Amount></TotalNetFreight>"
         "<TotalNetFedExCharge><Currency>USD</Currency><Amount>14</Amount></TotalNetFedExCharge>" +
         extra + "</ShipmentRateDetail></RatedShipmentDetails>";
}

// Covers which details count for each kind of rate, and where the delivery date and the number of
// days come from.
TEST(FedexRateReply, WrittenCases) {
  // One account detail followed by two list details: list rates give 2 entries and negotiated
  // rates give 1.
  const std::string three = Shipment("PAYOR_ACCOUNT_PACKAGE") + Shipment("PAYOR_LIST_PACKAGE") +
                            Shipment("PAYOR_LIST_SHIPMENT");
  struct Case {
    const char* name;
    std::string reply;
    bool negotiated;
    size_t rates;
    // A delivery timestamp takes precedence. Without one, a TransitTime directly under the service
    // is counted from the clock, so THREE_DAYS gives 2017-04-10. A commitment alone leaves this
    // empty.
    const char* est_time;
    // Taken from a transit word, either the service's own or the one in CommitDetails. With
    // several commitments the last one wins: TWO_DAYS followed by THREE_DAYS gives 3.
    int64_t est_days;
  } cases[] = {
      {"list types only", Detail(three), false, 2, "", 0},
      {"negotiated takes the rest", Detail(three), true, 1, "", 0},
      {"delivery timestamp without zone", Detail("<DeliveryTimestamp>2017-04-10T10:30:00</DeliveryTimestamp>" +
                                                 Shipment("PAYOR_LIST_SHIPMENT")),
       false, 1, "2017-04-10T10:30:00-00:00", 0},
      {"delivery timestamp and a commitment word",
       Detail("<DeliveryTimestamp>2017-04-10T10:30:00</DeliveryTimestamp><CommitDetails><TransitTime>TWO_DAYS"
              "</TransitTime></CommitDetails>" + Shipment("PAYOR_LIST_SHIPMENT")),
       false, 1, "2017-04-10T10:30:00-00:00", 2},
      {"transit time word", Detail("<TransitTime>THREE_DAYS</TransitTime>" + Shipment("PAYOR_LIST_SHIPMENT")), false,
       1, "2017-04-10", 3},
      {"last commitment counts",
       Detail("<CommitDetails><TransitTime>TWO_DAYS</TransitTime></CommitDetails><CommitDetails><TransitTime>"
              "THREE_DAYS</TransitTime></CommitDetails>" + Shipment("PAYOR_LIST_SHIPMENT")),
       false, 1, "", 3},
      {"no shipment rate detail takes nothing",
       Detail("<RatedShipmentDetails></RatedShipmentDetails>" + Shipment("PAYOR_LIST_SHIPMENT")), false, 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const shipping::Rates out = MapRateReply(Decode(c.reply), c.negotiated, FixedNow());
    EXPECT_TRUE(out.Errors.empty());
    // Must be an ASSERT, because the next line takes the first rate. Each row expects at least
    // one.
    ASSERT_EQ(out.Rates.size(), c.rates);
    const shipping::Rate& r = out.Rates[0];
    EXPECT_EQ(r.Desc, "Unknown service code");
    EXPECT_EQ(r.ServiceCode, "NEW_SERVICE");
    EXPECT_EQ(r.Rate, 14);  // TotalNetFedExCharge, not TotalNetFreight (12.5)
    EXPECT_EQ(r.Currency, "USD");
    EXPECT_EQ(r.EstDeliveryTime, c.est_time);
    EXPECT_EQ(r.EstDeliveryDays, c.est_days);
    // Stays 0 even in the negotiated row: an account price is put in Rate, so the caller has to
    // know which kind was asked for.
    EXPECT_EQ(r.NegotiatedRate, 0);
    EXPECT_EQ(r.DeliveryDays, 0);
    EXPECT_FALSE(r.Guaranteed.has_value());
  }
}

// Checks the order of the charge lines, which is not the order of the XML, and what happens to a
// surcharge that holds nothing.
TEST(FedexRateReply, RateDetailsInOrder) {
  // The base charge stands before the duties and surcharges here but is expected last, so copying
  // the XML order would fail. The third surcharge is empty, and the tax has its own currency, CAD.
  const std::string extra =
      "<TotalBillingWeight><Units>LB</Units><Value>3</Value></TotalBillingWeight>"
      "<TotalBaseCharge><Currency>USD</Currency><Amount>10</Amount></TotalBaseCharge>"
      "<TotalDutiesAndTaxes><Currency>USD</Currency><Amount>1.5</Amount></TotalDutiesAndTaxes>"
      "<Surcharges><SurchargeType>FUEL</SurchargeType><Amount><Currency>USD</Currency><Amount>0.75</Amount></Amount>"
      "</Surcharges><Surcharges><SurchargeType>RESIDENTIAL_DELIVERY</SurchargeType><Amount><Currency>USD</Currency>"
      "<Amount>3</Amount></Amount></Surcharges><Surcharges></Surcharges>"
      "<Taxes><TaxType>GST</TaxType><Description>Goods tax</Description><Amount><Currency>CAD</Currency>"
      "<Amount>0.5</Amount></Amount></Taxes>";
  const shipping::Rates out = MapRateReply(Decode(Detail(Shipment("PAYOR_LIST_SHIPMENT", extra))), false, FixedNow());
  ASSERT_EQ(out.Rates.size(), 1u);
  const shipping::Rate& r = out.Rates[0];
  std::vector<std::string> lines;
  // Type, amount and currency are joined into one string, so one comparison covers content and
  // order. The empty surcharge becomes "=0", with neither a type nor a currency.
  for (const auto& d : r.RateDetail) lines.push_back(d.Type + "=" + xml::FormatNumber(d.Amount) + d.Currency);
  EXPECT_EQ(lines, (std::vector<std::string>{"TotalDutiesAndTaxes=1.5USD", "FUEL=0.75USD",
                                             "RESIDENTIAL_DELIVERY=3USD", "=0", "TotalBaseCharge=10USD"}));
  // The surcharge without an amount is a line of 0 that says so.
  ASSERT_EQ(out.Errors.size(), 1u);
  EXPECT_EQ(out.Errors[0].Description,
            "the answer gives no charge for a surcharge of NEW_SERVICE without a type (Surcharges/Amount); its "
            "rate_detail amount shown as 0");
  // Spelled "Warning", which sets the gateway's own entry apart from the carrier's "WARNING".
  EXPECT_EQ(out.Errors[0].Type, "Warning");
  EXPECT_EQ(r.BillingWeight, 3);
  // Taxes are kept in a list of their own and do not appear among the charge lines.
  ASSERT_EQ(r.Taxes.size(), 1u);
  EXPECT_EQ(r.Taxes[0].Type, "GST");
  EXPECT_EQ(r.Taxes[0].Desc, "Goods tax");
  EXPECT_EQ(r.Taxes[0].Currency, "CAD");
  EXPECT_EQ(r.Taxes[0].Amount, 0.5);
}

// A number that does not read fails the answer when it is in a rate detail
// of the kind asked for; a detail of the other kind is passed over with
// whatever it holds.
TEST(FedexRateReply, BadNumbersFailOnlyTheKindAskedFor) {
  // A text that is not a plain finite number is unreadable, whatever
  // from_chars would make of it.
  for (const char* bad : {"12,50", "NaN", "nan", "inf", "-Infinity", "infinity", "1e999", "x"}) {
    // TotalNetFreight and TotalBaseCharge are tried as well as the price itself: an unreadable
    // number in any of the three fails the detail, even though the price comes from
    // TotalNetFedExCharge alone.
    for (const char* element : {"TotalNetFreight", "TotalNetFedExCharge", "TotalBaseCharge"}) {
      SCOPED_TRACE(std::string(bad) + " in " + element);
      // The reply holds a good list detail and a broken account detail side by side, so one text
      // can be checked for both kinds.
      const rating::RateReply reply =
          Decode(Detail(Shipment("PAYOR_LIST_SHIPMENT") + "<RatedShipmentDetails><ShipmentRateDetail><RateType>"
                        "PAYOR_ACCOUNT_SHIPMENT</RateType><" + element + "><Amount>" + bad + "</Amount></" + element +
                        "></ShipmentRateDetail></RatedShipmentDetails>"));
      // The mapping has no way to report a failure, so this separate check must come before
      // MapRateReply for the same kind. It returns nothing when all numbers can be read.
      auto failure = UnreadableRateDetail(reply, true);
      ASSERT_TRUE(failure.has_value());
      // The message quotes the carrier's text as it stood, which lets a maintainer find it in the
      // recorded answer.
      EXPECT_NE(failure->find(std::string("\"") + bad + "\""), std::string::npos) << *failure;
      // List rates asked for: the account detail is ignored, the list rate stays.
      EXPECT_FALSE(UnreadableRateDetail(reply, false).has_value());
      const shipping::Rates list = MapRateReply(reply, false, FixedNow());
      ASSERT_EQ(list.Rates.size(), 1u);
      EXPECT_EQ(list.Rates[0].Rate, 14);
      EXPECT_TRUE(list.Errors.empty());
    }
  }
  // Surcharges and taxes fail the same way.
  for (const char* line : {"<Surcharges><SurchargeType>FUEL</SurchargeType><Amount><Amount>x</Amount></Amount>"
                           "</Surcharges>",
                           "<Taxes><TaxType>GST</TaxType><Amount><Amount>x</Amount></Amount></Taxes>"}) {
    SCOPED_TRACE(line);
    // This time the bad number sits in the list detail, so the two results are the reverse of
    // those above: list rates fail and account rates do not.
    const rating::RateReply reply = Decode(Detail(Shipment("PAYOR_LIST_SHIPMENT", line)));
    EXPECT_TRUE(UnreadableRateDetail(reply, false).has_value());
    EXPECT_FALSE(UnreadableRateDetail(reply, true).has_value());
  }
  // Blanks around a number are not part of it.
  const rating::RateReply padded =
      Decode(Detail("<RatedShipmentDetails><ShipmentRateDetail><RateType>PAYOR_LIST_SHIPMENT</RateType>"
                    "<TotalNetFedExCharge><Amount> 15.50 </Amount></TotalNetFedExCharge>"
                    "</ShipmentRateDetail></RatedShipmentDetails>"));
  EXPECT_FALSE(UnreadableRateDetail(padded, false).has_value());
  // The surrounding spaces are dropped, so " 15.50 " reads as 15.5.
  EXPECT_DOUBLE_EQ(padded.RateReplyDetails[0].RatedShipmentDetails[0].ShipmentRateDetail->TotalNetFedExCharge.Amount,
                   15.5);
}

// A service whose answer gives no price (no amount, or an empty or blank
// one) is left out of the rates, and one entry names every service left
// out; a stated 0.00 is a price.
TEST(FedexRateReply, PricedAndUnpricedServices) {
  // Together with the two lambdas below it nests service, detail and charge, so a row can vary one
  // price and keep the rest the same.
  auto service = [](const std::string& code, const std::string& details) {
    return "<RateReplyDetails><ServiceType>" + code + "</ServiceType>" + details + "</RateReplyDetails>";
  };
  // Each detail also carries a FUEL surcharge with a stated 0.00. It must stay as a line of 0
  // without an entry, which the loop further down checks.
  auto detail = [](const std::string& charge) {
    return "<RatedShipmentDetails><ShipmentRateDetail><RateType>PAYOR_LIST_SHIPMENT</RateType>" + charge +
           "<Surcharges><SurchargeType>FUEL</SurchargeType><Amount><Currency>USD</Currency><Amount>0.00</Amount>"
           "</Amount></Surcharges></ShipmentRateDetail></RatedShipmentDetails>";
  };
  // Contains no notifications, so any entry in the result was written by the mapping itself.
  auto reply = [](const std::string& services) {
    return "<RateReply xmlns=\"http://fedex.com/ws/rate/v18\"><HighestSeverity>SUCCESS</HighestSeverity>" + services +
           "</RateReply>";
  };
  const std::string priced =
      "<TotalNetFedExCharge><Currency>USD</Currency><Amount>14.25</Amount></TotalNetFedExCharge>";
  // A price of zero that is really stated. It must be kept apart from the three variants that
  // follow, which have an Amount element but no number in it.
  const std::string zero = "<TotalNetFedExCharge><Currency>USD</Currency><Amount>0.00</Amount></TotalNetFedExCharge>";
  const std::string empty = "<TotalNetFedExCharge><Currency>USD</Currency><Amount></Amount></TotalNetFedExCharge>";
  const std::string self_closed = "<TotalNetFedExCharge><Currency>USD</Currency><Amount/></TotalNetFedExCharge>";
  const std::string blank = "<TotalNetFedExCharge><Currency>USD</Currency><Amount> \n </Amount></TotalNetFedExCharge>";
  // Lines without an amount stay as lines of 0, each with its entry.
  const std::string lines_without_amount =
      "<RatedShipmentDetails><ShipmentRateDetail><RateType>PAYOR_LIST_SHIPMENT</RateType>" + priced +
      "<Surcharges><SurchargeType>FUEL</SurchargeType><Amount><Currency>USD</Currency></Amount></Surcharges>"
      "<Surcharges><SurchargeType>FUEL</SurchargeType></Surcharges><Surcharges><SurchargeType>RESIDENTIAL"
      "</SurchargeType><Amount><Amount> </Amount></Amount></Surcharges><Taxes><TaxType>GST</TaxType><Amount>"
      "<Amount/></Amount></Taxes><Taxes><TaxType>PST</TaxType><Amount><Amount>0.00</Amount></Amount></Taxes>"
      "</ShipmentRateDetail></RatedShipmentDetails>";
  // Builds the expected text once, so the rows state only what lacks a charge, where it was
  // missing and which output field shows 0.
  auto no_charge = [](const std::string& what, const std::string& element, const std::string& field) {
    return "the answer gives no charge for " + what + " (" + element + "); " + field + " shown as 0";
  };
  const std::string no_amount = "<TotalNetFedExCharge><Currency>USD</Currency></TotalNetFedExCharge>";
  // Has a net freight of 9 but no full charge. The service must be left out, because the net
  // freight is not used as a substitute price.
  const std::string net_freight_only = "<TotalNetFreight><Currency>USD</Currency><Amount>9</Amount></TotalNetFreight>";
  // The recorded answer with the charge of its first service taken out.
  std::string recorded = test::Rewritten("rate_multiple_services.xml", "rate/v28", "rate/v18");
  {
    // Marks the first service as the range from its own opening tag to the next one, so the prices
    // of the others are not touched.
    const size_t first = recorded.find("<RateReplyDetails>");
    size_t end = recorded.find("<RateReplyDetails>", first + 1);
    // Removes each charge of the first service. When none is left, find returns either a later
    // service's charge or npos, both not below end, and the loop stops.
    for (size_t at; (at = recorded.find("<TotalNetFedExCharge>", first)) < end;) {
      const size_t close = recorded.find("</TotalNetFedExCharge>", at) + std::string("</TotalNetFedExCharge>").size();
      recorded.erase(at, close - at);
      // The text has become shorter, so the end of the range moves back by the same length.
      // Without this the loop would run into the second service and delete its price too.
      end -= close - at;
    }
  }
  // All services left out share one entry, so the names are passed as one joined string such as
  // "C, B".
  auto left_out = [](std::string names) { return "the answer gives no price for " + names + "; left out of the rates"; };
  struct Case {
    const char* name;
    std::string reply;
    // Lists the rates that must remain, in reply order. A stated 0.00 is written as "A=0".
    std::vector<std::string> rates;  // "code=rate"
    // Descriptions in order, with the carrier's own notes ahead of the entries added by the
    // mapping, as the recorded row shows.
    std::vector<std::string> errors;
  } cases[] = {
      {"priced", reply(service("A", detail(priced))), {"A=14.25"}, {}},
      {"a stated 0.00 is a price", reply(service("A", detail(zero))), {"A=0"}, {}},
      {"no charge: left out", reply(service("A", detail(priced)) + service("B", detail(net_freight_only))), {"A=14.25"},
       {left_out("B")}},
      {"a charge without amount: left out", reply(service("B", detail(no_amount)) + service("A", detail(priced))),
       {"A=14.25"}, {left_out("B")}},
      {"an empty amount: left out", reply(service("B", detail(empty)) + service("A", detail(priced))), {"A=14.25"},
       {left_out("B")}},
      {"an empty element: left out", reply(service("A", detail(priced)) + service("B", detail(self_closed))),
       {"A=14.25"}, {left_out("B")}},
      {"a blank amount: left out", reply(service("B", detail(blank))), {}, {left_out("B")}},
      {"surcharges and taxes without amount: lines of 0, each said once", reply(service("SV", lines_without_amount)),
       {"SV=14.25"},
       {no_charge("the FUEL surcharge of SV", "Surcharges/Amount", "its rate_detail amount"),
        no_charge("the RESIDENTIAL surcharge of SV", "Surcharges/Amount", "its rate_detail amount"),
        no_charge("the GST tax of SV", "Taxes/Amount", "its taxes amount")}},
      {"each service named once, in reply order",
       reply(service("C", detail("") + detail("")) + service("A", detail(zero)) + service("B", detail(""))),
       {"A=0"}, {left_out("C, B")}},
      {"nothing priced: only the entry", reply(service("C", detail(""))), {}, {left_out("C")}},
      {"recorded answer without the first service's charge", recorded,
       {"PRIORITY_OVERNIGHT=296.55", "STANDARD_OVERNIGHT=269.7", "FEDEX_2_DAY=252.75", "FEDEX_EXPRESS_SAVER=162.09",
        "FEDEX_GROUND=76.84"},
       {"The origin state/province code has been changed.", left_out("FIRST_OVERNIGHT")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const shipping::Rates out = MapRateReply(Decode(c.reply), false, FixedNow());
    std::vector<std::string> rates, errors;
    for (const shipping::Rate& r : out.Rates) rates.push_back(r.ServiceCode + "=" + xml::FormatNumber(r.Rate));
    for (const shipping::Error& e : out.Errors) errors.push_back(e.Description);
    EXPECT_EQ(rates, c.rates);
    EXPECT_EQ(errors, c.errors);
    // A charge line of 0.00 stays as stated.
    for (const shipping::Rate& r : out.Rates)
      if (r.ServiceCode.size() == 1) {
        // Services with one-letter codes are those built with the detail lambda, which adds
        // exactly one surcharge. SV and the recorded services have other lines and are skipped.
        ASSERT_EQ(r.RateDetail.size(), 1u);
        EXPECT_EQ(r.RateDetail.items()[0].Type, "FUEL");
        EXPECT_EQ(r.RateDetail.items()[0].Amount, 0);
      }
  }
  // The lines without an amount are kept at 0.
  const shipping::Rates lines = MapRateReply(Decode(reply(service("SV", lines_without_amount))), false, FixedNow());
  ASSERT_EQ(lines.Rates.size(), 1u);
  std::vector<std::string> got;
  for (const auto& d : lines.Rates[0].RateDetail) got.push_back(d.Type + "=" + xml::FormatNumber(d.Amount));
  for (const auto& t : lines.Rates[0].Taxes) got.push_back(t.Type + "=" + xml::FormatNumber(t.Amount));
  // Both FUEL lines are kept although they share one entry, so four lines without an amount lead
  // to three entries. PST states 0.00 and therefore causes none.
  EXPECT_EQ(got, (std::vector<std::string>{"FUEL=0", "FUEL=0", "RESIDENTIAL=0", "GST=0", "PST=0"}));
  // The gateway reports a missing charge as a warning, and the rate itself stays usable.
  for (const shipping::Error& e : lines.Errors) EXPECT_EQ(e.Type, "Warning");

  // An empty price in a detail of the kind not asked for changes nothing:
  // the recorded answer with its first list charge emptied keeps every
  // account rate.
  const std::string original = test::Rewritten("rate_multiple_services.xml", "rate/v28", "rate/v18");
  // A copy is changed, because the untouched original is mapped later for comparison.
  std::string emptied = original;
  {
    const size_t list = emptied.find("PAYOR_LIST_SHIPMENT");
    const size_t at = emptied.find("<Amount>318.9</Amount>", list);
    ASSERT_NE(at, std::string::npos);
    // Makes sure that the amount found lies inside the charge of this first list detail. The same
    // number further on in the text would otherwise be emptied instead, and the test would check
    // something else.
    ASSERT_LT(at, emptied.find("</TotalNetFedExCharge>", list));
    emptied.replace(at, std::string("<Amount>318.9</Amount>").size(), "<Amount/>");
  }
  // Flattens rates and entries into one list of strings, so two results can be compared in a
  // single check that includes their order.
  auto listed = [](const shipping::Rates& r) {
    std::vector<std::string> out;
    for (const shipping::Rate& rate : r.Rates) out.push_back(rate.ServiceCode + "=" + xml::FormatNumber(rate.Rate));
    for (const shipping::Error& e : r.Errors) out.push_back(e.Description);
    return out;
  };
  const rating::RateReply emptied_reply = Decode(emptied);
  // Account rates are asked for, so the emptied list charge does not count as unreadable.
  EXPECT_FALSE(UnreadableRateDetail(emptied_reply, true).has_value());
  const shipping::Rates account = MapRateReply(emptied_reply, true, FixedNow());
  EXPECT_EQ(account.Rates.size(), 7u);
  // Equal lists show that the change had no effect at all on account rates: same services, same
  // prices and same entries.
  EXPECT_EQ(listed(account), listed(MapRateReply(Decode(original), true, FixedNow())));
  // Asked for list rates, that service is left out and the others stay.
  const shipping::Rates list = MapRateReply(emptied_reply, false, FixedNow());
  // Six services less the one whose list charge was emptied.
  EXPECT_EQ(list.Rates.size(), 5u);
  ASSERT_FALSE(list.Errors.empty());
  // The entry about the service left out comes after the carrier's note, so it is the last one.
  EXPECT_EQ(list.Errors.items().back().Description, left_out("FIRST_OVERNIGHT"));
}

// An answer that quotes nothing and says nothing is an entry, not "no rates".
TEST(FedexRateReply, NothingQuotedIsSaid) {
  // This reply and the next mirror each other: one has only a list rate and the other only an
  // account rate. Each is asked for the kind it does not hold.
  const std::string list_only = "<HighestSeverity>SUCCESS</HighestSeverity><RateReplyDetails><ServiceType>"
                                "FEDEX_GROUND</ServiceType>" + Shipment("PAYOR_LIST_PACKAGE") + "</RateReplyDetails>";
  const std::string account_only = "<HighestSeverity>SUCCESS</HighestSeverity><RateReplyDetails><ServiceType>"
                                   "FEDEX_GROUND</ServiceType>" + Shipment("PAYOR_ACCOUNT_PACKAGE") +
                                   "</RateReplyDetails>";
  // A service with no rate details at all. It has no severity either, so a row can add one in
  // front of it.
  const std::string no_rate = "<RateReplyDetails><ServiceType>FEDEX_GROUND</ServiceType></RateReplyDetails>";
  struct Case {
    std::string inner;
    bool negotiated;
    // Shows which explanation wins. A severity of ERROR or FAILURE without a notification comes
    // first, even if services are listed. Otherwise a reply with services has no rate of that
    // kind, and one without any answered nothing.
    const char* entry;
  } cases[] = {
      {"", false, "the carrier answered nothing"},
      {"", true, "the carrier answered nothing"},
      {"<HighestSeverity>SUCCESS</HighestSeverity>", false, "the carrier answered nothing"},
      {"<Unexpected><RateReplyDetails/></Unexpected>", false, "the carrier answered nothing"},
      {"<HighestSeverity>FAILURE</HighestSeverity>", false,
       "the carrier answered FAILURE without a notification saying why"},
      // Services given, none with a rate of the kind asked for: no "answered nothing".
      {list_only, true, "the answer holds no rate of the kind asked for"},
      {account_only, false, "the answer holds no rate of the kind asked for"},
      {no_rate, false, "the answer holds no rate of the kind asked for"},
      {"<HighestSeverity>ERROR</HighestSeverity>" + no_rate, false,
       "the carrier answered ERROR without a notification saying why"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    // The fragment is placed directly in the reply element and not passed through Detail, because
    // Detail would add a SUCCESS severity, a notification and a service.
    const shipping::Rates out =
        MapRateReply(Decode("<RateReply xmlns=\"http://fedex.com/ws/rate/v18\">" + c.inner + "</RateReply>"),
                     c.negotiated, FixedNow());
    EXPECT_TRUE(out.Rates.empty());
    // Exactly one entry, so the different explanations never pile up for the same answer.
    ASSERT_EQ(out.Errors.size(), 1u);
    EXPECT_EQ(out.Errors[0].Description, c.entry);
  }
}

}  // namespace
}  // namespace zv::fedex
