/*
 * Checks how a carrier's default URL is redirected by environment variables, how query values are
 * masked, and how an exchange is turned into a transaction record. The URL and masking tests are
 * tables, each row giving the input and the exact text wanted. One test also sends a real request
 * to the mock through a redirected URL, tying the mapping to the HTTP exchange. The environment is
 * shared by the whole process, so tests change it only through scoped objects that put the earlier
 * values back.
 */
#include <gtest/gtest.h>

#include <string>

#include "shipping/env.h"
#include "tests/mock/mock_carrier.h"
#include "transport/http.h"
#include "transport/mask.h"

namespace zv::transport {
namespace {

TEST(EndpointURL, HostSettingsReplaceSchemeHostAndPort) {
  struct Case {
    const char* name;
    std::string carrier;
    bool test;
    std::string var, value;  // variable set for the case ("" = none)
    std::string default_url;
    std::string want;
  } cases[] = {
      {"no setting keeps the default", "ups", false, "", "", "https://onlinetools.ups.com/webservices/Ship",
       "https://onlinetools.ups.com/webservices/Ship"},
      {"production host with scheme", "ups", false, "ZV_UPS_HOST", "https://127.0.0.1:8443",
       "https://onlinetools.ups.com/webservices/Ship", "https://127.0.0.1:8443/webservices/Ship"},
      {"test host", "ups", true, "ZV_UPS_TEST_HOST", "https://127.0.0.1:9443",
       "https://wwwcie.ups.com/webservices/Ship", "https://127.0.0.1:9443/webservices/Ship"},
      {"production setting unused in test", "ups", true, "ZV_UPS_HOST", "https://127.0.0.1:8443",
       "https://wwwcie.ups.com/webservices/Ship", "https://wwwcie.ups.com/webservices/Ship"},
      {"test setting unused in production", "ups", false, "ZV_UPS_TEST_HOST", "https://127.0.0.1:8443",
       "https://onlinetools.ups.com/webservices/Ship", "https://onlinetools.ups.com/webservices/Ship"},
      {"bare host keeps https", "fedex", false, "ZV_FEDEX_HOST", "127.0.0.1:8443",
       "https://ws.fedex.com:443/web-services", "https://127.0.0.1:8443/web-services"},
      {"bare host keeps http", "usps", false, "ZV_USPS_HOST", "127.0.0.1:8080",
       "http://production.shippingapis.com/ShippingAPI.dll?API=Verify&XML=",
       "http://127.0.0.1:8080/ShippingAPI.dll?API=Verify&XML="},
      {"scheme may change", "usps", false, "ZV_USPS_HOST", "https://127.0.0.1:8443",
       "http://production.shippingapis.com/ShippingAPI.dll", "https://127.0.0.1:8443/ShippingAPI.dll"},
      {"dash becomes underscore, upper-cased", "dhl-globalmail", true, "ZV_DHL_GLOBALMAIL_TEST_HOST",
       "http://localhost:7000", "https://api-sandbox.dhlecs.com/auth/v4/accesstoken",
       "http://localhost:7000/auth/v4/accesstoken"},
      {"mixed-case carrier name", "RoyalMail", false, "ZV_ROYALMAIL_HOST", "127.0.0.1:1",
       "https://api.royalmail.com/shipping/v2", "https://127.0.0.1:1/shipping/v2"},
      {"trailing slash of the setting dropped", "gso", false, "ZV_GSO_HOST", "https://127.0.0.1:5/",
       "https://wsa.gso.com/gsoshipws1.0/gsoshipws.asmx", "https://127.0.0.1:5/gsoshipws1.0/gsoshipws.asmx"},
      {"path of the setting is a prefix", "canada", false, "ZV_CANADA_HOST", "https://127.0.0.1:5/cp",
       "https://soa-gw.canadapost.ca/rs/ship/price", "https://127.0.0.1:5/cp/rs/ship/price"},
      {"default without a path", "ontrac", false, "ZV_ONTRAC_HOST", "127.0.0.1:5", "https://www.shipontrac.net",
       "https://127.0.0.1:5"},
      {"default with a query only", "dicom", false, "ZV_DICOM_HOST", "127.0.0.1:5", "https://dicom.example?x=1",
       "https://127.0.0.1:5?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mock::ScopedEnv env;
    // Clears what the surrounding shell may have set, since some rows expect a variable to have no
    // influence. A row that relies on another variable being absent needs that name in this list.
    for (const char* v : {"ZV_UPS_HOST", "ZV_UPS_TEST_HOST", "ZV_FEDEX_HOST", "ZV_USPS_HOST",
                          "ZV_DHL_GLOBALMAIL_TEST_HOST", "ZV_ROYALMAIL_HOST", "ZV_GSO_HOST", "ZV_ONTRAC_HOST",
                          "ZV_DICOM_HOST", "ZV_CANADA_HOST"}) {
      env.Unset(v);
    }
    if (!c.var.empty()) env.Set(c.var, c.value);
    EXPECT_EQ(EndpointURL(c.carrier, c.test, c.default_url), c.want);
  }
}

TEST(EndpointURL, PointCarrierSendsBothEndpointsToTheMockAndRestores) {
  // Gives the scope below known values to restore: one variable set, one absent and a CA bundle.
  // This object outlives the inner block, so the checks after it see what that scope put back, not
  // the state before the test.
  mock::ScopedEnv clean;
  clean.Set("ZV_UPS_HOST", "https://before.example");
  clean.Unset("ZV_UPS_TEST_HOST");
  clean.Set("ZV_CA_BUNDLE", "/old/bundle.pem");
  {
    mock::MockCarrier mock;
    // Declared after the mock and so destroyed before it: the environment stops pointing at the
    // mock while the mock still exists.
    auto scope = mock::PointCarrier(mock, "ups");
    EXPECT_EQ(EndpointURL("ups", false, "https://onlinetools.ups.com/x"), mock.URL("/x"));
    EXPECT_EQ(EndpointURL("ups", true, "https://wwwcie.ups.com/x"), mock.URL("/x"));
    EXPECT_EQ(CABundle(), mock.CAFile());

    mock.Enqueue(200, "from the mock");
    HttpRequest r;
    r.URL = EndpointURL("ups", true, "https://wwwcie.ups.com/webservices/Rate");
    HttpResponse resp = Exchange(r);
    ASSERT_TRUE(resp.ok()) << resp.Error;
    EXPECT_EQ(resp.Body, "from the mock");
    // The recorded path shows that redirection changed only the address. Using at(0) throws if
    // nothing was recorded, where indexing would be undefined.
    EXPECT_EQ(mock.Requests().at(0).Path, "/webservices/Rate");
  }
  std::string value;
  EXPECT_EQ(shipping::env::Get("ZV_UPS_HOST"), "https://before.example");
  // The absent variable must be absent again, so the result of Lookup is what counts; value is
  // only the output argument it requires.
  EXPECT_FALSE(shipping::env::Lookup("ZV_UPS_TEST_HOST", &value));
  EXPECT_EQ(CABundle(), "/old/bundle.pem");
}

// The rows fix the limits of masking: only the part between the question mark and the fragment
// counts, names must match whole (monkey is not key) but are compared after percent-decoding
// (api%5Fkey is api_key), and repeated parameters are all masked. An empty or missing value stays
// as it is, with no asterisks added.
TEST(MaskQueryValue, MasksOnlyTheNamedParameter) {
  struct Case {
    std::string url, param, want;
  } cases[] = {
      {"https://h/p?key=abc&x=1", "key", "https://h/p?key=****&x=1"},
      {"https://h/p?x=1&key=abc", "key", "https://h/p?x=1&key=****"},
      {"https://h/p?key=a&key=b", "key", "https://h/p?key=****&key=****"},
      {"https://h/p?monkey=abc&key=d", "key", "https://h/p?monkey=abc&key=****"},
      {"https://h/p?key=", "key", "https://h/p?key="},
      {"https://h/p?key", "key", "https://h/p?key"},
      {"https://h/p?x=1#key=abc", "key", "https://h/p?x=1#key=abc"},
      {"https://h/p?key=abc#frag", "key", "https://h/p?key=****#frag"},
      {"https://h/key=abc", "key", "https://h/key=abc"},
      {"https://h/p?api%5Fkey=abc", "api_key", "https://h/p?api%5Fkey=****"},
      {"https://h/p?XML=%3CUserID%3D%22me%22%3E&API=Verify", "XML", "https://h/p?XML=****&API=Verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(MaskQueryValue(c.url, c.param), c.want);
  }
}

// The URL and request are passed in already masked and must come out unchanged, while body, status
// and duration come from the response. The duration is stored as a plain count of nanoseconds,
// here 1234.
TEST(MakeTransaction, CarriesTheAnswerAndTheMaskedRequest) {
  HttpResponse resp;
  resp.StatusCode = 502;
  resp.Body = "<bad/>";
  resp.Duration = std::chrono::nanoseconds(1234);
  auto t = MakeTransaction("https://h/p?key=****", "<Req>****</Req>", resp);
  EXPECT_EQ(t.URL, "https://h/p?key=****");
  EXPECT_EQ(t.Request, "<Req>****</Req>");
  EXPECT_EQ(t.Response, "<bad/>");
  EXPECT_EQ(t.StatusCode, 502);
  EXPECT_EQ(t.Duration, 1234);
}

}  // namespace
}  // namespace zv::transport
