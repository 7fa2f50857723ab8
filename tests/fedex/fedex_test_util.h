#pragma once
// Shared bits of the FedEx adapter tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "helpers/helpers.h"
#include "json/reader.h"
#include "shipping/request.h"
#include "tests/support/paths.h"
#include "xml/xml.h"

namespace zv::fedex::test {

// Parameters from a JSON object text (the "params" of a request).
inline shipping::Params ParamsFrom(const std::string& json) {
  shipping::Params p;
  auto err = zv::json::Decode(json, p);
  EXPECT_FALSE(err.has_value()) << *err;
  return p;
}

inline std::string FedexFixture(const std::string& name) { return zv::test::Fixture("fedex/fixtures/" + name); }

// A recorded answer with its namespace rewritten from the recorded version
// to the one the gateway speaks (e.g. "rate/v28" -> "rate/v18").
inline std::string Rewritten(const std::string& name, const std::string& from, const std::string& to) {
  std::string text = FedexFixture(name);
  const std::string a = "http://fedex.com/ws/" + from, b = "http://fedex.com/ws/" + to;
  for (size_t pos = 0; (pos = text.find(a, pos)) != std::string::npos; pos += b.size()) text.replace(pos, a.size(), b);
  return text;
}

// The reply element: the first element inside the envelope's Body, or the
// document element itself for answers recorded without an envelope.
inline xml::Node ReplyContent(const std::string& text) {
  std::string error;
  auto doc = xml::Document::Parse(text, &error);
  EXPECT_TRUE(doc.has_value()) << error;
  if (!doc) return {};
  if (doc->Root().LocalName() != "Envelope") return doc->Root();
  auto kids = doc->Root().Child("Body").Children();
  return kids.empty() ? xml::Node{} : kids.front();
}

// A SOAP 1.1 envelope around a body content.
inline std::string Envelope(const std::string& body) {
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
         "<soapenv:Body>" + body + "</soapenv:Body></soapenv:Envelope>";
}

// 2017-04-07 10:00:00 at UTC-5 (15:00:00 UTC), the clock of the builders.
inline helpers::ZonedTime FixedNow(std::chrono::milliseconds extra = std::chrono::milliseconds(0)) {
  using namespace std::chrono;
  helpers::ZonedTime t;
  t.time = sys_days(year(2017) / April / 7) + hours(15) + extra;
  t.offset = hours(-5);
  return t;
}

}  // namespace zv::fedex::test
