/*
 * Puts getenv, setenv and unsetenv behind one process-wide lock, shared for reads and exclusive
 * for writes, which guards only callers that go through these functions.
 */
#include "shipping/env.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace zv::shipping::env {
namespace {
std::shared_mutex& Mu() {
  static std::shared_mutex mu;
  return mu;
}
}  // namespace

std::string Get(const std::string& name) {
  std::string v;
  Lookup(name, &v);
  return v;
}

bool Lookup(const std::string& name, std::string* value) {
  std::shared_lock lock(Mu());
  // A later setenv or unsetenv may invalidate this pointer, so the text is copied while the lock
  // is still held.
  const char* v = std::getenv(name.c_str());
  if (!v) return false;
  if (value) *value = v;
  return true;
}

void Set(const std::string& name, const std::string& value) {
  std::unique_lock lock(Mu());
  ::setenv(name.c_str(), value.c_str(), 1);
}

void Unset(const std::string& name) {
  std::unique_lock lock(Mu());
  ::unsetenv(name.c_str());
}

}  // namespace zv::shipping::env
