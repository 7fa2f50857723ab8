// Feeds arbitrary text to the XML reader the way decoders use it: the parse,
// every node's names, namespace, text, numbers, raw inner and outer XML, the
// masking of recorded texts and the source scanner. Then writes the text back
// through the XML writer.
//
// Checked on every input: the outer XML of a parsed document element reads
// back; masking keeps the text when the path matches nothing and never leaves
// the masked element's content; the writer's output always reads back with
// the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/support/fail.h"
#include "helpers/log.h"
#include "xml/scan.h"
#include "xml/xml.h"

namespace {

// Reads a node and its descendants as decoders do; returns the first local
// name below the root (a masking path that exists).
void Walk(const zv::xml::Node& n, int depth, std::string* first_name) {
  if (!n || depth > 48) return;
  (void)n.Name();
  const std::string local = n.LocalName();
  if (first_name->empty() && depth > 0 && !local.empty()) *first_name = local;
  (void)n.NamespaceURI();
  (void)n.Text();
  (void)n.Attr("type");
  (void)n.HasAttr("href");
  (void)zv::xml::ReadDecimal(n);
  (void)zv::xml::ReadInteger(n);
  (void)zv::xml::ReadBool(n);
  (void)n.Path(local + "/" + local);
  (void)n.Child(local, n.NamespaceURI());
  if (depth < 4) (void)n.InnerXML();
  for (const zv::xml::Node& c : n.Children()) Walk(c, depth + 1, first_name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zv::log::Discard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The scanner over raw text.
  (void)zv::xml::scan::FirstElementEnd(text);
  for (size_t lt = text.find('<'), n = 0; lt != std::string_view::npos && n < 64; lt = text.find('<', lt + 1), ++n) {
    zv::xml::scan::ElementSpan span;
    if (zv::xml::scan::Element(text, lt, &span)) {
      if (!(lt < span.content_begin && span.content_begin <= span.content_end && span.content_end <= span.end &&
            span.end <= text.size()))
        zv::fuzz::Fail("element spans out of order", text);
    }
    bool self_closing = false;
    const size_t end = zv::xml::scan::StartTagEnd(text, lt, &self_closing);
    if (end != zv::xml::scan::npos && (end <= lt || end > text.size())) zv::fuzz::Fail("start tag end out of range", text);
    (void)zv::xml::scan::TagLocalName(text, lt + 1);
  }

  std::string error;
  auto doc = zv::xml::Document::Parse(text, &error);
  if (doc) {
    const zv::xml::Node root = doc->Root();
    (void)doc->DeclaredEncoding();
    std::string first_name;
    Walk(root, 0, &first_name);
    if (root) {
      const std::string outer = root.OuterXML();
      if (!zv::xml::Document::Parse(outer)) zv::fuzz::Fail("the document element's outer XML does not read back", outer);
    }
    if (!first_name.empty()) (void)zv::xml::MaskElement(text, first_name);
  } else if (error.empty()) {
    zv::fuzz::Fail("a failed parse without a message", text);
  }

  // A path that names no element leaves the text as it is.
  if (text.find("NoSuchElementZv") == std::string_view::npos &&
      zv::xml::MaskElement(text, "NoSuchElementZv") != text)
    zv::fuzz::Fail("masking a missing element changed the text", text);

  // The writer: whatever the text, the output reads back.
  zv::xml::Element e("Root", "urn:fuzz");
  e.Attr("note", std::string(text.substr(0, 64)));
  e.Leaf("Value", text);
  e.Child("UserCredential").Leaf("Password", text.substr(0, 32));
  const std::string written = e.Compact();
  auto back = zv::xml::Document::Parse(written, &error);
  if (!back) zv::fuzz::Fail("the writer's output does not read back", written);
  const std::string masked = zv::xml::MaskElement(written, "UserCredential/Password");
  auto masked_doc = zv::xml::Document::Parse(masked);
  if (!masked_doc) zv::fuzz::Fail("the masked text does not read back", masked);
  const std::string pw = masked_doc->Root().Text("UserCredential/Password");
  if (!pw.empty() && pw != "****") zv::fuzz::Fail("the masked element kept its value", masked);
  if (back->Root().Text("Value") != masked_doc->Root().Text("Value")) zv::fuzz::Fail("masking changed another element", masked);
  return 0;
}
