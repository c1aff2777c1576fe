#pragma once

// Counts heap allocations made through the global operator new, so a test or
// benchmark can check that a steady step allocates nothing: read
// allocationCount() before and after and compare.
//
// Link kestovar_allocation_counter into the program (LIBS of kestovar_test):
// its operator new and delete then replace the standard library's.

namespace Kestovar::Testing
{

// False in builds with the address sanitizer, which brings its own operator
// new: counting is left to the plain builds there, and the count stays 0.
bool countsAllocations();

// Allocations through the global operator new (plain, array and nothrow
// forms) since the program started, on any thread.
long allocationCount();

} // namespace Kestovar::Testing
