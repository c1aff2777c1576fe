#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{

bool sCounting = false;
int sAllocations = 0;

} // namespace

namespace Kestovar::Testing::AllocationCounter
{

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

void* operator new(std::size_t size)
{
    if (sCounting)
    {
        ++sAllocations;
    }
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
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
