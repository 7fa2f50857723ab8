/*
 * Resolves test paths against two folders fixed when the tests are built, and reads files whole
 * and unconverted.
 */
#include "tests/support/paths.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zv::test {
std::string DataDir() { return ZV_TEST_DATA_DIR; }
std::string BinaryDir() { return ZV_BINARY_DIR; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file throws, so a missing fixture ends the calling test instead of passing as
  // empty text.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
std::string Fixture(const std::string& relative) { return ReadFile(DataDir() + "/" + relative); }
}  // namespace zv::test
