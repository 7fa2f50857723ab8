// DHL Global Mail: URLs and masking, the label request (golden), label
// answers, the process-wide token, and both actions end to end.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <set>
#include <thread>
#include <vector>

#include "api/dispatch.h"
#include "api/history.h"
#include "dhl/globalmail/carrier.h"
#include "helpers/log.h"
#include "json/reader.h"
#include "shipping/env.h"
#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"
#include "tests/support/paths.h"
#include "transport/http.h"

namespace zv::dhl::globalmail {
namespace {

// Distinctive strings that should occur nowhere else, so CredentialsNeverRecorded can search whole
// answers, history entries and logs for them. Request() puts the password and key into each
// request it builds.
constexpr const char* kCanaryPassword = "CANARY-GM-PW-4410";
constexpr const char* kCanaryKey = "CANARY-GM-KEY-9921";
constexpr const char* kCanaryToken = "CANARY-GM-TOKEN-1277";

// A decode failure is reported with EXPECT because gtest's ASSERT macros need a function returning
// void. The error is dereferenced only when the check fails, so an empty optional is not read.
shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// Decodes a percent-encoded query value.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two characters after the percent sign: in "%26" the test is 0 + 2 < 3, and
    // the hex 26 becomes '&'. A '%' too near the end is copied as it stands. std::stoi throws if
    // no hex digit follows.
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      // A plus sign is read as a space, so a literal plus survives only if the URL builder wrote
      // it as %2B.
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

// Splits the query into pairs first and unescapes each name and value afterwards, so an encoded
// '&' or '=' inside a value does not split it. A repeated name keeps its last value, a name
// without '=' gets an empty value, and a target without '?' gives an empty map.
std::map<std::string, std::string> Query(const std::string& target) {
  std::map<std::string, std::string> q;
  auto at = target.find('?');
  if (at == std::string::npos) return q;
  std::string rest = target.substr(at + 1);
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    std::string pair = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    auto eq = pair.find('=');
    q[Unescape(pair.substr(0, eq))] = eq == std::string::npos ? "" : Unescape(pair.substr(eq + 1));
    // The last pair has no '&' after it. Without this break, npos + 1 would wrap to 0 and the loop
    // would start over without end.
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return q;
}

TEST(GlobalMailUrl, QueryValuesReachTheCarrierUnchanged) {
  // Each value holds characters with a meaning of their own in a URL, or bytes outside ASCII, or
  // nothing at all. If "a&b=c" went out unescaped, Query would read the name as "a" and find an
  // extra parameter "b".
  const char* tricky[] = {"a&b=c", "x#y z", "pässwörd+%", ""};
  for (const char* v : tricky) {
    shipping::Params p;
    p.Username = v;
    p.Password = v;
    auto q = Query(TokenURL(p));
    EXPECT_EQ(q["username"], v);
    EXPECT_EQ(q["password"], v);
    // Taken after the lookups above, which insert a missing name, so this check shows that no
    // additional parameter appeared.
    EXPECT_EQ(q.size(), 2u);
  }
}

TEST(GlobalMailUrl, ShapesAndMasking) {
  mock::ScopedEnv env;
  // The expected URLs below name the default host, which this variable would otherwise replace;
  // TransportFailures uses it for that purpose.
  env.Unset("ZV_DHL_GLOBALMAIL_HOST");
  // The slash in the account number must become %2F, or it would add a segment to the label path.
  // The space in the tracking number must become %20.
  auto p = ParamsFrom(R"({"account_number":"5/1","image_type":"ZPL","key":"k1","tracking_number":"GM 1"})");
  EXPECT_EQ(LabelURL(p, "t&1"), "https://api.dhlglobalmail.com/v1/label/US/5%2F1/ZPL.xml?access_token=t%261&client_id=k1");
  EXPECT_EQ(TrackingURL(p, "t"), "https://api.dhlglobalmail.com/v1/mailitems/track?number=GM%201&access_token=t&client_id=k1");
  // Masking hides the token and the client id but keeps the path and tracking number readable. It
  // works on the escaped URL, so "t%261" is replaced as a whole. An empty token stays empty, as
  // the last check shows, so a record still tells that no token was sent.
  EXPECT_EQ(MaskURL(LabelURL(p, "t&1")), "https://api.dhlglobalmail.com/v1/label/US/5%2F1/ZPL.xml?access_token=****&client_id=****");
  EXPECT_EQ(MaskURL(TrackingURL(p, "")), "https://api.dhlglobalmail.com/v1/mailitems/track?number=GM%201&access_token=&client_id=****");
}

TEST(GlobalMailBuild, EncodeRequestGolden) {
  // Compares the whole document, so element order and empty elements count as well as values. The
  // input covers several rules: '&' in a name is escaped, a missing second address line still
  // gives an empty Address2, and the consignee's CountryCode is US although to_country says CA.
  // Date, package id and batch reference are passed in, which keeps the text the same on each run.
  auto p = ParamsFrom(R"({"account_number":"5300","service":"GPT","to_name":"Ann & Co","to_company":"AC",
    "to_addr1":"1 Main","to_city":"Atlanta","to_state":"GA","to_code":"30301","ship_name":"Bob","shipper":"Acme",
    "ship_addr1":"2 Side","ship_addr2":"Ste 4","ship_city":"Reno","ship_state":"NV","ship_code":"89501",
    "reference_value":"R1","reference_value2":"R2","weight":3.5,"to_country":"CA"})");
  ApplyDefaults(&p);
  EXPECT_EQ(BuildEncodeRequest(p, "20240305", "PKG1", "B1").Compact(),
            "<EncodeRequest><CustomerId>5300</CustomerId><BatchRef>B1</BatchRef><HaltOnError>false</HaltOnError>"
            "<RejectAllOnError>true</RejectAllOnError><MpuList><Mpu><PackageId>PKG1</PackageId><PackageRef>"
            "<PrintFlag>true</PrintFlag><LabelText>PKG ID</LabelText></PackageRef><ConsigneeAddress><StandardAddress>"
            "<Name>Ann &amp; Co</Name><Firm>AC</Firm><Address1>1 Main</Address1><Address2></Address2><City>Atlanta</City>"
            "<State>GA</State><Zip>30301</Zip><CountryCode>US</CountryCode></StandardAddress></ConsigneeAddress>"
            "<ReturnAddress><StandardAddress><Name>Bob</Name><Firm>Acme</Firm><Address1>2 Side</Address1>"
            "<Address2>Ste 4</Address2><City>Reno</City><State>NV</State><Zip>89501</Zip><CountryCode>US</CountryCode>"
            "</StandardAddress></ReturnAddress><OrderedProductCode>GPT</OrderedProductCode><Service></Service>"
            "<ServiceEndorsement></ServiceEndorsement><Weight><Unit>LB</Unit><Value>3.5</Value></Weight>"
            "<BillingRef1>R1</BillingRef1><BillingRef2>R2</BillingRef2><MailTypeCode>7</MailTypeCode>"
            "<FacilityCode>USATL1</FacilityCode><ExpectedShipDate>20240305</ExpectedShipDate><ErrorList></ErrorList>"
            "</Mpu></MpuList></EncodeRequest>");
  // No image_type was given, so this is the default. It also names the label resource:
  // SubmitShipmentFetchesTokenOncePerCredentials expects image.xml in the URL.
  EXPECT_EQ(p.ImageType, "image");
}

TEST(GlobalMailBuild, WeightsAndUnits) {
  // The cases fix which weight is sent: the first package's when packages are given (2, not 9, 7
  // or the sum 18), otherwise the top-level weight, and 0 when there is neither. The unit is LB
  // unless weight_unit says otherwise. One million is written as 1e+06, so the number format is
  // part of the expectation.
  struct Case {
    const char* params;
    const char* want;
  } cases[] = {
      {R"({"packages":[{"weight":2},{"weight":9},{"weight":7}]})", "<Unit>LB</Unit><Value>2</Value>"},
      {R"({"weight_unit":"OZ","packages":[{"weight":1000000}]})", "<Unit>OZ</Unit><Value>1e+06</Value>"},
      {R"({"weight":0.25})", "<Unit>LB</Unit><Value>0.25</Value>"},
      {R"({})", "<Unit>LB</Unit><Value>0</Value>"},
  };
  for (const auto& c : cases) {
    auto p = ParamsFrom(c.params);
    ApplyDefaults(&p);
    std::string xml = BuildEncodeRequest(p, "20240305", "P", "B").Compact();
    EXPECT_NE(xml.find(std::string("<Weight>") + c.want + "</Weight>"), std::string::npos) << c.params << xml;
    // "<MpuList>" is 9 characters long, so the last "<Mpu>" must begin exactly 9 after the start
    // of the list. A second piece would move the last match further on and break the equality.
    EXPECT_EQ(xml.find("<MpuList><Mpu>"), xml.rfind("<Mpu>") - 9);  // exactly one piece
  }
}

TEST(GlobalMailParse, Answers) {
  {
    // Errors named by the carrier are data on the shipment, not a parse failure, so err stays
    // false and the tracking number is still filled. The third entry has only a text, and its Code
    // and Type stay empty.
    auto [s, err] = ParseResp(test::Fixture("dhl_globalmail/fixtures/label_two_errors.xml"));
    ASSERT_FALSE(err);
    ASSERT_EQ(s.Errors.size(), 3u);
    EXPECT_EQ(s.Errors[0].Code, "VALIDATION");
    EXPECT_EQ(s.Errors[0].Description, "Zip is invalid");
    EXPECT_EQ(s.Errors[1].Description, "Weight > limit");
    EXPECT_EQ(s.Errors[1].Type, "Error");
    EXPECT_EQ(s.Errors[2].Code, "");
    EXPECT_EQ(s.Errors[2].Description, "Consignee address rejected");
    EXPECT_EQ(s.Errors[2].Type, "");
    EXPECT_EQ(s.TrackingNumber, "PKG0001");
  }
  {
    auto [s, err] = ParseResp(test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
    ASSERT_FALSE(err);
    // ASSERT rather than EXPECT, because the checks below index into the vector. Pieces keep a
    // fixed order, and the first one supplies both the shipment's tracking number and its id: GM1
    // out of GM1 to GM3.
    ASSERT_EQ(s.Packages.size(), 3u);
    EXPECT_EQ(s.TrackingNumber, "GM1");
    EXPECT_EQ(s.ShipmentId, "GM1");
    EXPECT_EQ(s.Packages[2].TrackingNumber, "GM3");
    EXPECT_EQ(s.Packages[0].Label, "R0lGODlhAQABAAAAACw=");
    EXPECT_EQ(s.Packages[0].LabelFormat, "");
    EXPECT_EQ(s.Charges, 0);
    EXPECT_TRUE(s.Errors.empty());
  }
  // No mail piece, or a piece without its label, and no problem named: an
  // entry says so (such an answer is no label). An answer without a mail
  // piece leaves it unknown whether one was made.
  const std::string no_piece = "the label answer holds no mail piece" + std::string(transport::kMayHaveActed);
  // The HTML page is well-formed XML, so it parses and ends up as an answer without a mail piece.
  // The last case differs: the piece is named by its id, and the entry does not carry the
  // kMayHaveActed ending.
  struct Empty {
    const char* body;
    std::string entry;
  } empties[] = {
      {"<Response><Data><MpuList/></Data></Response>", no_piece},
      {"<Response><Meta/></Response>", no_piece},
      {"<html><body><h1>500 Internal Server Error</h1></body></html>", no_piece},
      {"<Response><Data><MpuList><Mpu><PackageId>GM9</PackageId></Mpu></MpuList></Data></Response>",
       "mail piece GM9 came without a label"},
  };
  for (const auto& e : empties) {
    auto [s, err] = ParseResp(e.body);
    ASSERT_FALSE(err) << e.body;
    ASSERT_EQ(s.Errors.size(), 1u) << e.body;
    EXPECT_EQ(s.Errors[0].Description, e.entry);
    EXPECT_EQ(s.Errors[0].Type, "Error");
  }
  // Empty text, JSON and XML that breaks off cannot be read as a document, so they set err and add
  // no entries. Callers can thus tell an unreadable answer from a readable one that holds no
  // piece.
  for (const char* bad : {"", "{\"meta\":{}}", "<Response><Meta>"}) {
    auto [s, err] = ParseResp(bad);
    EXPECT_TRUE(err) << bad;
    EXPECT_TRUE(s.Errors.empty());
  }
}

// The carrier's errors are its refusal, unless a 5xx status came with them:
// then the last says the label may have been made.
TEST(GlobalMailParse, RefusalsByStatus) {
  const std::string may = std::string(transport::kMayHaveActed);
  // One error sits in Meta and one inside the piece, and the cases expect them in that order. The
  // ending added for a 5xx status must therefore land on "Piece refused", the last entry, and not
  // on "Bad zip".
  const std::string meta =
      "<Response><Meta><Error><ErrorType>VALIDATION</ErrorType><ErrorMessage>Bad zip</ErrorMessage></Error>"
      "</Meta><Data><MpuList><Mpu><PackageId>GM1</PackageId><ErrorList><Error>Piece refused</Error></ErrorList>"
      "</Mpu></MpuList></Data></Response>";
  // This piece carries an error and a label. With the label in hand its outcome is known, so even
  // status 502 adds no ending to the entry.
  const std::string labelled =
      "<Response><Data><MpuList><Mpu><PackageId>GM2</PackageId><LabelImage>iVBORw0K</LabelImage>"
      "<ErrorList><Error>Address corrected</Error></ErrorList></Mpu></MpuList></Data></Response>";
  struct Case {
    // A reference, so the strings above must outlive the table; they are locals of the same test,
    // declared before it.
    const std::string& body;
    int64_t status;
    std::vector<std::string> entries;
  } cases[] = {
      {meta, 200, {"Bad zip", "Piece refused"}},
      {meta, 400, {"Bad zip", "Piece refused"}},
      {meta, 503, {"Bad zip", "Piece refused" + may}},
      {labelled, 502, {"Address corrected"}},
  };
  for (const auto& c : cases) {
    auto [s, err] = ParseResp(c.body, c.status);
    ASSERT_FALSE(err);
    std::vector<std::string> entries;
    for (const auto& e : s.Errors) entries.push_back(e.Description);
    EXPECT_EQ(entries, c.entries) << c.body << " " << c.status;
  }
}

// --- end to end -------------------------------------------------------------

std::string Request(const std::string& action, const std::string& params) {
  // The params argument is a run of JSON members without braces, such as "account_number":"5300",
  // or empty for none. The comma is added only when there is something to follow it, since a
  // trailing comma would be invalid JSON. The tests that read Txns build their requests here, with
  // debug set.
  return R"({"carrier":"dhl-globalmail","action":")" + action +
         R"(","params":{"debug":true,"username":"gm-user","password":")" + kCanaryPassword + R"(","key":")" +
         kCanaryKey + "\"" + (params.empty() ? "" : "," + params) + "}}";
}

// Runs one request through the public entry point and parses its answer. Parse copies the strings
// into the document, so the result stays valid after the local text is gone.
rapidjson::Document Exec(const std::string& request_json) {
  std::string out = api::DoRequest(request_json);
  rapidjson::Document d;
  d.Parse(out.c_str());
  EXPECT_FALSE(d.HasParseError()) << out;
  return d;
}

// The returned reference points into the document, which must stay alive while it is used.
const rapidjson::Value& Txns(const rapidjson::Document& d) { return d["meta"]["debug_information"]["transactions"]; }
// A value that is null or of another type yields a marker text, so a comparison fails with a
// readable message instead of tripping rapidjson's own assertion in GetString.
std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : "<not a string>"; }

// Builds a token answer with the token under data.access_token. An answer without that member,
// such as the one queued in TrackLogsTokenFetchAndRetriesWhenNoTokenCame, gives no token.
std::string TokenAnswer(const std::string& token) {
  return R"({"meta":{"code":200,"timestamp":"x"},"data":{"access_token":")" + token +
         R"(","exipres_in":3600,"scope":"label"}})";
}

class GlobalMailEndToEnd : public ::testing::Test {
 protected:
  // Tokens are kept for the whole process and would carry over from one test to the next, changing
  // how many requests the mock sees. Clearing the preset variables and the kept tokens makes each
  // test begin with a token fetch unless it calls PresetToken.
  void SetUp() override {
    token_.Unset(std::string(kTokenVariable));
    for (const char* v : {"ZV_DHL_GLOBALMAIL_USERNAME", "ZV_DHL_GLOBALMAIL_PASSWORD", "ZV_DHL_GLOBALMAIL_KEY"})
      token_.Unset(v);
    ForgetTokensForTest();
    log::CaptureForTest(true);
  }
  void TearDown() override { log::CaptureForTest(false); }
  // The operator's preset token, for the default credentials the requests
  // of Request() carry.
  void PresetToken(const std::string& token) {
    // The preset token serves only requests whose credentials match the defaults, so the defaults
    // are set to what Request() sends. A request that names no credentials falls back on them too
    // and needs no token fetch.
    token_.Set(std::string(kTokenVariable), token);
    token_.Set("ZV_DHL_GLOBALMAIL_USERNAME", "gm-user");
    token_.Set("ZV_DHL_GLOBALMAIL_PASSWORD", kCanaryPassword);
    token_.Set("ZV_DHL_GLOBALMAIL_KEY", kCanaryKey);
  }
  // Declared before scope_, whose initializer uses it. Members are destroyed in reverse order, so
  // the mock also outlives the redirection to it.
  mock::MockCarrier mock_;
  mock::ScopedCarrier scope_ = mock::PointCarrier(mock_, "dhl-globalmail");
  mock::ScopedEnv token_;
};

TEST_F(GlobalMailEndToEnd, SubmitShipmentFetchesTokenOncePerCredentials) {
  // Queued answers are handed out in the order requests arrive: the token, then two labels. If the
  // second shipment fetched a token again, it would take the second label answer for it and a
  // fourth request would be seen.
  mock_.Enqueue(200, TokenAnswer(kCanaryToken));
  mock_.Enqueue(200, test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
  mock_.Enqueue(200, test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
  auto d = Exec(Request("submitshipment", R"("account_number":"5300","packages":[{"weight":1}])"));
  auto d2 = Exec(Request("submitshipment", R"("account_number":"5300")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(Str(d["data"]["tracking_number"]), "GM1");
  EXPECT_EQ(d["data"]["packages"].Size(), 3u);
  ASSERT_EQ(Txns(d).Size(), 1u);  // the token request is never recorded
  EXPECT_EQ(Str(Txns(d)[0]["url"]), mock_.URL("/v1/label/US/5300/image.xml?access_token=****&client_id=****"));
  // The recorded status is 0 here although the mock answered 200.
  EXPECT_EQ(Txns(d)[0]["status_code"].GetInt(), 0);
  EXPECT_NE(Str(Txns(d)[0]["request"]).find("<EncodeRequest><CustomerId>5300</CustomerId>"), std::string::npos);

  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Method, "GET");
  auto q = Query(seen[0].Path);
  EXPECT_EQ(seen[0].Path.substr(0, seen[0].Path.find('?')), "/v1/auth/access_token");
  EXPECT_EQ(q["username"], "gm-user");
  EXPECT_EQ(q["password"], kCanaryPassword);
  EXPECT_EQ(seen[1].Method, "POST");
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/xml");
  EXPECT_EQ(Query(seen[1].Path)["access_token"], kCanaryToken);
  EXPECT_EQ(Query(seen[1].Path)["client_id"], kCanaryKey);
  EXPECT_EQ(Query(seen[2].Path)["access_token"], kCanaryToken);  // kept for the process
  // Kept in memory only: the environment is not written.
  EXPECT_EQ(shipping::env::Get(std::string(kTokenVariable)), "");
  // A shipment fetches its token without this log line; tracking does write it, as
  // TrackLogsTokenFetchAndRetriesWhenNoTokenCame checks.
  EXPECT_EQ(log::CapturedForTest().find("getting access token"), std::string::npos);
}

TEST_F(GlobalMailEndToEnd, PresetTokenServesOnlyTheDefaultCredentials) {
  PresetToken("preset-token");
  // Another caller's credentials never travel with the preset token.
  for (const char* other : {R"({"carrier":"dhl-globalmail","action":"track","params":{"username":"gm-user",)"
                            R"("password":"other-pw","tracking_number":"GM1"}})",
                            R"({"carrier":"dhl-globalmail","action":"track","params":{"username":"other",)"
                            R"("tracking_number":"GM1"}})"}) {
    mock_.Clear();
    mock_.Enqueue(200, TokenAnswer("own-token"));
    mock_.Enqueue(200, "{}");
    Exec(other);
    auto seen = mock_.Requests();
    ASSERT_EQ(seen.size(), 2u) << other;
    // "/v1/auth/access_token" is 21 characters long; the cut drops the query with the credentials.
    EXPECT_EQ(seen[0].Path.substr(0, 21), "/v1/auth/access_token") << other;
    EXPECT_EQ(Query(seen[1].Path)["access_token"], "own-token") << other;
    ForgetTokensForTest();
  }
  mock_.Clear();
  // Restarts the capture. The tracking requests above fetched tokens and logged it, and those
  // lines would make the last check of this test fail.
  log::CaptureForTest(false);
  log::CaptureForTest(true);
  mock_.Enqueue(200, "{\"data\":{}}");
  auto d = Exec(Request("track", R"("tracking_number":"GM1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  // The tracking answer is not turned into data; its raw text is found in the recorded
  // transaction.
  EXPECT_TRUE(d["data"].IsNull());
  ASSERT_EQ(Txns(d).Size(), 1u);
  EXPECT_EQ(Str(Txns(d)[0]["request"]), "");
  EXPECT_EQ(Str(Txns(d)[0]["response"]), "{\"data\":{}}");
  auto seen = mock_.Requests();
  // A single request means that the preset token was used without any fetch.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/v1/mailitems/track?number=GM1&access_token=preset-token&client_id=" +
                              std::string(kCanaryKey));
  EXPECT_EQ(log::CapturedForTest().find("getting access token"), std::string::npos);
}

TEST_F(GlobalMailEndToEnd, TrackLogsTokenFetchAndRetriesWhenNoTokenCame) {
  // The first answer has HTTP status 200 but no token in it. The tracking request is still sent,
  // with an empty access_token, and its unreadable answer is only logged: the result code stays
  // 200. As nothing was kept, the shipment asks for a token again, gets a 500 and also goes on
  // with an empty one.
  mock_.Enqueue(200, R"({"meta":{"code":401}})");
  mock_.Enqueue(200, "not json at all");
  mock_.Enqueue(500, "<html>down</html>");
  mock_.Enqueue(200, "<Response/>");
  auto d = Exec(Request("track", R"("tracking_number":"GM1")"));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  auto d2 = Exec(Request("submitshipment", ""));
  auto seen = mock_.Requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(Query(seen[1].Path)["access_token"], "");
  EXPECT_EQ(seen[2].Path.substr(0, 21), "/v1/auth/access_token");  // tried again
  EXPECT_EQ(Query(seen[3].Path)["access_token"], "");
  EXPECT_EQ(d2["meta"]["code"].GetInt(), 200);
  const std::string logs = log::CapturedForTest();
  EXPECT_NE(logs.find("getting access token"), std::string::npos);
  EXPECT_NE(logs.find("tracking answer is not JSON"), std::string::npos);
}

// A token the carrier refuses is dropped and fetched again once; the
// request is sent once more with the fresh token.
TEST_F(GlobalMailEndToEnd, RefusedTokenIsFetchedAgainOnce) {
  for (int status : {401, 403}) {
    ForgetTokensForTest();
    mock_.Clear();
    mock_.Enqueue(200, TokenAnswer("stale"));
    mock_.Enqueue(200, test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
    Exec(Request("submitshipment", ""));  // "stale" is now kept
    // These four answers serve the refused label request, the new token, the label request sent
    // again, and the tracking request. With the two from the first shipment that makes the six
    // requests counted below, at indexes 0 to 5.
    mock_.Enqueue(status, R"({"error":"invalid token"})");
    mock_.Enqueue(200, TokenAnswer("fresh"));
    mock_.Enqueue(200, test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
    mock_.Enqueue(200, "{}");
    auto d = Exec(Request("submitshipment", ""));
    auto t = Exec(Request("track", R"("tracking_number":"GM1")"));
    EXPECT_EQ(test::Code(d), 200) << status;
    EXPECT_EQ(Str(d["data"]["tracking_number"]), "GM1") << status;
    EXPECT_EQ(test::TxnCount(d), 2u) << status;  // the refused request and the one sent again
    auto seen = mock_.Requests();
    ASSERT_EQ(seen.size(), 6u) << status;
    EXPECT_EQ(Query(seen[2].Path)["access_token"], "stale");
    EXPECT_EQ(seen[3].Path.substr(0, 21), "/v1/auth/access_token");
    EXPECT_EQ(Query(seen[4].Path)["access_token"], "fresh");
    // Tracking uses the token fetched during the shipment, so the two actions share what is kept
    // for the same credentials.
    EXPECT_EQ(Query(seen[5].Path)["access_token"], "fresh");  // the fresh one is kept
  }

  // Refused again with the fresh token: no third attempt.
  ForgetTokensForTest();
  mock_.Clear();
  mock_.Enqueue(200, TokenAnswer("one"));
  mock_.Enqueue(401, "{}");
  mock_.Enqueue(200, TokenAnswer("two"));
  mock_.Enqueue(401, "{}");
  auto d = Exec(Request("track", R"("tracking_number":"GM1")"));
  // Token, refusal, second token, second refusal. Both refused tracking requests are recorded, the
  // token fetches are not, hence 2 transactions for 4 requests.
  EXPECT_EQ(mock_.Requests().size(), 4u);
  EXPECT_EQ(test::TxnCount(d), 2u);
}

// A token is kept only from a complete 2xx answer.
TEST_F(GlobalMailEndToEnd, OnlyASuccessfulFetchKeepsAToken) {
  // Both answers contain a token text that must not be used: one comes with status 500, the other
  // breaks off in the middle of the body. Had either token been kept, the second tracking request
  // would skip its fetch and only three requests would be seen.
  for (const auto& answer : {test::A(500, TokenAnswer("from-an-error")),
                             test::A(200, TokenAnswer("cut-short"), mock::Fault::kCloseMidBody)}) {
    ForgetTokensForTest();
    mock_.Clear();
    mock_.Enqueue(answer);
    mock_.Enqueue(200, "{}");
    mock_.Enqueue(200, TokenAnswer("good"));
    mock_.Enqueue(200, "{}");
    Exec(Request("track", R"("tracking_number":"GM1")"));
    Exec(Request("track", R"("tracking_number":"GM1")"));
    auto seen = mock_.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(Query(seen[1].Path)["access_token"], "");
    EXPECT_EQ(seen[2].Path.substr(0, 21), "/v1/auth/access_token");  // fetched again
    EXPECT_EQ(Query(seen[3].Path)["access_token"], "good");
  }
}

TEST_F(GlobalMailEndToEnd, LabelAnswerWithoutMailPieceIsAnEntry) {
  PresetToken(kCanaryToken);
  // The first answer has a 5xx status, which by itself puts the kMayHaveActed ending on the last
  // entry, while the entry for a missing piece already has it. The exact comparison below makes
  // sure it appears just once.
  for (const auto& answer : {test::A(500, "", mock::Fault::kHtmlError), test::A(200, "<Response><Meta/></Response>")}) {
    mock_.Clear();
    mock_.Enqueue(answer);
    auto d = Exec(R"({"carrier":"dhl-globalmail","action":"submitshipment","params":{}})");
    ASSERT_TRUE(d["data"].IsObject());
    EXPECT_EQ(Str(d["data"]["tracking_number"]), "");
    ASSERT_EQ(d["data"]["errors"].Size(), 1u);
    EXPECT_EQ(Str(d["data"]["errors"][0]["description"]),
              "the label answer holds no mail piece" + std::string(transport::kMayHaveActed));
  }
}

// Many requests of several credential sets at once: each carries the token
// of its own set, fetched with its own user name and password.
TEST_F(GlobalMailEndToEnd, EachCredentialSetCarriesItsOwnToken) {
  const std::string label = test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml");
  // A handler replaces the queue because requests from many threads arrive in no fixed order, so
  // each answer must depend on the request itself. The label is captured by reference; joining the
  // threads before the test ends keeps it valid for each call.
  mock_.SetHandler([&label](const mock::RecordedRequest& r) {
    if (r.Path.rfind("/v1/auth/access_token", 0) == 0) {
      auto q = Query(r.Path);
      // Only a password of the form "pw-" plus the user name gets a token, so a request that mixed
      // two credential sets would be refused one.
      if (q["password"] != "pw-" + q["username"]) return test::A(401, R"({"meta":{"code":401}})");
      return test::A(200, TokenAnswer("token-of-" + q["username"]));
    }
    if (r.Path.rfind("/v1/label/", 0) == 0) return test::A(200, label);
    return test::A(200, "{}");
  });
  // The third set shares alice's name but has a wrong password. If tokens were kept by user name
  // alone, its requests could carry token-of-alice instead of an empty token.
  struct Set {
    const char* user;
    const char* password;
    const char* key;
    const char* token;  // the token its requests must carry
  } sets[] = {{"alice", "pw-alice", "key-a", "token-of-alice"},
              {"bob", "pw-bob", "key-b", "token-of-bob"},
              {"alice", "wrong", "key-c", ""}};  // alice's name, not her password
  std::vector<std::thread> threads;
  // Index modulo 3 picks the set and modulo 2 the action, so the six combinations come up ten
  // times each.
  for (int i = 0; i < 60; ++i) {
    const Set& set = sets[i % 3];
    const char* action = i % 2 ? "track" : "submitshipment";
    // Capturing set by value copies the struct, although the name is a reference, so each thread
    // has its own.
    threads.emplace_back([set, action] {
      api::DoRequest(std::string(R"({"carrier":"dhl-globalmail","action":")") + action +
                     R"(","params":{"username":")" + set.user + R"(","password":")" + set.password +
                     R"(","key":")" + set.key + R"(","tracking_number":"GM1"}})");
    });
  }
  for (auto& t : threads) t.join();
  size_t calls = 0;
  // Token fetches are skipped. For the other calls client_id tells which set sent them, and the
  // token must be that set's; a key of no set fails the matched check.
  for (const auto& r : mock_.Requests()) {
    if (r.Path.rfind("/v1/auth/access_token", 0) == 0) continue;
    ++calls;
    auto q = Query(r.Path);
    bool matched = false;
    for (const auto& set : sets)
      if (q["client_id"] == set.key) {
        EXPECT_EQ(q["access_token"], set.token) << r.Path;
        matched = true;
      }
    EXPECT_TRUE(matched) << r.Path;
  }
  // At least one carrier call for each thread; without it, the loop above would pass even if no
  // request had reached the mock.
  EXPECT_GE(calls, 60u);
}

TEST_F(GlobalMailEndToEnd, LabelAnswerNotXml) {
  PresetToken(kCanaryToken);
  mock_.Enqueue(200, "{\"error\":\"bad\"}");
  auto d = Exec(Request("submitshipment", ""));
  // An answer that cannot be read as XML is an error with code 500, unlike a readable one without
  // a piece, which gives 200 and an entry. The carrier did answer, so the message must end with
  // the warning that it may have acted.
  EXPECT_EQ(d["meta"]["code"].GetInt(), 500);
  EXPECT_TRUE(d["data"].IsObject());
  EXPECT_EQ(Txns(d).Size(), 1u);
  EXPECT_TRUE(Str(d["meta"]["error_message"]).ends_with(transport::kMayHaveActed)) << Str(d["meta"]["error_message"]);
  EXPECT_NE(log::CapturedForTest().find("error: "), std::string::npos);
}

// A label answer cut off is recorded as far as it arrived; the label may
// have been made.
TEST_F(GlobalMailEndToEnd, LabelAnswerCutOff) {
  PresetToken(kCanaryToken);
  const std::string label = test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml");
  mock_.Enqueue(test::A(200, label, mock::Fault::kCloseMidBody));
  auto d = Exec(Request("submitshipment", ""));
  EXPECT_EQ(d["meta"]["code"].GetInt(), 500);
  EXPECT_TRUE(d["data"].IsNull());
  const std::string message = Str(d["meta"]["error_message"]);
  EXPECT_TRUE(message.ends_with(transport::kMayHaveActed)) << message;
  EXPECT_EQ(message.find(kCanaryToken), std::string::npos);
  ASSERT_EQ(Txns(d).Size(), 1u);
  const std::string partial = Str(Txns(d)[0]["response"]);
  // Needed before the prefix check below, because an empty string is a prefix of any text.
  EXPECT_FALSE(partial.empty());
  // rfind with position 0 can match only at the start, so 0 means the recorded text is an
  // unaltered beginning of the label answer.
  EXPECT_EQ(label.rfind(partial, 0), 0u);
  EXPECT_EQ(Str(Txns(d)[0]["url"]).find(kCanaryToken), std::string::npos);
}

TEST_F(GlobalMailEndToEnd, LabelAnswerWithErrors) {
  PresetToken(kCanaryToken);
  mock_.Enqueue(400, test::Fixture("dhl_globalmail/fixtures/label_two_errors.xml"));
  auto d = Exec(Request("submitshipment", ""));
  // A refusal by the carrier is a completed request: the result code is 200 even though the HTTP
  // status was 400, and the reasons are in data.errors.
  EXPECT_EQ(d["meta"]["code"].GetInt(), 200);
  EXPECT_EQ(d["data"]["errors"].Size(), 3u);
  // The answer's status reaches the reader.
  mock_.Clear();
  mock_.Enqueue(504, "<Response><Meta><Error><ErrorType>GATEWAY</ErrorType><ErrorMessage>Gateway timeout"
                     "</ErrorMessage></Error></Meta></Response>");
  auto late = Exec(Request("submitshipment", ""));
  EXPECT_EQ(late["meta"]["code"].GetInt(), 200);
  ASSERT_EQ(late["data"]["errors"].Size(), 1u);
  EXPECT_EQ(Str(late["data"]["errors"][0]["description"]), "Gateway timeout" + std::string(transport::kMayHaveActed));
}

TEST_F(GlobalMailEndToEnd, TransportFailures) {
  // With a token at hand no fetch is made, so the failure hits the request of the action itself.
  PresetToken(kCanaryToken);
  mock::ScopedEnv host("ZV_DHL_GLOBALMAIL_HOST", "https://127.0.0.1:1");
  for (const char* action : {"submitshipment", "track"}) {
    auto d = Exec(Request(action, ""));
    EXPECT_EQ(d["meta"]["code"].GetInt(), 500) << action;
    EXPECT_TRUE(d["data"].IsNull()) << action;
    // Null is tested first, because Size may only be called on an array.
    EXPECT_TRUE(Txns(d).IsNull() || Txns(d).Size() == 0u) << action;
    EXPECT_EQ(Str(d["meta"]["error_message"]).find(kCanaryToken), std::string::npos);
    // Nothing was sent: the carrier cannot have acted.
    EXPECT_EQ(Str(d["meta"]["error_message"]).find(transport::kMayHaveActed), std::string::npos);
  }
}

TEST_F(GlobalMailEndToEnd, CredentialsNeverRecorded) {
  // The token is fetched rather than preset, so the request that carries the password in its URL
  // is part of what is checked.
  mock_.Enqueue(200, TokenAnswer(kCanaryToken));
  mock_.Enqueue(200, test::Fixture("dhl_globalmail/fixtures/label_three_pieces.xml"));
  mock_.Enqueue(200, "{}");
  // Keeps the raw answer text instead of a parsed document, so a secret is found wherever it
  // stands, including the debug section.
  std::string out = api::DoRequest(Request("submitshipment", ""));
  out += api::DoRequest(Request("track", R"("tracking_number":"GM1")"));
  for (const char* secret : {kCanaryPassword, kCanaryKey, kCanaryToken}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    for (const auto& h : api::RecentHistory(5)) {
      EXPECT_EQ(h.Request.find(secret), std::string::npos) << secret;
      EXPECT_EQ(h.Response.find(secret), std::string::npos) << secret;
      for (const auto& t : h.Transactions) EXPECT_EQ(t.URL.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(log::CapturedForTest().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace zv::dhl::globalmail
