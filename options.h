#pragma once
// The program's options: -s, -e, -v and -p, each with an environment variable
// of its name in upper case (S, E, V, P) that fills in what the command line
// leaves out.
#include <string>
#include <string_view>
#include <vector>

namespace zv::front {

struct Options {
  bool Server = false;    // -s: run server mode
  bool Explorer = true;   // -e: request explorer at "/"
  bool Version = false;   // -v: print the version block and end
  std::string Port = "8080";  // -p: port to listen on, taken as given
};

struct ParsedOptions {
  Options options;
  // Everything to write on standard error (error lines, usage block).
  std::string diagnostics;
  // True when the program must end now with exit_status (bad option, help).
  bool exit = false;
  int exit_status = 0;
};

// Parses args (args[0] is the invocation name) and then, for every option the
// command line did not give, the environment entries ("NAME=value").
ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& environment);

// The usage block for the invocation name.
std::string Usage(std::string_view program);

// A text between double quotes with special characters escaped.
std::string Quote(std::string_view text);

// Reads a switch value; false when the word is not an accepted one.
bool ParseSwitchWord(std::string_view word, bool& value);

}  // namespace zv::front
