#include "support/allocation/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Built as an object library, so the operators below are linked into every
// program that asks for the counter; they also share this file with
// allocationCount(), so even an archive of it would bring them along.

#if defined(__SANITIZE_ADDRESS__)
#define KESTOVAR_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTOVAR_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KESTOVAR_COUNT_ALLOCATIONS
#define KESTOVAR_COUNT_ALLOCATIONS 1
#endif

namespace
{

std::atomic<long> gAllocations{0};

} // namespace

namespace Kestovar::Testing
{

bool countsAllocations()
{
    return KESTOVAR_COUNT_ALLOCATIONS != 0;
}

long allocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
}

} // namespace Kestovar::Testing

#if KESTOVAR_COUNT_ALLOCATIONS
// The standard library's array and nothrow forms call these.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
