// Shared FedEx conventions: services, endpoints, SOAP actions, the request
// header, time texts, request defaults and notifications.
#include <gtest/gtest.h>

#include "fedex/carrier.h"
#include "tests/fedex/fedex_test_util.h"
#include "tests/mock/mock_carrier.h"

namespace zv::fedex {
namespace {

using test::FixedNow;
using test::ParamsFrom;

TEST(FedexServices, EndpointsNamespacesAndActions) {
  mock::ScopedEnv env;
  // EndpointURL takes its host from these variables when they are set, so both are cleared to make
  // the built-in hosts show whatever the environment of the test run holds.
  env.Unset("ZV_FEDEX_HOST");
  env.Unset("ZV_FEDEX_TEST_HOST");
  struct Case {
    const Service* service;
    const char* operation;
    const char* production;
    const char* test;
    const char* action;
    // ServiceId and the three version numbers in one text, such as "crs 18.0.0", the same values
    // that the request header writes as Version.
    const char* version;
  } cases[] = {
      {&kAddressService, "AddressValidation", "https://ws.fedex.com:443/web-services/addressvalidation",
       "https://wsbeta.fedex.com:443/web-services/addressvalidation",
       "http://fedex.com/ws/addressvalidation/v4/addressValidation", "aval 4.0.0"},
      {&kLocateService, "SearchLocations", "https://ws.fedex.com:443/web-services/locs",
       "https://wsbeta.fedex.com:443/web-services/locs", "http://fedex.com/ws/locs/v5/searchLocations", "locs 5.0.0"},
      {&kCloseService, "SmartPostClose", "https://ws.fedex.com:443/web-services/close",
       "https://wsbeta.fedex.com:443/web-services/close", "http://fedex.com/ws/close/v5/smartPostClose", "clos 5.0.0"},
      {&kPickupService, "CreatePickup", "https://ws.fedex.com:443/web-services/pickup",
       "https://wsbeta.fedex.com:443/web-services/pickup", "http://fedex.com/ws/pickup/v13/createPickup",
       "disp 13.0.0"},
      {&kRateService, "GetRates", "https://ws.fedex.com:443/web-services/rate",
       "https://wsbeta.fedex.com:443/web-services/rate", "http://fedex.com/ws/rate/v18/getRates", "crs 18.0.0"},
      {&kShipService, "ProcessShipment", "https://ws.fedex.com:443/web-services/ship",
       "https://wsbeta.fedex.com:443/web-services/ship", "http://fedex.com/ws/ship/v17/processShipment",
       "ship 17.0.0"},
      {&kTransitService, "ServiceAvailability",
       "https://ws.fedex.com:443/web-services/ValidationAvailabilityAndCommitment",
       "https://wsbeta.fedex.com:443/web-services/ValidationAvailabilityAndCommitment",
       "http://fedex.com/ws/vacs/v4/serviceAvailability", "vacs 4.0.0"},
      {&kTrackService, "RetrieveSignatureProofOfDeliveryLetter", "https://ws.fedex.com:443/web-services/track",
       "https://wsbeta.fedex.com:443/web-services/track",
       "http://fedex.com/ws/track/v10/retrieveSignatureProofOfDeliveryLetter", "trck 10.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(EndpointURL(*c.service, false), c.production);
    EXPECT_EQ(EndpointURL(*c.service, true), c.test);
    EXPECT_EQ(SOAPAction(*c.service, c.operation), c.action);
    EXPECT_EQ(std::string(c.service->ServiceId) + " " + std::to_string(c.service->Major) + "." +
                  std::to_string(c.service->Intermediate) + "." + std::to_string(c.service->Minor),
              c.version);
    // Holds for each service in the table, including those with a profile of their own.
    EXPECT_EQ(c.service->Profile.ConnectTimeout, std::chrono::seconds(30));
    EXPECT_EQ(c.service->Profile.Header, soap::HeaderForm::kNone);
  }
  // Addresses are compared, not contents: Profile has to refer to the shared soap object itself. A
  // copy with equal values would fail, and would no longer follow changes to that object.
  EXPECT_EQ(&kRateService.Profile, &soap::kFedExRating);
  EXPECT_EQ(&kTrackService.Profile, &soap::kFedExTracking);
  EXPECT_EQ(&kTransitService.Profile, &soap::kFedExTransit);
}

// A setting replaces scheme, host and port together, and the service path is appended to it. Each
// variable acts on its own side: the flag false reads ZV_FEDEX_HOST, true reads
// ZV_FEDEX_TEST_HOST.
TEST(FedexServices, HostSettingsReplaceTheHost) {
  mock::ScopedEnv env;
  env.Set("ZV_FEDEX_HOST", "https://127.0.0.1:9001");
  env.Set("ZV_FEDEX_TEST_HOST", "https://127.0.0.1:9002");
  EXPECT_EQ(EndpointURL(kRateService, false), "https://127.0.0.1:9001/web-services/rate");
  EXPECT_EQ(EndpointURL(kRateService, true), "https://127.0.0.1:9002/web-services/rate");
}

TEST(FedexHeader, GoldenHeaders) {
  const shipping::Params full =
      ParamsFrom(R"({"key":"K1","password":"P1","account_number":"510087","meter_number":"118"})");
  const shipping::Params empty;
  // With this option the credential elements are written even when key and password are empty;
  // without it WebAuthenticationDetail disappears, as the second case shows.
  HeaderOptions track;
  track.AlwaysWriteCredential = true;
  HeaderOptions locs;
  locs.Region = "CA";
  HeaderOptions pickup;
  pickup.LanguageCode = "EN";
  pickup.LocaleCode = "us";
  // The argument is the variable tail, put behind a fixed prefix. The prefix has 13 characters and
  // this tail 19, which makes 32, the length that generated ids must have too.
  pickup.CustomerTransactionId = CustomerTransactionId("abcdefghijklmnopqrs");

  // Shared by the cases that use the full parameters, so a change to the credential layout is made
  // in one place.
  const std::string cred = "<WebAuthenticationDetail><UserCredential><Key>K1</Key><Password>P1</Password>"
                           "</UserCredential></WebAuthenticationDetail>";
  const std::string client = "<AccountNumber>510087</AccountNumber><MeterNumber>118</MeterNumber>";
  // The root name is RateRequest throughout, even for other services, which shows that the root
  // comes from the caller while the namespace and Version come from the service.
  struct Case {
    const char* name;
    const Service* service;
    const shipping::Params* params;
    // Region and Localization go inside ClientDetail, after the account and meter numbers. The
    // transaction id gets its own TransactionDetail between ClientDetail and Version. Options left
    // unset add no element.
    HeaderOptions options;
    std::string want;
  } cases[] = {
      {"rate", &kRateService, &full, {},
       "<RateRequest xmlns=\"http://fedex.com/ws/rate/v18\">" + cred + "<ClientDetail>" + client +
           "</ClientDetail><Version><ServiceId>crs</ServiceId><Major>18</Major><Intermediate>0</Intermediate>"
           "<Minor>0</Minor></Version></RateRequest>"},
      {"no credentials: no WebAuthenticationDetail, ClientDetail still written", &kRateService, &empty, {},
       "<RateRequest xmlns=\"http://fedex.com/ws/rate/v18\"><ClientDetail></ClientDetail><Version><ServiceId>crs"
       "</ServiceId><Major>18</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version></RateRequest>"},
      {"track keeps the empty credential", &kTrackService, &empty, track,
       "<RateRequest xmlns=\"http://fedex.com/ws/track/v10\"><WebAuthenticationDetail><UserCredential>"
       "</UserCredential></WebAuthenticationDetail><ClientDetail></ClientDetail><Version><ServiceId>trck</ServiceId>"
       "<Major>10</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version></RateRequest>"},
      {"locations region", &kLocateService, &full, locs,
       "<RateRequest xmlns=\"http://fedex.com/ws/locs/v5\">" + cred + "<ClientDetail>" + client +
           "<Region>CA</Region></ClientDetail><Version><ServiceId>locs</ServiceId><Major>5</Major>"
           "<Intermediate>0</Intermediate><Minor>0</Minor></Version></RateRequest>"},
      {"pickup localization and transaction", &kPickupService, &full, pickup,
       "<RateRequest xmlns=\"http://fedex.com/ws/pickup/v13\">" + cred + "<ClientDetail>" + client +
           "<Localization><LanguageCode>EN</LanguageCode><LocaleCode>us</LocaleCode></Localization></ClientDetail>"
           "<TransactionDetail><CustomerTransactionId>Zolverastone-abcdefghijklmnopqrs</CustomerTransactionId>"
           "</TransactionDetail><Version><ServiceId>disp</ServiceId><Major>13</Major><Intermediate>0</Intermediate>"
           "<Minor>0</Minor></Version></RateRequest>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing the whole text fixes the order of the header parts: credential, client,
    // transaction, version.
    EXPECT_EQ(NewRequest(*c.service, "RateRequest", *c.params, c.options).Compact(), c.want);
  }
  EXPECT_EQ(NewCustomerTransactionId().size(), 32u);
  // rfind with start position 0 can match at the beginning only, so a result of 0 means that the
  // id starts with the prefix.
  EXPECT_EQ(NewCustomerTransactionId().rfind("Zolverastone-", 0), 0u);
}

TEST(FedexTime, TimestampTexts) {
  using namespace std::chrono;
  EXPECT_EQ(FormatTimestamp(FixedNow()), "2017-04-07T10:00:00-05:00");
  // The fraction loses its trailing zeros, 250 ms giving ".25", and is left out altogether when it
  // is zero, as in the line above.
  EXPECT_EQ(FormatTimestamp(FixedNow(milliseconds(250))), "2017-04-07T10:00:00.25-05:00");
  helpers::ZonedTime utc;
  utc.time = sys_days(year(2017) / April / 7);
  // An offset of zero is written as "Z", not as "+00:00".
  EXPECT_EQ(FormatTimestamp(utc), "2017-04-07T00:00:00Z");
  helpers::ZonedTime india = utc;
  // The stored time is UTC and the offset is added on output: midnight plus 5:30 prints as
  // 05:30:00 with "+05:30". Shifting the time beforehand as well would count the offset twice.
  india.offset = hours(5) + minutes(30);
  EXPECT_EQ(FormatTimestamp(india), "2017-04-07T05:30:00+05:30");

  // Texts that read must print back unchanged, so the offset is kept and not converted to UTC.
  // Refused are a missing offset, a date alone, a day that does not exist such as 30 February,
  // anything after the offset, and the empty text.
  struct Case {
    const char* text;
    const char* formatted;  // nullptr: does not read
  } cases[] = {
      {"2017-04-07T10:00:00-05:00", "2017-04-07T10:00:00-05:00"},
      {"2017-04-07T10:00:00Z", "2017-04-07T10:00:00Z"},
      {"2017-04-07T10:00:00.5+01:00", "2017-04-07T10:00:00.5+01:00"},
      {"2017-04-07T10:00:00", nullptr},
      {"2017-04-07", nullptr},
      {"2017-02-30T10:00:00Z", nullptr},
      {"2017-04-07T10:00:00-05:00x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = ParseTimestamp(c.text);
    if (!c.formatted) {
      EXPECT_FALSE(t.has_value());
    } else {
      // ASSERT, since the value is dereferenced next.
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(FormatTimestamp(*t), c.formatted);
    }
  }
  ASSERT_TRUE(ParseDate("2017-04-07").has_value());
  // A plain date becomes midnight with a zero offset.
  EXPECT_EQ(FormatTimestamp(*ParseDate("2017-04-07")), "2017-04-07T00:00:00Z");
  EXPECT_FALSE(ParseDate("2017/04/07").has_value());
  // ParseDate takes a date and nothing more: a full timestamp is refused, just as ParseTimestamp
  // refuses a plain date.
  EXPECT_FALSE(ParseDate("2017-04-07T00:00:00Z").has_value());
  // Gives the date text alone, without time or offset: the 7th plus 2 days is the 9th.
  EXPECT_EQ(DatePlusDays(FixedNow(), 2), "2017-04-09");
}

TEST(FedexDefaults, RequestDefaults) {
  // "LBS" and an absent unit both become LB, while KG stays. For the reference type
  // tracking_id_type goes first, then reference_type, then the default: with GROUND and X both
  // given, GROUND is used. A reference number takes the place of the tracking number, so "1" with
  // REF9 yields REF9.
  struct Case {
    const char* params;
    const char* weight_unit;
    const char* reference_type;
    const char* tracking_number;
  } cases[] = {
      {R"({})", "LB", "TRACKING_NUMBER_OR_DOORTAG", ""},
      {R"({"weight_unit":"LBS"})", "LB", "TRACKING_NUMBER_OR_DOORTAG", ""},
      {R"({"weight_unit":"KG"})", "KG", "TRACKING_NUMBER_OR_DOORTAG", ""},
      {R"({"tracking_id_type":"GROUND","reference_type":"X"})", "LB", "GROUND", ""},
      {R"({"reference_type":"BILL_OF_LADING"})", "LB", "BILL_OF_LADING", ""},
      {R"({"tracking_number":"1","reference_number":"REF9"})", "LB", "TRACKING_NUMBER_OR_DOORTAG", "REF9"},
      {R"({"tracking_number":"794887075005"})", "LB", "TRACKING_NUMBER_OR_DOORTAG", "794887075005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // A fresh, changeable copy for each case, because ApplyRequestDefaults rewrites the parameters
    // in place.
    shipping::Params p = ParamsFrom(c.params);
    ApplyRequestDefaults(p);
    EXPECT_EQ(p.WeightUnit, c.weight_unit);
    EXPECT_EQ(p.ReferenceType, c.reference_type);
    EXPECT_EQ(p.TrackingNumber, c.tracking_number);
  }
}

TEST(FedexNotifications, Rules) {
  // One ordinary success, two problems with blanks or a line break around the message so that
  // trimming shows, and a lower-case "success". The severity is compared exactly, so that last one
  // is never filtered out as a success.
  const std::vector<Notification> notes = {
      {"SUCCESS", "crs", "0", "Request was successfully processed.", "", {}},
      {"WARNING", "crs", "872", "  Rating is temporarily unavailable. ", "", {}},
      {"NOTE", "crs", "819", "The origin state has been changed.\n", "", {}},
      {"success", "crs", "1", "lower-case severity counts as a problem", "", {}},
  };
  // The four rules combine two choices. kDefault and kAsReceived leave out SUCCESS, the two kAll
  // rules keep it; kDefault and kAllTrimmed trim the message, the other two pass it on with its
  // blanks. The order of the notifications is kept in each.
  struct Case {
    NotificationRule rule;
    std::vector<std::string> want;  // "type|code|description"
  } cases[] = {
      {NotificationRule::kDefault,
       {"WARNING|872|Rating is temporarily unavailable.", "NOTE|819|The origin state has been changed.",
        "success|1|lower-case severity counts as a problem"}},
      {NotificationRule::kAsReceived,
       {"WARNING|872|  Rating is temporarily unavailable. ", "NOTE|819|The origin state has been changed.\n",
        "success|1|lower-case severity counts as a problem"}},
      {NotificationRule::kAllTrimmed,
       {"SUCCESS|0|Request was successfully processed.", "WARNING|872|Rating is temporarily unavailable.",
        "NOTE|819|The origin state has been changed.", "success|1|lower-case severity counts as a problem"}},
      {NotificationRule::kAllAsReceived,
       {"SUCCESS|0|Request was successfully processed.", "WARNING|872|  Rating is temporarily unavailable. ",
        "NOTE|819|The origin state has been changed.\n", "success|1|lower-case severity counts as a problem"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    json::List<shipping::Error> errors;
    // An entry that is already there must survive in first place, which proves that the function
    // appends and does not replace the list.
    errors.push_back(ErrorEntry("before"));
    AppendNotificationErrors(errors, notes, c.rule);
    // One more than wanted, for the entry put in beforehand; the loop below is shifted by one for
    // the same reason.
    ASSERT_EQ(errors.size(), c.want.size() + 1);
    EXPECT_EQ(errors[0].Description, "before");
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(errors[i + 1].Type + "|" + errors[i + 1].Code + "|" + errors[i + 1].Description, c.want[i]);
  }
  json::List<shipping::Error> none;
  AppendNotificationErrors(none, {notes[0]}, NotificationRule::kDefault);
  // When each notification is filtered out the list must stay not present, so nothing may touch it
  // before there is an error to add.
  EXPECT_FALSE(none.present());
}

TEST(FedexNotifications, DecodesParameters) {
  // The recorded fixture has the v6 namespace; it is rewritten to v18, the version kRateService
  // uses, before it is read.
  auto content = test::ReplyContent(test::Rewritten("rate_warning_partial.xml", "rate/v6", "rate/v18"));
  auto notes = ReadNotifications(content);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].Severity, "WARNING");
  EXPECT_EQ(notes[0].Source, "crs");
  EXPECT_EQ(notes[0].Code, "872");
  // ASSERT protects the index 2 below. Parameters keep the order of the reply, so the third one is
  // SERVICE_TYPE_3.
  ASSERT_EQ(notes[0].MessageParameters.size(), 3u);
  EXPECT_EQ(notes[0].MessageParameters[2].Id, "SERVICE_TYPE_3");
  EXPECT_EQ(notes[0].MessageParameters[2].Value, "INTERNATIONAL_ECONOMY");
  EXPECT_EQ(notes[1].Code, "886");
}

TEST(FedexReading, NumbersAndFlags) {
  // One element for each kind of input: a decimal, an empty element, text that is no number, a
  // count with blanks around it, and three flag spellings.
  auto doc = xml::Document::Parse("<r><a>2.50</a><b></b><c>x1</c><d> 7 </d><t>true</t><f>0</f><g>yes</g></r>");
  ASSERT_TRUE(doc);
  const xml::Node r = doc->Root();
  std::string error;
  EXPECT_EQ(ReadAmount(r.Child("a"), &error), 2.5);
  // Empty and missing elements both read as zero and not as a failure. The readers return an
  // optional, and an empty optional does not equal 0.0, so this also proves that the reading
  // succeeded.
  EXPECT_EQ(ReadAmount(r.Child("b"), &error), 0.0);
  EXPECT_EQ(ReadAmount(r.Child("missing"), &error), 0.0);
  EXPECT_FALSE(ReadAmount(r.Child("c"), &error).has_value());
  // The error text quotes the offending value, so a bad reply can be traced to it.
  EXPECT_NE(error.find("x1"), std::string::npos);
  // Blanks around a count are accepted; a fraction is not, so "2.50", a good amount, fails as a
  // count.
  EXPECT_EQ(ReadCount(r.Child("d"), &error), 7);
  EXPECT_FALSE(ReadCount(r.Child("a"), &error).has_value());
  EXPECT_EQ(ReadFlag(r.Child("t"), &error), true);
  EXPECT_EQ(ReadFlag(r.Child("f"), &error), false);
  // A missing flag means false. As with the amounts, a failed reading would not compare equal to
  // false.
  EXPECT_EQ(ReadFlag(r.Child("missing"), &error), false);
  // "yes" is no accepted spelling and fails instead of turning into false.
  EXPECT_FALSE(ReadFlag(r.Child("g"), &error).has_value());
}

}  // namespace
}  // namespace zv::fedex
