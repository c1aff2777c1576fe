#pragma once

// Branch-free choices and four-lane helpers of the fluid step. Every
// operation is the IEEE one on each lane, so four lanes give the same bits as
// four single operations.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ondrel::FluidsSimd
{

typedef float Floats __attribute__((vector_size(16)));
typedef int Ints __attribute__((vector_size(16)));

inline Floats loadFloats(const float* p)
{
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Ints loadInts(const int* p)
{
    Ints v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One bit per lane that holds all ones, lane 0 lowest.
inline int laneMask(Ints lanes)
{
#if defined(__SSE2__)
    __m128 v;
    std::memcpy(&v, &lanes, sizeof v);
    return _mm_movemask_ps(v);
#else
    return (lanes[0] & 1) | (lanes[1] & 2) | (lanes[2] & 4) | (lanes[3] & 8);
#endif
}

// `yes` when the condition holds, else `no`, chosen by bit masks rather than
// a branch: for conditions that go either way at random a branch is
// mispredicted half the time. The value is exactly one of the two.
inline float pick(bool condition, float yes, float no)
{
    uint32_t y;
    uint32_t n;
    std::memcpy(&y, &yes, sizeof y);
    std::memcpy(&n, &no, sizeof n);
    const uint32_t mask = 0u - uint32_t(condition);
    const uint32_t bits = (y & mask) | (n & ~mask);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The same per lane: `yes` where the lane of `condition` is all ones, else
// `no`.
inline Floats select(Ints condition, Floats yes, Floats no)
{
    Ints y;
    Ints n;
    std::memcpy(&y, &yes, sizeof y);
    std::memcpy(&n, &no, sizeof n);
    const Ints bits = (y & condition) | (n & ~condition);
    Floats result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// Fluids::fastSqrt on four lanes (the shift of a signed lane is arithmetic).
inline Floats fastSqrt(Floats x)
{
    Ints bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = ((bits - 0x3f800000) >> 1) + 0x3f800000;
    Floats result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace Ondrel::FluidsSimd
