/*
 * Replaces the global operator new and delete with malloc and free, counting calls to new between
 * start() and stop(). With the address sanitizer the replacements are compiled out and stop()
 * returns 0, so callers should ask available() first.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KESTOVAR_COUNT_ALLOCATIONS 0
#else
#define KESTOVAR_COUNT_ALLOCATIONS 1
#endif

namespace
{

bool sCounting = false;
int sAllocations = 0;

} // namespace

namespace Kestovar::Testing::AllocationCounter
{

bool available()
{
    return KESTOVAR_COUNT_ALLOCATIONS != 0;
}

void start()
{
    sAllocations = 0;
    sCounting = true;
}

int stop()
{
    sCounting = false;
    return sAllocations;
}

} // namespace Kestovar::Testing::AllocationCounter

#if KESTOVAR_COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    if (sCounting)
    {
        ++sAllocations;
    }
    // malloc(0) may return null, which would look like exhausted memory here; new must return a
    // non-null pointer even for size 0.
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Forwarding counts an array allocation once.
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
