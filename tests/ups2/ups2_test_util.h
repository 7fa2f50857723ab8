#pragma once
// Shared bits of the shipment, pickup, locator and Quantum View tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"
#include "shipping/request.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::ups::test2 {

// Parameters from a JSON object text (the "params" of a request).
inline shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = zv::json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// The first element inside an envelope's Body, as the SOAP client hands it
// to a decoder.
inline xml::Node BodyContent(const std::string& envelope) {
  std::string error;
  auto doc = xml::Document::Parse(envelope, &error);
  EXPECT_TRUE(doc.has_value()) << error;
  if (!doc) return {};
  auto kids = doc->Root().Child("Body").Children();
  return kids.empty() ? xml::Node{} : kids.front();
}

// A parsed document's root (fails the test when the text is not XML).
inline xml::Node Root(const std::string& text) {
  std::string error;
  auto doc = xml::Document::Parse(text, &error);
  EXPECT_TRUE(doc.has_value()) << error << "\n" << text;
  return doc ? doc->Root() : xml::Node{};
}

inline std::string Fixture(const std::string& name) { return zv::test::Fixture("ups2/fixtures/" + name); }

inline std::string Envelope(const std::string& body) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
         "<soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>";
}

inline size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A fixed customer context of the right form.
inline constexpr const char* kContext = "Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI";

}  // namespace zv::ups::test2
