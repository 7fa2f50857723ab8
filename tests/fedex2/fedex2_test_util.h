#pragma once
// Shared bits of the FedEx shipment, void, close and pickup tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"
#include "shipping/request.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::fedex::test2 {

// Parameters from a JSON object text (the "params" of a request).
inline shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = zv::json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

// A SOAP 1.1 envelope around a body content.
inline std::string Envelope(const std::string& body) {
  return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header/>"
         "<SOAP-ENV:Body>" +
         body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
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
  EXPECT_TRUE(doc.has_value()) << error << "\n" << text.substr(0, 500);
  return doc ? doc->Root() : xml::Node{};
}

inline std::string Fixture(const std::string& name) { return zv::test::Fixture("fedex2/fixtures/" + name); }

// Every `from` in text replaced by `to`.
inline std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The recorded answers of newer service versions, read as the versions the
// gateway speaks (the element names are the same).
inline std::string ShipFixture(const std::string& name) {
  return Replace(Fixture(name), "http://fedex.com/ws/ship/v26", "http://fedex.com/ws/ship/v17");
}
inline std::string PickupFixture(const std::string& name) {
  return Replace(Fixture(name), "http://fedex.com/ws/pickup/v22", "http://fedex.com/ws/pickup/v13");
}

inline size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The text between the first <name> and its </name> ("" when absent).
inline std::string Between(std::string_view text, const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  const size_t a = text.find(open);
  if (a == std::string_view::npos) return {};
  const size_t b = text.find(close, a);
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(a + open.size(), b - a - open.size()));
}

inline constexpr const char* kShipNS = "http://fedex.com/ws/ship/v17";
inline constexpr const char* kCloseNS = "http://fedex.com/ws/close/v5";
inline constexpr const char* kPickupNS = "http://fedex.com/ws/pickup/v13";

}  // namespace zv::fedex::test2
