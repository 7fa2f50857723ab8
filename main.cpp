// Program entry of zolverastone: version mode, standard-input mode or
// server mode, chosen by the options.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "api/dispatch.h"
#include "build_info.h"
#include "helpers/log.h"
#include "options.h"
#include "server.h"

// POSIX leaves this declaration to the program; the array ends with a null pointer.
extern char** environ;

namespace {

// Reads standard input to its end; false with the reason on a failure.
bool ReadStdin(std::string& text, std::string& why) {
  char buf[64 * 1024];
  // A read interrupted by a signal (EINTR) matches no branch, so the loop tries again. On a
  // failure text keeps what was read up to then.
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      why = std::string("read /dev/stdin: ") + std::strerror(errno);
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);

  const zv::front::ParsedOptions parsed = zv::front::ParseOptions(args, env);
  // Diagnostics are printed even when the run goes on; only the exit flag ends it, with the
  // parser's status.
  if (!parsed.diagnostics.empty()) std::cerr << parsed.diagnostics << std::flush;
  if (parsed.exit) return parsed.exit_status;
  const zv::front::Options& options = parsed.options;

  // Set before the modes part, so that request and server mode both start with it in place.
  zv::api::SetBuildInfo({zv::build::kVersion, zv::build::kBuildHash, zv::build::kBuildTime});
  const std::string folder = zv::front::ExecutableFolder();

  if (options.Version) {
    std::cout << "Zolverastone Shipping API\n"
              << "Version:    Zolverastone " << zv::build::kVersion << "\n"
              << "Build Hash: " << zv::build::kBuildHash << "\n"
              << "Build Time: " << zv::build::kBuildTime << "\n"
              << std::flush;
    return 0;
  }

  if (!options.Server) {
    // Comes before the request runs, because standard output is to carry the answer.
    zv::log::ToStderr();
    std::string text, why;
    if (!ReadStdin(text, why)) {
      std::cerr << why << "\n";
      // Input that cannot be read ends with status 2 before a request is made.
      return 2;
    }
    std::string out = zv::api::DoRequest(text);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
  }

  return zv::front::RunServer(options, folder);
}
