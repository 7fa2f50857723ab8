#pragma once
#include <string>

namespace zv::test {
// Folder of the test sources (fixtures live under it).
std::string DataDir();
// Build folder (the built program and extension live under it).
std::string BinaryDir();
// Reads a whole file; fails the current test when it cannot.
std::string ReadFile(const std::string& path);
// Reads tests/<relative>.
std::string Fixture(const std::string& relative);
}  // namespace zv::test
