// The Locator request and the reading of its answer.
#include <gtest/gtest.h>

#include "tests/ups2/ups2_test_util.h"
#include "ups/service/locate/locate.h"
#include "ups/service/locate/xml_service.h"
#include "ups/ups.h"

namespace zv::ups {
namespace {

using test2::kContext;
using test2::ParamsFrom;

// Pins the whole compact request as one string, so element order and empty elements count as much
// as values. RequestOption, ConsigneeName, PostcodeExtendedLow and Description must be written
// even with no text, and the city (PoliticalDivision2) comes before the state
// (PoliticalDivision1). The & in ship_addr1 must come out as &amp;. The radius of 5 is passed in
// but has no element in the expected text.
TEST(UpsLocatorRequest, GoldenWithEmptyElements) {
  EXPECT_EQ(locate::BuildLocatorRequest(ParamsFrom(R"({"ship_addr1":"1 Main & 2nd","ship_city":"Atlanta",
                "ship_state":"GA","ship_code":"30301","ship_country":"US","radius":5})"),
                                        kContext)
                .Compact(),
            "<LocatorRequest><Request><RequestAction>Locator</RequestAction><RequestOption></RequestOption>"
            "<TransactionReference><CustomerContext>Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI"
            "</CustomerContext><XpciVersion>1.0014</XpciVersion></TransactionReference></Request>"
            "<OriginAddress><AddressKeyFormat><PoliticalDivision2>Atlanta</PoliticalDivision2>"
            "<PoliticalDivision1>GA</PoliticalDivision1><AddressLine>1 Main &amp; 2nd</AddressLine>"
            "<CountryCode>US</CountryCode><ConsigneeName></ConsigneeName><PostcodePrimaryLow>30301"
            "</PostcodePrimaryLow><PostcodeExtendedLow></PostcodeExtendedLow></AddressKeyFormat></OriginAddress>"
            "<Translate><LanguageCode>ENG</LanguageCode></Translate><UnitOfMeasurement><Code>MI</Code>"
            "<Description></Description></UnitOfMeasurement></LocatorRequest>");
}

// The request text is two XML documents joined end to end, access first and locator second, each
// with its own XML declaration. The key and password hold & and < so that escaping is covered too.
TEST(UpsLocatorRequest, TextWithAccessPrefix) {
  shipping::Params p = ParamsFrom(R"({"key":"K&1","username":"u","password":"p<w"})");
  const std::string text =
      xmlservice::BuildRequestText(BuildAccessXML(p), locate::BuildLocatorRequest(p, kContext));
  // rfind with position 0 can match only at index 0, so this is a starts-with check: 0 on a match,
  // npos otherwise. It stops at the opening LocatorRequest tag, leaving the body to the golden
  // test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AccessRequest xml:lang=\"en-US\">"
                       "<AccessLicenseNumber>K&amp;1</AccessLicenseNumber><UserId>u</UserId><Password>p&lt;w"
                       "</Password></AccessRequest><?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LocatorRequest>",
                       0),
            0u)
      << text;
  // Masking runs on the finished text, so the searches below use the escaped forms, K&amp;1 and
  // p&lt;w. The key and password must vanish while the user id and the locator document stay.
  const std::string masked = MaskAccessXML(text);
  EXPECT_EQ(masked.find("K&amp;1"), std::string::npos);
  EXPECT_EQ(masked.find("p&lt;w"), std::string::npos);
  EXPECT_NE(masked.find("<UserId>u</UserId>"), std::string::npos);
  EXPECT_NE(masked.find("<LocatorRequest>"), std::string::npos);
}

// Codes count from 1 for Sunday to 7 for Saturday. A code outside that range comes back as its
// decimal digits, so 8 gives "8" and -3 gives "-3".
TEST(UpsLocatorAnswer, DayNames) {
  const std::pair<int64_t, const char*> cases[] = {{1, "Sunday"}, {2, "Monday"}, {4, "Wednesday"}, {7, "Saturday"},
                                                   {0, "0"},      {8, "8"},      {-3, "-3"}};
  for (auto [day, name] : cases) EXPECT_EQ(locate::DayCodeToStr(day), name) << day;
}

// The first location carries the edge cases: a repeated AddressLine, line breaks written as &#xA;
// inside one element, two StandardHours blocks, a closed day and an empty Day. The second has
// little more than an address line and an empty distance Value.
constexpr const char* kAnswer = R"(<LocatorResponse>
 <Response><ResponseStatusCode>1</ResponseStatusCode>
  <Error><ErrorSeverity>Warning</ErrorSeverity><ErrorCode>350</ErrorCode><ErrorDescription>Partial</ErrorDescription></Error>
 </Response>
 <SearchResults>
  <DropLocation>
   <LocationID>L1</LocationID>
   <AddressKeyFormat><ConsigneeName>The UPS Store</ConsigneeName><AddressLine>ignored</AddressLine>
    <AddressLine>A&#xA;B&#xA;C</AddressLine><PoliticalDivision2>Atlanta</PoliticalDivision2>
    <PoliticalDivision1>GA</PoliticalDivision1><PostcodePrimaryLow>30301</PostcodePrimaryLow>
    <PostcodeExtendedLow>1234</PostcodeExtendedLow><CountryCode>US</CountryCode></AddressKeyFormat>
   <PhoneNumber>555</PhoneNumber><FaxNumber>556</FaxNumber>
   <Distance><Value>0.4</Value><UnitOfMeasurement><Code>MI</Code></UnitOfMeasurement></Distance>
   <Geocode><Latitude>33.75</Latitude><Longitude>-84.39</Longitude></Geocode>
   <ServiceOfferingList><ServiceOffering><Code>001</Code><Description>Drop</Description></ServiceOffering>
    <ServiceOffering><Code>002</Code><Description>Pack</Description></ServiceOffering></ServiceOfferingList>
   <OperatingHours>
    <StandardHours><DayOfWeek><Day>1</Day><ClosedIndicator/></DayOfWeek><DayOfWeek><Day>2</Day><OpenHours>0900</OpenHours><CloseHours>1700</CloseHours></DayOfWeek></StandardHours>
    <StandardHours><DayOfWeek><Day></Day><OpenHours>1</OpenHours></DayOfWeek></StandardHours>
   </OperatingHours>
  </DropLocation>
  <DropLocation><AddressKeyFormat><AddressLine>Only</AddressLine></AddressKeyFormat><Distance><Value></Value></Distance></DropLocation>
 </SearchResults>
</LocatorResponse>)";

TEST(UpsLocatorAnswer, Mapped) {
  std::string error;
  auto answer = locate::LocatorResponse::Parse(kAnswer, &error);
  // Must be an ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(answer.has_value()) << error;
  shipping::Locations out = locate::MapLocatorResponse(*answer);
  // The warning is mapped even though the status code is 1 and locations came with it.
  ASSERT_EQ(out.Errors.size(), 1u);
  EXPECT_EQ(out.Errors[0].Code, "350");
  EXPECT_EQ(out.Errors[0].Description, "Partial");
  EXPECT_EQ(out.Errors[0].Type, "Warning");
  ASSERT_EQ(out.Locations.size(), 2u);
  const shipping::DropLocation& d = out.Locations[0];
  EXPECT_EQ(d.Type, "drop_location");
  EXPECT_EQ(d.Name, "The UPS Store");
  // The second AddressLine is the one used, and its text is split at line breaks: A goes to Addr1
  // and B to Addr2.
  EXPECT_EQ(d.Addr1, "A");
  EXPECT_EQ(d.Addr2, "B");
  EXPECT_EQ(d.Addr3, "");
  EXPECT_EQ(d.City, "Atlanta");
  EXPECT_EQ(d.State, "GA");
  EXPECT_EQ(d.ZipCode, "30301");
  EXPECT_EQ(d.ZipCodeAddon, "1234");
  EXPECT_EQ(d.Country, "US");
  EXPECT_EQ(d.PhoneNumber, "555");
  EXPECT_EQ(d.FaxNumber, "556");
  EXPECT_DOUBLE_EQ(d.Distance.Value, 0.4);
  EXPECT_EQ(d.Distance.Unit, "MI");
  EXPECT_EQ(d.ID, "L1");
  EXPECT_DOUBLE_EQ(d.Geocode.Lat, 33.75);
  EXPECT_DOUBLE_EQ(d.Geocode.Long, -84.39);
  ASSERT_EQ(d.AvailableServices.size(), 2u);
  EXPECT_EQ(d.AvailableServices[1].Code, "002");
  EXPECT_EQ(d.AvailableServices[1].Desc, "Pack");
  // Days from both StandardHours blocks end up in one list: two from the first plus one from the
  // second.
  ASSERT_EQ(d.NormalHours.size(), 3u);
  EXPECT_EQ(d.NormalHours[0].DayOfWeek, "Sunday");
  // A closed day keeps its entry, with empty opening hours.
  EXPECT_EQ(d.NormalHours[0].Open, "");
  EXPECT_EQ(d.NormalHours[1].DayOfWeekCode, 2);
  EXPECT_EQ(d.NormalHours[1].Open, "0900");
  EXPECT_EQ(d.NormalHours[1].Close, "1700");
  // An empty Day reads as 0 instead of failing the parse, and the name then falls back to "0".
  EXPECT_EQ(d.NormalHours[2].DayOfWeekCode, 0);
  EXPECT_EQ(d.NormalHours[2].DayOfWeek, "0");
  // Text without a line break goes wholly to Addr1. This location's empty distance Value did not
  // fail the parse either.
  EXPECT_EQ(out.Locations[1].Addr1, "Only");
  EXPECT_EQ(out.Locations[1].Addr2, "");
  EXPECT_FALSE(out.Locations[1].NormalHours.present());
}

// Separates answers that decode, perhaps to nothing, from those that must be refused. The root
// element's name is not checked: Other and R both decode.
TEST(UpsLocatorAnswer, DecodeCases) {
  struct Case {
    const char* text;
    bool decodes;
    // Compared only when decodes is true; in the other rows they are placeholders.
    bool errors, locations;
  };
  // One malformed number, such as "far", "1.5.2" or "Mon", rejects the entire answer, as do plain
  // text, empty input and an unclosed element.
  const Case cases[] = {
      {"<Other><Thing/></Other>", true, false, false},
      {"<R><Response><Error><ErrorCode>1</ErrorCode></Error></Response></R>", true, true, false},
      {"<R><SearchResults><DropLocation><Distance><Value>far</Value></Distance></DropLocation></SearchResults></R>",
       false, false, false},
      {"<R><SearchResults><DropLocation><Geocode><Latitude>1.5.2</Latitude></Geocode></DropLocation></SearchResults></R>",
       false, false, false},
      {"<R><SearchResults><DropLocation><OperatingHours><StandardHours><DayOfWeek><Day>Mon</Day></DayOfWeek>"
       "</StandardHours></OperatingHours></DropLocation></SearchResults></R>",
       false, false, false},
      {"Service Unavailable", false, false, false},
      {"", false, false, false},
      {"<R><unclosed>", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto r = locate::LocatorResponse::Parse(c.text, &error);
    // A mismatch here leaves the whole test, so later rows do not run; the trace above shows which
    // text failed.
    ASSERT_EQ(r.has_value(), c.decodes) << error;
    if (!r) {
      // A refused answer must also explain itself through the error string.
      EXPECT_FALSE(error.empty());
      continue;
    }
    shipping::Locations out = locate::MapLocatorResponse(*r);
    EXPECT_EQ(out.Errors.present(), c.errors);
    EXPECT_EQ(out.Locations.present(), c.locations);
  }
}

}  // namespace
}  // namespace zv::ups
