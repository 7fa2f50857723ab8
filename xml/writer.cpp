// The ordered XML builder and its two layouts.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/xml.h"

namespace zv::xml {

std::string FormatNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // The shortest digits that read back to v, in exponent form first; the
  // exponent decides the layout.
  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, sci.ptr - buf);
  size_t e = s.find('e');
  int exp = 0;
  // from_chars accepts a leading '-' but not a '+', so the plus is stepped over: "1e+06" is read
  // from "06" and gives 6.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  // 999999 has exponent 5 and is written in full, while 1000000 has 6 and stays "1e+06". At the
  // low end 0.0001 has -4 and is still written in full.
  if (exp < -4 || exp >= 6) return std::string(s);
  char fbuf[64];
  auto fixed = std::to_chars(fbuf, fbuf + sizeof fbuf, v, std::chars_format::fixed);
  return std::string(fbuf, fixed.ptr - fbuf);
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
size_t Utf8Length(std::string_view s, size_t i, uint32_t* cp) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t c;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, c = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps s[i + k] in bounds
  // below.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *cp = c;
  return n;
}

// The characters XML 1.0 allows. U+FFFE, for one, decodes without error but falls outside, so
// Escape replaces it.
bool InCharacterRange(uint32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

// Expects unescaped text: an "&amp;" passed in comes out as "&amp;amp;". The loop header has no
// step, so each branch must advance i itself.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    char ch = text[i];
    switch (ch) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&#34;"; ++i; continue;
      case '\'': out += "&#39;"; ++i; continue;
      // Blanks other than the space become references because an XML reader turns a literal tab or
      // line break in an attribute value into a space, and a literal carriage return in text into
      // a line feed.
      case '\t': out += "&#x9;"; ++i; continue;
      case '\n': out += "&#xA;"; ++i; continue;
      case '\r': out += "&#xD;"; ++i; continue;
      default: break;
    }
    uint32_t cp = 0;
    size_t n = Utf8Length(text, i, &cp);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moves one byte only, so a valid character right after a bad byte is still read. Two stray
      // bytes give two U+FFFD, while a decoded but disallowed character gives one.
      ++i;
      continue;
    }
    if (!InCharacterRange(cp)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

Element::Element(std::string name, std::string ns) : name_(std::move(name)), ns_(std::move(ns)) {}

Element& Element::Child(std::string name, std::string ns) {
  return children_.emplace_back(std::move(name), std::move(ns));
}

Element& Element::Leaf(std::string name, std::string_view text) {
  Element& e = children_.emplace_back(std::move(name));
  e.text_ = std::string(text);
  return e;
}

Element& Element::Leaf(std::string name, double value) { return Leaf(std::move(name), FormatNumber(value)); }

Element& Element::Leaf(std::string name, bool value) {
  return Leaf(std::move(name), std::string_view(value ? "true" : "false"));
}

Element& Element::Opt(std::string name, std::string_view text) {
  if (!text.empty()) Leaf(std::move(name), text);
  return *this;
}

Element& Element::Opt(std::string name, double value) {
  // NaN differs from 0, so it is written as "NaN"; -0 equals 0 and is left out.
  if (value != 0) Leaf(std::move(name), value);
  return *this;
}

Element& Element::Opt(std::string name, bool value) {
  if (value) Leaf(std::move(name), std::string_view("true"));
  return *this;
}

// The child is taken by value, so later changes to it must go through the returned reference.
Element& Element::Append(Element child) { return children_.emplace_back(std::move(child)); }

Element& Element::Attr(std::string name, std::string value) {
  // Repeated names are not merged and names are written unescaped, so the caller must pass unique,
  // valid ones.
  attrs_.emplace_back(std::move(name), std::move(value));
  return *this;
}

Element& Element::SetText(std::string_view text) {
  text_ = std::string(text);
  return *this;
}

Element& Element::Raw(std::string xml) {
  // Repeated calls add up, whereas SetText replaces the earlier text.
  raw_ += xml;
  return *this;
}

// Writes elements with optional indentation: a line break and the
// indentation before every start tag but the first, and before an end tag
// unless the element's start tag was the last thing indented (so an element
// holding only text, raw content or nothing ends on its own line).
struct Printer {
  std::string& out;
  std::string_view prefix;
  std::string_view unit;
  bool indent = false;
  int depth = 0;
  bool indented_in = false;
  bool put_newline = false;

  // With a unit of two blanks, an a holding b goes like this: a opens without a line break, b
  // opens on a new line one unit in, b closes at once because indented_in is still true, and
  // clears it. So a then closes on a new line at depth 0.
  void WriteIndent(int delta) {
    if (!indent) return;
    if (delta < 0) {
      --depth;
      if (indented_in) {
        indented_in = false;
        return;
      }
      indented_in = false;
    }
    if (put_newline) {
      out += '\n';
    } else {
      put_newline = true;
    }
    out += prefix;
    for (int i = 0; i < depth; ++i) out += unit;
    if (delta > 0) {
      ++depth;
      indented_in = true;
    }
  }

  // Reads Element's private fields through its friend declaration, which names Printer in zv::xml;
  // inside an unnamed namespace it would be another type without access. Recurses once per level
  // of nesting.
  void Write(const Element& e) {
    WriteIndent(1);
    out += '<';
    out += e.name_;
    // Without a namespace no xmlns is written, so a reader gives an unprefixed element the default
    // namespace of its nearest ancestor that declares one.
    if (!e.ns_.empty()) {
      out += " xmlns=\"";
      out += Escape(e.ns_);
      out += '"';
    }
    for (const auto& [k, v] : e.attrs_) {
      out += ' ';
      out += k;
      out += "=\"";
      out += Escape(v);
      out += '"';
    }
    out += '>';
    out += Escape(e.text_);
    for (const Element& c : e.children_) Write(c);
    // Raw content leaves indented_in alone, so an element holding only raw XML keeps its end tag
    // directly after it.
    out += e.raw_;
    WriteIndent(-1);
    out += "</";
    out += e.name_;
    out += '>';
  }
};

std::string Element::Compact() const {
  std::string out;
  // indent stays false here, which makes WriteIndent return at once.
  Printer p{out, {}, {}};
  p.Write(*this);
  return out;
}

std::string Element::Indented(std::string_view prefix, std::string_view unit) const {
  std::string out;
  Printer p{out, prefix, unit};
  // With prefix and unit both empty the output equals Compact(), without line breaks; either one
  // alone turns them on.
  p.indent = !prefix.empty() || !unit.empty();
  p.Write(*this);
  return out;
}

}  // namespace zv::xml
