// The Canada Post request documents as written, the addresses and the
// rule that decides which links may be fetched with the account's
// credentials.
#include <gtest/gtest.h>

#include <string>

#include "canada/canadapost.h"

namespace zv::canada {
namespace {

// The valid starting point for the rate tests: a parcel to the United States with all measures and
// an insured value. The edge cases change one thing in it, so editing a value here also affects
// the expected texts below.
shipping::Params RateParams() {
  shipping::Params p;
  p.AccountNumber = "1234567";
  p.ShipCode = "K1A0B1";
  p.ToCode = "90210";
  p.ToCountry = "US";
  shipping::Package pkg;
  // Weight and measures are set on the package, which the rate request reads; ShipmentParams sets
  // them on the request itself.
  pkg.Weight = 2.5;
  pkg.Length = 10;
  pkg.Width = 5;
  pkg.Height = 3;
  // An amount above 0 is what brings the COV option into the document.
  pkg.InsuredValue = 150.5;
  p.Packages = {pkg};
  return p;
}

// Pins the whole document, so a change in the order of elements or the indentation fails even if
// the XML would mean the same. Height stands between length and width although the parameters list
// it last.
TEST(CanadaRateRequest, Golden) {
  const std::string expected =
      "  <mailing-scenario xmlns=\"http://www.canadapost.ca/ws/ship/rate-v3\">\n"
      "      <customer-number>1234567</customer-number>\n"
      "      <parcel-characteristics>\n"
      "          <weight>2.5</weight>\n"
      "          <dimensions>\n"
      "              <length>10</length>\n"
      "              <height>3</height>\n"
      "              <width>5</width>\n"
      "          </dimensions>\n"
      "      </parcel-characteristics>\n"
      "      <options>\n"
      "          <option>\n"
      "              <option-code>COV</option-code>\n"
      "              <option-amount>150.5</option-amount>\n"
      "          </option>\n"
      "      </options>\n"
      "      <destination>\n"
      "          <united-states>\n"
      "              <zip-code>90210</zip-code>\n"
      "          </united-states>\n"
      "      </destination>\n"
      "      <origin-postal-code>K1A0B1</origin-postal-code>\n"
      "  </mailing-scenario>";
  // An exact match also shows that there is no XML declaration in front and no line break at the
  // end.
  EXPECT_EQ(RenderDocument(BuildMailingScenario(RateParams())), expected);
}

// Each row starts from RateParams, changes it and names pieces that must or must not occur. Only
// the exact codes US and CA give a destination body; any other spelling or country leaves the
// element empty but present. A length of 0 drops the whole dimensions block, while a height of 0
// drops just its own element.
TEST(CanadaRateRequest, EdgeCases) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and depend on
    // their argument alone.
    void (*change)(shipping::Params&);
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"domestic destination", [](shipping::Params& p) { p.ToCountry = "CA"; p.ToCode = "H2X1Y4"; },
       {"<domestic>\n              <postal-code>H2X1Y4</postal-code>"}, {"united-states"}},
      {"lower-case us is no country", [](shipping::Params& p) { p.ToCountry = "us"; },
       {"<destination></destination>"}, {"united-states", "domestic"}},
      {"lower-case ca is no country", [](shipping::Params& p) { p.ToCountry = "ca"; },
       {"<destination></destination>"}, {"domestic"}},
      {"another country", [](shipping::Params& p) { p.ToCountry = "GB"; }, {"<destination></destination>"}, {}},
      {"length 0 sends no dimensions", [](shipping::Params& p) { p.Packages[0].Length = 0; }, {},
       {"<dimensions>", "<height>", "<width>"}},
      {"height 0 is left out of dimensions", [](shipping::Params& p) { p.Packages[0].Height = 0; },
       {"<length>10</length>\n              <width>5</width>"}, {"<height>"}},
      {"no insured value, no options", [](shipping::Params& p) { p.Packages[0].InsuredValue = 0; }, {},
       {"<options>", "COV"}},
      {"negative insured value, no options", [](shipping::Params& p) { p.Packages[0].InsuredValue = -4; }, {},
       {"<options>"}},
      {"packages after the first have no effect",
       [](shipping::Params& p) {
         // The numbers 99 and 77 occur nowhere in the starting document, so finding either one
         // proves that the second package was used.
         shipping::Package other;
         other.Weight = 99;
         other.Length = 77;
         p.Packages.push_back(other);
       },
       {"<weight>2.5</weight>"}, {"99", "77"}},
      {"empty account and origin are empty elements",
       [](shipping::Params& p) { p.AccountNumber.clear(); p.ShipCode.clear(); },
       {"<customer-number></customer-number>", "<origin-postal-code></origin-postal-code>"}, {}},
      {"text is escaped", [](shipping::Params& p) { p.AccountNumber = "a<b&c"; },
       {"<customer-number>a&lt;b&amp;c</customer-number>"}, {}},
      {"weight in exponent form", [](shipping::Params& p) { p.Packages[0].Weight = 0.00005; }, {"<weight>5e-05</weight>"},
       {}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps one row's change from reaching the next.
    shipping::Params p = RateParams();
    c.change(p);
    const std::string doc = RenderDocument(BuildMailingScenario(p));
    // Some pieces span several lines, and their line breaks and indentation must match too; this
    // is how a row shows that two elements are direct neighbours.
    for (const auto& s : c.present) EXPECT_NE(doc.find(s), std::string::npos) << c.name << ": " << s << "\n" << doc;
    for (const auto& s : c.absent) EXPECT_EQ(doc.find(s), std::string::npos) << c.name << ": " << s << "\n" << doc;
  }
}

// The starting point for the shipment tests. Weight and measures stand on the request and there is
// no package, so the builder has to take them from there. Customs is empty, which the first edge
// case relies on.
shipping::Params ShipmentParams() {
  shipping::Params p;
  // The account number is not part of the shipment document; it goes into the address, as
  // ShipmentURL shows in PathSegmentsAreEscaped.
  p.AccountNumber = "0001234567";
  p.Service = "DOM.EP";
  p.Shipper = "Acme";
  p.ShipPhone = "613-555-0100";
  p.ShipAddr1 = "1 Wellington St";
  p.ShipCity = "Ottawa";
  p.ShipState = "ON";
  p.ShipCode = "K1A0B1";
  p.ToName = "Jane Doe";
  p.ToAddr1 = "10 Main St";
  p.ToCity = "Seattle";
  p.ToState = "WA";
  p.ToCode = "98101";
  p.ToCountry = "US";
  p.ToPhone = "206-555-0100";
  p.Weight = 1.5;
  p.Length = 20;
  p.Width = 10;
  p.Height = 5;
  return p;
}

// A single customs line brings in two separate blocks: the option RASE ahead of the parcel, and
// the customs section at the end with its currency and reason. The test gives no reason for
// export, so this also pins the default SOG.
TEST(CanadaShipmentRequest, GoldenWithCustoms) {
  shipping::Params p = ShipmentParams();
  shipping::CustomsLine line;
  line.CustomsDescription = "Books";
  line.CustomsQuantity = 2;
  line.CustomsWeight = 0.5;
  line.CustomsLineAmount = 12.25;
  p.Customs = {line};
  const std::string expected =
      "  <non-contract-shipment xmlns=\"http://www.canadapost.ca/ws/ncshipment\">\n"
      "      <delivery-spec>\n"
      "          <service-code>DOM.EP</service-code>\n"
      "          <sender>\n"
      "              <company>Acme</company>\n"
      "              <contact-phone>613-555-0100</contact-phone>\n"
      "              <address-details>\n"
      "                  <address-line-1>1 Wellington St</address-line-1>\n"
      "                  <city>Ottawa</city>\n"
      "                  <prov-state>ON</prov-state>\n"
      "                  <postal-zip-code>K1A0B1</postal-zip-code>\n"
      "              </address-details>\n"
      "          </sender>\n"
      "          <destination>\n"
      "              <name>Jane Doe</name>\n"
      "              <address-details>\n"
      "                  <address-line-1>10 Main St</address-line-1>\n"
      "                  <city>Seattle</city>\n"
      "                  <prov-state>WA</prov-state>\n"
      "                  <postal-zip-code>98101</postal-zip-code>\n"
      "                  <country-code>US</country-code>\n"
      "              </address-details>\n"
      "              <client-voice-number>206-555-0100</client-voice-number>\n"
      "          </destination>\n"
      "          <options>\n"
      "              <option>\n"
      "                  <option-code>RASE</option-code>\n"
      "              </option>\n"
      "          </options>\n"
      "          <parcel-characteristics>\n"
      "              <weight>1.5</weight>\n"
      "              <dimensions>\n"
      "                  <length>20</length>\n"
      "                  <height>5</height>\n"
      "                  <width>10</width>\n"
      "              </dimensions>\n"
      "          </parcel-characteristics>\n"
      "          <preferences>\n"
      "              <show-packing-instructions>true</show-packing-instructions>\n"
      "          </preferences>\n"
      "          <customs>\n"
      "              <currency>CAD</currency>\n"
      "              <reason-for-export>SOG</reason-for-export>\n"
      "              <sku-list>\n"
      "                  <item>\n"
      "                      <customs-number-of-units>2</customs-number-of-units>\n"
      "                      <customs-description>Books</customs-description>\n"
      "                      <unit-weight>0.5</unit-weight>\n"
      "                      <customs-value-per-unit>12.25</customs-value-per-unit>\n"
      "                  </item>\n"
      "              </sku-list>\n"
      "          </customs>\n"
      "      </delivery-spec>\n"
      "  </non-contract-shipment>";
  // The golden text also pins where the phones go: the sender's directly after the company, the
  // recipient's after the address details.
  EXPECT_EQ(RenderDocument(BuildNonContractShipment(p)), expected);
}

// Works like the table of the rate request, but zero and empty values follow other rules here.
// With all measures 0 the dimensions element stays and is empty, where the rate request drops it.
// Empty sender name and phone are written as empty elements, while the same fields of the
// destination are left out.
TEST(CanadaShipmentRequest, EdgeCases) {
  struct Case {
    const char* name;
    void (*change)(shipping::Params&);
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"no customs lines: neither options nor customs", [](shipping::Params&) {},
       {"<show-packing-instructions>true</show-packing-instructions>"}, {"<options>", "<customs>", "RASE"}},
      {"reason for export given",
       [](shipping::Params& p) {
         // A line with default values still counts as a line: it yields an empty item and with it
         // the customs section.
         p.Customs = {shipping::CustomsLine{}};
         p.ReasonForExport = "GIF";
       },
       {"<reason-for-export>GIF</reason-for-export>", "<sku-list>\n                  <item></item>"}, {"SOG"}},
      {"first package replaces the request's own values",
       [](shipping::Params& p) {
         // The zeros in the first package matter: they overwrite the request's 20 and 10, so
         // length and width vanish instead of keeping their old values. Height becomes 7, weight
         // goes from 1.5 to 3, and the second package with its 50 is ignored.
         shipping::Package a, b;
         a.Weight = 3;
         a.Length = 0;
         a.Width = 0;
         a.Height = 7;
         b.Weight = 50;
         p.Packages = {a, b};
         // The case has to take this step itself, before the document is built, for the package's
         // values to reach the request's own fields.
         ApplyFirstPackage(p);
       },
       {"<weight>3</weight>", "<dimensions>\n                  <height>7</height>\n              </dimensions>"},
       {"<length>", "<width>", "<weight>1.5", "<weight>50"}},
      {"all dimensions 0 give an empty dimensions element",
       [](shipping::Params& p) { p.Length = p.Width = p.Height = 0; }, {"<dimensions></dimensions>"}, {}},
      {"empty sender fields are still written",
       [](shipping::Params& p) { p.Shipper.clear(); p.ShipPhone.clear(); p.ShipAddr1 = p.ShipCity = p.ShipState = p.ShipCode = ""; },
       {"<company></company>", "<contact-phone></contact-phone>", "<address-details></address-details>"}, {}},
      {"empty name and phone of the destination are left out",
       [](shipping::Params& p) { p.ToName.clear(); p.ToPhone.clear(); }, {}, {"<name>", "<client-voice-number>"}},
  };
  for (const Case& c : cases) {
    // Copied anew for each row, since the rows overwrite and clear fields.
    shipping::Params p = ShipmentParams();
    c.change(p);
    const std::string doc = RenderDocument(BuildNonContractShipment(p));
    for (const auto& s : c.present) EXPECT_NE(doc.find(s), std::string::npos) << c.name << ": " << s << "\n" << doc;
    for (const auto& s : c.absent) EXPECT_EQ(doc.find(s), std::string::npos) << c.name << ": " << s << "\n" << doc;
  }
}

// Values from the request become single path segments. Without escaping, a slash in a tracking
// number would add a segment and a question mark would start the query.
TEST(CanadaAddresses, PathSegmentsAreEscaped) {
  EXPECT_EQ(EscapePathSegment("1371134583769923"), "1371134583769923");
  // Slash, question mark, hash and blank are encoded, while dots stay: "/../" turns into
  // "%2F..%2F", which is no longer a step up in the path.
  EXPECT_EQ(EscapePathSegment("a/../b?c#d e"), "a%2F..%2Fb%3Fc%23d%20e");
  shipping::Params p;
  p.TrackingNumber = "12/34";
  // Compares the end of the address and leaves the host in front of it open.
  EXPECT_TRUE(TrackingURL(p).ends_with("/vis/track/pin/12%2F34/detail")) << TrackingURL(p);
  // The leading zeros have to survive, so the account number must be handled as text and not as a
  // number.
  p.AccountNumber = "00012 ?";
  EXPECT_TRUE(ShipmentURL(p).ends_with("/rs/00012%20%3F/ncshipment")) << ShipmentURL(p);
}

// Fetching a link sends the account's credentials along, so scheme, host and port must all agree
// with the base address. Letter case in scheme and host does not matter, and a written port 443
// equals the default one. A parent domain, a longer host that merely begins with the right name,
// and a host placed before an @ are refused, as are relative and empty links and those with a
// blank or a backslash.
TEST(CanadaLinks, OnlyTheCarriersHostOverHttpsIsFetched) {
  // The address the links are measured against; it has no port, so the default for https applies.
  const std::string base = "https://ct.soa-gw.canadapost.ca";
  struct Case {
    const char* href;
    bool allowed;
  };
  const Case cases[] = {
      {"https://ct.soa-gw.canadapost.ca/ers/artifact/c70da5ed5a0d2c32/20238/0", true},
      {"HTTPS://CT.soa-gw.canadapost.ca/rs/1/ncshipment/2/receipt", true},
      {"https://ct.soa-gw.canadapost.ca:443/rs/x", true},
      {"http://ct.soa-gw.canadapost.ca/rs/x", false},
      {"https://soa-gw.canadapost.ca/rs/x", false},
      {"https://ct.soa-gw.canadapost.ca.evil.example/rs/x", false},
      {"https://ct.soa-gw.canadapost.ca@evil.example/rs/x", false},
      {"https://ct.soa-gw.canadapost.ca:8443/rs/x", false},
      {"https://evil.example/?https://ct.soa-gw.canadapost.ca/", false},
      {"/rs/relative", false},
      {"", false},
      {"https://ct.soa-gw.canadapost.ca/a b", false},
      {"https://ct.soa-gw.canadapost.ca\\@evil.example/", false},
      {"file:///etc/passwd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCarrierLink(c.href, base), c.allowed) << c.href;
  // With a base over plain http, even an https link to the same host is refused.
  EXPECT_FALSE(IsCarrierLink("https://ct.soa-gw.canadapost.ca/x", "http://ct.soa-gw.canadapost.ca"));
}

}  // namespace
}  // namespace zv::canada
