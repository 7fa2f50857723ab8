/*
 * Turns XML or JSON text into bounded text for display and finds Base64 images and PDFs in it.
 * PrettyPrint tries XML first: tokens pass from XmlTokenReader to XmlIndentWriter one by one. Text
 * without XML is loaded as a JSON document and written by WriteTruncated. Both ways write into
 * Bounded, which keeps a limited number of bytes and ends a cut text with the NotShown mark. The
 * image functions collect texts with the same token reader or with StringCollector, keep those
 * that pass IsBase64, and make HTML snippets of the types embedImage knows.
 */
#include "helpers/display.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "helpers/utf8.h"
#include "json/reader.h"
#include "json/writer.h"

namespace zv::helpers {
namespace {


// A text being written, of which at most limit bytes are kept; the size of
// the whole is counted, so that a cut can say how much was left out. Bytes
// left out before the text came here (omitted) are counted in the same mark.
class Bounded {
 public:
  explicit Bounded(size_t limit = kMaxShownText, size_t omitted = 0) : limit_(limit), omitted_(omitted) {}

  Bounded& operator+=(std::string_view s) {
    // Counted in full even when nothing more fits, since take() compares total_ with the limit to
    // see whether the text was cut.
    total_ += s.size();
    if (kept_.size() < limit_) kept_.append(s.substr(0, limit_ - kept_.size()));
    return *this;
  }
  Bounded& operator+=(char c) { return *this += std::string_view(&c, 1); }
  void append(std::string_view s) { *this += s; }
  void append(size_t n, char c) {
    total_ += n;
    // Only the room left is filled, so a long run of blanks costs no memory beyond the limit.
    if (kept_.size() < limit_) kept_.append(std::min(n, limit_ - kept_.size()), c);
  }
  // Asks what was written, not what was kept, so it is right even when the limit left no room.
  bool empty() const { return total_ == 0; }

  // The text kept, followed by one mark of every byte not shown when the
  // text was cut here or before.
  std::string take() {
    // Nothing is missing, so no mark is needed. take() moves the text out and is good for one call
    // only.
    if (total_ <= limit_ && omitted_ == 0) return std::move(kept_);
    // Everything written here fits together with a mark for the bytes omitted earlier. With
    // omitted_ at 0 this cannot hold, because total_ is already above the limit.
    if (total_ + NotShown(omitted_).size() <= limit_) return std::move(kept_) + NotShown(omitted_);
    // The mark's length depends on the count in it, and the count on how much is kept. Measuring
    // with the largest possible count settles that: limit 100 and 1000 bytes written give a mark
    // of 26 bytes, so 74 are kept, and the real mark for 926 takes 25.
    const size_t mark = NotShown(total_ + omitted_).size();  // no shorter than the mark made below
    // The test keeps the subtraction from wrapping. A limit shorter than the mark keeps no text,
    // and the mark is written all the same.
    size_t keep = std::min(limit_ > mark ? limit_ - mark : 0, kept_.size());
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back while the first dropped
    // byte is one of these drops the character as a whole.
    while (keep > 0 && keep < kept_.size() && (static_cast<unsigned char>(kept_[keep]) & 0xC0) == 0x80)
      --keep;  // a whole character
    kept_.resize(keep);
    kept_ += NotShown(total_ - keep + omitted_);
    return std::move(kept_);
  }

 private:
  size_t limit_, omitted_, total_ = 0;
  std::string kept_;
};

// What re-indenting a request for the editor may add beyond doubling it.
constexpr size_t kMaxIndentGrowth = 4u << 10;

// Blanks for one line at depth levels, no deeper than kMaxShownDepth.
size_t IndentWidth(size_t depth) { return std::min(depth, kMaxShownDepth) * 2; }

// The characters XML 1.0 allows. NUL, most other control characters, surrogates, U+FFFE and U+FFFF
// are outside.
bool IsXmlChar(uint32_t r) {
  return r == 0x09 || r == 0x0A || r == 0x0D || (r >= 0x20 && r <= 0xD7FF) || (r >= 0xE000 && r <= 0xFFFD) ||
         (r >= 0x10000 && r <= 0x10FFFF);
}

// ---------------------------------------------------------------------------
// XML tokens

enum class XmlKind { Start, End, CharData, Comment, ProcInst, Directive };

// Which fields are filled depends on kind. There is none for attributes: the reader checks them
// and drops them, so re-indented XML shows elements without their attributes.
struct XmlToken {
  XmlKind kind = XmlKind::CharData;
  std::string prefix, local;  // Start and End
  std::string data;           // CharData (references resolved), Comment, Directive, ProcInst content
  std::string target;         // ProcInst
};

// A strict XML token reader: only the five predefined entities, no automatic
// closing, quoted attribute values. With match_ends, end tags must close the
// open element and the input must not end inside an element.
class XmlTokenReader {
 public:
  // Keeps only a view, so the text must outlive the reader.
  XmlTokenReader(std::string_view text, bool match_ends) : s_(text), match_ends_(match_ends) {}

  // False at the end of the input (error() empty) or on an error.
  bool Next(XmlToken& tok) {
    // An error is final: each later call returns false and error() keeps the first message.
    if (!error_.empty()) return false;
    // <a/> is given out as a Start token, and its End token is made here on the next call. This
    // comes before the test for the end of the input, because the tag may be the last thing in the
    // text.
    if (pending_end_) {
      pending_end_ = false;
      tok = XmlToken{};
      tok.kind = XmlKind::End;
      tok.prefix = pending_prefix_;
      tok.local = pending_local_;
      return CloseElement(tok);
    }
    if (pos_ >= s_.size()) {
      // Without match_ends_ a text that stops inside an element ends normally, which lets a text
      // cut short still be shown.
      if (match_ends_ && !open_.empty()) return Fail("unexpected EOF");
      return false;
    }
    tok = XmlToken{};
    if (s_[pos_] != '<') return ReadText(tok);
    ++pos_;
    if (pos_ >= s_.size()) return Fail("unexpected EOF");
    char c = s_[pos_];
    if (c == '/') return ReadEndTag(tok);
    if (c == '?') return ReadProcInst(tok);
    if (c == '!') return ReadBang(tok);
    return ReadStartTag(tok);
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what) {
    size_t line = 1 + static_cast<size_t>(std::count(s_.begin(), s_.begin() + std::min(pos_, s_.size()), '\n'));
    error_ = "XML syntax error on line " + std::to_string(line) + ": " + what;
    return false;
  }

  bool AtEnd() const { return pos_ >= s_.size(); }

  void SkipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }

  static bool NameStart(unsigned char c) {
    // Bytes from 0x80 up are accepted as they are, so names in other scripts pass without their
    // UTF-8 being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  }
  static bool NameChar(unsigned char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }

  bool ReadName(std::string& name) {
    // pos_ moves only when a name is found, so a failure is reported at the place where the name
    // was expected.
    size_t start = pos_;
    if (AtEnd() || !NameStart(static_cast<unsigned char>(s_[pos_]))) return false;
    while (pos_ < s_.size() && NameChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    name.assign(s_.substr(start, pos_ - start));
    return true;
  }

  static void SplitName(const std::string& name, std::string& prefix, std::string& local) {
    // The first colon splits the name only with text on both sides of it: "soap:Body" gives "soap"
    // and "Body", while ":a" and "a:" stay whole as local names.
    size_t colon = name.find(':');
    if (colon != std::string::npos && colon >= 1 && colon + 1 < name.size()) {
      prefix = name.substr(0, colon);
      local = name.substr(colon + 1);
    } else {
      prefix.clear();
      local = name;
    }
  }

  // Checks and copies raw text, resolving references when asked.
  bool DecodeText(std::string_view raw, bool references, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
      char c = raw[i];
      if (c == '&' && references) {
        size_t semi = raw.find(';', i + 1);
        // The semicolon has to follow within 64 bytes; a farther one belongs to other text and
        // counts as missing.
        if (semi == std::string_view::npos || semi - i > 64) return Fail("invalid character entity & (no semicolon)");
        std::string_view ent = raw.substr(i + 1, semi - i - 1);
        if (!ResolveEntity(ent, out)) return Fail("invalid character entity &" + std::string(ent) + ";");
        i = semi + 1;
        continue;
      }
      // Tested only where references are resolved, which leaves out CDATA content: it ends before
      // the first ]]> anyway.
      if (references && c == ']' && raw.substr(i, 3) == "]]>") return Fail("unescaped ]]> not in CDATA section");
      uint32_t cp;
      size_t len = DecodeUTF8(raw, i, cp);
      if (len == 0) return Fail("invalid UTF-8");
      if (!IsXmlChar(cp)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "illegal character code U+%04X", cp);
        return Fail(buf);
      }
      out.append(raw.substr(i, len));
      i += len;
    }
    return true;
  }

  static bool ResolveEntity(std::string_view ent, std::string& out) {
    if (ent == "lt") return out += '<', true;
    if (ent == "gt") return out += '>', true;
    if (ent == "amp") return out += '&', true;
    if (ent == "apos") return out += '\'', true;
    if (ent == "quot") return out += '"', true;
    // At least two characters are required, so digits below is not empty when its first character
    // is read.
    if (ent.size() >= 2 && ent[0] == '#') {
      std::string_view digits = ent.substr(1);
      int base = 10;
      if (digits[0] == 'x') {
        base = 16;
        digits = digits.substr(1);
      }
      // Reached with nothing left for "#x", which has a base but no digits.
      if (digits.empty()) return false;
      uint32_t v = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
      // The whole text must be digits and fit 32 bits: "#x41" gives "A", while "#12z" stops early
      // and is refused.
      if (ec != std::errc() || p != digits.data() + digits.size()) return false;
      // A reference may not bring in a character the text itself could not hold, so "#0" is
      // refused.
      if (!IsXmlChar(v) || (v >= 0xD800 && v <= 0xDFFF)) return false;
      AppendUTF8(out, v);
      return true;
    }
    return false;
  }

  bool ReadText(XmlToken& tok) {
    size_t end = s_.find('<', pos_);
    if (end == std::string_view::npos) end = s_.size();
    std::string_view raw = s_.substr(pos_, end - pos_);
    if (!DecodeText(raw, true, tok.data)) return false;
    // Moved only after decoding succeeded, so an error in the text is reported at the line where
    // the text begins.
    pos_ = end;
    tok.kind = XmlKind::CharData;
    return true;
  }

  bool ReadStartTag(XmlToken& tok) {
    std::string name;
    if (!ReadName(name)) return Fail("expected element name after <");
    SplitName(name, tok.prefix, tok.local);
    tok.kind = XmlKind::Start;
    for (;;) {
      SkipSpace();
      if (AtEnd()) return Fail("unexpected EOF");
      char c = s_[pos_];
      if (c == '/') {
        ++pos_;
        if (AtEnd() || s_[pos_] != '>') return Fail("expected /> in element");
        ++pos_;
        // The End token is left for the next call, because Next gives out one token at a time.
        pending_end_ = true;
        pending_prefix_ = tok.prefix;
        pending_local_ = tok.local;
        break;
      }
      if (c == '>') {
        ++pos_;
        break;
      }
      std::string attr;
      if (!ReadName(attr)) return Fail("expected attribute name in element");
      SkipSpace();
      if (AtEnd()) return Fail("unexpected EOF");
      if (s_[pos_] != '=') return Fail("attribute name without = in element");
      ++pos_;
      SkipSpace();
      if (AtEnd()) return Fail("unexpected EOF");
      char quote = s_[pos_];
      if (quote != '"' && quote != '\'') return Fail("unquoted or missing attribute value in element");
      // The value ends at the next quote of the same kind, so the other kind may stand inside it.
      size_t close = s_.find(quote, pos_ + 1);
      if (close == std::string_view::npos) return Fail("unexpected EOF");
      std::string_view raw = s_.substr(pos_ + 1, close - pos_ - 1);
      // Also catches a forgotten closing quote, where the value would run on into the next tag.
      if (raw.find('<') != std::string_view::npos) return Fail("unescaped < inside quoted string");
      // Decoded only to check its characters and references; the value is then dropped.
      std::string value;
      if (!DecodeText(raw, true, value)) return false;
      pos_ = close + 1;
    }
    // A self-closing element is pushed as well, so that its End token finds it on the stack and
    // takes it off again.
    if (match_ends_) open_.push_back(tok.prefix + ":" + tok.local);
    return true;
  }

  bool ReadEndTag(XmlToken& tok) {
    ++pos_;  // '/'
    std::string name;
    if (!ReadName(name)) return Fail("expected element name after </");
    SkipSpace();
    if (AtEnd()) return Fail("unexpected EOF");
    if (s_[pos_] != '>') return Fail("invalid characters between </" + name + " and >");
    ++pos_;
    tok.kind = XmlKind::End;
    SplitName(name, tok.prefix, tok.local);
    return CloseElement(tok);
  }

  bool CloseElement(const XmlToken& tok) {
    // When matching is off, nothing is ever pushed to open_, so there is nothing to compare. When
    // it is on, prefix and local name must both agree with the element opened last.
    if (!match_ends_) return true;
    std::string full = tok.prefix + ":" + tok.local;
    if (open_.empty()) return Fail("unexpected end element </" + Display(full) + ">");
    if (open_.back() != full) {
      return Fail("element <" + Display(open_.back()) + "> closed by </" + Display(full) + ">");
    }
    open_.pop_back();
    return true;
  }

  static std::string Display(const std::string& full) {
    // An element without a prefix is stored as ":a", and the messages show it as "a".
    return full.front() == ':' ? full.substr(1) : full;
  }

  bool ReadProcInst(XmlToken& tok) {
    ++pos_;  // '?'
    if (!ReadName(tok.target)) return Fail("expected target name after <?");
    SkipSpace();
    size_t end = s_.find("?>", pos_);
    if (end == std::string_view::npos) return Fail("unexpected EOF");
    tok.data.assign(s_.substr(pos_, end - pos_));
    pos_ = end + 2;
    tok.kind = XmlKind::ProcInst;
    // Only the XML declaration is looked into. A missing version or encoding passes; any version
    // but 1.0 and any encoding but UTF-8 is refused, since the text is decoded as UTF-8
    // throughout.
    if (tok.target == "xml") {
      std::string version = ProcInstParam(tok.data, "version");
      if (!version.empty() && version != "1.0") {
        return Fail("unsupported version \"" + version + "\"; only version 1.0 is supported");
      }
      std::string encoding = ProcInstParam(tok.data, "encoding");
      if (!encoding.empty() && ToLower(encoding) != "utf-8") {
        return Fail("encoding \"" + encoding + "\" declared but no other encoding than UTF-8 is read");
      }
    }
    return true;
  }

  static std::string ProcInstParam(std::string_view inst, std::string_view param) {
    for (size_t at = inst.find(param); at != std::string_view::npos; at = inst.find(param, at + 1)) {
      // The name must start the text or follow a blank or tab, so "version" is not found inside
      // "xversion". The search then goes on behind it.
      if (at > 0 && inst[at - 1] != ' ' && inst[at - 1] != '\t') continue;
      size_t i = at + param.size();
      while (i < inst.size() && inst[i] == ' ') ++i;
      if (i >= inst.size() || inst[i] != '=') continue;
      ++i;
      while (i < inst.size() && inst[i] == ' ') ++i;
      // A value without quotes, or with no closing quote, is answered like an absent one, and
      // ReadProcInst accepts that.
      if (i >= inst.size() || (inst[i] != '"' && inst[i] != '\'')) return "";
      size_t close = inst.find(inst[i], i + 1);
      if (close == std::string_view::npos) return "";
      return std::string(inst.substr(i + 1, close - i - 1));
    }
    return "";
  }

  bool ReadBang(XmlToken& tok) {
    ++pos_;  // '!'
    if (s_.substr(pos_, 2) == "--") {
      pos_ += 2;
      size_t start = pos_;
      for (;; ++pos_) {
        if (pos_ + 1 >= s_.size()) return Fail("unexpected EOF");
        // Two hyphens may stand only in the closing -->, so "<!--a--b-->" fails at the first pair.
        if (s_[pos_] == '-' && s_[pos_ + 1] == '-') {
          if (pos_ + 2 >= s_.size()) return Fail("unexpected EOF");
          if (s_[pos_ + 2] != '>') return Fail("invalid sequence \"--\" not allowed in comments");
          tok.data.assign(s_.substr(start, pos_ - start));
          pos_ += 3;
          tok.kind = XmlKind::Comment;
          return true;
        }
      }
    }
    if (s_.substr(pos_, 7) == "[CDATA[") {
      pos_ += 7;
      size_t end = s_.find("]]>", pos_);
      if (end == std::string_view::npos) return Fail("unexpected EOF in CDATA section");
      // No references are resolved here: "&amp;" inside CDATA stays those five characters. The
      // token is CharData, as for plain text.
      if (!DecodeText(s_.substr(pos_, end - pos_), false, tok.data)) return false;
      pos_ = end + 3;
      tok.kind = XmlKind::CharData;
      return true;
    }
    // A directive such as DOCTYPE: up to the '>' that balances the '<'s,
    // ignoring both inside quotes.
    size_t start = pos_;
    // Counts the nested "<". In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the inner one raises depth to 1,
    // so the inner ">" only lowers it and the last one ends the directive.
    int depth = 0;
    char quote = 0;
    for (; pos_ < s_.size(); ++pos_) {
      char c = s_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '<') {
        ++depth;
      } else if (c == '>') {
        if (depth == 0) {
          tok.data.assign(s_.substr(start, pos_ - start));
          ++pos_;
          tok.kind = XmlKind::Directive;
          return true;
        }
        --depth;
      }
    }
    return Fail("unexpected EOF");
  }

  std::string_view s_;
  size_t pos_ = 0;
  bool match_ends_;
  std::string error_;
  bool pending_end_ = false;
  std::string pending_prefix_, pending_local_;
  std::vector<std::string> open_;  // "prefix:local" of the open elements
};

// An indenting XML writer (two blanks per level, no prefix) that checks end
// tags against the open elements.
class XmlIndentWriter {
 public:
  // omitted: bytes of the text left out before it came here.
  explicit XmlIndentWriter(size_t omitted = 0) : out_(kMaxShownText, omitted) {}

  bool Write(const XmlToken& tok) {
    // A token that cannot be written gives false and a reason in error(). Prefixes are not
    // written, and end tags are compared by local name only.
    switch (tok.kind) {
      case XmlKind::Start:
        if (tok.local.empty()) return Fail("xml: start tag with no name");
        Indent(1);
        out_ += '<';
        out_ += tok.local;
        out_ += '>';
        open_.push_back(tok.local);
        return true;
      case XmlKind::End:
        if (tok.local.empty()) return Fail("xml: end tag with no name");
        if (open_.empty()) return Fail("xml: end tag </" + tok.local + "> without start tag");
        if (open_.back() != tok.local) {
          return Fail("xml: end tag </" + tok.local + "> does not match start tag <" + open_.back() + ">");
        }
        open_.pop_back();
        Indent(-1);
        out_ += "</";
        out_ += tok.local;
        out_ += '>';
        return true;
      case XmlKind::CharData:
        EscapeText(tok.data);
        return true;
      case XmlKind::Comment:
        if (tok.data.find("-->") != std::string::npos) return Fail("xml: comment containing --> marker");
        out_ += "<!--";
        out_ += tok.data;
        out_ += "-->";
        return true;
      case XmlKind::ProcInst:
        // Any output before the declaration makes it fail, even blanks. ReadableXml starts at the
        // first "<", so leading text does not get in the way.
        if (tok.target == "xml" && !out_.empty()) {
          return Fail("xml: processing instruction with the xml target is only valid as the first token");
        }
        out_ += "<?";
        out_ += tok.target;
        if (!tok.data.empty()) {
          out_ += ' ';
          out_ += tok.data;
        }
        out_ += "?>";
        return true;
      case XmlKind::Directive:
        out_ += "<!";
        out_ += tok.data;
        out_ += '>';
        return true;
    }
    return true;
  }

  const std::string& error() const { return error_; }
  bool empty() const { return out_.empty(); }
  std::string take() { return out_.take(); }

 private:
  bool Fail(std::string what) {
    error_ = std::move(what);
    return false;
  }

  void Indent(int delta) {
    // Write has found an open element before it asks for -1, so depth_ does not fall below 0.
    if (delta < 0) {
      --depth_;
      // No start tag has been closed since the one just written, so the end tag stays on its line:
      // "<a>x</a>" is one line, while in "<a><b></b></a>" the "</a>" gets a line of its own.
      if (indented_in_) {
        indented_in_ = false;
        return;
      }
    }
    // The first tag gets no line break, or the output would begin with an empty line.
    if (put_newline_) {
      out_ += '\n';
    } else {
      put_newline_ = true;
    }
    out_.append(IndentWidth(static_cast<size_t>(depth_)), ' ');
    if (delta > 0) {
      ++depth_;
      indented_in_ = true;
    }
  }

  void EscapeText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      char c = s[i];
      switch (c) {
        case '"': out_ += "&#34;"; ++i; continue;
        case '\'': out_ += "&#39;"; ++i; continue;
        case '&': out_ += "&amp;"; ++i; continue;
        case '<': out_ += "&lt;"; ++i; continue;
        case '>': out_ += "&gt;"; ++i; continue;
        // Tabs and carriage returns are written as references and so stay visible. Line feeds go
        // through unchanged.
        case '\t': out_ += "&#x9;"; ++i; continue;
        case '\r': out_ += "&#xD;"; ++i; continue;
        default: break;
      }
      uint32_t cp;
      size_t len = DecodeUTF8(s, i, cp);
      // An undecodable byte or a character XML does not allow becomes U+FFFD. Undecodable input is
      // passed one byte at a time, so the loop keeps moving; this happens when ReadableXml
      // shortens a text in the middle of a character.
      if (len == 0 || !IsXmlChar(cp)) {
        out_ += "\xEF\xBF\xBD";
        i += len == 0 ? 1 : len;
        continue;
      }
      out_.append(s.substr(i, len));
      i += len;
    }
  }

  Bounded out_;
  std::vector<std::string> open_;
  int depth_ = 0;
  // True from a start tag until the next end tag; that end tag then needs no line of its own.
  bool indented_in_ = false;
  bool put_newline_ = false;
  std::string error_;
};

// ---------------------------------------------------------------------------
// JSON

// Nesting beyond this is not taken as JSON (keeps recursion bounded).
constexpr int kMaxJsonDepth = 10000;

bool TooDeep(std::string_view text) {
  // Counts brackets outside strings without matching their kinds, which is left to the parser. A
  // depth of exactly kMaxJsonDepth still passes, and brackets within quotes do not count.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// Invalid UTF-8 bytes replaced by U+FFFD, one per byte.
std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    size_t len = DecodeUTF8(s, i, cp);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string FirstRunes(const std::string& s, size_t n, bool& cut) {
  // Counts characters, with an undecodable byte as one. s counts as cut from n characters on: with
  // n = 3, "abcd" gives "abc", "abc" comes back whole with cut set, and "ab" leaves cut false.
  size_t count = 0, i = 0, cut_at = std::string::npos;
  while (i < s.size()) {
    if (count == n) cut_at = i;
    uint32_t cp;
    size_t len = DecodeUTF8(s, i, cp);
    i += len == 0 ? 1 : len;
    ++count;
  }
  if (count == n) cut_at = s.size();
  cut = count >= n;
  if (!cut) return s;
  return s.substr(0, cut_at);
}

std::string PlainNumber(double v) {
  // Fixed notation writes no exponent, so 1e21 takes 22 digits. The largest double has 309 digits
  // before the point, which fits the buffer.
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, p);
}

void WriteScalar(const rapidjson::Value& v, size_t n, Bounded& out) {
  if (v.IsString()) {
    std::string s = ValidUtf8({v.GetString(), v.GetStringLength()});
    // An n of 0 means that strings are written in full.
    if (n != 0) {
      bool cut = false;
      std::string head = FirstRunes(s, n, cut);
      if (cut) s = head + "...";
    }
    json::Writer w("");
    w.String(s);
    out += w.str();
  } else if (v.IsBool()) {
    out += v.GetBool() ? "true" : "false";
  } else if (v.IsNull()) {
    out += "null";
  } else {
    // ReadJson loads numbers as doubles, so their spelling is not kept: 1.50 is shown as 1.5.
    out += PlainNumber(v.GetDouble());
  }
}

// Writes v with its lists and objects opened level by level on a stack of
// its own, so that a deep value takes heap, not the thread's stack.
void WriteTruncated(const rapidjson::Value& root, size_t n, Bounded& out) {
  // One list or object that is still open. It points into root, which must stay unchanged while
  // this runs.
  struct Level {
    const rapidjson::Value* v;
    // An object's members with sorted keys; of repeated keys the last one counts.
    std::vector<std::pair<std::string, const rapidjson::Value*>> members;
    size_t next = 0;  // the member or element written next
    size_t depth = 0;
  };
  std::vector<Level> open;
  // Writes a scalar or an empty container at once. For any other container it writes the opening
  // bracket and pushes a level, whose content the loop below writes.
  auto start = [&](const rapidjson::Value& v, size_t depth) {
    if (v.IsObject()) {
      if (v.MemberCount() == 0) return void(out += "{}");
      std::map<std::string, const rapidjson::Value*> members;
      for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
        members[ValidUtf8({it->name.GetString(), it->name.GetStringLength()})] = &it->value;
      out += "{\n";
      open.push_back({&v, {members.begin(), members.end()}, 0, depth});
    } else if (v.IsArray()) {
      if (v.Empty()) return void(out += "[]");
      out += "[\n";
      open.push_back({&v, {}, 0, depth});
    } else {
      WriteScalar(v, n, out);
    }
  };
  // depth is that of the content, and the closing bracket goes one level less. {"b":1,"a":[]} is
  // written on four lines, with "a": [] before "b": 1, both indented by two blanks.
  start(root, 1);
  while (!open.empty()) {
    Level& level = open.back();
    const bool object = level.v->IsObject();
    // For an object this is the number of different keys, which is lower than MemberCount() when
    // keys repeat.
    const size_t count = object ? level.members.size() : level.v->Size();
    if (level.next == count) {
      out += '\n';
      out.append(IndentWidth(level.depth - 1), ' ');
      out += object ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (level.next > 0) out += ",\n";
    out.append(IndentWidth(level.depth), ' ');
    const rapidjson::Value* child;
    if (object) {
      out += '"';
      out += level.members[level.next].first;
      out += "\": ";
      child = level.members[level.next].second;
    } else {
      child = &(*level.v)[static_cast<rapidjson::SizeType>(level.next)];
    }
    // Advanced before start(), which may push to open and so move its levels; level would then
    // refer to freed memory.
    ++level.next;
    start(*child, level.depth + 1);  // level is not used after this: the stack may move
  }
}

// Hands a document the events of a JSON text, numbers read by json::NumberValue
// (RapidJSON's own full-precision conversion is not safe on every input).
struct NumbersAsDoubles {
  // Only a view: the text has to stay alive until Populate has run.
  std::string_view text;
  bool failed = false;
  struct Handler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
    rapidjson::Document& doc;
    explicit Handler(rapidjson::Document& d) : doc(d) {}
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    // Called for each number because of kParseNumbersAsStringsFlag. A number NumberValue does not
    // give a value for returns false, which stops the parse and makes the whole text count as no
    // JSON.
    bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
      const auto v = json::NumberValue({s, len});
      return v && doc.Double(*v);
    }
    bool String(const char* s, rapidjson::SizeType len, bool copy) { return doc.String(s, len, copy); }
    bool StartObject() { return doc.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType len, bool copy) { return doc.Key(s, len, copy); }
    bool EndObject(rapidjson::SizeType n) { return doc.EndObject(n); }
    bool StartArray() { return doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return doc.EndArray(n); }
  };
  // Called by Document::Populate as the source of events. Populate does not pass on the parse
  // error, so the outcome is kept in failed for ReadJson.
  bool operator()(rapidjson::Document& doc) {
    rapidjson::Reader reader;
    // This stream knows its length, so the text needs no terminating NUL.
    rapidjson::MemoryStream ms(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
    Handler h(doc);
    failed = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(in, h).IsError();
    return !failed;
  }
};

// Collects the string tokens of a JSON token stream.
struct StringCollector : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StringCollector> {
  // Not owned; the caller must set it before parsing.
  std::vector<std::string>* out;
  size_t tokens = 0;
  // Returning false ends the parse, which bounds the work on a long text.
  bool Count() { return ++tokens < kMaxJsonTokens; }
  // BaseReaderHandler sends the events without a method of their own here, such as null, booleans
  // and the brackets.
  bool Default() { return Count(); }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    // Stored before counting, so the string that reaches the limit is still collected.
    out->push_back(ValidUtf8({s, len}));
    return Count();
  }
  // Keys are collected like values.
  bool Key(const char* s, rapidjson::SizeType len, bool copy) { return String(s, len, copy); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return Count(); }
};

}  // namespace

// NotShown(12) gives "[12 bytes not shown]" behind an ellipsis and a blank. SplitNotShown reads
// exactly this form back, so the two must be changed together.
std::string NotShown(size_t n) { return "\xE2\x80\xA6 [" + std::to_string(n) + " bytes not shown]"; }

namespace {

// A text that ends with a NotShown mark: the text before the mark and the
// bytes the mark says were left out.
struct MarkedCut {
  std::string_view shown;
  size_t not_shown = 0;
};

std::optional<MarkedCut> SplitNotShown(std::string_view text) {
  constexpr std::string_view kOpen = "\xE2\x80\xA6 [", kClose = " bytes not shown]";
  // The mark is read from the end backwards: the closing words, then the digits, then the opening.
  // Text in front of it is returned as a view into the input, which must stay alive.
  if (text.size() < kClose.size() || text.substr(text.size() - kClose.size()) != kClose) return std::nullopt;
  size_t end = text.size() - kClose.size(), start = end;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == end || start < kOpen.size() || text.substr(start - kOpen.size(), kOpen.size()) != kOpen)
    return std::nullopt;
  MarkedCut cut{text.substr(0, start - kOpen.size())};
  auto [p, ec] = std::from_chars(text.data() + start, text.data() + end, cut.not_shown);
  // A number too large for size_t fails in from_chars. The lower bound of a quarter of SIZE_MAX
  // leaves callers room to add text lengths without wrapping around.
  if (ec != std::errc() || cut.not_shown > (SIZE_MAX >> 2)) return std::nullopt;  // no count of bytes
  return cut;
}

}  // namespace

bool EndsWithNotShown(std::string_view text) { return SplitNotShown(text).has_value(); }

std::string CutText(std::string_view text, size_t limit) {
  // A text within the limit comes back unchanged; a longer one gives up some of its end to make
  // room for the mark.
  Bounded out(limit);
  out += text;
  return out.take();
}

bool isNotAngleBracket(char c) { return c != '<'; }

// RapidJSON takes a NUL byte as the end of the text: a text holding one is
// not JSON, whatever comes before it.
namespace {
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The JSON text read into doc, numbers as doubles; false when it is not JSON.
bool ReadJson(std::string_view text, rapidjson::Document& doc) {
  if (TooDeep(text) || HasNul(text)) return false;
  NumbersAsDoubles events{text};
  doc.Populate(events);
  return !events.failed;
}

// The XML from the first '<' of text re-indented, or, when it does not read
// as XML, that part as it is; empty when text holds no '<'. The mark counts
// omitted bytes besides those cut here.
std::string ReadableXml(std::string_view text, size_t omitted) {
  // The text's own line feeds are taken out so that they do not mix with those of the writer.
  // Other white space between tags stays as text.
  std::string joined;
  joined.reserve(text.size());
  for (char c : text) {
    if (c != '\n') joined += c;
  }
  // The test is negated twice, so this finds the first "<"; whatever stands before it is not
  // shown.
  auto first = std::find_if_not(joined.begin(), joined.end(), isNotAngleBracket);
  const std::string cut(first, joined.end());
  if (cut.empty()) return "";

  // The reader does not match end tags here, but the writer does: a wrong end tag is an error,
  // while elements still open at the end are accepted.
  XmlTokenReader reader(cut, false);
  XmlIndentWriter writer(omitted);
  XmlToken tok;
  std::string error;
  while (reader.Next(tok)) {
    if (tok.kind == XmlKind::CharData && tok.data.size() >= kMaxXmlCharData) {
      // Counts bytes, so the cut may fall inside a character; the writer replaces the broken rest
      // by U+FFFD.
      tok.data.resize(kMaxXmlCharData);
      tok.data += "...";
    }
    if (!writer.Write(tok)) {
      error = writer.error();
      break;
    }
  }
  if (error.empty()) error = reader.error();
  if (error.empty()) return writer.empty() ? "" : writer.take();
  // The reason goes to the log only. The reader of the page gets the text itself, from the first
  // "<" on, within the usual limit.
  log::Line(error);
  Bounded out(kMaxShownText, omitted);
  out += cut;
  return out.take();
}

}  // namespace

std::string PrettyPrint(std::string_view text) {
  // A text the history cut is shown without its mark, and one mark at the
  // end counts what the history left out and what is cut here.
  if (const auto marked = SplitNotShown(text)) {
    // A tag the cut ended inside is not shown either.
    std::string_view xml = marked->shown;
    // The last "<" with no ">" behind it starts an unfinished tag, which would make the token
    // reader fail and the whole text appear without indents.
    if (size_t lt = xml.rfind('<'); lt != std::string_view::npos && xml.find('>', lt) == std::string_view::npos)
      xml = xml.substr(0, lt);
    // The trimmed tag is added to the count. For "<a>x</a" with 10 bytes left out before, "</a" is
    // dropped and the mark starts from 10 + 7 - 4 = 13.
    std::string shown = ReadableXml(xml, marked->not_shown + marked->shown.size() - xml.size());
    if (!shown.empty()) return shown;
    // Reached when there was no XML to show. The text before the mark may still be a complete JSON
    // object; if it is not, it is shown as it stands.
    Bounded out(kMaxShownText, marked->not_shown);
    rapidjson::Document doc;
    if (ReadJson(marked->shown, doc) && doc.IsObject()) {
      WriteTruncated(doc, kMaxJsonString, out);
    } else {
      out += marked->shown;  // what was kept of it, as it is
    }
    return out.take();
  }
  std::string shown = ReadableXml(text, 0);
  // An empty result means that no XML was found, so the text is tried as JSON.
  return shown.empty() ? TruncateJSONValues(text, kMaxJsonString) : shown;
}

std::string TruncateJSONValues(std::string_view text, size_t n) {
  rapidjson::Document doc;
  // Only objects are shown with their content: a list, a plain value or a text that is not JSON
  // gives {}, and null stays null.
  if (!ReadJson(text, doc)) return "{}";
  if (doc.IsNull()) return "null";
  if (!doc.IsObject()) return "{}";
  Bounded out;
  WriteTruncated(doc, n, out);
  return out.take();
}

std::string JsonPrettyprint(std::string_view text) {
  // Works on the text and not on a document, so number spelling, key order and repeated keys stay
  // as they were. A text it cannot indent is returned unchanged.
  if (TooDeep(text) || HasNul(text)) return std::string(text);
  // Indenting may give each bracket and comma a line of its own: a text it
  // would make longer than this is shown as it is.
  const size_t most = 2 * text.size() + kMaxIndentGrowth;
  {
    // Numbers are only checked for their form, not their range.
    rapidjson::Document doc;
    // Parsed for the check alone. The loop below relies on it, because it takes brackets and
    // quotes to be balanced.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(text.data(), text.size());
    if (doc.HasParseError()) return std::string(text);
  }
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0, end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;

  std::string out;
  out.reserve(text.size() * 2);
  int depth = 0;
  // need_indent holds back the line break after an opening bracket until the next character shows
  // whether the container is empty.
  bool need_indent = false, in_string = false, escaped = false;
  auto newline = [&](int d) {
    out += '\n';
    out.append(IndentWidth(static_cast<size_t>(d)), ' ');
  };
  // {"a":[1,2],"b":{}} gets a line for each member and each element, two blanks deeper per level,
  // while {} stays together behind "b".
  for (size_t i = begin; i < end; ++i) {
    char c = text[i];
    if (in_string) {
      out += c;
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (is_space(c)) continue;
    // Gives up as soon as the result is too long instead of finishing it. The same test after the
    // loop covers what the last characters add.
    if (out.size() > most) return std::string(text);
    if (need_indent && c != '}' && c != ']') {
      need_indent = false;
      newline(++depth);
    }
    switch (c) {
      case '"':
        in_string = true;
        out += c;
        break;
      case '{':
      case '[':
        need_indent = true;  // so that empty ones stay {} and []
        out += c;
        break;
      case ',':
        out += c;
        newline(depth);
        break;
      case ':':
        out += ": ";
        break;
      case '}':
      case ']':
        if (need_indent) {
          need_indent = false;
        } else {
          // depth was raised at the first element, so it is lowered before the closing bracket
          // gets its line.
          newline(--depth);
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
  out.append(text.substr(end));  // trailing white space stays
  return out.size() > most ? std::string(text) : out;
}

std::vector<std::string> ExtractBase64(std::string_view text) {
  std::vector<std::string> found;
  // End tags are matched here, so reading stops at the first wrong tag or at a text that ends too
  // early. The texts found until then are still returned.
  XmlTokenReader reader(text, true);
  XmlToken tok;
  for (size_t count = 0; count < kMaxXmlTokens && reader.Next(tok); ++count) {
    // Moving the text out does no harm, because Next starts each token afresh.
    if (tok.kind == XmlKind::CharData && IsBase64(tok.data)) found.push_back(std::move(tok.data));
  }
  return found;
}

std::vector<std::string> ExtractStringsFromJSON(std::string_view text) {
  std::vector<std::string> found;
  if (TooDeep(text)) return found;
  std::string buffer(text);  // the reader needs a terminated text
  rapidjson::StringStream stream(buffer.c_str());
  StringCollector collector;
  collector.out = &found;
  rapidjson::Reader reader;
  // A stream may hold several JSON values one after the other.
  while (collector.tokens < kMaxJsonTokens) {
    // White space is skipped here so that the end of the text is seen before Parse, which would
    // take an empty rest for an error. A NUL inside the text also ends the reading.
    while (stream.Peek() == ' ' || stream.Peek() == '\t' || stream.Peek() == '\r' || stream.Peek() == '\n') {
      stream.Take();
    }
    if (stream.Peek() == '\0') break;
    // kParseStopWhenDoneFlag leaves the stream right behind the value just read, where the next
    // round goes on.
    auto result = reader.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag>(stream, collector);
    // Also taken when the collector stops the parse at its token limit. Strings collected so far
    // are kept.
    if (result.IsError()) break;
  }
  return found;
}

std::vector<std::string> ExtractBase64FromJSON(std::string_view text) {
  std::vector<std::string> found;
  for (auto& s : ExtractStringsFromJSON(text)) {
    if (IsBase64(s)) found.push_back(std::move(s));
  }
  return found;
}

std::string embedImage(std::string_view base64) {
  auto bytes = DecodeBase64(base64);
  if (!bytes) return "";
  std::string_view head(*bytes);
  // The type is told from the first 512 bytes at most.
  if (head.size() > 512) head = head.substr(0, 512);
  std::string type = DetectContentType(head);
  // The original text goes into the attribute, not a new encoding. Having passed DecodeBase64, it
  // holds only alphabet characters, "=" and line breaks, so no quote can end the attribute early.
  std::string text(base64);
  if (type == "application/pdf") {
    return "<a href=\"data:application/pdf;base64," + text + "\" target=\"blank\">View PDF</a></br>";
  }
  if (type == "image/png" || type == "image/gif" || type == "image/jpeg") {
    return "<img src=\"data:" + type + ";base64," + text + "\" alt=\"\" class=\"img-responsive\" />";
  }
  // Any other content type gives an empty snippet, as does text that does not decode; the callers
  // leave those out.
  return "";
}

std::vector<std::string> EmbededImagesFromXML(std::string_view text) {
  std::vector<std::string> snippets;
  for (const auto& b : ExtractBase64(text)) {
    if (auto s = embedImage(b); !s.empty()) snippets.push_back(std::move(s));
  }
  return snippets;
}

std::vector<std::string> EmbededImagesFromJSON(std::string_view text) {
  std::vector<std::string> snippets;
  // Member names are tested as well as values, since ExtractStringsFromJSON returns both.
  for (const auto& b : ExtractBase64FromJSON(text)) {
    if (auto s = embedImage(b); !s.empty()) snippets.push_back(std::move(s));
  }
  return snippets;
}

}  // namespace zv::helpers
