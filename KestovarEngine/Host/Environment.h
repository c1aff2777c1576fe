#pragma once

// Reading environment variables through a function, so that tests can hand
// in their own and never touch the process environment.

#include <functional>
#include <string>

namespace Kestovar::Host
{

// Returns the variable's value, or an empty string when it is unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// The process environment.
std::string systemEnvironment(const char* name);

} // namespace Kestovar::Host
