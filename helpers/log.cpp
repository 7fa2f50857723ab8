/*
 * Writes timestamped lines through one shared spdlog logger, which the destination functions
 * replace as a whole. Line takes the current logger under the mutex and writes after releasing it;
 * if no destination was chosen, the first use creates one for standard error. Escaping is a
 * separate step: Line writes its text as given, so callers run outside text through Escape first.
 */
#include "helpers/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace zv::log {
namespace {

std::mutex g_mu;
std::shared_ptr<spdlog::logger> g_logger;
std::ostringstream g_capture;
bool g_capturing = false;

std::shared_ptr<spdlog::logger> Make(spdlog::sink_ptr sink) {
  auto logger = std::make_shared<spdlog::logger>("zolverastone", std::move(sink));
  logger->set_pattern("%Y/%m/%d %H:%M:%S %v");
  logger->set_level(spdlog::level::info);
  // Flushes after each line, so none waits in a buffer if the process dies.
  logger->flush_on(spdlog::level::info);
  return logger;
}

// Returns a shared_ptr copy, so a logger replaced by Set stays alive until a line being written
// through it is done.
std::shared_ptr<spdlog::logger> Current() {
  std::lock_guard lock(g_mu);
  if (!g_logger) g_logger = Make(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  return g_logger;
}

void Set(std::shared_ptr<spdlog::logger> logger) {
  std::lock_guard lock(g_mu);
  g_logger = std::move(logger);
}

}  // namespace

void ToStderr() { Set(Make(std::make_shared<spdlog::sinks::stderr_sink_mt>())); }

// The mode, reduced by the umask, applies just when the file is created; an existing file keeps
// its own.
bool ToFile(const std::string& path) {
  // Create the file with restricted permissions before the sink opens it.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT, 0640);
  if (fd < 0) {
    Discard();
    return false;
  }
  ::close(fd);
  try {
    // false means append rather than truncate.
    Set(Make(std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false)));
    return true;
  } catch (const std::exception&) {
    Discard();
    return false;
  }
}

void Discard() { Set(Make(std::make_shared<spdlog::sinks::null_sink_mt>())); }

void Line(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Passed as an argument, not as the format, so braces in text are printed literally.
  Current()->info("{}", text);
}

void AppendByteEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xf];
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
    if (c < 0x20 || c == 0x7f) AppendByteEscape(out, c);
    else out += static_cast<char>(c);
  }
  return out;
}

void CaptureForTest(bool on) {
  if (on) {
    g_capture.str("");
    Set(Make(std::make_shared<spdlog::sinks::ostream_sink_mt>(g_capture)));
    g_capturing = true;
  } else {
    g_capturing = false;
    ToStderr();
  }
}

// Returns a copy; the buffer is emptied by the next CaptureForTest(true), not by reading.
std::string CapturedForTest() {
  Current()->flush();
  return g_capture.str();
}

}  // namespace zv::log
