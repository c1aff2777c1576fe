#pragma once

namespace Kestovar
{

// Profiling hook; does nothing in this build.
class ProfileTimer
{
public:
    static void reserve(unsigned int count) { (void)count; }
};

} // namespace Kestovar
