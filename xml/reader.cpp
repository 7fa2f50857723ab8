// The reader over pugixml: local-name matching, raw inner XML sliced from
// the kept source text at the parser's offsets, number rules and in-place
// masking.
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "xml/scan.h"
#include "xml/xml.h"

namespace zv::xml {

namespace detail {
// The two members belong together: load_buffer parses its own copy, so src keeps the original
// bytes, and changing src afterwards would make the node offsets point at the wrong text.
struct Parsed {
  std::string src;  // the exact bytes pugixml parsed: node offsets point into it
  pugi::xml_document doc;
};
}  // namespace detail

namespace {

// Nodes carry pugixml's internal pointer as an untyped const one, and this turns it back into a
// handle. The cast drops const only because pugixml's constructor asks for it; the readers here do
// not write through it.
pugi::xml_node ToPugi(const void* p) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(p)));
}

// "soap:Body" gives "Body". The result is a view into the argument, so it must not outlive that
// text.
std::string_view LocalOf(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view PrefixOf(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

bool IsNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

}  // namespace

std::string Node::Name() const { return exists() ? ToPugi(node_).name() : ""; }

std::string Node::LocalName() const { return exists() ? std::string(LocalOf(ToPugi(node_).name())) : ""; }

// Walks from the element outwards, so the nearest declaration of the prefix wins. An undeclared
// prefix and an empty declaration both give "".
std::string Node::NamespaceURI() const {
  if (!exists()) return "";
  std::string_view prefix = PrefixOf(ToPugi(node_).name());
  // The XML namespaces standard binds this prefix without a declaration, so the walk below would
  // normally find nothing for it.
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = ToPugi(node_); n && n.type() == pugi::node_element; n = n.parent()) {
    pugi::xml_attribute a = n.attribute(attr.c_str());
    if (a) return a.value();
  }
  return "";
}

Node Node::Child(std::string_view local_name) const {
  if (!exists()) return {};
  for (pugi::xml_node c = ToPugi(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalOf(c.name()) == local_name) return Node(doc_, c.internal_object());
  }
  return {};
}

Node Node::Child(std::string_view local_name, std::string_view ns) const {
  if (!exists()) return {};
  for (pugi::xml_node c = ToPugi(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || LocalOf(c.name()) != local_name) continue;
    Node n(doc_, c.internal_object());
    // A child with the right name in another namespace does not end the search; a later sibling
    // may still match.
    if (n.NamespaceURI() == ns) return n;
  }
  return {};
}

// Takes the first matching child at each step and does not go back: for "a/b", if the first <a>
// has no <b>, the result is a missing node even when a second <a> has one. Empty steps are
// skipped, so "/a//b" equals "a/b", and an empty path returns the node itself.
Node Node::Path(std::string_view path) const {
  Node n = *this;
  while (!path.empty() && n.exists()) {
    size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (!step.empty()) n = n.Child(step);
  }
  return n;
}

// An empty name selects every element child.
std::vector<Node> Node::Children(std::string_view local_name) const {
  std::vector<Node> out;
  if (!exists()) return out;
  for (pugi::xml_node c = ToPugi(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && (local_name.empty() || LocalOf(c.name()) == local_name))
      out.push_back(Node(doc_, c.internal_object()));
  }
  return out;
}

// Joins only the element's own text and CDATA, not that of its descendants: <a>1<b>2</b>3</a>
// gives "13".
std::string Node::Text() const {
  std::string out;
  if (!exists()) return out;
  for (pugi::xml_node c = ToPugi(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  }
  return out;
}

std::string Node::Attr(std::string_view local_name) const {
  if (!exists()) return "";
  for (pugi::xml_attribute a = ToPugi(node_).first_attribute(); a; a = a.next_attribute()) {
    // Declarations must be skipped, since the local name of "xmlns:id" is "id" and would pass for
    // an attribute of that name.
    if (!IsNamespaceDeclaration(a.name()) && LocalOf(a.name()) == local_name) return a.value();
  }
  return "";
}

// Tells an attribute that is present but empty from one that is absent, which Attr cannot, as it
// returns "" for both.
bool Node::HasAttr(std::string_view local_name) const {
  if (!exists()) return false;
  for (pugi::xml_attribute a = ToPugi(node_).first_attribute(); a; a = a.next_attribute()) {
    if (!IsNamespaceDeclaration(a.name()) && LocalOf(a.name()) == local_name) return true;
  }
  return false;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips what the parser read but does not keep inside an element: blanks,
// comments and processing instructions. npos when one is unterminated.
size_t SkipDropped(std::string_view src, size_t pos) {
  while (pos < src.size()) {
    if (IsBlank(src[pos])) {
      ++pos;
    } else if (src.compare(pos, 4, "<!--") == 0) {
      size_t j = src.find("-->", pos + 4);
      if (j == std::string_view::npos) return j;
      pos = j + 3;
    } else if (src.compare(pos, 2, "<?") == 0) {
      size_t j = src.find("?>", pos + 2);
      if (j == std::string_view::npos) return j;
      pos = j + 2;
    } else {
      break;
    }
  }
  return pos;
}

// The spans of an element from the parser's own offsets: its start tag, and
// its end tag found by following its last children down and their end tags
// back up, so only the element's tags and the tail of its last descendants
// are read, never its whole content. Iterative: any depth the parser took.
bool SpansFromTree(std::string_view src, pugi::xml_node element, scan::ElementSpan* span) {
  // Example: in <a><b>x</b></a> the content of <a> begins at 3. The descent goes through <b> to
  // its text at 6 and finds "<" at 7. Closing <b> moves pos to 11, which is where the content of
  // <a> ends, and closing <a> gives the end, 15.
  std::vector<pugi::xml_node> open;  // elements on the last-child chain still to close
  size_t pos = scan::npos;
  for (pugi::xml_node cur = element;;) {
    ptrdiff_t off = cur.offset_debug();
    // An element's offset points at its name, one past the "<". Checking that byte proves that
    // offset and source agree before anything is sliced; a failure sends SpanOf to its fallback.
    if (off <= 0 || static_cast<size_t>(off) > src.size() || src[static_cast<size_t>(off) - 1] != '<') return false;
    bool self_closing = false;
    size_t after = scan::StartTagEnd(src, static_cast<size_t>(off) - 1, &self_closing);
    if (after == scan::npos) return false;
    if (cur == element) span->content_begin = after;
    // A self-closing element has no end tag to find, so it is not put on `open`; the climb starts
    // right after it.
    if (self_closing) {
      pos = after;
      break;
    }
    open.push_back(cur);
    pugi::xml_node last = cur.last_child();
    // The tree may show no child although a comment stands in the source; SkipDropped passes over
    // it on the way to the end tag.
    if (!last) {
      pos = after;
      break;
    }
    if (last.type() == pugi::node_element) {
      cur = last;
      continue;
    }
    ptrdiff_t text_off = last.offset_debug();
    if (text_off < 0 || static_cast<size_t>(text_off) > src.size()) return false;
    if (last.type() == pugi::node_pcdata) {
      // A raw "<" cannot occur in character data, so the next one starts whatever follows the
      // text.
      pos = src.find('<', static_cast<size_t>(text_off));
    } else if (last.type() == pugi::node_cdata) {
      // CDATA may contain "<", so its end is found by its own terminator, and the 3 steps over
      // "]]>".
      pos = src.find("]]>", static_cast<size_t>(text_off));
      if (pos != scan::npos) pos += 3;
    } else {
      return false;
    }
    if (pos == scan::npos) return false;
    break;
  }
  if (open.empty()) {  // the element itself is self-closing
    span->content_end = span->end = pos;
    return true;
  }
  // Closes the innermost element first. When a single one is left it is the element asked for, so
  // its content ends where its end tag begins.
  while (!open.empty()) {
    pos = SkipDropped(src, pos);
    if (pos == scan::npos || src.compare(pos, 2, "</") != 0) return false;
    size_t gt = src.find('>', pos);
    if (gt == scan::npos) return false;
    if (open.size() == 1) span->content_end = pos;
    pos = gt + 1;
    open.pop_back();
  }
  span->end = pos;
  return true;
}

bool SpanOf(const std::string& src, pugi::xml_node n, scan::ElementSpan* span) {
  if (SpansFromTree(src, n, span)) return true;
  // Source the tree does not account for: read the element's text itself.
  ptrdiff_t off = n.offset_debug();
  if (off <= 0 || static_cast<size_t>(off) > src.size()) return false;
  return scan::Element(src, static_cast<size_t>(off) - 1, span);
}

}  // namespace

std::string Node::InnerXML() const {
  if (!exists()) return "";
  scan::ElementSpan span;
  if (!SpanOf(doc_->src, ToPugi(node_), &span)) return "";
  // This is the source as written: entities stay escaped, and comments that the tree dropped are
  // still there.
  return doc_->src.substr(span.content_begin, span.content_end - span.content_begin);
}

bool Node::HasInnerXML() const {
  if (!exists()) return false;
  pugi::xml_node n = ToPugi(node_);
  // Answers most cases without touching the source. Because of the parse flags, a lone blank as in
  // <a> </a> is a child too and counts as content.
  if (n.first_child()) return true;
  // Nothing kept, but a comment or processing instruction may stand there.
  scan::ElementSpan span;
  return SpanOf(doc_->src, n, &span) && span.content_end > span.content_begin;
}

Node Node::FirstChildElement() const {
  if (!exists()) return {};
  for (pugi::xml_node c = ToPugi(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return Node(doc_, c.internal_object());
  }
  return {};
}

std::string Node::OuterXML() const {
  if (!exists()) return "";
  scan::ElementSpan span;
  pugi::xml_node n = ToPugi(node_);
  if (!SpanOf(doc_->src, n, &span)) return "";
  // SpanOf has already established that the offset is above 0, so the subtraction cannot wrap
  // around.
  size_t lt = static_cast<size_t>(n.offset_debug()) - 1;
  return doc_->src.substr(lt, span.end - lt);
}

namespace {

// parse_declaration keeps the declaration node that DeclaredEncoding reads. parse_ws_pcdata_single
// keeps blank text when it is an element's only child, so Text() of <a> </a> is " " and not "".
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// UTF-8 is forced whatever the text declares. Letting pugixml convert from another encoding would
// make its offsets count converted bytes, and they would no longer fit src.
pugi::xml_parse_result Load(detail::Parsed* parsed) {
  return parsed->doc.load_buffer(parsed->src.data(), parsed->src.size(), kParseFlags, pugi::encoding_utf8);
}

}  // namespace

std::optional<Document> Document::Parse(std::string_view text, std::string* error) {
  auto parsed = std::make_shared<detail::Parsed>();
  parsed->src = std::string(text);
  pugi::xml_parse_result r = Load(parsed.get());
  if (!r || !parsed->doc.document_element()) {
    // Only the first element counts: whatever follows its end tag may be
    // anything. Cut the text there and read it again (only texts the whole
    // parse refused come this way).
    size_t end = scan::FirstElementEnd(text);
    // Example: <a>1</a>< is refused as a whole and read again as its first 8 bytes. When there is
    // nothing to cut off, a second read would fail the same way, so the first result stands.
    if (end != scan::npos && end < text.size()) {
      // A new record is needed so that src holds exactly the shortened text that the new offsets
      // refer to.
      parsed = std::make_shared<detail::Parsed>();
      parsed->src = std::string(text.substr(0, end));
      r = Load(parsed.get());
    }
  }
  // Tested before the general failure because this status also makes r false, and it has a plainer
  // message of its own.
  if (r.status == pugi::status_no_document_element) {
    if (error) *error = "no element found";
    return std::nullopt;
  }
  if (!r) {
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return std::nullopt;
  }
  if (!parsed->doc.document_element()) {
    if (error) *error = "no element found";
    return std::nullopt;
  }
  Document d;
  d.doc_ = std::move(parsed);
  return d;
}

// Parse returns a document only when it has a document element, so the root of a parsed document
// exists.
Node Document::Root() const {
  pugi::xml_node root = doc_->doc.document_element();
  return Node(doc_, root.internal_object());
}

// This only reports what the text claims; Load does not act on it.
std::string Document::DeclaredEncoding() const {
  for (pugi::xml_node c = doc_->doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_declaration) return c.attribute("encoding").value();
  }
  return "";
}

namespace {

std::string Where(const Node& n) { return "element <" + n.Name() + ">"; }

}  // namespace

namespace {

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A missing element is 0 without an error, while one that is present but empty is an error.
// Callers that must tell a missing amount from a real 0 have to check exists() themselves.
std::optional<double> DecimalOf(const Node& n, bool trim, std::string* error) {
  if (!n.exists()) return 0.0;
  std::string t = n.Text();
  std::string_view s = trim ? TrimBlanks(t) : std::string_view(t);
  // from_chars takes no leading plus, so one is dropped. "+-5" keeps its plus and is therefore
  // refused, where dropping it would have let it pass as -5.
  if (!s.empty() && s[0] == '+' && s.size() > 1 && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // "NaN", "inf" and "infinity" parse, but no amount or measure is one.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
    if (error) *error = "cannot read \"" + t + "\" as a number in " + Where(n);
    return std::nullopt;
  }
  return v;
}

// Follows the rules of DecimalOf, but takes whole numbers only: "12.0" stops at the point and is
// refused. 9223372036854775808, one above the largest int64_t, gets the out-of-range message.
std::optional<int64_t> IntegerOf(const Node& n, bool trim, std::string* error) {
  if (!n.exists()) return int64_t{0};
  std::string t = n.Text();
  std::string_view s = trim ? TrimBlanks(t) : std::string_view(t);
  if (!s.empty() && s[0] == '+' && s.size() > 1 && s[1] != '-') s.remove_prefix(1);
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    if (error)
      *error = r.ec == std::errc::result_out_of_range
                   ? "integer \"" + t + "\" out of range in " + Where(n)
                   : "cannot read \"" + t + "\" as an integer in " + Where(n);
    return std::nullopt;
  }
  return v;
}

}  // namespace

// The plain readers refuse blanks around the number and the trimmed ones accept them: " 5" is an
// error here and 5 with ReadTrimmedDecimal.
std::optional<double> ReadDecimal(const Node& n, std::string* error) { return DecimalOf(n, false, error); }
std::optional<int64_t> ReadInteger(const Node& n, std::string* error) { return IntegerOf(n, false, error); }
std::optional<double> ReadTrimmedDecimal(const Node& n, std::string* error) { return DecimalOf(n, true, error); }
std::optional<int64_t> ReadTrimmedInteger(const Node& n, std::string* error) { return IntegerOf(n, true, error); }

// A missing element is false, but an empty one is an error. Blanks are always trimmed, and only
// the spellings listed are taken, so "yes" and "tRUE" are refused.
std::optional<bool> ReadBool(const Node& n, std::string* error) {
  if (!n.exists()) return false;
  std::string t = n.Text();
  std::string_view s = t;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") return false;
  if (error) *error = "cannot read \"" + t + "\" as a boolean in " + Where(n);
  return std::nullopt;
}

// Works on the raw text and not on a parsed tree, so malformed text can be masked too and all
// other bytes stay as they were. The path may match at any depth: "a/b" turns
// <r><a><b>x</b></a></r> into <r><a><b>****</b></a></r>.
std::string MaskElement(std::string_view xml_text, std::string_view path) {
  // The path's local names, outermost first.
  std::vector<std::string_view> want;
  for (std::string_view p = path; !p.empty();) {
    size_t slash = p.find('/');
    std::string_view step = p.substr(0, slash);
    if (!step.empty()) want.push_back(step);
    p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
  }
  if (want.empty()) return std::string(xml_text);

  std::string out;
  out.reserve(xml_text.size());
  std::vector<std::string_view> stack;  // local names of the open elements
  size_t copied = 0;                    // xml_text[0, copied) is in out
  size_t i = 0;
  // Compares the end of the open-element stack with the path, before the element itself is pushed.
  // For "a/b" with r and a open, one parent is needed and stack[2 - 1 + 0] is "a", so a <b>
  // matches.
  auto matches = [&](std::string_view local) {
    if (local != want.back()) return false;
    if (stack.size() < want.size() - 1) return false;
    for (size_t k = 0; k + 1 < want.size(); ++k) {
      if (stack[stack.size() - (want.size() - 1) + k] != want[k]) return false;
    }
    return true;
  };
  // From a broken tag on, what follows may be read as anything: when the
  // element's name is among it, none of it is shown.
  auto mask_rest = [&] {
    // Everything before the broken tag has been examined and is copied as it is; only the part
    // from i on is in doubt.
    out.append(xml_text.substr(copied, i - copied));
    if (xml_text.find(want.back(), i) == std::string_view::npos) {
      out.append(xml_text.substr(i));
    } else {
      out += "****";
    }
    return out;
  };
  while ((i = xml_text.find('<', i)) != std::string_view::npos) {
    std::string_view rest = xml_text.substr(i);
    size_t skip_to = scan::npos;
    // Comments, CDATA and declarations are stepped over whole, so that tags written inside them do
    // not disturb the stack.
    if (rest.starts_with("<!--")) {
      size_t j = xml_text.find("-->", i + 4);
      skip_to = j == scan::npos ? xml_text.size() : j + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      size_t j = xml_text.find("]]>", i + 9);
      skip_to = j == scan::npos ? xml_text.size() : j + 3;
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      size_t j = xml_text.find('>', i);
      skip_to = j == scan::npos ? xml_text.size() : j + 1;
    } else if (rest.starts_with("</")) {
      // End tags are not compared with the name on the stack, and a surplus one is tolerated,
      // since the text need not be well-formed.
      if (!stack.empty()) stack.pop_back();
      bool self_closing = false;
      skip_to = scan::WholeTagEnd(xml_text, i, &self_closing);
      if (skip_to == scan::npos) return mask_rest();
    }
    if (skip_to != scan::npos) {
      i = skip_to;
      continue;
    }
    bool self_closing = false;
    const size_t end = scan::WholeTagEnd(xml_text, i, &self_closing);
    if (end == scan::npos) return mask_rest();
    std::string_view local = scan::TagLocalName(xml_text, i + 1);
    if (matches(local)) {
      scan::ElementSpan span;
      if (!scan::Element(xml_text, i, &span)) {
        // Unterminated: mask everything after the start tag rather than
        // leave a credential in clear.
        size_t gt = xml_text.find('>', i);
        size_t from = gt == scan::npos ? xml_text.size() : gt + 1;
        out.append(xml_text.substr(copied, from - copied));
        if (from < xml_text.size()) out += "****";
        return out;
      }
      // Copies up to and including the start tag. An element without content gets no mask, so the
      // output still shows that it was empty.
      out.append(xml_text.substr(copied, span.content_begin - copied));
      if (span.content_end > span.content_begin) out += "****";
      // Moving `copied` past the content is what keeps it out of the result, as later copies start
      // from here.
      copied = span.content_end;
      // An element with an end tag has its content end before its own end; the two are equal only
      // when there is no end tag.
      if (span.content_end == span.end) {  // <a/>: nothing opened
        i = span.end;
        continue;
      }
      // Pushed although its content is skipped, because the loop meets its end tag next and pops
      // one name; without this the parent would be popped.
      stack.push_back(local);
      i = span.content_end;  // continue at the end tag, which pops it
      continue;
    }
    if (!self_closing) stack.push_back(local);
    i = end;
  }
  // Adds what follows the last masked element, or the whole text when nothing matched.
  out.append(xml_text.substr(copied));
  return out;
}

}  // namespace zv::xml
