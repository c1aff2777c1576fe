#pragma once

#include <cstdint>

namespace Kestovar
{

// A small seedable pseudo-random source with the calls the engine and the
// games make of the C library's rand(). Every random choice of a level run
// goes through one source (global()), so a run started from the same seed
// makes the same choices on every build and platform.
//
// The numbers come from a 64-bit permuted congruential generator; next()
// gives 31 bits, the range of glibc's rand().
class Random
{
public:
    static constexpr int MAX = 0x7FFFFFFF;

    explicit Random(uint64_t seed = 1) { setSeed(seed); }

    // Starts the sequence of that seed again.
    void setSeed(uint64_t seed);

    // 0 .. MAX, like rand().
    int next();
    // next() % n: 0 .. n - 1; 0 when n is not above 0.
    int below(int n);
    // (next() % 10001) * 0.0001: a fraction from 0 to 1, both ends included,
    // in steps of 0.0001.
    float unit();
    // next() / 2^31: a fraction from 0 up to, not including, 1.
    float fraction();
    // low + fraction() * (high - low).
    float range(float low, float high);

    // The process-wide source; seed 1 until someone seeds it.
    static Random& global();

private:
    uint64_t mState = 0;
};

} // namespace Kestovar
