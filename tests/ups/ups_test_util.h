#pragma once
// Shared bits of the UPS adapter tests.
#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "shipping/request.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::ups::test {

// Parameters from a JSON object text (the "params" of a request).
inline shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = zv::json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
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

inline std::string UpsFixture(const std::string& name) { return zv::test::Fixture("ups/fixtures/" + name); }

// A SOAP 1.1 envelope around a body content.
inline std::string Envelope(const std::string& body) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
         "<soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>";
}

}  // namespace zv::ups::test
