#pragma once

// Counts heap allocations (global operator new) between start and stop, for
// tests that a steady frame allocates nothing. Linking this file replaces the
// program's global operator new and delete.
namespace Kestovar::Testing::AllocationCounter
{

// False in builds with the address sanitizer, which brings its own operator
// new: counting is left to the plain builds there.
bool available();

void start();
// Allocations since start.
int stop();

} // namespace Kestovar::Testing::AllocationCounter
