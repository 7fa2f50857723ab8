#pragma once
// A light scanner over XML source text: finds where elements start and end
// without building a tree. Used to slice raw inner XML out of a parsed
// document's source, to cut a text after its first element, and to mask
// element values in place.
#include <cstddef>
#include <string_view>

namespace zv::xml::scan {

inline constexpr size_t npos = std::string_view::npos;

struct ElementSpan {
  size_t content_begin = npos;  // just after the start tag's '>'
  size_t content_end = npos;    // at the '<' of the end tag
  size_t end = npos;            // just after the end tag's '>'
};

// From the '<' of a start tag at `lt`: the spans of that element. False when
// the text ends before the element does.
bool Element(std::string_view s, size_t lt, ElementSpan* span);

// Position just after the end of the first element of a document (after the
// prolog's declaration, comments, processing instructions and doctype), or
// npos when there is no complete element.
size_t FirstElementEnd(std::string_view s);

// Position after the '>' that closes the start tag beginning at lt (quoted
// attribute values skipped); *self_closing tells "<a/>". npos when unclosed.
size_t StartTagEnd(std::string_view s, size_t lt, bool* self_closing);
// The same for a tag that must be whole: npos also when it holds a '<'
// before its end, in a quoted value or not (a broken tag).
size_t WholeTagEnd(std::string_view s, size_t lt, bool* self_closing);

// The local part of a tag name at s[i..] (stops at blank, '/', '>').
std::string_view TagLocalName(std::string_view s, size_t name_begin);

}  // namespace zv::xml::scan
