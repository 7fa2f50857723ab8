// Address validation and locations: wire requests and reply mapping.
#include <gtest/gtest.h>

#include "fedex/carrier.h"
#include "tests/fedex/fedex_test_util.h"

namespace zv::fedex {
namespace {

using test::FixedNow;
using test::ParamsFrom;

// --- address validation ---

TEST(FedexAddressRequest, GoldenAndStreetLines) {
  // No account or meter number is given, so ClientDetail comes out empty in the expected text, yet
  // it is still written. The 125 ms handed to FixedNow must show up as ".125" in
  // InEffectAsOfTimestamp.
  const shipping::Params p = ParamsFrom(R"({"key":"K","password":"P","to_addr1":"7 Elm","to_city":"Austin",
      "to_state":"TX","to_code":"73301","to_country":"US"})");
  // The full text is compared, so the order of the elements is fixed as well as their values: a
  // field moved within the builder fails here even when its content is right.
  EXPECT_EQ(BuildAddressValidationRequest(p, FixedNow(std::chrono::milliseconds(125))).Compact(),
            "<AddressValidationRequest xmlns=\"http://fedex.com/ws/addressvalidation/v4\"><WebAuthenticationDetail>"
            "<UserCredential><Key>K</Key><Password>P</Password></UserCredential></WebAuthenticationDetail>"
            "<ClientDetail></ClientDetail><Version><ServiceId>aval</ServiceId><Major>4</Major><Intermediate>0"
            "</Intermediate><Minor>0</Minor></Version><InEffectAsOfTimestamp>2017-04-07T10:00:00.125-05:00"
            "</InEffectAsOfTimestamp><AddressesToValidate><Address><StreetLines>7 Elm</StreetLines><City>Austin"
            "</City><StateOrProvinceCode>TX</StateOrProvinceCode><PostalCode>73301</PostalCode><CountryCode>US"
            "</CountryCode></Address></AddressesToValidate></AddressValidationRequest>");
  // Each case looks for a fragment, not the whole request. With no address at all one empty
  // StreetLines is still written, while City and the rest are left out, which the directly
  // following </Address> proves. A gap is closed up: with to_addr1 "a" and to_addr3 "c" the lines
  // are a, c, with no empty element between them.
  struct Case {
    const char* params;
    const char* lines;
  } cases[] = {
      {R"({})", "<Address><StreetLines></StreetLines></Address>"},
      {R"({"to_addr1":"a","to_addr3":"c"})", "<Address><StreetLines>a</StreetLines><StreetLines>c</StreetLines>"},
      {R"({"to_addr1":"a","to_addr2":"b","to_addr3":"c"})",
       "<StreetLines>a</StreetLines><StreetLines>b</StreetLines><StreetLines>c</StreetLines>"},
  };
  for (const Case& c : cases) {
    const std::string got = BuildAddressValidationRequest(ParamsFrom(c.params), FixedNow()).Compact();
    EXPECT_NE(got.find(c.lines), std::string::npos) << got;
  }
}

// For replies that must decode. A failure is recorded with the decoder's own text, and a default
// reply is returned so that the caller can go on without reading an empty optional. A test that
// wants the decoding to fail has to call Decode itself, or this EXPECT would report it.
address::AddressValidationReply DecodeAddress(const std::string& text) {
  std::string error;
  auto r = address::AddressValidationReply::Decode(test::ReplyContent(text), &error);
  EXPECT_TRUE(r.has_value()) << error;
  return r.value_or(address::AddressValidationReply{});
}

TEST(FedexAddressReply, Recorded) {
  // Recorded against aval v4, the version the gateway speaks: read as is.
  const auto out = MapAddressValidationReply(ParamsFrom(R"({"to_name":"Bo"})"),
                                             DecodeAddress(test::FedexFixture("addressvalidation_success.xml")));
  EXPECT_TRUE(out.Errors.empty());
  // The name is taken from the request parameters, since the mapping receives them beside the
  // decoded reply.
  EXPECT_EQ(out.Name, "Bo");
  EXPECT_EQ(out.Addr1, "Input Your Information");
  EXPECT_EQ(out.City, "Input Your Information");
  EXPECT_EQ(out.ZipCode, "Input Your Information");
  // The postal code is split at a dash. This text has none, so all of it stays in ZipCode and the
  // addon is empty.
  EXPECT_EQ(out.ZipCodeAddon, "");
  EXPECT_FALSE(out.Residential);
  EXPECT_FALSE(out.POBox);
  EXPECT_TRUE(out.Match);
  // Checks follows the order of the reply's attributes. ASSERT ends the test here on a wrong
  // count, before the indexing below could run past the end.
  ASSERT_EQ(out.Checks.size(), 11u);
  EXPECT_EQ(out.Checks[0].Type, "CountrySupported");
  EXPECT_TRUE(out.Checks[0].Result);
  EXPECT_EQ(out.Checks[1].Type, "SuiteRequiredButMissing");
  EXPECT_FALSE(out.Checks[1].Result);
  EXPECT_FALSE(out.Suggestions.present());
  // CityStateZipMatch does not follow Match: it stays false here although Match is true.
  EXPECT_FALSE(out.CityStateZipMatch);
}

// Puts the given AddressResults text, unescaped, into a v4 reply, so the argument must be
// well-formed XML or empty. The two notifications are there for the error mapping: the SUCCESS one
// must vanish, and the WARNING one has blanks around its message to show that they are trimmed.
std::string AddressReply(const std::string& result) {
  return "<AddressValidationReply xmlns=\"http://fedex.com/ws/addressvalidation/v4\"><HighestSeverity>SUCCESS"
         "</HighestSeverity><Notifications><Severity>SUCCESS</Severity><Code>0</Code><Message>Success</Message>"
         "</Notifications><Notifications><Severity>WARNING</Severity><Code>12</Code><Message>  Check it  </Message>"
         "</Notifications>" + result + "</AddressValidationReply>";
}

TEST(FedexAddressReply, WrittenCases) {
  struct Case {
    const char* name;
    // May hold several AddressResults, of which the first counts. In the second case the later one
    // says RESIDENTIAL, but the expected flag is that of the first, BUSINESS, and so false.
    std::string result;
    // "38116-1234" gives zip 38116 and addon 1234; "38116-12-9" gives 38116 and 12, the third part
    // being left out; "K1A0B1" stays whole. Street lines fill addr1 to addr3 in order, and a
    // fourth line is not carried over.
    std::string addr1, addr2, addr3, zip, addon;
    // These come from Classification and from the POBox and Resolved attributes. When the reply
    // lacks them, as in the last case, each is false and not an error.
    bool residential, po_box, match;
    // Number of Attributes in the first result, whatever their values: a false attribute still
    // yields a check.
    size_t checks;
  } cases[] = {
      {"zip plus four, three lines, residential",
       "<AddressResults><Classification>RESIDENTIAL</Classification><EffectiveAddress><StreetLines>1</StreetLines>"
       "<StreetLines>2</StreetLines><StreetLines>3</StreetLines><StreetLines>4</StreetLines><PostalCode>38116-1234"
       "</PostalCode></EffectiveAddress><Attributes><Name>POBox</Name><Value>false</Value></Attributes><Attributes>"
       "<Name>Resolved</Name><Value>true</Value></Attributes></AddressResults>",
       "1", "2", "3", "38116", "1234", true, false, true, 2},
      {"business, PO box, not resolved",
       "<AddressResults><Classification>BUSINESS</Classification><EffectiveAddress><PostalCode>38116-12-9"
       "</PostalCode></EffectiveAddress><Attributes><Name>POBox</Name><Value>true</Value></Attributes><Attributes>"
       "<Name>Resolved</Name><Value>false</Value></Attributes></AddressResults>"
       "<AddressResults><Classification>RESIDENTIAL</Classification></AddressResults>",
       "", "", "", "38116", "12", false, true, false, 2},
      {"no dash", "<AddressResults><EffectiveAddress><PostalCode>K1A0B1</PostalCode></EffectiveAddress>"
                  "</AddressResults>",
       "", "", "", "K1A0B1", "", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = MapAddressValidationReply(ParamsFrom(R"({"to_name":"Bo"})"), DecodeAddress(AddressReply(c.result)));
    // Two notifications go in and one error comes out, because SUCCESS is skipped under this
    // mapping. ASSERT guards the index below.
    ASSERT_EQ(out.Errors.size(), 1u);
    EXPECT_EQ(out.Errors[0].Description, "Check it");
    EXPECT_EQ(out.Errors[0].Type, "WARNING");
    EXPECT_EQ(out.Addr1, c.addr1);
    EXPECT_EQ(out.Addr2, c.addr2);
    EXPECT_EQ(out.Addr3, c.addr3);
    EXPECT_EQ(out.ZipCode, c.zip);
    EXPECT_EQ(out.ZipCodeAddon, c.addon);
    EXPECT_EQ(out.Residential, c.residential);
    EXPECT_EQ(out.POBox, c.po_box);
    EXPECT_EQ(out.Match, c.match);
    EXPECT_EQ(out.Checks.size(), c.checks);
  }
  // No result: the errors alone, no name.
  const auto none = MapAddressValidationReply(ParamsFrom(R"({"to_name":"Bo"})"), DecodeAddress(AddressReply("")));
  EXPECT_EQ(none.Name, "");
  EXPECT_EQ(none.Errors.size(), 1u);
  // An attribute value that is not true or false fails the reading.
  std::string error;
  // Decode is called directly, because DecodeAddress would count the wanted failure as a failed
  // test. The rejection happens while decoding, so such a reply never reaches the mapping.
  EXPECT_FALSE(address::AddressValidationReply::Decode(
                   test::ReplyContent(AddressReply("<AddressResults><Attributes><Name>POBox</Name><Value>maybe"
                                                   "</Value></Attributes></AddressResults>")),
                   &error)
                   .has_value());
}

// --- locations ---

TEST(FedexLocateRequest, GoldenAndDefaults) {
  // No key or password is set, so the golden text has no WebAuthenticationDetail. The radius of
  // 0.5 is there to trigger the default: the request asks for 100 miles. With results_requested
  // absent, 10 is sent.
  const shipping::Params p = ParamsFrom(R"({"account_number":"A","meter_number":"M","ship_city":"Memphis",
      "ship_state":"TN","ship_code":"38116","ship_country":"US","radius":0.5,"attributes":["ACCEPTS_CASH","DANGEROUS_GOODS_SERVICES"]})");
  // Region CA, the ADDRESS criterion, RETURN_ALL and the distance sorting are written without any
  // parameter asking for them. The two attributes become repeated RequiredLocationAttributes in
  // the order given, placed between the radius and the result count.
  EXPECT_EQ(BuildSearchLocationsRequest(p, FixedNow()).Compact(),
            "<SearchLocationsRequest xmlns=\"http://fedex.com/ws/locs/v5\"><ClientDetail><AccountNumber>A"
            "</AccountNumber><MeterNumber>M</MeterNumber><Region>CA</Region></ClientDetail><Version><ServiceId>locs"
            "</ServiceId><Major>5</Major><Intermediate>0</Intermediate><Minor>0</Minor></Version><EffectiveDate>"
            "2017-04-07</EffectiveDate><LocationsSearchCriterion>ADDRESS</LocationsSearchCriterion><Address><City>"
            "Memphis</City><StateOrProvinceCode>TN</StateOrProvinceCode><PostalCode>38116</PostalCode><CountryCode>US"
            "</CountryCode></Address><MultipleMatchesAction>RETURN_ALL</MultipleMatchesAction><SortDetail>"
            "<Criterion>DISTANCE</Criterion><Order>LOWEST_TO_HIGHEST</Order></SortDetail><Constraints>"
            "<RadiusDistance><Value>100</Value><Units>MI</Units></RadiusDistance><RequiredLocationAttributes>"
            "ACCEPTS_CASH</RequiredLocationAttributes><RequiredLocationAttributes>DANGEROUS_GOODS_SERVICES"
            "</RequiredLocationAttributes><ResultsRequested>10</ResultsRequested></Constraints>"
            "</SearchLocationsRequest>");
  // The counterpart to the defaults: a radius of 5 and a count of 3 are sent as given. Without
  // attributes nothing stands between RadiusDistance and ResultsRequested, and without address
  // parameters Address is written empty instead of being omitted.
  const std::string five =
      BuildSearchLocationsRequest(ParamsFrom(R"({"radius":5,"results_requested":3})"), FixedNow()).Compact();
  EXPECT_NE(five.find("<Address></Address>"), std::string::npos);
  EXPECT_NE(five.find("<Constraints><RadiusDistance><Value>5</Value><Units>MI</Units></RadiusDistance>"
                      "<ResultsRequested>3</ResultsRequested></Constraints>"),
            std::string::npos)
      << five;
}

TEST(FedexLocate, UpperSnakeAndGeo) {
  // Underscores become blanks and each word keeps a capital first letter with the rest in lower
  // case. A word starting with a digit has no letter to raise, so "2DAY" turns into "2day". A
  // hyphen is kept but starts a new word: "X-RAY" gives "X-Ray".
  struct Desc {
    const char* in;
    const char* out;
  } descs[] = {{"ACCEPTS_CASH", "Accepts Cash"},
               {"DROPOFF_BOXES", "Dropoff Boxes"},
               {"FEDEX_2DAY_ACCEPTED", "Fedex 2day Accepted"},
               {"X-RAY", "X-Ray"},
               {"", ""}};
  for (const Desc& d : descs) EXPECT_EQ(UpperSnakeToDesc(d.in), d.out) << d.in;

  // The markers values are cut at "|" and ",", and the first two usable numbers become latitude
  // and longitude. Colour and size pieces, zeros, nan and inf are passed over:
  // "0,0|40.5|0|-74.25|9" gives 40.5 and -74.25. A broken escape such as "1%ZZ" loses that one
  // parameter and the next is read, while a control character in the link gives 0, 0.
  struct Geo {
    const char* link;
    double lat, lng;
  } geos[] = {
      {"https://maps.example.com/staticmap?size=200x200&markers=color:red%7C35.11,-89.95", 35.11, -89.95},
      {"https://maps.example.com/staticmap?markers=color:red|35.11,-89.95&zoom=3", 35.11, -89.95},
      {"https://maps.example.com/m?markers=color:blue&markers=0,0|40.5|0|-74.25|9", 40.5, -74.25},
      {"https://maps.example.com/m?markers=color:red|size:mid", 0, 0},
      {"https://maps.example.com/m?center=1,2", 0, 0},
      {"https://maps.example.com/m?markers=12.5", 12.5, 0},
      {"https://maps.example.com/m?markers=nan,inf,1,2", 1, 2},
      {"a link with blanks?markers=1,2", 1, 2},
      {"https://maps.example.com/m?markers=1,2\x7f", 0, 0},
      {"https://maps.example.com/m?markers=1%ZZ,2&markers=3,4", 3, 4},
      {"", 0, 0},
  };
  for (const Geo& g : geos) {
    SCOPED_TRACE(g.link);
    const shipping::Geocode got = MapToGeo(g.link);
    // Exact comparison of doubles: the parser has to produce the same value as the literal in the
    // table.
    EXPECT_EQ(got.Lat, g.lat);
    EXPECT_EQ(got.Long, g.lng);
  }
}

// One reply holding the mapping's edge cases: a full location, one with nothing but an id, and a
// second relationship whose location must not be read. The full one has a third street line, an
// hours entry split by a midday break, a closed day and a day text, HOL, that is no weekday. In
// MapUrl the "&amp;" becomes "&" once the XML is parsed.
const char* kLocateReply =
    "<SearchLocationsReply xmlns=\"http://fedex.com/ws/locs/v5\"><HighestSeverity>SUCCESS</HighestSeverity>"
    "<Notifications><Severity>SUCCESS</Severity><Source>locs</Source><Code>0</Code><Message>Request was successfully "
    "processed. </Message></Notifications><TotalResultsAvailable>2</TotalResultsAvailable>"
    "<AddressToLocationRelationships><DistanceAndLocationDetails><Distance><Value>0.4</Value><Units>MI</Units>"
    "</Distance><LocationDetail><LocationId>MEMA</LocationId><LocationContactAndAddress><Contact><CompanyName>"
    "FedEx Office</CompanyName><PhoneNumber>9015551212</PhoneNumber><FaxNumber>9015551213</FaxNumber><EMailAddress>"
    "mema@example.com</EMailAddress></Contact><Address><StreetLines>3680 Hacks Cross Rd</StreetLines><StreetLines>"
    "Suite 1</StreetLines><StreetLines>ignored</StreetLines><City>Memphis</City><StateOrProvinceCode>TN"
    "</StateOrProvinceCode><PostalCode>38125</PostalCode><CountryCode>US</CountryCode></Address>"
    "<AddressAncillaryDetail><AdditionalDescriptions>Inside the mall</AdditionalDescriptions>"
    "<AdditionalDescriptions>Level 2</AdditionalDescriptions><AdditionalDescriptions>Near the lift"
    "</AdditionalDescriptions></AddressAncillaryDetail></LocationContactAndAddress><LocationType>FEDEX_OFFICE"
    "</LocationType><Attributes>ACCEPTS_CASH</Attributes><Attributes>DROPOFF_BOXES</Attributes>"
    "<MapUrl>https://maps.example.com/staticmap?markers=color:red%7C35.05,-89.8&amp;zoom=12</MapUrl>"
    "<NormalHours><DayofWeek>MON</DayofWeek><OperationalHours>OPEN_ALL_DAY</OperationalHours></NormalHours>"
    "<NormalHours><DayofWeek>TUE</DayofWeek><OperationalHours>OPEN_BY_HOURS</OperationalHours><Hours><Begins>"
    "08:00:00</Begins><Ends>12:00:00</Ends></Hours><Hours><Begins>13:00:00</Begins><Ends>18:00:00</Ends></Hours>"
    "</NormalHours><NormalHours><DayofWeek>SUN</DayofWeek><OperationalHours>CLOSED_ALL_DAY</OperationalHours>"
    "</NormalHours><NormalHours><DayofWeek>HOL</DayofWeek><Hours><Begins>10:00:00</Begins><Ends>11:00:00</Ends>"
    "</Hours></NormalHours></LocationDetail></DistanceAndLocationDetails>"
    "<DistanceAndLocationDetails><LocationDetail><LocationId>BARE</LocationId></LocationDetail>"
    "</DistanceAndLocationDetails></AddressToLocationRelationships>"
    "<AddressToLocationRelationships><DistanceAndLocationDetails><LocationDetail><LocationId>NOTREAD</LocationId>"
    "</LocationDetail></DistanceAndLocationDetails></AddressToLocationRelationships></SearchLocationsReply>";

TEST(FedexLocateReply, Written) {
  std::string error;
  auto reply = locate::SearchLocationsReply::Decode(test::ReplyContent(kLocateReply), &error);
  // ASSERT, because the optional is dereferenced on the next line.
  ASSERT_TRUE(reply.has_value()) << error;
  const shipping::Locations out = MapSearchLocationsReply(*reply);
  ASSERT_EQ(out.Errors.size(), 1u);  // SUCCESS is copied too, message as received
  EXPECT_EQ(out.Errors[0].Type, "SUCCESS");
  EXPECT_EQ(out.Errors[0].Description, "Request was successfully processed. ");
  // Both come from the first AddressToLocationRelationships; NOTREAD sits in the second one and is
  // not counted.
  ASSERT_EQ(out.Locations.size(), 2u);
  const shipping::DropLocation& l = out.Locations[0];
  EXPECT_EQ(l.ID, "MEMA");
  EXPECT_EQ(l.Type, "FEDEX_OFFICE");
  EXPECT_EQ(l.Name, "FedEx Office");
  EXPECT_EQ(l.Addr1, "3680 Hacks Cross Rd");
  EXPECT_EQ(l.Addr2, "Suite 1");
  // Unlike address validation, locations take over two street lines, so the third one in the reply
  // leaves Addr3 empty.
  EXPECT_EQ(l.Addr3, "");
  EXPECT_EQ(l.City, "Memphis");
  EXPECT_EQ(l.State, "TN");
  EXPECT_EQ(l.ZipCode, "38125");
  EXPECT_EQ(l.Country, "US");
  EXPECT_EQ(l.PhoneNumber, "9015551212");
  EXPECT_EQ(l.FaxNumber, "9015551213");
  EXPECT_EQ(l.Email, "mema@example.com");
  EXPECT_EQ(l.Distance.Value, 0.4);
  EXPECT_EQ(l.Distance.Unit, "MI");
  // Found through the map link: "%7C" is decoded to "|", which separates "color:red" from
  // "35.05,-89.8".
  EXPECT_EQ(l.Geocode.Lat, 35.05);
  EXPECT_EQ(l.Geocode.Long, -89.8);
  ASSERT_EQ(l.AvailableServices.size(), 2u);
  EXPECT_EQ(l.AvailableServices[0].Code, "ACCEPTS_CASH");
  EXPECT_EQ(l.AvailableServices[0].Desc, "Accepts Cash");
  // The descriptions are joined by line breaks, with none after the last.
  EXPECT_EQ(l.Desc, "Inside the mall\nLevel 2\nNear the lift");
  ASSERT_EQ(l.NormalHours.size(), 3u);  // the closed Sunday is left out
  // MON is spelled out and numbered 2.
  EXPECT_EQ(l.NormalHours[0].DayOfWeek, "Monday");
  EXPECT_EQ(l.NormalHours[0].DayOfWeekCode, 2);
  // An all-day entry has no Hours in the reply, so the whole day is filled in.
  EXPECT_EQ(l.NormalHours[0].Open, "00:00:00");
  EXPECT_EQ(l.NormalHours[0].Close, "23:59:59");
  EXPECT_EQ(l.NormalHours[1].DayOfWeek, "Tuesday");
  EXPECT_EQ(l.NormalHours[1].Open, "08:00:00");
  // The first Hours range is the one reported: 08:00 to 12:00 is kept, 13:00 to 18:00 is not.
  EXPECT_EQ(l.NormalHours[1].Close, "12:00:00");
  // An unknown day text is passed on unchanged with code 0. The entry also lacks OperationalHours,
  // which does not count as closed.
  EXPECT_EQ(l.NormalHours[2].DayOfWeek, "HOL");
  EXPECT_EQ(l.NormalHours[2].DayOfWeekCode, 0);
  // Missing parts of a location are no error: texts stay empty, the position is 0, and the hours
  // list is not even present.
  const shipping::DropLocation& bare = out.Locations[1];
  EXPECT_EQ(bare.ID, "BARE");
  EXPECT_EQ(bare.Geocode.Lat, 0);
  EXPECT_EQ(bare.Name, "");
  EXPECT_FALSE(bare.NormalHours.present());
}

// A reply without content decodes well and gets its error from the mapping; a reply with the wrong
// namespace is already refused by Decode.
TEST(FedexLocateReply, EmptyAndWrongRoot) {
  std::string error;
  auto empty = locate::SearchLocationsReply::Decode(
      test::ReplyContent("<SearchLocationsReply xmlns=\"http://fedex.com/ws/locs/v5\"/>"), &error);
  ASSERT_TRUE(empty.has_value());
  const shipping::Locations out = MapSearchLocationsReply(*empty);
  EXPECT_TRUE(out.Locations.empty());
  // An empty reply is no "no locations near": it says so.
  ASSERT_EQ(out.Errors.size(), 1u);
  EXPECT_EQ(out.Errors[0].Description, "the carrier answered nothing");
  EXPECT_FALSE(locate::SearchLocationsReply::Decode(
                   test::ReplyContent("<SearchLocationsReply xmlns=\"http://fedex.com/ws/locs/v4\"/>"), &error)
                   .has_value());
  // The local name matches and just the namespace differs, v4 against v5, yet the error text still
  // has to name the expected root.
  EXPECT_NE(error.find("SearchLocationsReply"), std::string::npos);
}

}  // namespace
}  // namespace zv::fedex
