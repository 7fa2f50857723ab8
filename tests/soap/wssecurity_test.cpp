/*
 * Checks the credentials of the SOAP security header: the password digest against values the
 * openssl command line works out, the nonce and UTC time of new credentials, and the header's XML
 * read back through the parser. The digest test needs a shell with openssl and base64. The time
 * test changes TZ for the whole process and puts it back before its checks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "helpers/base64.h"
#include "soap/wssecurity.h"
#include "xml/xml.h"

namespace zv::soap {
namespace {

// Output of a shell pipeline (the arguments are constants of this file).
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  // A pipeline that cannot start gives "", which the caller's length check reports.
  if (!f) return out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(SoapPasswordDigest, MatchesOpenSSLCommandLine) {
  struct Case {
    const char* nonce;
    const char* time;
    const char* password;
  } cases[] = {
      {"abcdefghijKL", "2017-04-07T18:01:07Z", "secret"},
      {"QwErTyUiOpAs", "2024-12-31T23:59:59Z", "Sixteen-chars-pw"},
      {"zzzzzzzzzzzz", "2000-01-01T00:00:00Z", ""},
  };
  for (const auto& c : cases) {
    Credentials creds{"user", c.password, c.nonce, c.time};
    std::string digest = creds.PasswordDigest();
    // Base64(SHA1(nonce + time + SHA1raw(password))), computed by openssl.
    std::string want = Shell(std::string("{ printf '%s' '") + c.nonce + c.time + "'; printf '%s' '" + c.password +
                             "' | openssl dgst -sha1 -binary; } | openssl dgst -sha1 -binary | base64");
    // SHA-1 gives 20 bytes: six full groups of three and two bytes over, so Base64 makes 7 * 4 =
    // 28 characters with one "=" at the end.
    ASSERT_EQ(want.size(), 28u) << "openssl not available?";
    EXPECT_EQ(digest, want) << c.password;
    EXPECT_EQ(digest.size(), 28u);
    EXPECT_EQ(digest.back(), '=');
    // The plain UsernameToken rule (nonce, time, password) gives another value.
    std::string plain = Shell(std::string("printf '%s' '") + c.nonce + c.time + c.password +
                              "' | openssl dgst -sha1 -binary | base64");
    EXPECT_NE(digest, plain);
  }
}

TEST(SoapNewCredentials, NonceAndUTCTime) {
  // Whatever the local zone, Created is UTC.
  const char* old_tz = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv gave.
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "America/Los_Angeles", 1);
  tzset();
  std::time_t before = std::time(nullptr);
  Credentials c = NewCredentials("user@example.comAPI", "pw");
  std::time_t after = std::time(nullptr);
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();

  EXPECT_EQ(c.Username, "user@example.comAPI");
  EXPECT_EQ(c.Password, "pw");
  EXPECT_TRUE(std::regex_match(c.Nonce, std::regex("[A-Za-z]{12}"))) << c.Nonce;
  ASSERT_TRUE(std::regex_match(c.Time, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"))) << c.Time;
  std::tm tm{};
  strptime(c.Time.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
  // timegm reads the fields as UTC, where mktime would apply the local zone. Created holds whole
  // seconds, as before and after do, so equal values pass.
  std::time_t parsed = timegm(&tm);
  EXPECT_GE(parsed, before);
  EXPECT_LE(parsed, after);
  // A second call must draw a new nonce.
  EXPECT_NE(NewCredentials("u", "p").Nonce, c.Nonce);

  // A fixed moment checks the format without the clock.
  EXPECT_EQ(FormatCreated(std::chrono::system_clock::from_time_t(1491588067)), "2017-04-07T18:01:07Z");
}

TEST(SoapSecurityHeader, AllElementsWrittenNonceAsIs) {
  Credentials c{"", "pw", "abcdefghijKL", "2017-04-07T18:01:07Z"};
  std::string text = SecurityHeader(c, c.PasswordDigest()).Compact();
  auto doc = xml::Document::Parse(text);
  ASSERT_TRUE(doc);
  xml::Node token = doc->Root().Child("UsernameToken");
  ASSERT_TRUE(token);
  EXPECT_EQ(token.Attr("Id"), kUsernameTokenId);
  EXPECT_TRUE(token.Child("Username"));  // empty user name still written
  EXPECT_EQ(token.Text("Username"), "");
  EXPECT_EQ(token.Text("Password"), c.PasswordDigest());
  EXPECT_EQ(token.Child("Password").Attr("Type"), kPasswordDigestType);
  EXPECT_EQ(token.Text("Nonce"), "abcdefghijKL");
  EXPECT_EQ(token.Child("Nonce").Attr("EncodingType"), kBase64BinaryType);
  EXPECT_EQ(token.Text("Created"), "2017-04-07T18:01:07Z");
  // The password "pw" written as an element's text would stand right before a closing tag, as
  // "pw<".
  EXPECT_EQ(text.find("pw<"), std::string::npos);
  EXPECT_EQ(text.substr(0, 15), "<wsse:Security ");
}

}  // namespace
}  // namespace zv::soap
