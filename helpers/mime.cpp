// Content-type sniffing of byte data by the WHATWG MIME Sniffing standard
// ("rules for identifying an unknown MIME type", with the scriptable
// signatures), looking at the first 512 bytes at most.
#include <array>
#include <string_view>

#include "helpers/helpers.h"

namespace zv::helpers {
namespace {

constexpr size_t kSniffLen = 512;

bool IsWS(unsigned char c) { return c == '\t' || c == '\n' || c == '\x0c' || c == '\r' || c == ' '; }
bool IsTT(unsigned char c) { return c == ' ' || c == '>'; }  // tag-terminating byte

// An HTML signature: leading whitespace skipped, case-insensitive, followed
// by a tag-terminating byte.
bool MatchHTML(std::string_view data, std::string_view sig) {
  size_t i = 0;
  while (i < data.size() && IsWS(data[i])) ++i;
  // i stops at data.size() at the latest, so the subtraction cannot wrap. The extra 1 is for the
  // tag-terminating byte read at the end.
  if (data.size() - i < sig.size() + 1) return false;
  for (size_t k = 0; k < sig.size(); ++k) {
    unsigned char c = data[i + k], s = sig[k];
    // Clearing bit 0x20 folds lower case to upper: 'h' 0x68 becomes 'H' 0x48. It is limited to
    // letters of sig, because it would turn the '1' of "<H1" from 0x31 into 0x11.
    if (s >= 'A' && s <= 'Z') c &= 0xDF;
    if (c != s) return false;
  }
  // Keeps short signatures from matching longer words: "<b>" matches "<B", "<bold>" does not.
  return IsTT(data[i + sig.size()]);
}

// A masked signature; with skip_ws leading whitespace is skipped first.
struct Masked {
  // mask must be at least as long as pat, whose length drives the loop in MatchMasked. Where a
  // mask byte is 0x00 the pat byte must be 0x00 too, or the row can never match.
  std::string_view mask, pat, type;
  bool skip_ws;
};

bool MatchMasked(std::string_view data, const Masked& m) {
  size_t i = 0;
  if (m.skip_ws)
    while (i < data.size() && IsWS(data[i])) ++i;
  if (data.size() - i < m.pat.size()) return false;
  for (size_t k = 0; k < m.pat.size(); ++k) {
    if ((static_cast<unsigned char>(data[i + k]) & static_cast<unsigned char>(m.mask[k])) !=
        static_cast<unsigned char>(m.pat[k]))
      return false;
  }
  return true;
}

using namespace std::string_view_literals;

// Letters must be upper case here, since MatchHTML folds the data and not the signature. The order
// does not matter, as each entry leads to the same type.
const std::array kHTML = {"<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv, "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv, "<DIV"sv,
                          "<FONT"sv, "<TABLE"sv, "<A"sv, "<STYLE"sv, "<TITLE"sv, "<B"sv, "<BODY"sv, "<BR"sv,
                          "<P"sv, "<!--"sv};

// The first matching row wins, so order matters: the vnd.ms-fontobject row tests just bytes 34 and
// 35 for "LP", and an icon or bitmap with those bytes there is still caught by its own row above.
// Masks and patterns need the sv suffix, because a plain literal converted to string_view would
// end at its first zero byte. "AIFF" and "AVI " are separate literals because their leading A
// would otherwise be read as another digit of the \x00 escape.
const Masked kMasked[] = {
    {"\xFF\xFF\xFF\xFF\xFF"sv, "<?xml"sv, "text/xml; charset=utf-8", true},
    {"\xFF\xFF\xFF\xFF\xFF"sv, "%PDF-"sv, "application/pdf", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "%!PS-Adobe-"sv, "application/postscript", false},
    {"\xFF\xFF\x00\x00"sv, "\xFE\xFF\x00\x00"sv, "text/plain; charset=utf-16be", false},
    {"\xFF\xFF\x00\x00"sv, "\xFF\xFE\x00\x00"sv, "text/plain; charset=utf-16le", false},
    {"\xFF\xFF\xFF\x00"sv, "\xEF\xBB\xBF\x00"sv, "text/plain; charset=utf-8", false},
    // images
    {"\xFF\xFF\xFF\xFF"sv, "\x00\x00\x01\x00"sv, "image/x-icon", false},
    {"\xFF\xFF\xFF\xFF"sv, "\x00\x00\x02\x00"sv, "image/x-icon", false},
    {"\xFF\xFF"sv, "BM"sv, "image/bmp", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF"sv, "GIF87a"sv, "image/gif", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF"sv, "GIF89a"sv, "image/gif", false},
    {"\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv, "RIFF\x00\x00\x00\x00WEBPVP"sv, "image/webp", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "\x89PNG\x0D\x0A\x1A\x0A"sv, "image/png", false},
    {"\xFF\xFF\xFF"sv, "\xFF\xD8\xFF"sv, "image/jpeg", false},
    // audio and video
    {"\xFF\xFF\xFF\xFF"sv, ".snd"sv, "audio/basic", false},
    {"\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "FORM\x00\x00\x00\x00" "AIFF"sv, "audio/aiff", false},
    {"\xFF\xFF\xFF"sv, "ID3"sv, "audio/mpeg", false},
    {"\xFF\xFF\xFF\xFF\xFF"sv, "OggS\x00"sv, "application/ogg", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "MThd\x00\x00\x00\x06"sv, "audio/midi", false},
    {"\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "RIFF\x00\x00\x00\x00" "AVI "sv, "video/avi", false},
    {"\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "RIFF\x00\x00\x00\x00WAVE"sv, "audio/wave", false},
    // fonts
    {"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"sv,
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00LP"sv,
     "application/vnd.ms-fontobject", false},
    {"\xFF\xFF\xFF\xFF"sv, "\x00\x01\x00\x00"sv, "font/ttf", false},
    {"\xFF\xFF\xFF\xFF"sv, "OTTO"sv, "font/otf", false},
    {"\xFF\xFF\xFF\xFF"sv, "ttcf"sv, "font/collection", false},
    {"\xFF\xFF\xFF\xFF"sv, "wOFF"sv, "font/woff", false},
    {"\xFF\xFF\xFF\xFF"sv, "wOF2"sv, "font/woff2", false},
    // archives
    {"\xFF\xFF\xFF"sv, "\x1F\x8B\x08"sv, "application/x-gzip", false},
    {"\xFF\xFF\xFF\xFF"sv, "PK\x03\x04"sv, "application/zip", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "Rar!\x1A\x07\x00"sv, "application/x-rar-compressed", false},
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "Rar!\x1A\x07\x01\x00"sv, "application/x-rar-compressed", false},
    {"\xFF\xFF\xFF\xFF"sv, "\x00" "asm"sv, "application/wasm", false},
};

// MP4: a box of type "ftyp" with an "mp4" brand.
bool MatchMP4(std::string_view d) {
  if (d.size() < 12) return false;
  // The box size is big-endian and counts from the start of the data: 00 00 00 18 is 24 bytes.
  uint32_t box = (uint32_t(uint8_t(d[0])) << 24) | (uint32_t(uint8_t(d[1])) << 16) |
                 (uint32_t(uint8_t(d[2])) << 8) | uint8_t(d[3]);
  // d is already cut to kSniffLen, so a first box longer than that does not match. The check also
  // keeps each substr below within d.
  if (d.size() < box || box % 4 != 0) return false;
  if (d.substr(4, 4) != "ftyp") return false;
  // Brands are four bytes each and the first three are compared, so "mp42" matches. In a 24-byte
  // box the loop looks at offsets 8, 16 and 20.
  for (size_t st = 8; st < box; st += 4) {
    if (st == 12) continue;  // the minor version
    if (d.substr(st, 3) == "mp4") return true;
  }
  return false;
}

// WebM: an EBML header holding the DocType "webm".
bool MatchWebM(std::string_view d) {
  if (d.size() < 4 || d.substr(0, 4) != "\x1A\x45\xDF\xA3"sv) return false;
  // 42 82 is the DocType element's ID. The bound i + 6 leaves room for the shortest element: two
  // ID bytes, one size byte and the four letters of "webm".
  for (size_t i = 4; i + 6 < d.size() && i < 38; ++i) {
    if (d[i] == '\x42' && d[i + 1] == '\x82') {
      // the size of the DocType element is a variable-length integer
      size_t j = i + 2;
      // The position of the highest set bit in the first byte tells how many bytes the size takes:
      // 0x84 gives n = 1, 0x40 gives n = 2. Just this length is used, to step over the size. A
      // zero byte ends the loop at n = 9, and the check on j below keeps the read in range.
      unsigned char c = d[j];
      size_t n = 1;
      while (n <= 8 && !(c & (0x80 >> (n - 1)))) ++n;
      j += n;
      if (j + 4 <= d.size() && d.substr(j, 4) == "webm") return true;
    }
  }
  return false;
}

// MP3 without ID3: a frame header of MPEG-1 Layer 3 at the start.
bool MatchMP3(std::string_view d) {
  if (d.size() < 4) return false;
  auto b = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  // A frame starts with eleven set bits: all of byte 0 and the top three of byte 1.
  if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return false;
  unsigned version = (b(1) & 0x18) >> 3, layer = (b(1) & 0x06) >> 1, bitrate = (b(2) & 0xF0) >> 4,
           freq = (b(2) & 0x0C) >> 2;
  // These are values that no usable header carries: reserved layer, bitrate index 15 or 0,
  // reserved sampling rate.
  if (layer == 0 || bitrate == 15 || bitrate == 0 || freq == 3) return false;
  // Version 3 is MPEG-1 and layer 1 is Layer 3. FF FB 90 passes: 0xFB gives version 3 and layer 1,
  // 0x90 gives bitrate 9 and freq 0.
  return version == 3 && layer == 1;
}

// Tab, line feed, form feed, carriage return and escape (0x1B) are left out, as they occur in
// plain text. Bytes from 0x80 up do not count as binary either, so UTF-8 passes as text.
bool IsBinaryByte(unsigned char c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

// Signatures are tried before the binary scan, because many of them contain binary bytes
// themselves. Empty input matches no signature and has no binary byte, so it comes out as
// text/plain.
std::string DetectContentType(std::string_view bytes) {
  std::string_view data = bytes.substr(0, kSniffLen);
  for (auto sig : kHTML)
    if (MatchHTML(data, sig)) return "text/html; charset=utf-8";
  for (const auto& m : kMasked)
    if (MatchMasked(data, m)) return std::string(m.type);
  if (MatchMP4(data)) return "video/mp4";
  if (MatchWebM(data)) return "video/webm";
  if (MatchMP3(data)) return "audio/mpeg";
  // A single binary byte within the first 512 decides; one further on is not seen.
  for (unsigned char c : data)
    if (IsBinaryByte(c)) return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

}  // namespace zv::helpers
