#pragma once
// Shared bits of the SOAP client tests.
#include <sstream>
#include <string>
#include <vector>

#include "helpers/log.h"

namespace zv::soap::test {

// Captures log lines for the life of the object; Lines() gives them without
// their date and time prefix.
class LogCapture {
 public:
  LogCapture() { log::CaptureForTest(true); }
  ~LogCapture() { log::CaptureForTest(false); }
  // Everything captured (an indented envelope spans several text lines).
  std::string Text() const { return log::CapturedForTest(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::istringstream in(log::CapturedForTest());
    std::string line;
    while (std::getline(in, line)) out.push_back(line.size() >= 20 ? line.substr(20) : line);
    return out;
  }
};

inline const std::string kEnv = "http://schemas.xmlsoap.org/soap/envelope/";

}  // namespace zv::soap::test
