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
// declaration; no prefixes are generated; a name spelled with a prefix is
// written as spelled. Text and attribute values are always escaped.
//
// Reading: paths of local names; a missing path gives an empty node whose
// text is "" and whose numbers read as absent.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace zv::xml {

// Shortest decimal text that reads back to v: "2.5", "10", "0.25"; exponent
// form from one million up and below 0.0001 ("1e+06", "5e-05").
std::string FormatNumber(double v);
// Escapes &, <, >, " and ' (and control characters) for text and attributes.
std::string Escape(std::string_view text);

class Element {
 public:
  Element() = default;
  explicit Element(std::string name, std::string ns = {});

  // Appends a child element (written even without content) and returns it.
  // References stay valid while siblings are added.
  Element& Child(std::string name, std::string ns = {});
  // Appends a text element that is always written, also when empty.
  Element& Leaf(std::string name, std::string_view text);
  // Appends a text element only when the value is not empty / zero / false.
  Element& Opt(std::string name, std::string_view text);
  Element& Opt(std::string name, const char* text) { return Opt(std::move(name), std::string_view(text)); }
  Element& Opt(std::string name, double value);
  Element& Opt(std::string name, int64_t value);
  Element& Opt(std::string name, int value) { return Opt(std::move(name), static_cast<int64_t>(value)); }
  Element& Opt(std::string name, bool value);
  // Appends an existing element as a child.
  Element& Append(Element child);
  Element& Attr(std::string name, std::string value);
  Element& SetText(std::string_view text);
  // Ready-made XML placed verbatim as content (after the children).
  Element& Raw(std::string xml);

  const std::string& name() const { return name_; }
  const std::deque<Element>& children() const { return children_; }
  bool has_content() const { return !text_.empty() || !raw_.empty() || !children_.empty(); }

  // <a><b>x</b></a>: no blanks, no declaration.
  std::string Compact() const;
  // Indented: each line starts with prefix, one unit per level.
  std::string Indented(std::string_view prefix, std::string_view unit) const;

 private:
  void Write(std::string& out, const std::string* prefix, std::string_view unit, int depth) const;
  std::string name_;
  std::string ns_;
  std::vector<std::pair<std::string, std::string>> attrs_;
  std::string text_;
  std::string raw_;
  std::deque<Element> children_;
};

class Document;

// A node of a parsed document; an empty node stands for a missing path.
class Node {
 public:
  Node() = default;

  bool exists() const;
  explicit operator bool() const { return exists(); }
  std::string LocalName() const;
  std::string NamespaceURI() const;

  // First child element of that local name (empty node when none).
  Node Child(std::string_view local_name) const;
  // Follows "A/B/C" by local names from this node.
  Node Path(std::string_view path) const;
  // Every child element of that local name, in order ("" for all children).
  std::vector<Node> Children(std::string_view local_name = {}) const;
  // The element's text content (its text and CDATA children), "" when missing.
  std::string Text() const;
  // Text at a path: Path(path).Text().
  std::string Text(std::string_view path) const { return Path(path).Text(); }
  // Attribute by local name, "" when missing.
  std::string Attr(std::string_view local_name) const;
  // The raw XML between the element's start and end tags, as in the source.
  std::string InnerXML() const;
  // The element itself as in the source, tags included.
  std::string OuterXML() const;

 private:
  friend class Document;
  Node(std::shared_ptr<const std::string> src, const void* node);
  std::shared_ptr<const std::string> src_;
  const void* node_ = nullptr;  // pugi::xml_node_struct*
};

class Document {
 public:
  // Parses text; nullopt with the reader's message on failure.
  static std::optional<Document> Parse(std::string_view text, std::string* error = nullptr);
  Node Root() const;  // the document element

 private:
  std::shared_ptr<const std::string> src_;
  std::shared_ptr<pugi::xml_document> doc_;
};

// Numbers read from answers: an absent element reads as 0; a present one
// must hold a plain number (no blanks, not empty), else it is a failure.
std::optional<double> ReadDecimal(const Node& n, std::string* error);
std::optional<int64_t> ReadInteger(const Node& n, std::string* error);
// true/false: blanks around the value allowed, empty is a failure; absent is false.
std::optional<bool> ReadBool(const Node& n, std::string* error);

// Masking for recorded exchanges: replaces the serialised (escaped) value of
// every element of that local name in an XML text with "****", leaving the
// rest of the text byte for byte.
std::string MaskElement(std::string_view xml_text, std::string_view local_name);

}  // namespace zv::xml
