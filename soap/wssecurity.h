#pragma once
// WS-Security username token with password digest (OASIS UsernameToken
// Profile 1.0 names and types), as the Royal Mail shipping service expects.
#include <chrono>
#include <string>
#include <string_view>

#include "xml/xml.h"

namespace zv::soap {

inline constexpr std::string_view kPasswordDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
inline constexpr std::string_view kBase64BinaryType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
// The fixed wsu:Id of the token, the same in every message.
inline constexpr std::string_view kUsernameTokenId = "UsernameToken-7C1F3A9E5B2D48C6A0E4F19D3B8C2A57";

struct Credentials {
  std::string Username;
  std::string Password;  // in clear; only used for the digest, never sent
  std::string Nonce;     // 12 letters
  std::string Time;      // creation time, "2017-04-07T18:01:07Z"

  // Base64(SHA-1(Nonce + Time + SHA-1(Password))), the raw 20-byte hash of
  // the password going into the outer hash: 28 characters.
  std::string PasswordDigest() const;
};

// Keeps user name and password, draws the nonce with RandStr(12) and takes
// the current UTC time. Never fails.
Credentials NewCredentials(std::string username, std::string password);

// "2017-04-07T18:01:07Z": UTC, whole seconds, 20 characters.
std::string FormatCreated(std::chrono::system_clock::time_point t);

// The header record:
//   <wsse:Security xmlns:wsu=".." xmlns:wsse="..">
//     <wsse:UsernameToken wsu:Id="UsernameToken-..">
//       <wsse:Username/> <wsse:Password Type="..#PasswordDigest"/>
//       <wsse:Nonce EncodingType="..#Base64Binary"/> <wsu:Created/>
// every element always written; `digest` goes into wsse:Password.
xml::Element SecurityHeader(const Credentials& creds, std::string_view digest);

}  // namespace zv::soap
