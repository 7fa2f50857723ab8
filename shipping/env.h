#pragma once
// The process environment behind one lock: reading it while another task
// writes it (a test, or a front end setting a variable) is safe.
#include <string>

namespace zv::shipping::env {

// The value of the variable, or the empty text when it is not set.
std::string Get(const std::string& name);
// True when the variable is set (also when it is set but empty).
bool Lookup(const std::string& name, std::string* value);
void Set(const std::string& name, const std::string& value);
void Unset(const std::string& name);

}  // namespace zv::shipping::env
