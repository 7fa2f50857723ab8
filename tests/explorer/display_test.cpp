/*
 * Pins down the exact text the display helpers give for XML, JSON and Base64 input, malformed,
 * very deep and very long input included. PrettyPrint takes mixed text: with a '<' in it the text
 * is handled as XML from there on, otherwise it is shown as JSON with sorted keys and shortened
 * values. The size tests build the unbounded output themselves and compare the helpers' result
 * with its beginning plus a mark that counts the rest. The Base64 tests go from one string to a
 * snippet, then from whole JSON and XML texts to lists of snippets. Apart from constants, the
 * tests share only the log capture, which each user switches on for one scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "helpers/base64.h"
#include "helpers/display.h"
#include "helpers/log.h"
#include "shipping/request.h"

namespace zv::helpers {
namespace {

// Captures the log for one test and hands back what was written.
class LogCapture {
 public:
  LogCapture() { log::CaptureForTest(true); }
  // Switching off in the destructor ends the capture with the scope, also when a failed ASSERT
  // leaves the test early.
  ~LogCapture() { log::CaptureForTest(false); }
  std::string Text() { return log::CapturedForTest(); }
};

TEST(IsNotAngleBracket, OnlyTheOpeningBracketIsOne) {
  EXPECT_FALSE(isNotAngleBracket('<'));
  // The explicit length of 7 brings the NUL byte into the string; built from the bare literal, it
  // would end before it.
  for (char c : std::string("> a&=\n\0", 7)) EXPECT_TRUE(isNotAngleBracket(c)) << int(c);
}

TEST(PrettyPrint, ReindentsXml) {
  struct Case {
    std::string name, in, want;
  };
  // The rows also fix some rules their names leave out: attributes are not shown, an empty element
  // is written as a start and end tag, and an end tag gets its own line only if the element held
  // child elements. Thus <r> with only text closes on the same line, while <r> around <c> closes
  // on a new one. An element left open at the end is no error, unlike one closed by the wrong tag.
  const std::vector<Case> cases = {
      {"form body is cut to its XML", "API=Verify&XML=<AddressValidateRequest USERID=\"YOUR_USERNAME\"><Address ID=\"0\"><City>Springfield</City></Address></AddressValidateRequest>",
       "<AddressValidateRequest>\n  <Address>\n    <City>Springfield</City>\n  </Address>\n</AddressValidateRequest>"},
      {"prefixes and namespace declarations are dropped",
       "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:v1=\"urn:x\"><soapenv:Header/><soapenv:Body><v1:Req a='1'><v1:Id>7</v1:Id></v1:Req></soapenv:Body></soapenv:Envelope>",
       "<Envelope>\n  <Header></Header>\n  <Body>\n    <Req>\n      <Id>7</Id>\n    </Req>\n  </Body>\n</Envelope>"},
      {"line feeds are removed, carriage returns escaped", "<a>\r\n<b>x\ny</b></a>",
       "<a>&#xD;\n  <b>xy</b>\n</a>"},
      {"references resolved and written escaped", "<a>&lt;&amp;&#34;&apos;&#x41;\t</a>", "<a>&lt;&amp;&#34;&#39;A&#x9;</a>"},
      {"declaration shares the line of the root", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><c>1</c></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\n  <c>1</c>\n</r>"},
      {"comments and directives kept in place", "<!DOCTYPE r><r><!-- note --><c/></r>",
       "<!DOCTYPE r><r><!-- note -->\n  <c></c>\n</r>"},
      {"cdata is written as escaped text", "<r><![CDATA[a<b]]></r>", "<r>a&lt;b</r>"},
      {"element left open at the end", "<r><c>1</c>", "<r>\n  <c>1</c>"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrettyPrint(c.in), c.want) << c.name;
}

TEST(PrettyPrint, CutsCharacterDataAt500Bytes) {
  // The limit itself already triggers the cut: 500 bytes get "..." although none of them is
  // dropped, and 499 bytes stay as they are.
  std::string at = std::string(500, 'x'), below = std::string(499, 'y');
  EXPECT_EQ(PrettyPrint("<a>" + at + "</a>"), "<a>" + at + "...</a>");
  EXPECT_EQ(PrettyPrint("<a>" + below + "</a>"), "<a>" + below + "</a>");
  // The cut counts bytes of the resolved text, not of its references.
  std::string amps;
  // These are 2500 bytes as written but 500 once resolved, so the run just reaches the limit. All
  // 500 ampersands must come back escaped, followed by "...", which would fail if the cut were
  // made on the escaped text.
  for (int i = 0; i < 500; ++i) amps += "&amp;";
  std::string want;
  for (int i = 0; i < 500; ++i) want += "&amp;";
  EXPECT_EQ(PrettyPrint("<a>" + amps + "</a>"), "<a>" + want + "...</a>");
}

TEST(PrettyPrint, MalformedXmlGivesTheCutTextAndLogs) {
  const std::vector<std::string> bad = {
      "<a><b></a></b>",                                  // a closed before b
      "junk <a>x</b>",                                   // end tag of another element
      "<a>&nbsp;</a>",                                   // entity outside the five
      "<a b=c></a>",                                     // unquoted attribute
      "<?xml version=\"1.1\"?><a/>",                     // version
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",  // encoding
      "<a></a><?xml version=\"1.0\"?>",                  // declaration not first
      "< a>",
      "<a",
      "<!-- a -- b -->",
  };
  for (const auto& in : bad) {
    // A capture per input ties the log check below to this one text, so each malformed input has
    // to cause a message of its own scope.
    LogCapture log;
    // Even when parsing fails, the text before the first '<' is gone: "junk <a>x</b>" is expected
    // back as "<a>x</b>". Each input in the list must hold a '<', or find would give npos and
    // substr would throw.
    std::string cut = in.substr(in.find('<'));
    EXPECT_EQ(PrettyPrint(in), cut) << in;
    EXPECT_FALSE(log.Text().empty()) << in;
  }
}

TEST(PrettyPrint, WithoutXmlFallsBackToTruncatedJson) {
  // Text with no '<' that is not a JSON object either, such as empty text or plain words, is shown
  // as an empty object, not echoed.
  EXPECT_EQ(PrettyPrint(""), "{}");
  EXPECT_EQ(PrettyPrint("no markup"), "{}");
  EXPECT_EQ(PrettyPrint("{\n  \"b\": 1,\n  \"a\": {\"d\": [true, null], \"c\": \"x\"}\n}"),
            "{\n  \"a\": {\n    \"c\": \"x\",\n    \"d\": [\n      true,\n      null\n    ]\n  },\n  \"b\": 1\n}");
  // PrettyPrint passes no limit of its own here, so this fixes the one it uses for JSON: 140
  // characters of a value, then "...".
  std::string long_value(200, 'L');
  EXPECT_EQ(PrettyPrint("{\"label\": \"" + long_value + "\"}"),
            "{\n  \"label\": \"" + std::string(140, 'L') + "...\"\n}");
  // The engine writes '<' inside strings as \u003c, so a response reads as JSON.
  EXPECT_EQ(PrettyPrint("{\"m\":\"\\u003cb\\u003e\"}"), "{\n  \"m\": \"\\u003cb\\u003e\"\n}");
}

TEST(TruncateJSONValues, Rules) {
  struct Case {
    std::string name, in;
    // The longest string value in characters; a value that reaches it is marked with "...", and 0
    // turns the cut off.
    size_t n;
    std::string want;
  };
  // Anything but an object gives "{}", except null, which stays "null". Numbers go through a
  // double, which explains the rounded rows: near 2^64 the doubles below it are 2048 apart, so
  // 18446744073709551561, which is 55 less than 2^64, becomes 18446744073709551616. Too large a
  // number makes the whole text invalid, while too small a one becomes 0 and keeps its sign. In
  // the NUL row the length of 15 counts 7 bytes on each side of the NUL, so that the second object
  // is really part of the input.
  const std::vector<Case> cases = {
      {"140 characters are cut", "{\"s\":\"" + std::string(140, 'a') + "\"}", 140,
       "{\n  \"s\": \"" + std::string(140, 'a') + "...\"\n}"},
      {"139 characters stay whole", "{\"s\":\"" + std::string(139, 'a') + "\"}", 140,
       "{\n  \"s\": \"" + std::string(139, 'a') + "\"\n}"},
      {"cut counts characters, not bytes", "{\"s\":\"\xC3\xA9\xC3\xA9\xC3\xA9\"}", 2,
       "{\n  \"s\": \"\xC3\xA9\xC3\xA9...\"\n}"},
      {"n = 0 cuts nothing", "{\"s\":\"" + std::string(300, 'a') + "\"}", 0,
       "{\n  \"s\": \"" + std::string(300, 'a') + "\"\n}"},
      {"a list is not an object", "[1,2]", 140, "{}"},
      {"a single value is not an object", "\"x\"", 140, "{}"},
      {"invalid JSON", "{\"a\":", 140, "{}"},
      {"empty text", "", 140, "{}"},
      {"null", "null", 140, "null"},
      {"empty containers", "{\"o\":{},\"l\":[]}", 140, "{\n  \"l\": [],\n  \"o\": {}\n}"},
      {"numbers in plain notation", "{\"a\":1e21,\"b\":0.0000001,\"c\":12.50,\"d\":-3}", 140,
       "{\n  \"a\": 1000000000000000000000,\n  \"b\": 0.0000001,\n  \"c\": 12.5,\n  \"d\": -3\n}"},
      {"html characters escaped in strings, keys as decoded", "{\"<k>\":\"<b>&\"}", 140,
       "{\n  \"<k>\": \"\\u003cb\\u003e\\u0026\"\n}"},
      {"repeated key: the last counts", "{\"a\":1,\"a\":2}", 140, "{\n  \"a\": 2\n}"},
      {"keys in byte order", "{\"b\":1,\"B\":2,\"a\":3}", 140, "{\n  \"B\": 2,\n  \"a\": 3,\n  \"b\": 1\n}"},
      {"numbers correctly rounded, near 2^64 too",
       "{\"a\":18446744073709551561,\"b\":0.1e1,\"c\":4.9e-324,\"d\":123456789012345678901234567890}", 0,
       "{\n  \"a\": 18446744073709551616,\n  \"b\": 1,\n  \"c\": 0." + std::string(323, '0') +
           "5,\n  \"d\": 123456789012345677877719597056\n}"},
      {"a number beyond the range of a double", "{\"a\":1e400}", 140, "{}"},
      {"an extreme exponent", "{\"a\":1e1018093849}", 140, "{}"},
      {"numbers below the range read as zero", "{\"a\":1e-1018093849,\"b\":-0.0001e-400,\"c\":2e-324}", 140,
       "{\n  \"a\": 0,\n  \"b\": -0,\n  \"c\": 0\n}"},
      {"a NUL byte after the object", std::string("{\"a\":1}\0{\"b\":2}", 15), 140, "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateJSONValues(c.in, c.n), c.want) << c.name;
}

TEST(TruncateJSONValues, DeepNestingIsRefusedNotOverflowed) {
  // Nesting of 200000 levels could exhaust the stack of a recursive parser, so both functions must
  // give up in an orderly way: one with "{}", the other with its input unchanged. The test further
  // down needs 9000 levels to be accepted still, so a depth limit has to lie between the two.
  std::string deep = "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
  EXPECT_EQ(TruncateJSONValues(deep, 140), "{}");
  EXPECT_EQ(JsonPrettyprint(deep), deep);
}

// Indentation stops deepening at 64 levels and a shown text is cut at
// 256 KiB with a mark that says how much was left out, so an answer nested
// thousands deep gives a page of bounded size rather than one that grows
// with the square of its depth.
TEST(PrettyPrint, DeepAnswersGiveBoundedOutput) {
  // Two blanks a level, held at 64 levels, so no line starts with more than 128 blanks.
  const auto blanks = [](size_t level) { return std::string(std::min<size_t>(level, 64) * 2, ' '); };
  // What the writers give for an element nested depth deep, had they no
  // bound on size.
  const auto xml_shown = [&](size_t depth) {
    std::string out;
    for (size_t k = 0; k < depth; ++k) out += (k > 0 ? "\n" : "") + blanks(k) + "<a>";
    out += "</a>";
    // The innermost element closes on its own line of output, so only depth - 1 end tags remain,
    // from level depth - 2 down to 0. For depth 2 the result is "<a>\n  <a></a>\n</a>". The depth
    // must be at least 1, since depth - 1 is unsigned and would wrap for 0.
    for (size_t k = depth - 1; k-- > 0;) out += "\n" + blanks(k) + "</a>";
    return out;
  };
  const auto json_shown = [&](size_t depth) {
    std::string out;
    for (size_t k = 1; k <= depth; ++k) out += "{\n" + blanks(k) + "\"a\": ";
    out += "1";
    // Counting from depth to 1 and indenting by k - 1 keeps the unsigned counter from passing
    // below zero. For depth 2 the whole is "{\n  \"a\": {\n    \"a\": 1\n  }\n}".
    for (size_t k = depth; k >= 1; --k) out += "\n" + blanks(k - 1) + "}";
    return out;
  };
  const auto nested_xml = [](size_t depth) {
    std::string in;
    for (size_t k = 0; k < depth; ++k) in += "<a>";
    for (size_t k = 0; k < depth; ++k) in += "</a>";
    return in;
  };
  const auto nested_json = [](size_t depth) {
    std::string in;
    for (size_t k = 0; k < depth; ++k) in += "{\"a\":";
    return in + "1" + std::string(depth, '}');
  };

  // Below the size bound: whole, but no line indented past 64 levels.
  const std::string small = xml_shown(100);
  ASSERT_LT(small.size(), kMaxShownText);
  EXPECT_EQ(PrettyPrint(nested_xml(100)), small);
  // Finding 128 blanks before a tag shows that the deepest indentation is reached; the next check,
  // that 129 blanks never occur, shows that it is not exceeded.
  EXPECT_NE(small.find("\n" + std::string(128, ' ') + "<a>"), std::string::npos);
  EXPECT_EQ(small.find(std::string(129, ' ')), std::string::npos);
  EXPECT_EQ(TruncateJSONValues(nested_json(100), 140), json_shown(100));

  // Beyond it: the first 256 KiB at most, ending with the mark.
  for (size_t depth : {5000u, 9000u}) {
    SCOPED_TRACE(depth);
    const std::string xml = PrettyPrint(nested_xml(depth)), json = TruncateJSONValues(nested_json(depth), 140);
    for (const auto& [shown, whole] : {std::pair{xml, xml_shown(depth)}, std::pair{json, json_shown(depth)}}) {
      ASSERT_GT(whole.size(), kMaxShownText);
      EXPECT_LE(shown.size(), kMaxShownText);
      // The mark has to fit inside the bound, so the result ends a little below it at most; this
      // lower limit catches a cut that throws away more than it needs to.
      EXPECT_GT(shown.size(), kMaxShownText - 64);
      EXPECT_EQ(shown, CutText(whole));
      ASSERT_TRUE(EndsWithNotShown(shown));
      // The byte offset at which the mark starts, its first three bytes being the UTF-8 form of
      // the ellipsis. Everything before it must equal the unbounded output, and the number in the
      // mark must be the bytes of that output from here on.
      const size_t kept = shown.rfind("\xE2\x80\xA6 [");
      EXPECT_EQ(shown.substr(0, kept), whole.substr(0, kept));
      EXPECT_EQ(shown.substr(kept), NotShown(whole.size() - kept));
    }
    EXPECT_EQ(JsonPrettyprint(nested_json(depth)).find(std::string(129, ' ')), std::string::npos);
  }
  // The editor's text too stops deepening at 64 levels (a long value keeps
  // this one within the bound on its growth, so it is indented).
  std::string padded;
  for (size_t k = 0; k < 100; ++k) padded += "{\"a\":";
  // The input is 20602 bytes and its indented form 38310, below the growth bound of 2 * 20602 +
  // 4096 = 45300. With a short value in place of the 20000 letters the blanks alone would pass
  // that bound, and the text would come back without indentation.
  padded += "\"" + std::string(20'000, 'v') + "\"" + std::string(100, '}');
  const std::string indented = JsonPrettyprint(padded);
  EXPECT_NE(indented.find("\n" + std::string(128, ' ') + "\"a\": "), std::string::npos);
  EXPECT_EQ(indented.find(std::string(129, ' ')), std::string::npos);
  EXPECT_EQ(NotShown(12345), "\xE2\x80\xA6 [12345 bytes not shown]");

  // A cut keeps whole characters, and a text cut already is shown as it is.
  const std::string accents = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "\xC3\xA9";
    return s;
  }();
  // Each character takes two bytes, and a mark with a four-digit count takes 26. A limit of 101
  // thus leaves 75 bytes, which would end in the middle of a character, so the kept part has to
  // shrink to 74; the even limits leave 74 and 76.
  for (size_t limit : {100u, 101u, 102u}) {
    const std::string cut = CutText(accents, limit);
    const size_t kept = cut.rfind("\xE2\x80\xA6 [");
    EXPECT_EQ(kept % 2, 0u) << limit;
    EXPECT_LE(cut.size(), limit);
    EXPECT_EQ(cut.substr(kept), NotShown(accents.size() - kept));
  }
  // A text exactly as long as the limit is not cut and gets no mark.
  EXPECT_EQ(CutText(accents, accents.size()), accents);
  // The cut leaves JSON without its end, which would read as invalid and give "{}". The mark at
  // the end is what makes PrettyPrint show it unchanged. The last check has the same words without
  // the ellipsis, which do not count as a mark.
  const std::string cut_json = CutText("{\"a\":\"" + std::string(kMaxShownText, 'v') + "\"}");
  EXPECT_EQ(PrettyPrint(cut_json), cut_json);
  EXPECT_EQ(PrettyPrint("{\"a\":\"x\"} [5 bytes not shown]"), "{}");
}

// A text the history cut is shown re-indented without the history's mark,
// then one mark counts what the history left out and what the display cut.
TEST(PrettyPrint, ACutTextEndsWithOneMarkOfAllThatIsNotShown) {
  const size_t history_cut = 4'587'986;
  const auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t k = 0; k < n; ++k) out += s;
    return out;
  };
  struct Case {
    std::string name, kept, shown_whole;  // what the history kept; its display, were nothing cut
    size_t unshown_tag = 0;                // bytes of a tag the cut ended inside
  };
  // The first row fits the display after its long run is shortened, so only the history's bytes
  // are counted; the letters replaced by "..." are not added. The second grows from 240007 bytes
  // to 330010 through indentation, so the display has to cut as well. In the third the unfinished
  // tag <B a="1 is left out of the display, and its 7 bytes join the count: 4587986 + 7 = 4587993.
  const std::vector<Case> cases = {
      {"in long character data", "<X>" + std::string(250'000, 'A'), "<X>" + std::string(500, 'A') + "..."},
      {"in short character data", "<A>" + repeat("<B>x</B>", 30'000) + "<B>x",
       "<A>" + repeat("\n  <B>x</B>", 30'000) + "\n  <B>x"},
      {"in a tag", "<A><B>x</B><B a=\"1", "<A>\n  <B>x</B>", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.kept + NotShown(history_cut);
    // The history's cut text has to fit the display bound with its mark, so that the mark reaches
    // PrettyPrint whole.
    ASSERT_LE(text.size(), kMaxShownText);
    const std::string shown = PrettyPrint(text);
    EXPECT_LE(shown.size(), kMaxShownText);
    ASSERT_TRUE(EndsWithNotShown(shown));
    // The first mark is searched for, not the last: if the history's own mark were still in the
    // text, the comparison from here to the end would fail on it.
    const size_t at = shown.find("\xE2\x80\xA6 [");
    EXPECT_EQ(shown.substr(0, at), c.shown_whole.substr(0, at));
    EXPECT_EQ(shown.substr(at), NotShown(history_cut + c.unshown_tag + c.shown_whole.size() - at));
  }
}

TEST(JsonPrettyprint, ReindentsKeepingValuesAsWritten) {
  struct Case {
    std::string in, want;
  };
  // Unlike TruncateJSONValues, this keeps the order of keys and the spelling of numbers, so 1.50
  // stays 1.50 and a 29-digit integer loses no digits. White space before the value goes, while
  // what follows it stays.
  const std::vector<Case> cases = {
      {"{\"b\":1.50,\"a\":[1, {\"x\" : \"a b\\\"\"}], \"e\": {}, \"l\": [ ]}",
       "{\n  \"b\": 1.50,\n  \"a\": [\n    1,\n    {\n      \"x\": \"a b\\\"\"\n    }\n  ],\n  \"e\": {},\n  \"l\": []\n}"},
      {"\r\n  {\"a\":1}  \r\n", "{\n  \"a\": 1\n}  \r\n"},
      {"12345678901234567890123456789", "12345678901234567890123456789"},
      {"[]", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonPrettyprint(c.in), c.want) << c.in;
  // Invalid text must come back byte for byte, including a valid object followed by something
  // else, so that what a user typed is not lost.
  for (std::string bad : {"", "not json", "{\"a\":}", "{\"a\":1} x", "{'a':1}", "{\"carrier\":\"ups\","}) {
    EXPECT_EQ(JsonPrettyprint(bad), bad);
  }
  // A text that indenting would make more than twice as long plus 4 KiB is
  // given as posted: here each comma would get a line of 128 blanks.
  std::string nested = std::string(64, '[');
  // The input is about 1 MB, which allows about 2 MB of output. Indented, each of the 500001
  // numbers would take a line of some 130 bytes, about 65 MB in all.
  for (int k = 0; k < 500'000; ++k) nested += "1,";
  nested += "1" + std::string(64, ']');
  EXPECT_TRUE(JsonPrettyprint(nested) == nested);  // a failure would print megabytes
  // A NUL byte ends the text for the JSON parser; the closing brackets after
  // it must not be re-indented below the outermost level.
  for (std::string bad : {std::string("{\"a\":1}\0]]]]", 12), std::string("[\0", 2)}) {
    EXPECT_EQ(JsonPrettyprint(bad), bad);
  }
}

TEST(ExtractStringsFromJSON, KeysAndValuesInOrder) {
  // Keys and string values share one flat list in the order of the text, with escapes decoded;
  // numbers, true, false and null add nothing.
  EXPECT_EQ(ExtractStringsFromJSON("{\"k\":\"v\"}"), (std::vector<std::string>{"k", "v"}));
  EXPECT_EQ(ExtractStringsFromJSON("{\"a\":[1,\"x\\n\",true,null,{\"b\":\"c\"}],\"n\":2.5}"),
            (std::vector<std::string>{"a", "x\n", "b", "c", "n"}));
  // Strings read before an error are kept; several values in a row are read.
  EXPECT_EQ(ExtractStringsFromJSON("{\"a\":\"b\",,\"c\":\"d\"}"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ExtractStringsFromJSON("\"x\" \"y\""), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(ExtractStringsFromJSON("").empty());
}

TEST(ExtractStringsFromJSON, ReadsAtMost5000Tokens) {
  // "[" is one token, each string one more: 4999 strings fit, the rest not.
  std::string text = "[";
  // Strings are numbered from 0, so the 4999th and last one read within the limit is "4998".
  for (int i = 0; i < 6000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  text += "]";
  auto got = ExtractStringsFromJSON(text);
  ASSERT_EQ(got.size(), kMaxJsonTokens - 1);
  EXPECT_EQ(got.back(), "4998");
}

// Small files of each kind, enough for content sniffing.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 43);
// These contents hold NUL bytes, so the length is given explicitly; a string built from the bare
// literal would end at the first of them.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00", 28);
const std::string kJpeg = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 13);
const std::string kPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n%%EOF\n";
const std::string kZip = std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);

TEST(EmbedImage, SnippetsByDetectedType) {
  std::string gif = EncodeBase64(kGif), png = EncodeBase64(kPng), jpeg = EncodeBase64(kJpeg), pdf = EncodeBase64(kPdf);
  EXPECT_EQ(embedImage(gif), "<img src=\"data:image/gif;base64," + gif + "\" alt=\"\" class=\"img-responsive\" />");
  EXPECT_EQ(embedImage(png), "<img src=\"data:image/png;base64," + png + "\" alt=\"\" class=\"img-responsive\" />");
  EXPECT_EQ(embedImage(jpeg), "<img src=\"data:image/jpeg;base64," + jpeg + "\" alt=\"\" class=\"img-responsive\" />");
  EXPECT_EQ(embedImage(pdf), "<a href=\"data:application/pdf;base64," + pdf + "\" target=\"blank\">View PDF</a></br>");
  // Line breaks inside the Base64 are allowed and kept as passed.
  std::string wrapped = gif.substr(0, 8) + "\r\n" + gif.substr(8);
  EXPECT_NE(embedImage(wrapped).find(wrapped), std::string::npos);
  // Decoding alone is not enough: an archive and plain words are valid Base64 here, but their
  // content is neither an image nor a PDF, so they give no snippet. Input that does not decode, or
  // decodes to nothing, gives an empty string too. This matters because accepted input goes into
  // the markup as passed.
  EXPECT_EQ(embedImage(EncodeBase64(kZip)), "");
  EXPECT_EQ(embedImage("not base64 <script>"), "");
  EXPECT_EQ(embedImage(""), "");
  EXPECT_EQ(embedImage("\r\n"), "");
  EXPECT_EQ(embedImage(EncodeBase64("plain words")), "");
}

TEST(EmbededImages, FromJsonAndXml) {
  std::string gif = EncodeBase64(kGif), pdf = EncodeBase64(kPdf), zip = EncodeBase64(kZip);
  std::string json = "{\"data\":{\"labels\":[\"" + gif + "\",\"" + zip + "\",\"" + pdf + "\"],\"name\":\"abcd\"}}";
  auto from_json = EmbededImagesFromJSON(json);
  // Two snippets from three files: the archive gives an empty snippet, which is left out, as are
  // short words that merely happen to decode.
  ASSERT_EQ(from_json.size(), 2u);
  EXPECT_EQ(from_json[0], embedImage(gif));
  EXPECT_EQ(from_json[1], embedImage(pdf));
  // Extraction judges only whether a string decodes, so "data", "name" and "abcd" are listed with
  // their four characters each, while "labels" with six is not. Sorting out what can be shown is
  // left to embedImage.
  EXPECT_EQ(ExtractBase64FromJSON(json), (std::vector<std::string>{"data", gif, zip, pdf, "name", "abcd"}));

  std::string xml = "<?xml version=\"1.0\"?><s:Env xmlns:s=\"urn:s\"><s:Body><Label>" + gif +
                    "</Label>\n<Doc><![CDATA[" + pdf + "]]></Doc><Name>Shop one</Name></s:Body></s:Env>";
  auto from_xml = EmbededImagesFromXML(xml);
  ASSERT_EQ(from_xml.size(), 2u);
  EXPECT_EQ(from_xml[0], embedImage(gif));
  EXPECT_EQ(from_xml[1], embedImage(pdf));
  // The line feed between the two elements is character data as well and counts as Base64 of
  // nothing, so it is listed but yields no snippet. "Shop one" drops out because of its blank.
  EXPECT_EQ(ExtractBase64(xml), (std::vector<std::string>{gif, "\n", pdf}));
}

TEST(ExtractBase64, StopsAtTheFirstBadTokenOrMismatchedEnd) {
  std::string gif = EncodeBase64(kGif);
  // Text read before the error is kept and reading ends there, so the second copy in <c> must not
  // appear. An end tag too many, as in the next check, has the same effect.
  EXPECT_EQ(ExtractBase64("<a>" + gif + "</b><c>" + gif + "</c>"), (std::vector<std::string>{gif}));
  EXPECT_EQ(ExtractBase64("<a>" + gif + "</a></a><c>" + gif + "</c>"), (std::vector<std::string>{gif}));
  // An unknown reference spoils the whole run of text it stands in, so the valid Base64 in front
  // of it is lost as well.
  EXPECT_EQ(ExtractBase64("<a>" + gif + "&bogus;</a>"), std::vector<std::string>{});
  EXPECT_TRUE(ExtractBase64("plain text is not base64").empty());
  EXPECT_TRUE(ExtractBase64(std::string("\x00\xff\xfe garbage", 11)).empty());
}

TEST(ExtractBase64, ReadsAtMost95000Tokens) {
  // Each <a>QUJD</a> is three tokens after the root's start tag.
  std::string body;
  for (int i = 0; i < 40000; ++i) body += "<a>QUJD</a>";
  auto found = ExtractBase64("<r>" + body + "</r>");
  // With one token spent on <r>, 94999 are left for groups of three, which gives 31666 texts. The
  // one token over is a start tag and adds none; the 40000 elements need 120000 tokens, so the
  // limit is what ends the reading.
  EXPECT_EQ(found.size(), (kMaxXmlTokens - 1) / 3);
}

TEST(GetFieldTypesFromStruct, AddsDeclaredNamesWithKindWords) {
  // The map starts with an entry for a name the struct also has, to show that an existing value is
  // replaced and not kept.
  std::map<std::string, std::string> types{{"Weight", "old"}};
  GetFieldTypesFromStruct(shipping::Package{}, types);
  EXPECT_EQ(types["Weight"], "float64");
  EXPECT_EQ(types["Length"], "int");
  EXPECT_EQ(types["Alcohol"], "bool");
  EXPECT_EQ(types["ReferenceValue"], "string");
  // The same map is filled again, so the loop at the end checks the entries of both structs.
  GetFieldTypesFromStruct(shipping::Params{}, types);
  EXPECT_EQ(types["Packages"], "slice");
  EXPECT_EQ(types["Addons"], "slice");
  EXPECT_EQ(types["AccountNumber"], "string");
  // Keys are the member names as declared, not their lower-case form with underscores.
  EXPECT_EQ(types.count("account_number"), 0u);
  // Only these five kind words may occur, so a field of a new kind fails here with its name until
  // it is mapped to one of them.
  for (const auto& [name, kind] : types) {
    EXPECT_TRUE(kind == "string" || kind == "bool" || kind == "int" || kind == "float64" || kind == "slice")
        << name << " " << kind;
  }
}

}  // namespace
}  // namespace zv::helpers
