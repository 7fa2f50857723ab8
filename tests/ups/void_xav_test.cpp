// Void and address validation: wire requests and answer mapping; the
// shared conventions (endpoints, actions, customer context, access prefix).
#include <gtest/gtest.h>

#include <regex>

#include "tests/mock/mock_carrier.h"
#include "tests/ups/ups_test_util.h"
#include "transport/http.h"
#include "ups/carrier.h"

namespace zv::ups {
namespace {

using test::BodyContent;
using test::ParamsFrom;
using test::UpsFixture;

// --- conventions -----------------------------------------------------------

TEST(UpsConventions, EndpointsByDebugMode) {
  mock::ScopedEnv env;
  // Both host variables are removed first, so a value set in the environment of the test run
  // cannot replace the default hosts checked below.
  env.Unset("ZV_UPS_HOST");
  env.Unset("ZV_UPS_TEST_HOST");
  EXPECT_EQ(EndpointURL("/webservices/Rate", false), "https://onlinetools.ups.com/webservices/Rate");
  EXPECT_EQ(EndpointURL("/webservices/Rate", true), "https://wwwcie.ups.com/webservices/Rate");
  // The SOAP action is an identifier, not an address to connect to: it keeps http and the
  // production host name, whatever endpoint the request is sent to.
  EXPECT_EQ(SOAPAction(kTrackService.ActionPath), "http://onlinetools.ups.com/webservices/TrackBinding/v2.0");
  env.Set("ZV_UPS_TEST_HOST", "127.0.0.1:9443");
  EXPECT_EQ(EndpointURL("/webservices/XAV", true), "https://127.0.0.1:9443/webservices/XAV");
  EXPECT_EQ(EndpointURL("/webservices/XAV", false), "https://onlinetools.ups.com/webservices/XAV");
}

TEST(UpsConventions, ServiceTable) {
  // The service and the profile are held by reference, so the rows point at the real objects
  // instead of copies. The profile check below depends on this.
  struct Row {
    const SOAPService& svc;
    const char* endpoint;
    const char* action;
    const soap::SOAPProfile& profile;
  } rows[] = {
      {kXAVService, "/webservices/XAV", "/webservices/XAVBinding/v1.0", soap::kUPS},
      {kPickupService, "/webservices/Pickup", "/webservices/PickupBinding/v1.1", soap::kUPSPickup},
      {kRateService, "/webservices/Rate", "/webservices/RateBinding/v1.1", soap::kUPSRating},
      {kFreightRateService, "/webservices/FreightRate", "/webservices/FreightRateBinding/v1.0", soap::kUPSFreight},
      {kTnTService, "/webservices/TimeInTransit", "/webservices/TimeInTransitBinding/v1.0", soap::kUPSTnt},
      {kTrackService, "/webservices/Track", "/webservices/TrackBinding/v2.0", soap::kUPSTracking},
      {kShipService, "/webservices/Ship", "/webservices/ShipBinding/v1.0", soap::kUPS},
      {kVoidService, "/webservices/Void", "/webservices/VoidBinding/v1.1", soap::kUPS},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.svc.EndpointPath, r.endpoint);
    EXPECT_EQ(r.svc.ActionPath, r.action);
    // Addresses are compared, not contents: each service must use that very profile object.
    // Address validation, shipping and voiding share kUPS, while the other five rows each have a
    // profile of their own.
    EXPECT_EQ(&r.svc.Profile, &r.profile) << r.endpoint;
  }
}

TEST(UpsConventions, CustomerContextIsPrefixAnd35Letters) {
  // regex_match has to cover the whole string, so a character too many fails just as a digit or a
  // symbol does.
  const std::regex form("Zolverastone-[A-Za-z]{35}");
  // Repeated so that a character outside the letters, if it turned up only in some results, has
  // twenty chances to show.
  for (int i = 0; i < 20; ++i) {
    std::string ctx = NewCustomerContext();
    EXPECT_EQ(ctx.size(), 48u);
    EXPECT_TRUE(std::regex_match(ctx, form)) << ctx;
  }
}

TEST(UpsConventions, AccessPrefix) {
  shipping::Params p;
  // Without credentials the three elements are still sent, each of them empty.
  EXPECT_EQ(BuildAccessXML(p),
            "<AccessRequest xml:lang=\"en-US\"><AccessLicenseNumber></AccessLicenseNumber><UserId></UserId>"
            "<Password></Password></AccessRequest>");
  // The key and the password hold characters that are special in XML, so the next check proves the
  // escaping: & becomes &amp; and the angle brackets become &lt; and &gt;.
  p.Key = "LIC&1";
  p.Username = "me";
  p.Password = "pw<2>";
  const std::string text = BuildAccessXML(p);
  EXPECT_EQ(text,
            "<AccessRequest xml:lang=\"en-US\"><AccessLicenseNumber>LIC&amp;1</AccessLicenseNumber><UserId>me"
            "</UserId><Password>pw&lt;2&gt;</Password></AccessRequest>");
  // Masking works on the finished, already escaped text. It replaces the whole content of the key
  // and password elements and leaves the user name readable.
  EXPECT_EQ(MaskAccessXML(text),
            "<AccessRequest xml:lang=\"en-US\"><AccessLicenseNumber>****</AccessLicenseNumber><UserId>me"
            "</UserId><Password>****</Password></AccessRequest>");
  Carrier c;
  shipping::Request req;
  req.Params = p;
  // New hands the request to the carrier and so has to come before the member call, which must
  // then give the same text as the free function did for the same parameters.
  c.New(req);
  EXPECT_EQ(c.BuildAccessXML(), text);
}

TEST(UpsConventions, UnsupportedActions) {
  Carrier c;
  c.New(shipping::Request{});
  // The list holds pointers to member functions. It compiles only while the three have one common
  // signature, because auto needs a single element type.
  for (auto op : {&Carrier::AccountInfo, &Carrier::CreateManifest, &Carrier::PurchasePostage}) {
    shipping::OpResult r = (c.*op)();
    // The error text is dereferenced on the next line, so its presence is asserted first. No
    // transaction and no data may come with it, since nothing was exchanged with the carrier.
    ASSERT_TRUE(r.Err.has_value());
    EXPECT_EQ(*r.Err, "Unsupported action");
    EXPECT_FALSE(r.Response.Transactions.present());
    EXPECT_FALSE(r.Response.Data.has_value());
  }
}

TEST(UpsConventions, Amounts) {
  // One element for each kind of text: plain, padded with blanks, empty, with an exponent, no
  // number at all, and a number followed by something else.
  auto doc = xml::Document::Parse("<a><v1>12.50</v1><v2> 3 </v2><v3/><v4>1e3</v4><v5>abc</v5><v6>1.2.3</v6></a>");
  ASSERT_TRUE(doc);
  xml::Node a = doc->Root();
  std::string err;
  EXPECT_EQ(ReadAmount(a.Child("v1"), &err), 12.5);
  // Blanks around the number are ignored.
  EXPECT_EQ(ReadAmount(a.Child("v2"), &err), 3);
  EXPECT_EQ(ReadAmount(a.Child("v3"), &err), 0);
  // A child that does not exist reads like an empty element, as zero and not as a failure.
  // HasNumberText below is what tells "no amount given" from a stated amount.
  EXPECT_EQ(ReadAmount(a.Child("missing"), &err), 0);
  EXPECT_EQ(ReadAmount(a.Child("v4"), &err), 1000);
  // Unreadable text gives no value instead of zero, and the message quotes the text so that it can
  // be found in the answer.
  EXPECT_FALSE(ReadAmount(a.Child("v5"), &err).has_value());
  EXPECT_NE(err.find("abc"), std::string::npos);
  // The whole text has to be a number. Reading the leading 1.2 and dropping the rest would pass a
  // wrong amount on.
  EXPECT_FALSE(ReadAmount(a.Child("v6"), &err).has_value());
  // An amount is given only when its element holds more than blanks.
  EXPECT_TRUE(HasNumberText(a.Child("v1")));
  EXPECT_TRUE(HasNumberText(a.Child("v2")));
  EXPECT_FALSE(HasNumberText(a.Child("v3")));
  EXPECT_FALSE(HasNumberText(a.Child("missing")));
  EXPECT_EQ(ReadIntegerOrZero(std::string_view("4")), 4);
  // A fraction is not cut down to 4: text that is no integer counts as unreadable and gives zero.
  EXPECT_EQ(ReadIntegerOrZero(std::string_view("4.5")), 0);
  // The forms with OrZero in their name hide the failure and return zero, so they suit places
  // where an unreadable amount need not be reported.
  EXPECT_EQ(ReadAmountOrZeroText("x"), 0);
  EXPECT_EQ(ReadAmountOrZeroText(" 4.25 "), 4.25);

  // Texts the number parser takes for values that are not finite numbers
  // are unreadable like any other text.
  for (const char* text : {"NaN", "nan", "-nan", "inf", "+inf", "-Infinity", "infinity", "1e400"}) {
    SCOPED_TRACE(text);
    auto d = xml::Document::Parse(std::string("<v>") + text + "</v>");
    ASSERT_TRUE(d);
    // Emptied on each pass, so the text found afterwards must come from this reading. 1e400
    // belongs in the list because it is beyond the largest double, about 1.8e308.
    err.clear();
    EXPECT_FALSE(ReadAmount(d->Root(), &err).has_value());
    EXPECT_NE(err.find(text), std::string::npos) << err;
    EXPECT_EQ(ReadAmountOrZero(d->Root()), 0);
    EXPECT_EQ(ReadAmountOrZeroText(text), 0);
  }
}

// --- void --------------------------------------------------------------------

TEST(UpsVoidRequest, Goldens) {
  const std::string head =
      "<VoidShipmentRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Void/v1.1\"><Request "
      "xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\"><RequestAction>1</RequestAction></Request>";
  // The shipment id decides what is voided; the tracking number given beside it does not reach the
  // wire.
  EXPECT_EQ(BuildVoidRequest(ParamsFrom(R"({"shipment_id":"1ZISDE016691676846","tracking_number":"1Z1"})")).Compact(),
            head + "<VoidShipment><ShipmentIdentificationNumber>1ZISDE016691676846</ShipmentIdentificationNumber>"
                   "</VoidShipment></VoidShipmentRequest>");
  // Without a shipment_id the VoidShipment element is still sent, but empty. The list in
  // shipment_ids is not used for it.
  EXPECT_EQ(BuildVoidRequest(ParamsFrom(R"({"shipment_ids":["A","B"]})")).Compact(),
            head + "<VoidShipment></VoidShipment></VoidShipmentRequest>");
}

TEST(UpsVoidAnswer, Recorded) {
  std::string err;
  auto answer = VoidShipmentResponse::Decode(BodyContent(UpsFixture("void_success.xml")), &err);
  ASSERT_TRUE(answer) << err;
  shipping::VoidShipment v = MapVoidResponse(*answer);
  EXPECT_FALSE(v.Errors.present());
  // The carrier's code and description are passed on as they came, and with a code present no
  // error entry is added.
  EXPECT_EQ(v.StatusCode, "1");
  EXPECT_EQ(v.Status, "Voided");
}

// The void went out and nothing says how it ended: no status, or a status
// without its code. The description, where given, is still passed on.
TEST(UpsVoidAnswer, WithoutStatusCodeNothingIsConfirmed) {
  struct Case {
    // The SummaryResult element placed in the answer.
    const char* summary;
    const char* status;
  };
  // A code of one blank counts as no code, the same as an empty or an absent element.
  const Case cases[] = {
      {"<SummaryResult/>", ""},
      {"<SummaryResult><Status><Description>Voided</Description></Status></SummaryResult>", "Voided"},
      {"<SummaryResult><Status><Code> </Code><Description>Voided</Description></Status></SummaryResult>", "Voided"},
      {"<SummaryResult><Status><Code></Code></Status></SummaryResult>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    auto doc = xml::Document::Parse(
        std::string(R"(<VoidShipmentResponse xmlns="http://www.ups.com/XMLSchema/XOLTWS/Void/v1.1">)") + c.summary +
        "</VoidShipmentResponse>");
    ASSERT_TRUE(doc);
    std::string err;
    auto answer = VoidShipmentResponse::Decode(doc->Root(), &err);
    // A missing status is not a decoding failure. The answer decodes, and it is the mapping that
    // adds the entry checked below.
    ASSERT_TRUE(answer) << err;
    shipping::VoidShipment v = MapVoidResponse(*answer);
    ASSERT_EQ(v.Errors.size(), 1u);
    EXPECT_EQ(v.Errors[0].Code, "");
    EXPECT_EQ(v.Errors[0].Description, transport::MayHaveActed("the answer holds no void status"));
    // Status can read "Voided" while the void is unconfirmed, so a caller has to look at Errors
    // and not at this text to know how it ended.
    EXPECT_EQ(v.Status, c.status);
  }
}

// --- address validation ------------------------------------------------------

TEST(UpsXAVRequest, GoldenAndStreetLines) {
  const std::string ctx = "Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI";
  // The shared start of the four expected texts. RequestOption comes after TransactionReference
  // here, while the tracking request has it first.
  const std::string head =
      "<XAVRequest xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/xav/v1.0\"><Request "
      "xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0\"><TransactionReference><CustomerContext>" + ctx +
      "</CustomerContext></TransactionReference><RequestOption>3</RequestOption></Request><AddressKeyFormat>";
  // State goes to PoliticalDivision1 and city to PoliticalDivision2. The extended postal code 1234
  // is not sent. Empty street lines are skipped and leave no gap: a and c, given as first and
  // third line, arrive as two neighbouring AddressLine elements.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"to_company":"Acme","to_name":"Bo","to_addr1":"1 Main","to_addr2":"Ste 2","to_addr3":"Bldg 3",
          "to_city":"Atlanta","to_state":"GA","to_code":"30301","to_code_extended":"1234","to_country":"US"})",
       head + "<ConsigneeName>Acme</ConsigneeName><AttentionName>Bo</AttentionName><AddressLine>1 Main</AddressLine>"
              "<AddressLine>Ste 2</AddressLine><AddressLine>Bldg 3</AddressLine><PoliticalDivision1>GA"
              "</PoliticalDivision1><PoliticalDivision2>Atlanta</PoliticalDivision2><PostcodePrimaryLow>30301"
              "</PostcodePrimaryLow><CountryCode>US</CountryCode></AddressKeyFormat></XAVRequest>"},
      {R"({"to_addr2":"only second"})",
       head + "<AddressLine>only second</AddressLine></AddressKeyFormat></XAVRequest>"},
      {R"({"to_addr1":"a","to_addr3":"c"})",
       head + "<AddressLine>a</AddressLine><AddressLine>c</AddressLine></AddressKeyFormat></XAVRequest>"},
      {R"({})", head + "</AddressKeyFormat></XAVRequest>"},
  };
  for (const auto& [json, wire] : cases) EXPECT_EQ(BuildXAVRequest(ParamsFrom(json), ctx).Compact(), wire) << json;
}

// Wraps the given elements in a response, decodes it and maps it. As a function that returns a
// value it can only use EXPECT, so a failed decode is reported and an empty answer is mapped
// instead.
shipping::AddressValidation MapXAV(const std::string& inner, const std::string& to_name = "Bo") {
  auto doc = xml::Document::Parse("<XAVResponse xmlns=\"http://www.ups.com/XMLSchema/XOLTWS/xav/v1.0\">" + inner +
                                  "</XAVResponse>");
  EXPECT_TRUE(doc);
  std::string err;
  auto answer = XAVResponse::Decode(doc->Root(), &err);
  EXPECT_TRUE(answer) << err;
  shipping::Params p;
  // The mapping takes the name from the request parameters; the answers used in these tests hold
  // none.
  p.ToName = to_name;
  return MapXAVResponse(p, answer.value_or(XAVResponse{}));
}

TEST(UpsXAVAnswer, IndicatorAndOneCandidate) {
  auto v = MapXAV(
      "<ValidAddressIndicator/><AddressClassification><Code>1</Code><Description>Commercial</Description>"
      "</AddressClassification><Candidate><AddressKeyFormat><AddressLine>1 MAIN ST</AddressLine>"
      "<PoliticalDivision2>ATLANTA</PoliticalDivision2><PoliticalDivision1>GA</PoliticalDivision1>"
      "<PostcodePrimaryLow>30301</PostcodePrimaryLow><PostcodeExtendedLow>1234</PostcodeExtendedLow>"
      "<CountryCode>US</CountryCode></AddressKeyFormat></Candidate>");
  EXPECT_FALSE(v.Errors.present());
  // Match follows the indicator element. A candidate alone does not set it, as the ambiguous
  // answer further down shows.
  EXPECT_TRUE(v.Match);
  EXPECT_FALSE(v.Residential);
  EXPECT_EQ(v.Name, "Bo");
  // With a candidate present, the main address is filled from the carrier's form of it, and the
  // same candidate is listed under Suggestions as well.
  EXPECT_EQ(v.Addr1, "1 MAIN ST");
  EXPECT_EQ(v.Addr2, "");
  EXPECT_EQ(v.Addr3, "");
  EXPECT_EQ(v.City, "ATLANTA");
  EXPECT_EQ(v.State, "GA");
  EXPECT_EQ(v.ZipCode, "30301");
  EXPECT_EQ(v.ZipCodeAddon, "1234");
  EXPECT_EQ(v.Country, "US");
  ASSERT_EQ(v.Suggestions.size(), 1u);
  EXPECT_EQ(v.Suggestions[0].Name, "Bo");
  EXPECT_EQ(v.Suggestions[0].ZipCodeAddon, "1234");
  // A suggestion never carries the match here, even when the answer as a whole is a match.
  EXPECT_FALSE(v.Suggestions[0].Match);
  EXPECT_FALSE(v.Checks.present());
}

TEST(UpsXAVAnswer, Classifications) {
  // The code is compared as exact text: only "2" is residential. " 2" with a blank in front is
  // not, so blanks are not trimmed here as they are for amounts.
  const std::pair<const char*, bool> cases[] = {{"2", true}, {"1", false}, {"0", false}, {"22", false}, {" 2", false}};
  for (auto [code, residential] : cases)
    EXPECT_EQ(MapXAV(std::string("<AddressClassification><Code>") + code + "</Code></AddressClassification>").Residential,
              residential)
        << code;
}

TEST(UpsXAVAnswer, CandidatesLastWithLinesWins) {
  // Four candidates: one with three lines, one with a single line, one without lines and one that
  // is empty.
  auto v = MapXAV(
      "<AmbiguousAddressIndicator/>"
      "<Candidate><AddressKeyFormat><AddressLine>1 A</AddressLine><AddressLine>STE 2</AddressLine>"
      "<AddressLine>DROPPED</AddressLine><PoliticalDivision2>X</PoliticalDivision2></AddressKeyFormat></Candidate>"
      "<Candidate><AddressKeyFormat><AddressLine>9 B</AddressLine><PoliticalDivision2>Y</PoliticalDivision2>"
      "</AddressKeyFormat></Candidate>"
      "<Candidate><AddressKeyFormat><PoliticalDivision2>NO LINES</PoliticalDivision2></AddressKeyFormat></Candidate>"
      "<Candidate/>");
  EXPECT_FALSE(v.Match);
  EXPECT_EQ(v.Addr1, "9 B");
  // The main address is replaced as a whole. "STE 2" of the first candidate must not stay behind
  // under the street line of the second.
  EXPECT_EQ(v.Addr2, "");
  EXPECT_EQ(v.City, "Y");
  // The two candidates without street lines add no suggestion and do not overwrite the main
  // address, so four candidates give two entries.
  ASSERT_EQ(v.Suggestions.size(), 2u);
  EXPECT_EQ(v.Suggestions[0].Addr1, "1 A");
  EXPECT_EQ(v.Suggestions[0].Addr2, "STE 2");
  EXPECT_EQ(v.Suggestions[1].Addr2, "");
}

TEST(UpsXAVAnswer, NoCandidates) {
  auto v = MapXAV("<NoCandidatesIndicator/>");
  // The name is filled from the request even when the carrier offers no address, so a filled Name
  // says nothing about a match.
  EXPECT_EQ(v.Name, "Bo");
  EXPECT_FALSE(v.Match);
  EXPECT_EQ(v.Addr1, "");
  EXPECT_FALSE(v.Suggestions.present());
  EXPECT_FALSE(v.Errors.present());
}

}  // namespace
}  // namespace zv::ups
