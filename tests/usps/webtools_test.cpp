/*
 * Pins both directions of the USPS Web Tools exchange. On the way out, an API name picks an
 * endpoint, a Build function fills a request, Render turns it into a document plus a masked twin,
 * and FormBody encodes the document for posting. On the way back, ReadUSPSError reads the answer's
 * root element, and AddErrors and AddRefusals append what the carrier refused to a shared list
 * type. Endpoint addresses depend on environment variables, so the test that changes them works
 * through a ScopedEnv.
 */
#include <gtest/gtest.h>

#include "tests/mock/mock_carrier.h"
#include "transport/http.h"
#include "usps/usps.h"
#include "usps/webtools.h"

namespace zv::usps {
namespace {

// The second argument of EndpointFor selects the debug column. Names that share a beginning can go
// to different places: PriorityMail is on production but PriorityMailIntlCertify on secure, and
// eVS moves to staging only in debug while eVSPriorityMailIntlCertify is there in both modes.
// Matching by prefix would therefore break rows of this table.
TEST(WebTools, EveryAPIPostsToItsEndpoint) {
  struct Row {
    const char* api;
    Endpoint normal;
    Endpoint debug;
  };
  const Row rows[] = {
      {"Verify", Endpoint::kProduction, Endpoint::kProduction},
      {"RateV4", Endpoint::kProduction, Endpoint::kProduction},
      {"IntlRateV2", Endpoint::kProduction, Endpoint::kProduction},
      {"TrackV2", Endpoint::kProduction, Endpoint::kProduction},
      {"StandardB", Endpoint::kProduction, Endpoint::kProduction},
      {"PriorityMail", Endpoint::kProduction, Endpoint::kProduction},
      {"FirstClassMail", Endpoint::kProduction, Endpoint::kProduction},
      {"ExpressMailCommitment", Endpoint::kProduction, Endpoint::kProduction},
      {"DeliveryConfirmationV4", Endpoint::kSecure, Endpoint::kSecure},
      {"MerchandiseReturnV4", Endpoint::kSecure, Endpoint::kSecure},
      {"PriorityMailIntlCertify", Endpoint::kSecure, Endpoint::kSecure},
      {"ExpressMailIntlCertify", Endpoint::kSecure, Endpoint::kSecure},
      {"FirstClassMailIntlCertify", Endpoint::kSecure, Endpoint::kSecure},
      {"SCAN", Endpoint::kSecure, Endpoint::kStaging},
      {"eVS", Endpoint::kSecure, Endpoint::kStaging},
      {"eVSCancel", Endpoint::kSecure, Endpoint::kStaging},
      {"eVSPriorityMailIntlCertify", Endpoint::kStaging, Endpoint::kStaging},
      {"eVSExpressMailIntlCertify", Endpoint::kStaging, Endpoint::kStaging},
      {"eVSFirstClassMailIntlCertify", Endpoint::kStaging, Endpoint::kStaging},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(EndpointFor(r.api, false), r.normal) << r.api;
    EXPECT_EQ(EndpointFor(r.api, true), r.debug) << r.api;
  }
}

TEST(WebTools, EndpointsAreHttpsSettings) {
  // The three settings are cleared first so that values already set on the machine can't hide the
  // built-in defaults.
  mock::ScopedEnv env;
  env.Unset("ZV_USPS_HOST");
  env.Unset("ZV_USPS_TEST_HOST");
  env.Unset("ZV_USPS_SECURE_HOST");
  EXPECT_EQ(EndpointAddress(Endpoint::kProduction), "https://production.shippingapis.com/ShippingAPI.dll");
  EXPECT_EQ(EndpointAddress(Endpoint::kSecure), "https://secure.shippingapis.com/ShippingAPI.dll");
  EXPECT_EQ(EndpointAddress(Endpoint::kStaging), "https://stg-secure.shippingapis.com/ShippingAPI.dll");

  // One host setting moves both production endpoints; the test host moves staging.
  env.Set("ZV_USPS_HOST", "127.0.0.1:8443");
  env.Set("ZV_USPS_TEST_HOST", "https://stage.example:9443");
  EXPECT_EQ(EndpointAddress(Endpoint::kProduction), "https://127.0.0.1:8443/ShippingAPI.dll");
  EXPECT_EQ(EndpointAddress(Endpoint::kSecure), "https://127.0.0.1:8443/ShippingAPI.dll");
  EXPECT_EQ(EndpointAddress(Endpoint::kStaging), "https://stage.example:9443/ShippingAPI.dll");

  // The secure endpoint has a setting of its own; plain http only where a setting says so.
  env.Set("ZV_USPS_SECURE_HOST", "secure.example");
  env.Set("ZV_USPS_HOST", "http://plain.example");
  // With its own setting present, the secure endpoint no longer follows ZV_USPS_HOST, so the plain
  // http value set just before reaches production alone.
  EXPECT_EQ(EndpointAddress(Endpoint::kSecure), "https://secure.example/ShippingAPI.dll");
  EXPECT_EQ(EndpointAddress(Endpoint::kProduction), "http://plain.example/ShippingAPI.dll");
}

TEST(WebTools, BodyIsFormEncodedSoValuesCannotChangeTheRequest) {
  // This is the form variant of percent-encoding: a space becomes a plus, and only letters, digits
  // and * - . _ pass unchanged. The tilde is therefore escaped below, unlike in ordinary URL
  // encoding.
  EXPECT_EQ(FormEncode("az AZ 09*-._"), "az+AZ+09*-._");
  EXPECT_EQ(FormEncode("&=+%~/<\">"), "%26%3D%2B%25%7E%2F%3C%22%3E");
  // Encoding works byte by byte, so one two-byte UTF-8 letter gives two escapes, with uppercase
  // hex digits.
  EXPECT_EQ(FormEncode("\xC3\xA9\n"), "%C3%A9%0A");
  // The ampersand of an XML entity is escaped again, so &amp; travels as %26amp%3B and is still an
  // entity once the form is decoded.
  EXPECT_EQ(FormBody("Verify", "<A B=\"1\">x&amp;y</A>"), "API=Verify&XML=%3CA+B%3D%221%22%3Ex%26amp%3By%3C%2FA%3E");

  // A caller's "&API=..." stays inside the XML value.
  shipping::Params p;
  p.ToName = "Tom & Jerry&API=TrackV2&XML=<x/>";
  auto wire = Render("Verify", BuildAddressValidateRequest(p));
  std::string body = FormBody(wire.API, wire.Document);
  // The real API field opens the body without an ampersand, so a hit for "&API=" could only come
  // from the caller's text.
  EXPECT_EQ(body.find("&API="), std::string::npos);
  EXPECT_EQ(body.rfind("&XML="), body.find("&XML="));
  // XML escaping comes first and form encoding second. The firm name must already be harmless
  // markup inside the document before the body is built.
  EXPECT_NE(wire.Document.find("<FirmName>Tom &amp; Jerry&amp;API=TrackV2&amp;XML=&lt;x/&gt;</FirmName>"),
            std::string::npos);
}

TEST(WebTools, UserIdIsMaskedInTheRecordedCopyOnly) {
  shipping::Params p;
  p.Username = "ME&\"YOU\"";
  p.TrackingNumber = "9400";
  auto wire = Render("TrackV2", BuildTrackFieldRequest(p));
  // Calling rfind with position 0 tests whether the text starts with the prefix, so the user id
  // must sit on the root element. Quotes are written as &#34; to stay inside the attribute.
  EXPECT_EQ(wire.Document.rfind("<TrackFieldRequest USERID=\"ME&amp;&#34;YOU&#34;\">", 0), 0u) << wire.Document;
  EXPECT_EQ(wire.MaskedDocument.rfind("<TrackFieldRequest USERID=\"****\">", 0), 0u) << wire.MaskedDocument;
  // Everything else is the same text.
  EXPECT_EQ(wire.Document.substr(wire.Document.find('>')), wire.MaskedDocument.substr(wire.MaskedDocument.find('>')));

  // An empty user id (SCAN) stays empty in both.
  scan::SCANRequest s;
  auto scan_wire = Render("SCAN", s);
  EXPECT_EQ(scan_wire.Document.rfind("<SCANRequest USERID=\"\">", 0), 0u);
  // An empty id is not replaced by stars, so the two copies are identical here.
  EXPECT_EQ(scan_wire.MaskedDocument, scan_wire.Document);

  // Without a Username the request still carries an id, this placeholder, rather than an empty
  // one.
  EXPECT_EQ(UserID(shipping::Params{}), "CHANGEME");
}

TEST(WebTools, CarrierErrorIsReadFromTheDocumentElement) {
  struct Row {
    const char* body;
    // True when the body could be read as XML, not when the carrier reported success. A readable
    // answer without an error gives an empty Number.
    bool ok;
    const char* number;
    const char* description;
  };
  // Number and Description count only as direct children of the root, whatever its name: the error
  // nested in a RateV4 package yields empty texts, while AnyRoot yields 7. Spaces around a
  // description are kept. HTML pages are refused in either letter case.
  const Row rows[] = {
      {"<Error><Number>80040B1A</Number><Description>Authorization failure.</Description><Source>x</Source></Error>",
       true, "80040B1A", "Authorization failure."},
      {"<?xml version=\"1.0\"?>\n<RateV4Response><Package ID=\"1\"><Error><Number>1</Number></Error></Package>"
       "</RateV4Response>",
       true, "", ""},
      {"<AnyRoot><Number>7</Number><Description> d </Description></AnyRoot>", true, "7", " d "},
      {"", false, "", ""},
      {"<Error><Number>1</Num", false, "", ""},
      {"not xml at all", false, "", ""},
      {"<!DOCTYPE html>\n<html><head><title>502</title></head><body>Bad gateway</body></html>", false, "", ""},
      {"<HTML><BODY>Error</BODY></HTML>", false, "", ""},
  };
  for (const auto& r : rows) {
    std::string why;
    auto e = ReadUSPSError(r.body, &why);
    ASSERT_EQ(e.has_value(), r.ok) << r.body;
    if (e) {
      EXPECT_EQ(e->Number, r.number);
      EXPECT_EQ(e->Description, r.description);
    } else {
      // An unreadable body must leave a reason in the out parameter, since the caller has no other
      // explanation to show.
      EXPECT_FALSE(why.empty()) << r.body;
    }
  }
}

TEST(WebTools, AddErrorsAppendsOneTypedEntryForANumberedError) {
  shipping::List<shipping::Error> errors;
  AddErrors("<eVSResponse><BarcodeNumber>420</BarcodeNumber></eVSResponse>", errors);
  AddErrors("not xml", errors);
  AddErrors("", errors);
  AddErrors("<Error><Number></Number><Description>no number</Description></Error>", errors);
  // Four calls have added nothing so far: no error, text that can't be parsed, an empty body, and
  // an error whose Number is empty. A description alone does not make an entry.
  EXPECT_FALSE(errors.present());
  AddErrors("<Error><Number>-2147219080</Number><Description>Bad ZIP</Description></Error>", errors);
  // A fatal check, because the lines below index the first entry.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Code, "-2147219080");
  EXPECT_EQ(errors[0].Description, "Bad ZIP");
  EXPECT_EQ(errors[0].Type, "Error");
}

// The refusals in an answer to a booking or cancellation: a 5xx status
// leaves open whether the carrier acted, said once, after the last refusal.
TEST(WebTools, RefusalsWithA5xxStatusSayTheCarrierMayHaveActed) {
  const std::string document = "<Error><Number>-1</Number><Description>Bad ZIP</Description></Error>";
  const std::string nested =
      "<eVSResponse><Error><Number>-2</Number><Description>first</Description></Error><Error><Number>-3</Number>"
      "<Description>second</Description></Error></eVSResponse>";
  // Made a std::string so that the rows can append it to a literal.
  const std::string acted(transport::kMayHaveActed);
  struct Row {
    std::string body;
    int64_t status;
    std::vector<std::string> descriptions;
  } rows[] = {
      {document, 200, {"Bad ZIP"}},
      {document, 400, {"Bad ZIP"}},
      {document, 503, {"Bad ZIP" + acted}},
      {nested, 500, {"first", "second" + acted}},
      {nested, 404, {"first", "second"}},
      {"<eVSResponse><BarcodeNumber>1</BarcodeNumber></eVSResponse>", 502, {}},
  };
  // For the nested body, status 500 gives "first" unchanged and "second" with the suffix, while
  // 404 leaves both plain. A 502 answer without any refusal adds no entry, so the suffix never
  // stands alone.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.body + " " + std::to_string(r.status));
    shipping::List<shipping::Error> errors;
    AddRefusals(r.body, r.status, errors);
    std::vector<std::string> got;
    for (const auto& e : errors) {
      got.push_back(e.Description);
      EXPECT_EQ(e.Type, "Error");
    }
    EXPECT_EQ(got, r.descriptions);
  }
}

}  // namespace
}  // namespace zv::usps
