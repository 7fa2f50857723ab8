/*
 * Checks the JSON writer and reader on shipping records, along with the routines for single
 * numbers and strings. The two directions report failure in opposite ways: Encode returns optional
 * text, empty on failure, while Decode fills the request passed to it and returns an optional
 * error message, empty on success. That is why EXPECT_FALSE around Decode means it worked. Many
 * expectations compare whole output or whole messages, byte offsets included, so a change in
 * wording, spacing or field order fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/reader.h"
#include "json/writer.h"
#include "shipping/records.h"
#include "shipping/request.h"

namespace zv::json {
namespace {

TEST(FormatDecimal, ShortestFormsAndExponentRange) {
  // The shortest digits that read back as the same double are wanted, which is why 0.1 + 0.2 needs
  // seventeen. Plain notation runs from 0.000001 up to 1e20; 1e-7 and 1e21 switch to an exponent,
  // written without leading zeros.
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {12.5, "12.5"},       {1000000, "1000000"}, {0.000001, "0.000001"}, {1e21, "1e+21"},
      {1e-7, "1e-7"},       {0, "0"},             {-2.5, "-2.5"},         {0.1 + 0.2, "0.30000000000000004"},
      {123456789.125, "123456789.125"},           {1e20, "100000000000000000000"},
      {5e-324, "5e-324"},   {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.v), c.want) << c.v;
}

TEST(AppendQuoted, EscapesLikeTheResponseFormat) {
  struct Case {
    std::string in;
    const char* want;
  } cases[] = {
      {"<b>", R"("\u003cb\u003e")"},
      {"a&b", R"("a\u0026b")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x01\x1f\x08\x0c", 4), R"("\u0001\u001f\u0008\u000c")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6\""},
      {"bad\xff\xfe", R"("bad\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},          // overlong slash
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
      {"\xe2\x82", R"("\ufffd\ufffd")"},          // truncated sequence
  };
  for (const auto& c : cases) {
    std::string out;
    // The text is appended to out with its surrounding quotes, hence the fresh string for each
    // row.
    AppendQuoted(out, c.in);
    EXPECT_EQ(out, c.want);
  }
}

TEST(Writer, RecordsFollowFieldOrderAndOmitRules) {
  shipping::Rate r;
  r.Desc = "Ground";
  r.Rate = 12.5;
  // With no further arguments the output is indented by two spaces. Unset taxes and guaranteed are
  // left out entirely, whereas empty strings are written and the untouched rate_detail list
  // appears as null.
  auto text = Encode(r);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n  \"desc\": \"Ground\",\n  \"rate\": 12.5,\n  \"currency\": \"\",\n  \"service_code\": \"\",\n"
            "  \"est_delivery_time\": \"\",\n  \"package_type\": \"\",\n  \"rate_detail\": null\n}");
  // An optional flag that was set is written even when false; only an unset one is dropped.
  r.Guaranteed = false;
  // Marks the list as present without adding elements, which turns null into [].
  r.RateDetail.MakePresent();
  r.Taxes.push_back({1.5, "", "VAT", ""});
  // The second argument would receive the error message, and the empty indent puts everything on
  // one line.
  text = Encode(r, nullptr, "");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"rate_detail\":[]"), std::string::npos);
  EXPECT_NE(text->find("\"taxes\":[{\"amount\":1.5,\"type\":\"VAT\"}]"), std::string::npos);
  EXPECT_NE(text->find("\"guaranteed\":false"), std::string::npos);
}

TEST(Writer, EmptyTrackResponseWritesNestedRecords) {
  // Nothing is set, so this pins the defaults: nested records are written in full with empty
  // members, and lists that were never filled become null.
  shipping::TrackResponse t;
  auto text = Encode(t, nullptr, "");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\"errors\":null,\"shipment_id\":\"\",\"destination\":{\"addr1\":\"\",\"addr2\":\"\",\"city\":\"\","
            "\"state\":\"\",\"postal_code\":\"\",\"country\":\"\"},\"origin\":{\"addr1\":\"\",\"addr2\":\"\","
            "\"city\":\"\",\"state\":\"\",\"postal_code\":\"\",\"country\":\"\"},\"estimated_delivery\":\"\","
            "\"delivered_time\":\"\",\"weight\":{\"amount\":0,\"unit\":\"\"},\"dimensions\":{\"length\":0,"
            "\"width\":0,\"height\":0,\"unit\":\"\"},\"service\":{\"code\":\"\",\"description\":\"\"},"
            "\"reference_numbers\":null,\"pickup_date\":\"\",\"packages\":null,\"delivery_detail\":{\"code\":\"\","
            "\"desc\":\"\",\"date\":\"\",\"location_type\":\"\",\"location_desc\":\"\",\"delivery_attempts\":0}}");
}

TEST(Writer, SpecialKeysAndEmptyContainers) {
  // Some keys differ from their member names: Messages is written as "message", and Pickups below
  // as "pending_status".
  shipping::TrackingPackage p;
  p.Messages.push_back({"1", "x"});
  auto text = Encode(p, nullptr, "");
  EXPECT_NE(text->find("\"message\":[{"), std::string::npos);
  shipping::PickupStatusResponse s;
  // An empty list that is present stays [] on one line, even in indented output.
  s.Pickups.MakePresent();
  text = Encode(s);
  EXPECT_EQ(*text, "{\n  \"errors\": null,\n  \"pending_status\": []\n}");
  shipping::VoidShipment v;
  v.StatusCode = "1";
  EXPECT_NE(Encode(v)->find("\"status_code\": \"1\""), std::string::npos);
}

TEST(Writer, NonFiniteDecimalIsAnError) {
  shipping::Rate r;
  r.Rate = std::numeric_limits<double>::quiet_NaN();
  std::string why;
  // JSON has no notation for NaN or infinity, so no text is returned at all. The message argument
  // is optional, as the infinity case shows.
  EXPECT_FALSE(Encode(r, &why));
  EXPECT_NE(why.find("NaN"), std::string::npos);
  r.Rate = INFINITY;
  EXPECT_FALSE(Encode(r));
}

TEST(Reader, KeysMatchExactlyThenWithoutCase) {
  // None of these keys is spelled as the writer would spell it in every place; case is ignored at
  // each level. The unknown key must be skipped together with everything nested inside it.
  shipping::Request req;
  auto err = Decode(R"({"Carrier":"UPS","ACTION":"track","params":{"Ship_City":"Oslo","SHIP_STATE":"x",
      "unknown":{"deep":[1,2,{"a":null}]},"packages":[{"weight":2,"Length":3}],"addons":["a","b"]}})", req);
  // The streamed *err is evaluated only when the check fails, which is when a message exists.
  EXPECT_FALSE(err) << *err;
  EXPECT_EQ(req.Carrier, "UPS");
  EXPECT_EQ(req.Action, "track");
  EXPECT_EQ(req.Params.ShipCity, "Oslo");
  EXPECT_EQ(req.Params.ShipState, "x");
  ASSERT_EQ(req.Params.Packages.size(), 1u);
  EXPECT_EQ(req.Params.Packages[0].Weight, 2);
  EXPECT_EQ(req.Params.Packages[0].Length, 3);
  EXPECT_EQ(req.Params.Addons, (std::vector<std::string>{"a", "b"}));
}

TEST(Reader, NullKeepsScalarsAndEmptiesLists) {
  shipping::Request req;
  // Values set before decoding act as defaults. A null leaves the string and the number as they
  // were but clears the list.
  req.Params.Password = "env";
  req.Params.Weight = 3;
  req.Params.Addons = {"x"};
  auto err = Decode(R"({"params":{"password":null,"weight":null,"addons":null}})", req);
  EXPECT_FALSE(err);
  EXPECT_EQ(req.Params.Password, "env");
  EXPECT_EQ(req.Params.Weight, 3);
  EXPECT_TRUE(req.Params.Addons.empty());
  // A present empty value overwrites.
  EXPECT_FALSE(Decode(R"({"params":{"password":""}})", req));
  EXPECT_EQ(req.Params.Password, "");
}

TEST(Reader, WrongTypesFailButTheRestIsDecoded) {
  // An integer field refuses 12.0 and 1e3 although both are whole numbers. The path in the message
  // names the members only, so an element of packages is reported without its index.
  struct Case {
    const char* params;
    const char* field;
  } cases[] = {
      {R"({"length":12.5})", "params.length"},   {R"({"length":12.0})", "params.length"},
      {R"({"length":1e3})", "params.length"},    {R"({"weight":"2"})", "params.weight"},
      {R"({"residential":"true"})", "params.residential"}, {R"({"ship_city":5})", "params.ship_city"},
      {R"({"packages":{}})", "params.packages"}, {R"({"packages":[{"pieces":"1"}]})", "params.packages.pieces"},
  };
  for (const auto& c : cases) {
    shipping::Request req;
    std::string text = std::string(R"({"carrier":"ups","params":)") + c.params + "}";
    auto err = Decode(text, req);
    ASSERT_TRUE(err) << c.params;
    EXPECT_NE(err->find(c.field), std::string::npos) << *err;
    // A type error in params must not undo the carrier read from the same document.
    EXPECT_EQ(req.Carrier, "ups");
  }
  shipping::Request req;
  // A decimal field takes a number without a fraction, and an integer field takes a negative one.
  EXPECT_FALSE(Decode(R"({"params":{"weight":2,"proxy_port":-3}})", req));
  EXPECT_EQ(req.Params.ProxyPort, -3);
}

TEST(Reader, SyntaxErrorsAndLimits) {
  // "[1]" and the quoted x are valid JSON but no object, so they are refused along with the broken
  // texts.
  const char* bad[] = {"", "   ", "{", "{\"carrier\":", "[1]", "\"x\"", "{} trailing", "{\"a\":1,}", "nul"};
  for (const char* t : bad) {
    shipping::Request req;
    EXPECT_TRUE(Decode(t, req)) << t;
  }
  // Five thousand open brackets must end in an error message, not in exhausted stack. The text is
  // broken as well, so which error comes back is left open here.
  std::string deep(5000, '[');
  shipping::Request req;
  auto err = Decode("{\"x\":" + deep + "}", req);
  ASSERT_TRUE(err);
  // The whole document may nest 1000 deep, no deeper.
  const auto nested = [](size_t n) { return "{\"x\":" + std::string(n, '[') + std::string(n, ']') + "}"; };
  // The surrounding object counts as one level: 999 arrays make exactly 1000, and one more is too
  // deep.
  EXPECT_FALSE(Decode(nested(999), req));
  EXPECT_EQ(Decode(nested(1000), req), "exceeded max depth");
  // Invalid UTF-8 inside strings is accepted and kept.
  EXPECT_FALSE(Decode("{\"carrier\":\"a\xff\"}", req));
  EXPECT_EQ(req.Carrier, "a\xff");
  // Numbers too large for a double fail; large ones are fine for decimals.
  EXPECT_TRUE(Decode(R"({"params":{"weight":1e400}})", req));
  EXPECT_FALSE(Decode(R"({"params":{"weight":123456789012345678901234567890}})", req));
}

// A NUL byte is text like any other: after a whole value it is trailing
// text, and inside one it breaks it.
TEST(Reader, ANulByteNeverEndsTheText) {
  using namespace std::string_literals;
  // Offsets count bytes from zero and point at the NUL itself. The text {"carrier":"fe is 14 bytes
  // long, so a NUL following it is reported at 14.
  const std::string trailing = "The document root must not be followed by other values.";
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"carrier":"fedex","action":"pickuprate"})"s + '\0' + "garbage", trailing + " (at offset 41)"},
      {"{}\0"s, trailing + " (at offset 2)"},
      {"{} \0 "s, trailing + " (at offset 3)"},
      {"{}\0{}"s, trailing + " (at offset 2)"},
      {"\0{}"s, "The document is empty. (at offset 0)"},
      {"{\"carrier\":\"fe\0dex\"}"s, "Missing a closing quotation mark in string. (at offset 14)"},
      {"{\"carrier\":\0}"s, "Invalid value. (at offset 11)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    shipping::Request req;
    EXPECT_EQ(Decode(c.text, req), c.error);
  }
}

TEST(Reader, IntegerFieldsNameTheRealReason) {
  // Range is reported ahead of notation: 1e19 has an exponent but gets the range reason, while 1e3
  // would fit and is refused for its exponent. The first row is one above the largest int64.
  struct Case {
    const char* value;
    const char* reason;
  } cases[] = {
      {"9223372036854775808", "number outside the int64 range"},
      {"18446744073709551616", "number outside the int64 range"},
      {"-9223372036854775809", "number outside the int64 range"},
      {"123456789012345678901234567890", "number outside the int64 range"},
      {"1e19", "number outside the int64 range"},
      {"12.5", "number with a fraction or exponent"},
      {"12.0", "number with a fraction or exponent"},
      {"1e3", "number with a fraction or exponent"},
  };
  for (const auto& c : cases) {
    shipping::Request req;
    auto err = Decode(std::string(R"({"params":{"proxy_port":)") + c.value + "}}", req);
    ASSERT_TRUE(err) << c.value;
    EXPECT_EQ(*err, std::string("cannot unmarshal ") + c.reason + " into field params.proxy_port of type int64")
        << c.value;
  }
  // Both ends of the range are still accepted, and minus zero reads as plain 0.
  for (const auto& [text, want] : std::vector<std::pair<const char*, int64_t>>{
           {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}, {"-0", 0}, {"42", 42}}) {
    shipping::Request req;
    auto err = Decode(std::string(R"({"params":{"proxy_port":)") + text + "}}", req);
    ASSERT_FALSE(err) << text << ": " << *err;
    EXPECT_EQ(req.Params.ProxyPort, want) << text;
  }
}

TEST(Reader, DecimalsReadAsTheNearestDouble) {
  // Minus zero keeps its sign only when written with a fraction: "-0.0" gives -0.0, while "-0"
  // gives 0.0. 2e-324 lies below half of the smallest double, about 4.9e-324, and so rounds to
  // zero.
  struct Case {
    const char* value;
    double want;
  } cases[] = {
      {"2.5", 2.5},
      {"0.1", 0.1},
      {"-0.0", -0.0},
      {"-0", 0.0},
      {"1e-7", 1e-7},
      {"12", 12},
      {"9223372036854775808", 9223372036854775808.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.30000000000000000000000000000000000001", 0.3},
      // Below the smallest double: zero, with the sign it was written with.
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2e-324", 0.0},
      {"1e-1018093849", 0.0},
      {"-1e-1018093849", -0.0},
      {"1e-99999999999999999999", 0.0},
      {"0.000000000000000000001e-330", 0.0},
  };
  for (const auto& c : cases) {
    shipping::Request req;
    auto err = Decode(std::string(R"({"params":{"weight":)") + c.value + "}}", req);
    ASSERT_FALSE(err) << c.value << ": " << *err;
    EXPECT_EQ(req.Params.Weight, c.want) << c.value;
    // Zero and minus zero compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(req.Params.Weight), std::signbit(c.want)) << c.value;
  }
  // Too large for a double: refused, whatever way it is written.
  for (const std::string& big : std::vector<std::string>{"1e400", "1.8e308", "-1.8e308", std::string("17976931348623159") + std::string(292, '0'),
                          "1e309", "0.1e310"}) {
    shipping::Request req;
    // The long integer has 17 digits and 292 zeros, about 1.7976931348623159e308, just past the
    // largest double. "0.1e310" shows that the value counts and not the size of the exponent.
    auto err = Decode(std::string(R"({"params":{"weight":)") + big + "}}", req);
    ASSERT_TRUE(err) << big;
  }
  shipping::Request req;
  auto err = Decode(R"({"params":{"weight":1.8e308}})", req);
  ASSERT_TRUE(err);
  // Offset 20 is where the number starts, after {"params":{"weight": with its 20 bytes.
  EXPECT_EQ(*err, "Number too big to be stored in double. (at offset 20)");
}

TEST(NumberValue, NearestDoubleZeroBelowNoneAbove) {
  // The same rounding rules for a bare token: too small gives a signed zero, while too large or
  // followed by other text gives nothing.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"12", 12.0},       {"-2.5e1", -25.0},  {"0.1", 0.1},          {"1e-400", 0.0},
      {"-1e-400", -0.0},  {"1e400", std::nullopt}, {"-0.1e310", std::nullopt}, {"12x", std::nullopt},
  };
  for (const auto& [token, want] : cases) {
    const auto got = NumberValue(token);
    ASSERT_EQ(got.has_value(), want.has_value()) << token;
    // Both sides are empty here, so there is no value to compare.
    if (!want) continue;
    EXPECT_EQ(*got, *want) << token;
    EXPECT_EQ(std::signbit(*got), std::signbit(*want)) << token;
  }
}

TEST(Reader, LoneSurrogatesReadAsReplacementCharacter) {
  // The UTF-8 bytes of U+FFFD.
  const std::string fffd = "\xef\xbf\xbd";
  struct Case {
    const char* escaped;
    std::string want;
  } cases[] = {
      {R"(\ud800)", fffd},
      {R"(\uDBFF)", fffd},
      {R"(\udc00)", fffd},
      {R"(a\ud800b)", "a" + fffd + "b"},
      {R"(\ud800\u0041)", fffd + "A"},
      {R"(\ud800\ud800\udc00)", fffd + "\xf0\x90\x80\x80"},
      {R"(\udc00\ud800)", fffd + fffd},
      {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},  // a proper pair stays itself
      {R"(\\ud800)", "\\ud800"},                  // an escaped backslash, no escape
      {R"(\ud800\n)", fffd + "\n"},
  };
  for (const auto& c : cases) {
    shipping::Request req;
    auto err = Decode(std::string(R"({"carrier":")") + c.escaped + R"(","action":"x"})", req);
    ASSERT_FALSE(err) << c.escaped << ": " << *err;
    EXPECT_EQ(req.Carrier, c.want) << c.escaped;
    EXPECT_EQ(req.Action, "x");
  }
  // In keys as in values; the rewriting leaves error offsets where they were.
  shipping::Request req;
  EXPECT_FALSE(Decode(R"({"\ud800":1,"carrier":"ok"})", req));
  EXPECT_EQ(req.Carrier, "ok");
  auto err = Decode(R"({"carrier":"\ud800",})", req);
  ASSERT_TRUE(err);
  // Offset 20 is the closing brace in the text as it was passed in, so replacing the escape must
  // not shift later bytes.
  EXPECT_EQ(*err, "Missing a name for object member. (at offset 20)");
  EXPECT_TRUE(Decode(R"({"carrier":"\ud80"})", req));
  EXPECT_TRUE(Decode(R"({"carrier":"\ud800\u12"})", req));
}

TEST(Reader, DecodeStringReadsOneToken) {
  // The input is the token with its quotes, and the result is the text inside with the escapes
  // resolved.
  EXPECT_EQ(DecodeString(R"("pass\u0077ord")"), "password");
  EXPECT_EQ(DecodeString(R"("a\"b\\c\/\n")"), "a\"b\\c/\n");
  EXPECT_EQ(DecodeString(R"("plain")"), "plain");
  // The input must be one complete string and nothing else; \x is no JSON escape, and empty input
  // holds no token.
  for (const char* bad : {R"("open)", R"("a" "b")", "12", R"(["a"])", R"("\x41")", ""}) {
    EXPECT_EQ(DecodeString(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace zv::json
