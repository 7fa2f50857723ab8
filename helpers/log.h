#pragma once
// The one process-wide logger. Every line starts with the local date and
// time ("2006/01/02 15:04:05 ") and is written whole, so lines written from
// concurrent tasks never interleave.
#include <string>
#include <string_view>

namespace zv::log {

// Where log lines go. The default is standard error.
void ToStderr();
// Appends to the file at path (created with mode 0640 when missing).
// Returns false, and switches logging off, when it cannot be opened.
bool ToFile(const std::string& path);
// Discards every line (PHP extension, failed log file).
void Discard();

// Writes one line (a trailing line feed is added when missing).
void Line(std::string_view text);

// Appends the byte c as \xNN (two lower-case hexadecimal digits).
void AppendByteEscape(std::string& out, unsigned char c);
// text with its control characters (below 0x20, and 0x7f) written as \xNN,
// for texts from outside that go into a log line: none of them can end the
// line or start one of its own.
std::string Escape(std::string_view text);

// Test hook: captures lines into memory until the returned text is read.
void CaptureForTest(bool on);
std::string CapturedForTest();

}  // namespace zv::log
