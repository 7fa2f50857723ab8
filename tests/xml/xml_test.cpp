/*
 * Checks the XML library by exact strings, covering number formatting, escaping, the element
 * writer, the document reader, the typed value readers and the masking of values in XML text. On
 * the writing side, tests build an Element tree through chained calls and compare its Compact or
 * Indented output byte for byte. On the reading side, Document::Parse yields a document whose
 * nodes are walked by local name, and values, source slices and numbers are read from them. A path
 * that leads nowhere gives an empty node that can still be queried, so callers need no check at
 * each step. Two reader tests share the kAnswer fixture, so a change to it affects both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "xml/xml.h"

namespace zv::xml {
namespace {

// The table marks both edges of the plain form: 0.0001 and 999999 stay plain, while 5e-5 and 1e6
// switch to an exponent of at least two digits. Digits are as few as will read back to the same
// double, which is why 0.1 + 0.2 needs all 17.
TEST(XmlFormatNumber, ShortestFormsWithExponentOutsideTheMiddleRange) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {2.5, "2.5"},         {10, "10"},           {0.25, "0.25"},         {1e6, "1e+06"},
      {5e-5, "5e-05"},      {0.0001, "0.0001"},   {999999, "999999"},     {123456789, "1.23456789e+08"},
      {-2.5, "-2.5"},       {0, "0"},             {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},      {1.5e-10, "1.5e-10"}, {1e100, "1e+100"},      {123456.5, "123456.5"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.v), c.want) << c.v;
}

// Line breaks, tabs and quotes become numeric references, so they survive a parser's whitespace
// normalisation and cannot end an attribute value. NUL and the bell character are not allowed in
// XML 1.0 even as references, so they turn into U+FFFD (bytes EF BF BD), as does a byte that is
// not valid UTF-8. Well-formed multi-byte text passes through unchanged.
TEST(XmlEscape, SpecialAndControlCharacters) {
  struct Case {
    // Must be std::string rather than a C string: the NUL case gives its length as 5, and a plain
    // pointer would stop after "nul".
    std::string in;
    std::string want;
  } cases[] = {
      {"a&b", "a&amp;b"},
      {"<x>", "&lt;x&gt;"},
      {"\"q\" 'a'", "&#34;q&#34; &#39;a&#39;"},
      {"l1\nl2\r\tend", "l1&#xA;l2&#xD;&#x9;end"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"bell\x07", "bell\xEF\xBF\xBD"},
      {"bad\xff utf8", "bad\xEF\xBF\xBD utf8"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Escape(c.in), c.want) << c.in;
}

TEST(XmlWriter, CompactCases) {
  struct Case {
    const char* what;
    Element e;
    const char* want;
  };
  // Each block finishes its tree before copying it into the table, so calls made on the local
  // element after the push_back would not reach the case.
  std::vector<Case> cases;
  {
    Element e("RateRequest", "http://ns/rate");
    // Child returns the new child, so chaining it nests: RequestOption lands inside Request. Its
    // namespace is declared again although the parent already has the same one.
    e.Child("Request", "http://ns/common").Child("RequestOption", "http://ns/common");
    cases.push_back({"namespaces repeated as own default declarations", e,
                     "<RateRequest xmlns=\"http://ns/rate\"><Request xmlns=\"http://ns/common\">"
                     "<RequestOption xmlns=\"http://ns/common\"></RequestOption></Request></RateRequest>"});
  }
  {
    Element e("A");
    // Opt returns the element it was called on, so these all become siblings under A. An empty
    // string, a zero and a false leave no element at all, which is why only Text from this line
    // appears in the output.
    e.Opt("Empty", "").Opt("Zero", 0.0).Opt("ZeroInt", 0).Opt("False", false).Opt("Text", "x");
    e.Opt("Dec", 2.5).Opt("Int", int64_t{10}).Opt("Size", size_t{3}).Opt("True", true);
    cases.push_back({"omit rules", e,
                     "<A><Text>x</Text><Dec>2.5</Dec><Int>10</Int><Size>3</Size><True>true</True></A>"});
  }
  {
    Element e("A");
    // Leaf writes its element whatever the value, unlike Opt. Empty content gives a start and end
    // tag pair, not a self-closing tag, and the same holds for a Child that is never filled.
    e.Leaf("Empty", "");
    e.Leaf("Zero", 0.0);
    e.Leaf("Int", 0);
    e.Leaf("False", false);
    e.Leaf("Big", 1e6);
    e.Leaf("Small", 5e-5);
    e.Child("Nested");
    cases.push_back({"always written", e,
                     "<A><Empty></Empty><Zero>0</Zero><Int>0</Int><False>false</False><Big>1e+06</Big>"
                     "<Small>5e-05</Small><Nested></Nested></A>"});
  }
  {
    Element e("Envelope", "http://env");
    // Attributes keep the order of the calls: v2 stays ahead of v1. The prefixed children below
    // pass no namespace, so they get no declaration of their own and rely on these two.
    e.Attr("xmlns:v2", "http://v2").Attr("xmlns:v1", "http://v1");
    e.Child("v2:request").Leaf("v1:id", "7");
    cases.push_back({"prefixed names as spelled, attributes after the declaration", e,
                     "<Envelope xmlns=\"http://env\" xmlns:v2=\"http://v2\" xmlns:v1=\"http://v1\">"
                     "<v2:request><v1:id>7</v1:id></v2:request></Envelope>"});
  }
  {
    Element e("A");
    e.Attr("note", "a<b & \"c\"").Leaf("T", "Tom & Jerry's <show>");
    cases.push_back({"escaped text and attributes", e,
                     "<A note=\"a&lt;b &amp; &#34;c&#34;\"><T>Tom &amp; Jerry&#39;s &lt;show&gt;</T></A>"});
  }
  {
    Element e("Body", "http://env");
    // Raw content skips escaping, so the entity stays &amp; and does not become &amp;amp;. The
    // caller must therefore pass text that is already well-formed.
    e.Raw("<x:Req xmlns:x=\"u\">&amp;</x:Req>");
    cases.push_back({"raw content verbatim", e, "<Body xmlns=\"http://env\"><x:Req xmlns:x=\"u\">&amp;</x:Req></Body>"});
  }
  {
    Element list("L");
    for (const char* v : {"a", "b", "c"}) list.Leaf("Item", v);
    cases.push_back({"a list as one element per entry", list, "<L><Item>a</Item><Item>b</Item><Item>c</Item></L>"});
  }
  for (const auto& c : cases) EXPECT_EQ(c.e.Compact(), c.want) << c.what;
}

// Guards the storage of children: a reference returned by Child has to outlive later additions to
// the same parent. A container that moves its elements when it grows would leave the reference
// dangling well before the hundredth sibling.
TEST(XmlWriter, ReferencesStayValidWhileSiblingsAreAdded) {
  Element root("R");
  Element& first = root.Child("First");
  for (int i = 0; i < 100; ++i) root.Child("Other");
  first.Leaf("Late", "yes");
  // Reads back through the root, to show that the late write reached the element in the tree and
  // not a stale copy.
  EXPECT_EQ(root.children().front().children().front().text(), "yes");
}

// The first argument starts every line, the first one included, and the second is added once per
// level. With 2 and 4 spaces, Header sits at 6, Security at 10 and Username at 14. An element
// holding only text stays on one line, and no newline follows the last tag.
TEST(XmlWriter, IndentedLayout) {
  Element env("Envelope", "http://env");
  env.Attr("xmlns:v2", "http://v2");
  Element& header = env.Child("Header", "http://env");
  Element& sec = header.Child("wsse:Security");
  sec.Leaf("wsse:Username", "u");
  sec.Leaf("wsse:Empty", "");
  // Raw content is not laid out again, as it is opaque to the writer; Body opens and closes on the
  // same line around it.
  env.Child("Body", "http://env").Raw("<v2:x><v2:y>1</v2:y></v2:x>");
  const char* want =
      "  <Envelope xmlns=\"http://env\" xmlns:v2=\"http://v2\">\n"
      "      <Header xmlns=\"http://env\">\n"
      "          <wsse:Security>\n"
      "              <wsse:Username>u</wsse:Username>\n"
      "              <wsse:Empty></wsse:Empty>\n"
      "          </wsse:Security>\n"
      "      </Header>\n"
      "      <Body xmlns=\"http://env\"><v2:x><v2:y>1</v2:y></v2:x></Body>\n"
      "  </Envelope>";
  EXPECT_EQ(env.Indented("  ", "    "), want);
  // With both arguments empty the line breaks go too, not just the indentation.
  EXPECT_EQ(env.Indented("", ""), env.Compact());
}

// RateResponse holds five child elements: Response, two Rated, Plain and Empty. The comment among
// them carries a false end tag, and the text after the root is an unfinished tag, so a reader that
// scans naively or reads past the root fails on it.
const char* kAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:rate=\"urn:rate\">"
    "<soapenv:Header/>"
    "<soapenv:Body>\n  <rate:RateResponse xmlns:c=\"urn:common\">"
    "<c:Response><c:Code>1</c:Code></c:Response>"
    "<rate:Rated><rate:Total>12.50</rate:Total><rate:Note>A &amp; B <![CDATA[<raw>]]></rate:Note></rate:Rated>"
    "<rate:Rated><rate:Total>7</rate:Total><rate:Flag> true </rate:Flag></rate:Rated>"
    "<Plain xml:lang=\"en\" code=\"x&amp;y\">  </Plain>"
    "<!-- a comment with </fake> -->"
    "<Empty/>"
    "</rate:RateResponse>\n</soapenv:Body></soapenv:Envelope>\n<trailing>ignored";

TEST(XmlReader, LocalNamesAcrossPrefixesAndMissingPaths) {
  std::string err;
  auto doc = Document::Parse(kAnswer, &err);
  ASSERT_TRUE(doc) << err;
  Node root = doc->Root();
  EXPECT_EQ(root.LocalName(), "Envelope");
  EXPECT_EQ(root.Name(), "soapenv:Envelope");
  EXPECT_EQ(root.NamespaceURI(), "http://schemas.xmlsoap.org/soap/envelope/");
  EXPECT_EQ(doc->DeclaredEncoding(), "UTF-8");
  Node resp = root.Path("Body/RateResponse");
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp.NamespaceURI(), "urn:rate");
  EXPECT_EQ(resp.Text("Response/Code"), "1");
  // The prefix c is declared on RateResponse, so the namespace has to be resolved through an
  // ancestor.
  EXPECT_EQ(resp.Path("Response/Code").NamespaceURI(), "urn:common");
  EXPECT_EQ(resp.Children("Rated").size(), 2u);
  // Only elements count; the comment between Plain and Empty does not.
  EXPECT_EQ(resp.Children().size(), 5u);
  EXPECT_EQ(resp.Children("Rated")[1].Text("Total"), "7");
  // The path takes the first Rated. Its text joins the decoded entity and the CDATA section into
  // one string.
  EXPECT_EQ(resp.Text("Rated/Note"), "A & B <raw>");
  // Attributes match by local name too: this finds xml:lang.
  EXPECT_EQ(resp.Child("Plain").Attr("lang"), "en");
  EXPECT_EQ(resp.Child("Plain").Attr("code"), "x&y");
  EXPECT_EQ(resp.Child("Plain").Text(), "  ");
  EXPECT_TRUE(root.Child("Body", "http://schemas.xmlsoap.org/soap/envelope/"));
  EXPECT_FALSE(root.Child("Body", "urn:other"));

  // Missing paths answer empty all the way down.
  Node missing = resp.Path("No/Such/Thing");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Text(), "");
  EXPECT_EQ(missing.Text("More"), "");
  EXPECT_EQ(missing.InnerXML(), "");
  EXPECT_EQ(missing.Attr("x"), "");
  EXPECT_TRUE(missing.Children().empty());
  EXPECT_EQ(missing.LocalName(), "");
  // The trailing text after the root is not read.
  EXPECT_FALSE(root.Child("trailing"));
}

TEST(XmlReader, InnerXMLIsTheRawSource) {
  auto doc = Document::Parse(kAnswer);
  ASSERT_TRUE(doc);
  Node body = doc->Root().Child("Body");
  std::string inner = body.InnerXML();
  EXPECT_TRUE(inner.starts_with("\n  <rate:RateResponse xmlns:c=\"urn:common\">")) << inner;
  EXPECT_TRUE(inner.ends_with("</rate:RateResponse>\n")) << inner;
  EXPECT_NE(inner.find("<!-- a comment with </fake> -->"), std::string::npos);
  // The same element reads as "A & B <raw>" through Text; here the entity and the CDATA markers
  // stay as spelled.
  EXPECT_EQ(body.Path("RateResponse/Rated/Note").InnerXML(), "A &amp; B <![CDATA[<raw>]]>");
  EXPECT_EQ(doc->Root().Child("Header").InnerXML(), "");
  EXPECT_EQ(body.Path("RateResponse/Empty").OuterXML(), "<Empty/>");
  // The slice uses the prefix rate without its declaration, which sits on an ancestor. Such a
  // slice does not parse on its own as namespace-aware XML.
  EXPECT_EQ(body.Path("RateResponse/Rated").OuterXML(),
            "<rate:Rated><rate:Total>12.50</rate:Total><rate:Note>A &amp; B <![CDATA[<raw>]]></rate:Note></rate:Rated>");
  // Attribute values holding '>' do not end the start tag early.
  auto d2 = Document::Parse("<a x=\"1>2\" y='>'><b>t</b></a>");
  ASSERT_TRUE(d2);
  EXPECT_EQ(d2->Root().InnerXML(), "<b>t</b>");
  // Nodes keep their document alive.
  Node kept;
  {
    auto d3 = Document::Parse("<r><k>v</k></r>");
    kept = d3->Root().Child("k");
  }
  // The document handle went out of scope with the block above, so the node must itself hold both
  // the tree and the source text that OuterXML cuts from.
  EXPECT_EQ(kept.Text(), "v");
  EXPECT_EQ(kept.OuterXML(), "<k>v</k>");
}

// Inner and outer XML come from the parser's offsets plus the end tags;
// whatever the parser drops (comments, processing instructions, blanks)
// still belongs to the slice.
TEST(XmlReader, SlicesKeepWhatTheParserDrops) {
  struct Case {
    std::string doc;
    std::string path;  // from the root; "" for the root itself
    std::string inner;
    std::string outer;
  };
  // An end tag spelled inside a comment or CDATA section does not close the element, and a quoted
  // "/>" does not close the start tag. Blanks inside "</a >" belong to the outer slice, and "\r\n"
  // stays two characters, although a parser would normalise it in text.
  const std::vector<Case> cases = {
      {"<r><a>x<b/>y</a></r>", "a", "x<b/>y", "<a>x<b/>y</a>"},
      {"<r><a><b>t</b><!-- </a> --></a></r>", "a", "<b>t</b><!-- </a> -->", "<a><b>t</b><!-- </a> --></a>"},
      {"<r><a><b/> <?pi x?>\n</a ></r>", "a", "<b/> <?pi x?>\n", "<a><b/> <?pi x?>\n</a >"},
      {"<r><a>1 &lt; 2<![CDATA[</a>]]></a></r>", "a", "1 &lt; 2<![CDATA[</a>]]>", "<a>1 &lt; 2<![CDATA[</a>]]></a>"},
      {"<r><a>  </a></r>", "a", "  ", "<a>  </a>"},
      {"<r><a><!-- only --></a></r>", "a", "<!-- only -->", "<a><!-- only --></a>"},
      {"<r><a></a></r>", "a", "", "<a></a>"},
      {"<r><a x='/>' /></r>", "a", "", "<a x='/>' />"},
      {"<r><a><b><c>deep</c>\r\n</b>\t</a><z/></r>", "a", "<b><c>deep</c>\r\n</b>\t",
       "<a><b><c>deep</c>\r\n</b>\t</a>"},
      // Junk after the root: the root is read alone.
      {"<?xml version=\"1.0\"?><r><a>v</a></r>\n<junk", "", "<a>v</a>", "<r><a>v</a></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    auto doc = Document::Parse(c.doc);
    ASSERT_TRUE(doc);
    Node n = c.path.empty() ? doc->Root() : doc->Root().Path(c.path);
    ASSERT_TRUE(n);
    EXPECT_EQ(n.InnerXML(), c.inner);
    EXPECT_EQ(n.OuterXML(), c.outer);
    // Goes by the source slice and not by the text: a lone comment or two blanks count as content,
    // while <a></a> and a self-closed tag do not.
    EXPECT_EQ(n.HasInnerXML(), !c.inner.empty());
  }

  // Any depth the parser takes (no recursion over the nesting).
  const int depth = 200000;
  std::string deep;
  for (int i = 0; i < depth; ++i) deep += "<d>";
  deep += "x";
  for (int i = 0; i < depth; ++i) deep += "</d>";
  auto doc = Document::Parse("<r>" + deep + "</r>");
  ASSERT_TRUE(doc);
  // Both sizes are 1,400,001 bytes: 200,000 start tags of 3, one x, and 200,000 end tags of 4.
  // Inner and outer agree because the outermost <d> is all that <r> contains.
  EXPECT_EQ(doc->Root().InnerXML().size(), deep.size());
  EXPECT_EQ(doc->Root().Child("d").OuterXML().size(), deep.size());

  // The first child element, whatever its name.
  auto mixed = Document::Parse("<r>text<!-- c --><b/><c/></r>");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->Root().FirstChildElement().Name(), "b");
  EXPECT_FALSE(mixed->Root().Child("b").FirstChildElement());
  EXPECT_FALSE(Node().HasInnerXML());
}

// Each input must both fail and leave a message. Blanks or a comment without a root element count
// as failures, whereas junk after a complete root does not.
TEST(XmlReader, ParseFailures) {
  const char* bad[] = {"", "   ", "not xml", "<a><b></a>", "<a>", "<!-- only a comment -->", "</a>"};
  for (const char* t : bad) {
    std::string err;
    EXPECT_FALSE(Document::Parse(t, &err)) << t;
    EXPECT_FALSE(err.empty()) << t;
  }
}

// A missing element reads as 0 or false, but one that is present and empty, or holds something
// else, is refused. The plain number readers also refuse surrounding blanks, as in " 7 ".
TEST(XmlReader, Numbers) {
  auto doc = Document::Parse(
      "<r><d>12.50</d><i>-42</i><e></e><b> 7 </b><x>abc</x><exp>1e+06</exp><plus>+3</plus>"
      "<big>99999999999999999999</big><frac>1.5</frac>"
      "<t> true </t><f>0</f><bad>yes</bad><blank>  </blank></r>");
  ASSERT_TRUE(doc);
  Node r = doc->Root();
  std::string err;
  EXPECT_EQ(ReadDecimal(r.Child("d"), &err), 12.5);
  EXPECT_EQ(ReadDecimal(r.Child("missing"), &err), 0.0);
  EXPECT_EQ(ReadDecimal(r.Child("exp"), &err), 1e6);
  EXPECT_EQ(ReadDecimal(r.Child("plus"), &err), 3.0);
  EXPECT_EQ(ReadInteger(r.Child("i"), &err), -42);
  EXPECT_EQ(ReadInteger(r.Child("missing"), &err), 0);
  for (const char* name : {"e", "b", "x"}) {
    // Cleared before each read, or the message of the previous failure would satisfy the check.
    err.clear();
    EXPECT_FALSE(ReadDecimal(r.Child(name), &err)) << name;
    EXPECT_NE(err.find(name), std::string::npos) << err;
    err.clear();
    EXPECT_FALSE(ReadInteger(r.Child(name), &err)) << name;
    EXPECT_FALSE(err.empty());
  }
  // The value is above what 64 bits can hold and is refused rather than clamped; 1.5 is likewise
  // refused rather than cut to 1.
  EXPECT_FALSE(ReadInteger(r.Child("big"), &err));
  EXPECT_FALSE(ReadInteger(r.Child("frac"), &err));
  // Texts the number parser takes for special values are no number.
  for (const char* t : {"NaN", "nan", "-nan", "+NaN", "inf", "-inf", "+Inf", "infinity", "-Infinity", "nan(1)",
                        "1e400"}) {
    // 1e400 is in the list because it exceeds the range of a double (about 1.8e308) and would
    // otherwise turn into infinity.
    auto special = Document::Parse(std::string("<d>") + t + "</d>");
    ASSERT_TRUE(special) << t;
    err.clear();
    EXPECT_FALSE(ReadDecimal(special->Root(), &err)) << t;
    EXPECT_EQ(err, std::string("cannot read \"") + t + "\" as a number in element <d>");
    EXPECT_FALSE(ReadTrimmedDecimal(special->Root(), &err)) << t;
  }
  // The trimmed readers take blanks around the number, nothing else more.
  EXPECT_EQ(ReadTrimmedDecimal(r.Child("b"), &err), 7.0);
  EXPECT_EQ(ReadTrimmedInteger(r.Child("b"), &err), 7);
  EXPECT_EQ(ReadTrimmedDecimal(r.Child("d"), &err), 12.5);
  EXPECT_EQ(ReadTrimmedDecimal(r.Child("missing"), &err), 0.0);
  for (const char* name : {"e", "blank", "x"}) {
    // Two blanks trim down to nothing, which is still an error and not the 0 of a missing element.
    EXPECT_FALSE(ReadTrimmedDecimal(r.Child(name), &err)) << name;
    EXPECT_FALSE(ReadTrimmedInteger(r.Child(name), &err)) << name;
  }
  EXPECT_FALSE(ReadTrimmedInteger(r.Child("frac"), &err));
  // Blanks around the word are accepted here without a separate trimmed reader, and 0 is accepted
  // as false; "yes" is not a boolean.
  EXPECT_EQ(ReadBool(r.Child("t"), &err), true);
  EXPECT_EQ(ReadBool(r.Child("f"), &err), false);
  EXPECT_EQ(ReadBool(r.Child("missing"), &err), false);
  EXPECT_FALSE(ReadBool(r.Child("bad"), &err));
  EXPECT_FALSE(ReadBool(r.Child("e"), &err));
  EXPECT_FALSE(ReadBool(r.Child("blank"), &err));
}

// Masking works on the text itself, so everything outside the value keeps its bytes, even when the
// XML is cut short. The mask has four stars whatever the length of the value, and an empty value
// stays empty.
TEST(XmlMaskElement, ReplacesOnlyTheValueInsideItsElement) {
  struct Case {
    const char* in;
    // Steps match whole local names: Password also finds x:Password but not PasswordHint. With
    // UserCredential/Key, the Key under Other keeps its value.
    const char* path;
    const char* want;
  } cases[] = {
      {"<A><Password>s&amp;3cret</Password><PasswordHint>p</PasswordHint></A>", "Password",
       "<A><Password>****</Password><PasswordHint>p</PasswordHint></A>"},
      {"<A><x:Password xmlns:x=\"u\">a</x:Password><b>a</b><Password>b</Password></A>", "Password",
       "<A><x:Password xmlns:x=\"u\">****</x:Password><b>a</b><Password>****</Password></A>"},
      {"<A><Password></Password><Password/></A>", "Password", "<A><Password></Password><Password/></A>"},
      {"<R><UserCredential><Key>k</Key><Password>p</Password></UserCredential><Other><Key>k</Key></Other></R>",
       "UserCredential/Key",
       "<R><UserCredential><Key>****</Key><Password>p</Password></UserCredential><Other><Key>k</Key></Other></R>"},
      {"<A><!-- <Password>c</Password> --><Password>v</Password></A>", "Password",
       "<A><!-- <Password>c</Password> --><Password>****</Password></A>"},
      {"  <A>\n      <Password t=\"x>y\">v</Password>\n  </A>", "Password",
       "  <A>\n      <Password t=\"x>y\">****</Password>\n  </A>"},
      {"<A><Password>unterminated", "Password", "<A><Password>****"},
      // After a broken tag no reader agrees where elements are: all is
      // masked from there when the element may be among it.
      {"<R><X a=\"oops><Authenticator>tok</Authenticator></R>", "Authenticator", "<R>****"},
      {"<R><X a=\"oops><Authenticator>tok</Authenticator><Y b=\"z\"/></R>", "Authenticator", "<R>****"},
      {"<R><X <Authenticator>tok</Authenticator></R>", "Authenticator", "<R>****"},
      {"<R></X <Authenticator>tok</Authenticator></R>", "Authenticator", "<R>****"},
      {"<R><X a=\"oops><Y>v</Y></R>", "Authenticator", "<R><X a=\"oops><Y>v</Y></R>"},
      {"<A>no match</A>", "Password", "<A>no match</A>"},
  };
  // In the broken cases the quote opened in <X a="oops never closes, so the output stops at
  // "<R>****". The same broken tag with no Authenticator after it comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(MaskElement(c.in, c.path), c.want) << c.in;
}

}  // namespace
}  // namespace zv::xml
