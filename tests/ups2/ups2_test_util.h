#pragma once
// Shared bits of the shipment, pickup, locator and Quantum View tests, on top
// of those of the other UPS tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/ups/ups_test_util.h"

namespace zv::ups::test2 {

using test::BodyContent;
using test::Envelope;
using test::ParamsFrom;

// A parsed document's root (fails the test when the text is not XML).
inline xml::Node Root(const std::string& text) {
  std::string error;
  auto doc = xml::Document::Parse(text, &error);
  EXPECT_TRUE(doc.has_value()) << error << "\n" << text;
  return doc ? doc->Root() : xml::Node{};
}

inline std::string Fixture(const std::string& name) { return zv::test::Fixture("ups2/fixtures/" + name); }

inline size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A fixed customer context of the right form.
inline constexpr const char* kContext = "Zolverastone-abcdefghijklmnopqrstuvwxyzABCDEFGHI";

}  // namespace zv::ups::test2
