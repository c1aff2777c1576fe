#pragma once

// Checks of the engine's own invariants. A failed check writes one fatal log
// line naming the expression and the reason, then aborts. Never use it for
// values that came from files, databases or peers: those are logged and
// reported as failures instead.

namespace Kestovar
{

[[noreturn]] void assertionFailed(const char* expression, const char* message, const char* file, int line);

} // namespace Kestovar

#define KESTOVAR_ASSERT(cond, msg)                                                                                     \
    ((cond) ? static_cast<void>(0) : ::Kestovar::assertionFailed(#cond, (msg), __FILE__, __LINE__))
