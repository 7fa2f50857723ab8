// Golden request documents of every USPS Web Tools call.
#include <gtest/gtest.h>

#include "json/reader.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

// Feeds small JSON parameter sets to the USPS request builders and compares the compact XML they
// give with text written out in full, so a changed element order, an extra element or another
// number format fails a test. P decodes the parameters, the Golden tables pair them with
// documents, and At makes the clock value for the SCAN request. The rate and SCAN builders take
// their date from the caller, which keeps the expected text fixed.
shipping::Params P(const char* json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  // The message is evaluated only when the expectation fails, so *err is not touched after a good
  // decode. The failure is not fatal: p is still returned and the test runs on.
  EXPECT_FALSE(err) << *err;
  return p;
}

// One row of a table test. The name goes into the failure message, and document must match as a
// whole, empty elements included.
struct Golden {
  const char* name;
  const char* params;
  const char* document;
};

// The first row shows that an insured value belongs to its own package: 50 on package 1 adds
// SpecialService 100, and package 2 has no SpecialServices at all. FirstClassMailType is likewise
// left out where it was not given.
TEST(RateV4Request, GoldenDocuments) {
  // Weights stay whole in Pounds with Ounces at 0, so 2.5 is not split into 2 and 8. Large values
  // take exponent form: 1000000 becomes 1e+06.
  const Golden cases[] = {
      {"two packages, insurance on the first only",
       R"({"username":"u1","ship_code":"90210","to_code":"10017","packaging_type":"VARIABLE",
           "packages":[{"weight":2.5,"length":10,"width":6,"height":4,"insured_value":50,"first_class_mail_type":"PARCEL"},
                       {"weight":1000000,"length":1,"width":2,"height":3}]})",
       R"(<RateV4Request USERID="u1"><Revision>2</Revision>)"
       R"(<Package ID="1"><Service>ALL</Service><FirstClassMailType>PARCEL</FirstClassMailType>)"
       R"(<ZipOrigination>90210</ZipOrigination><ZipDestination>10017</ZipDestination><Pounds>2.5</Pounds>)"
       R"(<Ounces>0</Ounces><Container>VARIABLE</Container><Size>Regular</Size><Width>6</Width><Length>10</Length>)"
       R"(<Height>4</Height><SpecialServices><SpecialService>100</SpecialService></SpecialServices>)"
       R"(<Machinable>false</Machinable><ReturnServiceInfo>true</ReturnServiceInfo><ShipDate>2024-03-05</ShipDate></Package>)"
       R"(<Package ID="2"><Service>ALL</Service><ZipOrigination>90210</ZipOrigination><ZipDestination>10017</ZipDestination>)"
       R"(<Pounds>1e+06</Pounds><Ounces>0</Ounces><Container>VARIABLE</Container><Size>Regular</Size><Width>2</Width>)"
       R"(<Length>1</Length><Height>3</Height><Machinable>false</Machinable><ReturnServiceInfo>true</ReturnServiceInfo>)"
       R"(<ShipDate>2024-03-05</ShipDate></Package></RateV4Request>)"},
      {"no packages: the request-level values, no user id, negotiated rates win over the service",
       R"({"service":"PRIORITY","negotiated_rates":true,"weight":0.25,"length":7,"width":0,"height":2})",
       R"(<RateV4Request USERID="CHANGEME"><Revision>2</Revision><Package ID="1"><Service>ONLINE</Service>)"
       R"(<ZipOrigination></ZipOrigination><ZipDestination></ZipDestination><Pounds>0.25</Pounds><Ounces>0</Ounces>)"
       R"(<Container></Container><Size>Regular</Size><Width>0</Width><Length>7</Length><Height>2</Height>)"
       R"(<Machinable>false</Machinable><ReturnServiceInfo>true</ReturnServiceInfo><ShipDate>2024-03-05</ShipDate>)"
       R"(</Package></RateV4Request>)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildRateV4Request(P(c.params), "2024-03-05").ToXML().Compact(), c.document) << c.name;
  // Without negotiated rates the requested service is kept. The second row above has the same
  // PRIORITY with negotiated_rates and gets ONLINE; the first row names no service and gets ALL.
  EXPECT_EQ(DomesticService(P(R"({"service":"PRIORITY"})")), "PRIORITY");
}

// A missing country counts as domestic. The comparison is case sensitive, so "us" takes the
// international path.
TEST(RateV4Request, DestinationChoosesTheAPI) {
  EXPECT_TRUE(IsDomestic(P(R"({})")));
  EXPECT_TRUE(IsDomestic(P(R"({"to_country":"US"})")));
  EXPECT_FALSE(IsDomestic(P(R"({"to_country":"us"})")));
  EXPECT_FALSE(IsDomestic(P(R"({"to_country":"CA"})")));
}

// The default size of 5 applies only when the package is built from the request-level values. A
// listed package keeps its zeros: width 3 with length and height 0 goes out as 3, 0 and 0. The
// weight 0.00005 is written as 5e-05.
TEST(IntlRateV2Request, GoldenDocuments) {
  const Golden cases[] = {
      {"no packages and no dimensions: one package of 5 x 5 x 5",
       R"({"username":"u2","to_country":"CA","ship_code":"90210","weight":3})",
       R"(<IntlRateV2Request USERID="u2"><Revision>2</Revision><Package ID="1"><Pounds>3</Pounds><Ounces>0</Ounces>)"
       R"(<Machinable>false</Machinable><MailType>Package</MailType><GXG><POBoxFlag>N</POBoxFlag><GiftFlag>N</GiftFlag></GXG>)"
       R"(<ValueOfContents></ValueOfContents><Country>Canada</Country><Container>rectangular</Container><Size>Regular</Size>)"
       R"(<Width>5</Width><Length>5</Length><Height>5</Height><Girth>0</Girth><OriginZip>90210</OriginZip></Package>)"
       R"(</IntlRateV2Request>)"},
      {"a code without a row in the country table is sent as it is; package dimensions unchanged",
       R"({"to_country":"gb","packages":[{"weight":0.00005,"length":0,"width":3,"height":0}]})",
       R"(<IntlRateV2Request USERID="CHANGEME"><Revision>2</Revision><Package ID="1"><Pounds>5e-05</Pounds><Ounces>0</Ounces>)"
       R"(<Machinable>false</Machinable><MailType>Package</MailType><GXG><POBoxFlag>N</POBoxFlag><GiftFlag>N</GiftFlag></GXG>)"
       R"(<ValueOfContents></ValueOfContents><Country>gb</Country><Container>rectangular</Container><Size>Regular</Size>)"
       R"(<Width>3</Width><Length>0</Length><Height>0</Height><Girth>0</Girth><OriginZip></OriginZip></Package>)"
       R"(</IntlRateV2Request>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildIntlRateV2Request(P(c.params)).ToXML().Compact(), c.document) << c.name;
}

// The markup characters in the firm name must come out escaped, or the document would not parse.
// The country given here appears nowhere in the result.
TEST(AddressValidateRequest, GoldenDocument) {
  auto p = P(R"({"username":"u3","to_name":"Tom & Jerry <Ltd>","to_addr1":"Suite 5","to_addr2":"405 E 42nd St",
                 "to_city":"New York","to_state":"NY","to_code":"10017","to_country":"ignored"})");
  EXPECT_EQ(BuildAddressValidateRequest(p).ToXML().Compact(),
            R"(<AddressValidateRequest USERID="u3"><Address><FirmName>Tom &amp; Jerry &lt;Ltd&gt;</FirmName>)"
            R"(<Address1>Suite 5</Address1><Address2>405 E 42nd St</Address2><City>New York</City><State>NY</State>)"
            R"(<Zip5>10017</Zip5><Zip4></Zip4></Address></AddressValidateRequest>)");
  // Missing values still give their elements, empty, and a missing user id becomes CHANGEME.
  EXPECT_EQ(BuildAddressValidateRequest(P("{}")).ToXML().Compact(),
            R"(<AddressValidateRequest USERID="CHANGEME"><Address><FirmName></FirmName><Address1></Address1>)"
            R"(<Address2></Address2><City></City><State></State><Zip5></Zip5><Zip4></Zip4></Address>)"
            R"(</AddressValidateRequest>)");
}

// The tracking number is written into an attribute, so its double quote has to become &#34; or it
// would end the value early. The space inside it is kept.
TEST(TrackFieldRequest, GoldenDocument) {
  EXPECT_EQ(BuildTrackFieldRequest(P(R"({"username":"u4","tracking_number":"9400 1000\"x"})")).ToXML().Compact(),
            R"(<TrackFieldRequest USERID="u4"><Revision>1</Revision><ClientIp>127.0.0.1</ClientIp>)"
            R"(<SourceId>Zolverastone</SourceId><TrackID ID="9400 1000&#34;x"></TrackID></TrackFieldRequest>)");
}

// The same parameters go through four builders. Only the Express Mail one uses the pickup date,
// passed on as it was typed, and only that one spells its elements OriginZIP and DestinationZIP in
// capitals.
TEST(ServiceStandardRequests, GoldenDocuments) {
  auto p = P(R"({"ship_code":"90210","to_code":"10017","pickup_date":"05-Mar-2024"})");
  EXPECT_EQ(BuildStandardBRequest(p).ToXML().Compact(),
            R"(<StandardBRequest USERID="CHANGEME"><OriginZip>90210</OriginZip><DestinationZip>10017</DestinationZip>)"
            R"(</StandardBRequest>)");
  EXPECT_EQ(BuildPriorityMailRequest(p).ToXML().Compact(),
            R"(<PriorityMailRequest USERID="CHANGEME"><OriginZip>90210</OriginZip><DestinationZip>10017</DestinationZip>)"
            R"(</PriorityMailRequest>)");
  EXPECT_EQ(BuildFirstClassMailRequest(p).ToXML().Compact(),
            R"(<FirstClassMailRequest USERID="CHANGEME"><OriginZip>90210</OriginZip>)"
            R"(<DestinationZip>10017</DestinationZip></FirstClassMailRequest>)");
  EXPECT_EQ(BuildExpressMailCommitmentRequest(p).ToXML().Compact(),
            R"(<ExpressMailCommitmentRequest USERID="CHANGEME"><OriginZIP>90210</OriginZIP>)"
            R"(<DestinationZIP>10017</DestinationZIP><Date>05-Mar-2024</Date></ExpressMailCommitmentRequest>)");
  EXPECT_EQ(BuildExpressMailCommitmentRequest(P(R"({"username":"u5"})")).ToXML().Compact(),
            R"(<ExpressMailCommitmentRequest USERID="u5"><OriginZIP></OriginZIP><DestinationZIP></DestinationZIP>)"
            R"(<Date></Date></ExpressMailCommitmentRequest>)");
}

// Builds a moment from UTC seconds since 1970 and an explicit offset, so the result does not
// depend on the time zone of the machine running the tests.
helpers::ZonedTime At(int64_t utc_seconds, int64_t offset_seconds) {
  helpers::ZonedTime t;
  t.time = std::chrono::system_clock::time_point(std::chrono::seconds(utc_seconds));
  t.offset = std::chrono::seconds(offset_seconds);
  return t;
}

// The two address lines change places: ship_addr2 goes out as FromAddress1 and ship_addr1 as
// FromAddress2. In the second case 00:30 UTC on 5 March, seen at UTC-1, is 23:30 on 4 March, hence
// 20240304 and 233000.
TEST(SCANRequest, GoldenDocuments) {
  auto p = P(R"({"username":"u6","shipper":"ACME","ship_addr1":"1 Main St","ship_addr2":"Dock 4","ship_city":"Durham",
                 "ship_state":"NC","ship_code":"27703","ship_code_extended":"1234",
                 "shipment_ids":["9400100000000000000001","9400100000000000000002","9400100000000000000003"]})");
  // 2024-03-05 14:07:09 UTC, seen at UTC-5: 09:07:09 local, one digit hours written with a zero.
  EXPECT_EQ(BuildSCANRequest(p, At(1709647629, -5 * 3600)).ToXML().Compact(),
            R"(<SCANRequest USERID="u6"><Option><Form>5630</Form></Option><FromName>ACME</FromName><FromFirm></FromFirm>)"
            R"(<FromAddress1>Dock 4</FromAddress1><FromAddress2>1 Main St</FromAddress2><FromCity>Durham</FromCity>)"
            R"(<FromState>NC</FromState><FromZip5>27703</FromZip5><FromZip4>1234</FromZip4><Shipment>)"
            R"(<PackageDetail><PkgBarcode>9400100000000000000001</PkgBarcode></PackageDetail>)"
            R"(<PackageDetail><PkgBarcode>9400100000000000000002</PkgBarcode></PackageDetail>)"
            R"(<PackageDetail><PkgBarcode>9400100000000000000003</PkgBarcode></PackageDetail></Shipment>)"
            R"(<MailDate>20240305</MailDate><MailTime>090709</MailTime><EntryFacility></EntryFacility>)"
            R"(<ImageType>PDF</ImageType><CustomerRefNo></CustomerRefNo></SCANRequest>)");
  // No user id stays empty; no ids give an empty Shipment; the local day, not the UTC one.
  EXPECT_EQ(BuildSCANRequest(P("{}"), At(1709596800 + 1800, -3600)).ToXML().Compact(),
            R"(<SCANRequest USERID=""><Option><Form>5630</Form></Option><FromName></FromName><FromFirm></FromFirm>)"
            R"(<FromAddress1></FromAddress1><FromAddress2></FromAddress2><FromCity></FromCity><FromState></FromState>)"
            R"(<FromZip5></FromZip5><FromZip4></FromZip4><Shipment></Shipment><MailDate>20240304</MailDate>)"
            R"(<MailTime>233000</MailTime><EntryFacility></EntryFacility><ImageType>PDF</ImageType>)"
            R"(<CustomerRefNo></CustomerRefNo></SCANRequest>)");
}

}  // namespace
}  // namespace zv::usps
