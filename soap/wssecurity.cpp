// WS-Security username token: credentials, digest and header record.
#include "soap/wssecurity.h"

#include <openssl/sha.h>

#include <ctime>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "soap/profile.h"

namespace zv::soap {
namespace {

// Builds the WS-Security username token for one message: the name and password get a new nonce and
// a UTC time, these are hashed into a digest, and the token is written as a header element. The
// header step takes the digest from its caller, so it must come from the same credentials, with
// nonce and time unchanged in between. The hash helper returns 20 raw bytes, not hex text.
std::string Sha1(std::string_view bytes) {
  unsigned char md[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
  return std::string(reinterpret_cast<const char*>(md), sizeof md);
}

}  // namespace

std::string Credentials::PasswordDigest() const {
  // With a 12-character nonce and a 20-character time, the outer hash covers 12 + 20 + 20 = 52
  // bytes.
  return helpers::EncodeBase64(Sha1(Nonce + Time + Sha1(Password)));
}

std::string FormatCreated(std::chrono::system_clock::time_point t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // The literal Z in the format below holds only because the time is broken down in UTC here.
  gmtime_r(&secs, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

Credentials NewCredentials(std::string username, std::string password) {
  Credentials c;
  c.Username = std::move(username);
  c.Password = std::move(password);
  c.Nonce = helpers::RandStr(12);
  c.Time = FormatCreated(std::chrono::system_clock::now());
  return c;
}

xml::Element SecurityHeader(const Credentials& creds, std::string_view digest) {
  xml::Element sec("wsse:Security");
  sec.Attr("xmlns:wsu", std::string(ns::kWSSEUtility));
  sec.Attr("xmlns:wsse", std::string(ns::kWSSESecext));
  xml::Element& token = sec.Child("wsse:UsernameToken");
  token.Attr("wsu:Id", std::string(kUsernameTokenId));
  token.Leaf("wsse:Username", creds.Username);
  token.Leaf("wsse:Password", digest).Attr("Type", std::string(kPasswordDigestType));
  token.Leaf("wsse:Nonce", creds.Nonce).Attr("EncodingType", std::string(kBase64BinaryType));
  token.Leaf("wsu:Created", creds.Time);
  return sec;
}

}  // namespace zv::soap
