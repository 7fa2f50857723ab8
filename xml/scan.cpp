/*
 * Walks XML source text by position, telling tags from comments, CDATA sections, processing
 * instructions and declarations, so that a '<' or '>' inside those is not taken for a tag. Element
 * and FirstElementEnd try SkipNonTag at a '<' and read what is left as a tag. FirstElementEnd
 * hands the first start tag to Element, which counts nesting until an end tag brings the count
 * back to zero. Nothing is kept between calls, and results are offsets into the caller's text.
 */
#include "xml/scan.h"

namespace zv::xml::scan {
namespace {

// Needs i no greater than s.size(), since substr throws past that; a tail shorter than what
// compares unequal.
bool StartsWith(std::string_view s, size_t i, std::string_view what) { return s.substr(i, what.size()) == what; }

}  // namespace

namespace {

// *self_closing is set only on success; with npos it keeps the caller's value.
size_t TagEnd(std::string_view s, size_t lt, bool* self_closing, bool whole) {
  char quote = 0;
  for (size_t i = lt + 1; i < s.size(); ++i) {
    char c = s[i];
    // Tested before the quote state, so a '<' inside a quoted value gives npos too.
    if (whole && c == '<') return npos;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      *self_closing = s[i - 1] == '/';
      return i + 1;
    }
  }
  return npos;
}

}  // namespace

size_t StartTagEnd(std::string_view s, size_t lt, bool* self_closing) { return TagEnd(s, lt, self_closing, false); }

size_t WholeTagEnd(std::string_view s, size_t lt, bool* self_closing) { return TagEnd(s, lt, self_closing, true); }

namespace {

// Skips a markup declaration ("<!DOCTYPE ...[...]>") starting at lt.
size_t DeclarationEnd(std::string_view s, size_t lt) {
  // A '>' counts only outside quotes and brackets, so declarations inside a doctype's [...] do not
  // end it early.
  int brackets = 0;
  char quote = 0;
  for (size_t i = lt + 2; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      return i + 1;
    }
  }
  return npos;
}

size_t After(std::string_view s, size_t from, std::string_view terminator) {
  size_t j = s.find(terminator, from);
  return j == npos ? npos : j + terminator.size();
}

// Skips the construct at s[i] == '<' when it is a comment, CDATA section,
// processing instruction or declaration; returns npos for tags.
size_t SkipNonTag(std::string_view s, size_t i, bool* failed) {
  size_t j = npos;
  if (StartsWith(s, i, "<!--")) {
    j = After(s, i + 4, "-->");
  } else if (StartsWith(s, i, "<![CDATA[")) {
    j = After(s, i + 9, "]]>");
  } else if (StartsWith(s, i, "<?")) {
    j = After(s, i + 2, "?>");
  } else if (StartsWith(s, i, "<!")) {
    j = DeclarationEnd(s, i);
  } else {
    return npos;
  }
  // Tags and unterminated constructs both return npos; *failed tells them apart.
  if (j == npos) *failed = true;
  return j;
}

}  // namespace

bool Element(std::string_view s, size_t lt, ElementSpan* span) {
  if (lt >= s.size() || s[lt] != '<') return false;
  int depth = 0;
  size_t i = lt;
  while (i < s.size()) {
    if (s[i] != '<') {
      i = s.find('<', i);
      if (i == npos) return false;
      continue;
    }
    bool failed = false;
    size_t skip = SkipNonTag(s, i, &failed);
    if (failed) return false;
    if (skip != npos) {
      i = skip;
      continue;
    }
    if (StartsWith(s, i, "</")) {
      size_t gt = s.find('>', i);
      if (gt == npos) return false;
      // Depth alone pairs the tags; names are not compared. For <a><b/></a> from 0, b leaves depth
      // at 1 and the end tag at 7 brings it to 0: content_begin 3, content_end 7, end 11.
      if (--depth == 0) {
        span->content_end = i;
        span->end = gt + 1;
        return true;
      }
      i = gt + 1;
      continue;
    }
    bool self_closing = false;
    size_t end = StartTagEnd(s, i, &self_closing);
    if (end == npos) return false;
    if (depth == 0) {
      span->content_begin = end;
      if (self_closing) {
        span->content_end = end;
        span->end = end;
        return true;
      }
    }
    if (!self_closing) ++depth;
    i = end;
  }
  return false;
}

size_t FirstElementEnd(std::string_view s) {
  size_t i = 0;
  while (true) {
    i = s.find('<', i);
    if (i == npos) return npos;
    bool failed = false;
    size_t skip = SkipNonTag(s, i, &failed);
    if (failed) return npos;
    if (skip != npos) {
      i = skip;
      continue;
    }
    if (StartsWith(s, i, "</")) return npos;
    ElementSpan span;
    if (!Element(s, i, &span)) return npos;
    return span.end;
  }
}

// name_begin must not exceed s.size(). The result is a view into s, cut after the first colon:
// soap:Body gives Body.
std::string_view TagLocalName(std::string_view s, size_t name_begin) {
  size_t end = name_begin;
  while (end < s.size()) {
    char c = s[end];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>') break;
    ++end;
  }
  std::string_view name = s.substr(name_begin, end - name_begin);
  size_t colon = name.find(':');
  return colon == npos ? name : name.substr(colon + 1);
}

}  // namespace zv::xml::scan
