#pragma once
// Shared bits of the Stamps adapter tests.
#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "shipping/request.h"
#include "stamps/stamps.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::stamps::test {

inline const std::string kNS(kNamespace);

inline shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = zv::json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

inline std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// A recorded answer as it is on disk.
inline std::string RawFixture(const std::string& name) { return zv::test::Fixture("stamps/fixtures/" + name); }

// A recorded answer moved to the interface version the gateway speaks: the
// older service namespaces become the v39 one and the add-on element names
// of that era their v39 names. Nothing else changes.
inline std::string V39Fixture(const std::string& name) {
  std::string s = RawFixture(name);
  s = ReplaceAll(s, "http://stamps.com/xml/namespace/2014/01/swsim/swsimv34", kNS);
  s = ReplaceAll(s, "http://stamps.com/xml/namespace/2013/10/swsim/swsimv33", kNS);
  s = ReplaceAll(s, "AddOnTypeV5", "AddOnTypeV6");
  s = ReplaceAll(s, "AddOnV5", "AddOnV6");
  return s;
}

// The first element inside the envelope's Body, as the SOAP client hands it
// to a decoder.
inline xml::Node BodyContent(const std::string& envelope) {
  std::string error;
  auto doc = xml::Document::Parse(envelope, &error);
  EXPECT_TRUE(doc.has_value()) << error;
  if (!doc) return {};
  auto kids = doc->Root().Child("Body").Children();
  return kids.empty() ? xml::Node{} : kids.front();
}

inline std::string Envelope(const std::string& body) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
         "</soap:Body></soap:Envelope>";
}

// An answer element of the service: <Name xmlns="v39">inner</Name> in an envelope.
inline std::string Answer(const std::string& name, const std::string& inner) {
  return Envelope("<" + name + " xmlns=\"" + kNS + "\">" + inner + "</" + name + ">");
}

// The Credentials record as written with these values (no user name or
// password child when empty).
inline std::string CredentialsXML(const std::string& id, const std::string& user, const std::string& password) {
  std::string s = "<Credentials xmlns=\"" + kNS + "\"><IntegrationID>" + id + "</IntegrationID>";
  if (!user.empty()) s += "<Username>" + user + "</Username>";
  if (!password.empty()) s += "<Password>" + password + "</Password>";
  return s + "</Credentials>";
}

}  // namespace zv::stamps::test
