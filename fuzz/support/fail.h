#pragma once
// How a fuzz target reports a broken rule: the rule and the text that broke
// it on standard error, then a trap, so libFuzzer keeps the input.
#include <cstdio>
#include <string_view>

namespace zv::fuzz {

[[noreturn]] inline void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz rule broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  __builtin_trap();
}

}  // namespace zv::fuzz
