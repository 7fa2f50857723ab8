#pragma once
// Carrier XML: a small ordered writer and a reader that matches by local name.
//
// Writing: build a tree of Elements, then serialise it compactly or indented.
//   xml::Element req("RateRequest", "http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1");
//   auto& shipper = req.Child("Shipper");          // always written, even empty
//   shipper.Opt("Name", p.ShipName);               // left out when empty
//   shipper.Opt("Weight", 2.5);                    // left out when 0; "2.5", "1e+06"
//   req.Leaf("UserId", p.Username);                // always written
//   std::string text = req.Compact();
// An element with a namespace carries it as its own default namespace
// declaration (also where its parent declares the same one); no prefixes are
// generated; a name spelled with a prefix is written as spelled. An element
// without content is written as a start tag directly followed by its end tag
// (never "<a/>"). No XML declaration is written.
//
// Text and attribute values are always escaped: & < > " ' become &amp; &lt;
// &gt; &#34; &#39;, tab, line feed and carriage return become &#x9; &#xA;
// &#xD;, and characters XML cannot carry (other control characters, invalid
// UTF-8) become U+FFFD.
//
// Reading: paths of local names; a missing path gives an empty node whose
// text is "" and whose numbers read as absent.
//   auto doc = xml::Document::Parse(body, &err);
//   xml::Node rated = doc->Root().Path("Body/RateResponse/RatedShipment");
//   std::string code = rated.Text("Service/Code");
//   for (const xml::Node& r : doc->Root().Path("Body/RateResponse").Children("RatedShipment")) ...
// Nodes keep their document alive; they may outlive the Document object.
#include <concepts>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::xml {

// Shortest decimal text that reads back to v: "2.5", "10", "0.25"; exponent
// form from one million up and below 0.0001 ("1e+06", "5e-05",
// "1.23456789e+08"); "-0", "NaN", "+Inf", "-Inf" for the special values.
std::string FormatNumber(double v);
// Escapes text for element content and attribute values (rules above).
std::string Escape(std::string_view text);

// The integer types the builder takes (bool has overloads of its own).
template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

class Element {
 public:
  Element() = default;
  explicit Element(std::string name, std::string ns = {});

  // Appends a child element (written even without content) and returns it.
  // References stay valid while siblings are added.
  Element& Child(std::string name, std::string ns = {});

  // Appends a text element that is always written, also when empty (zero,
  // false), and returns the new child.
  Element& Leaf(std::string name, std::string_view text);
  Element& Leaf(std::string name, const char* text) { return Leaf(std::move(name), std::string_view(text)); }
  Element& Leaf(std::string name, double value);
  Element& Leaf(std::string name, bool value);
  template <Integer T>
  Element& Leaf(std::string name, T value) {
    return Leaf(std::move(name), std::string_view(std::to_string(value)));
  }

  // Appends a text element only when the value is not empty / zero / false;
  // returns *this (the parent) so calls can be chained.
  Element& Opt(std::string name, std::string_view text);
  Element& Opt(std::string name, const char* text) { return Opt(std::move(name), std::string_view(text)); }
  Element& Opt(std::string name, double value);
  Element& Opt(std::string name, bool value);
  template <Integer T>
  Element& Opt(std::string name, T value) {
    if (value != 0) Leaf(std::move(name), std::string_view(std::to_string(value)));
    return *this;
  }

  // Appends an existing element as a child and returns it.
  Element& Append(Element child);
  // Adds an attribute (written in the order added, after the element's own
  // namespace declaration). Returns *this.
  Element& Attr(std::string name, std::string value);
  Element& SetText(std::string_view text);
  // Ready-made XML placed verbatim as content (after text and children).
  Element& Raw(std::string xml);

  const std::string& name() const { return name_; }
  const std::string& ns() const { return ns_; }
  const std::string& text() const { return text_; }
  const std::deque<Element>& children() const { return children_; }
  std::deque<Element>& children() { return children_; }
  bool has_content() const { return !text_.empty() || !raw_.empty() || !children_.empty(); }

  // <a><b>x</b></a>: no blanks, no declaration.
  std::string Compact() const;
  // Indented: every element starts a line of its own made of prefix and one
  // unit per level (the first line has no line break before it); an element
  // holding only text (or nothing) keeps its end tag on its line; raw content
  // is placed verbatim between the tags; nothing follows the last end tag.
  std::string Indented(std::string_view prefix, std::string_view unit) const;

 private:
  friend struct Printer;
  std::string name_;
  std::string ns_;
  std::vector<std::pair<std::string, std::string>> attrs_;
  std::string text_;
  std::string raw_;
  std::deque<Element> children_;
};

namespace detail {
struct Parsed;
}

// A node of a parsed document; an empty node stands for a missing path.
class Node {
 public:
  Node() = default;

  bool exists() const { return node_ != nullptr; }
  explicit operator bool() const { return exists(); }
  // The name as written ("soap:Body"), its local part ("Body") and the
  // namespace its prefix (or the default namespace) resolves to in scope.
  std::string Name() const;
  std::string LocalName() const;
  std::string NamespaceURI() const;

  // First child element of that local name (empty node when none).
  Node Child(std::string_view local_name) const;
  // First child element of that local name in that namespace.
  Node Child(std::string_view local_name, std::string_view ns) const;
  // Follows "A/B/C" by local names from this node.
  Node Path(std::string_view path) const;
  // Every child element of that local name, in order ("" for all children).
  std::vector<Node> Children(std::string_view local_name = {}) const;
  // The element's text content (its text and CDATA children, entities
  // decoded), "" when missing.
  std::string Text() const;
  // Text at a path: Path(path).Text().
  std::string Text(std::string_view path) const { return Path(path).Text(); }
  // Attribute by local name ("lang" finds "xml:lang"), "" when missing.
  std::string Attr(std::string_view local_name) const;
  bool HasAttr(std::string_view local_name) const;
  // The raw XML between the element's start and end tags, as in the source
  // (entities, whitespace and comments untouched); "" when missing.
  std::string InnerXML() const;
  // Whether anything at all stands between the start and end tags
  // (whitespace and comments count): !InnerXML().empty() without the copy.
  bool HasInnerXML() const;
  // The first child element, whatever its name (empty node when none).
  Node FirstChildElement() const;
  // The element itself as in the source, tags included.
  std::string OuterXML() const;

 private:
  friend class Document;
  Node(std::shared_ptr<const detail::Parsed> doc, const void* node) : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<const detail::Parsed> doc_;
  const void* node_ = nullptr;  // pugi::xml_node_struct*
};

class Document {
 public:
  // Parses text (UTF-8). Only the first element is read: anything after the
  // document element's end tag is ignored. nullopt with the reader's message
  // on failure (also when the text holds no element).
  static std::optional<Document> Parse(std::string_view text, std::string* error = nullptr);
  Node Root() const;  // the document element
  // The encoding named by the XML declaration ("" when none is declared).
  std::string DeclaredEncoding() const;

 private:
  std::shared_ptr<const detail::Parsed> doc_;
};

// Numbers read from answers: an absent element reads as 0; a present one
// must hold a plain finite number (no blanks, not empty, not NaN or
// infinity), else it is a failure whose message goes to *error (when error is
// given).
std::optional<double> ReadDecimal(const Node& n, std::string* error = nullptr);
std::optional<int64_t> ReadInteger(const Node& n, std::string* error = nullptr);
// The same, with blanks around the number allowed (" 15.50 " reads 15.5):
// for carriers whose answers pad numbers. Empty or blank is still a failure.
std::optional<double> ReadTrimmedDecimal(const Node& n, std::string* error = nullptr);
std::optional<int64_t> ReadTrimmedInteger(const Node& n, std::string* error = nullptr);
// 1, t, T, TRUE, true, True, 0, f, F, FALSE, false, False; blanks around the
// value allowed, empty is a failure; absent is false.
std::optional<bool> ReadBool(const Node& n, std::string* error = nullptr);

// Masking for recorded exchanges: replaces the serialised (escaped) content
// of every element matching `path` in an XML text with "****", leaving the
// rest of the text byte for byte. `path` is a local name ("Password") or a
// chain of local names ending in it ("UserCredential/Key": a Key whose parent
// is a UserCredential). Empty elements stay empty. Where no reader could
// tell where the element ends, the rest of the text is "****": after the
// start tag of one that never ends, and from a broken tag on (one that never
// ends, or holds '<' before its '>', in a quoted value or not) when the
// element's name comes after it.
std::string MaskElement(std::string_view xml_text, std::string_view path);

}  // namespace zv::xml
