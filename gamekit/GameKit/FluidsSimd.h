#pragma once

// Branch-free choices and four-lane helpers of the fluid step. Every
// operation is the IEEE one on each lane, so four lanes give the same bits as
// four single operations; sums across lanes are taken in one fixed order.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GameKit::FluidsSimd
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

// For each four-bit lane mask: the numbers of the set lanes, lowest first
// (the rest 0), and how many there are. Storing `mLanes` plus a base packs
// the chosen lanes' places to the front without a branch per lane.
struct SetLanes
{
    alignas(16) int mLanes[4];
    int mCount;
};
constexpr SetLanes makeSetLanes(int mask)
{
    SetLanes result{{0, 0, 0, 0}, 0};
    for (int lane = 0; lane < 4; ++lane)
    {
        if (mask & (1 << lane))
        {
            result.mLanes[result.mCount] = lane;
            ++result.mCount;
        }
    }
    return result;
}
inline constexpr SetLanes kSetLanes[16] = {
    makeSetLanes(0),  makeSetLanes(1),  makeSetLanes(2),  makeSetLanes(3),  makeSetLanes(4),  makeSetLanes(5),
    makeSetLanes(6),  makeSetLanes(7),  makeSetLanes(8),  makeSetLanes(9),  makeSetLanes(10), makeSetLanes(11),
    makeSetLanes(12), makeSetLanes(13), makeSetLanes(14), makeSetLanes(15),
};

inline void storeFloats(float* p, Floats v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void storeInts(int* p, Ints v)
{
    std::memcpy(p, &v, sizeof v);
}

// Lane n of the result is p[index[n]].
inline Floats gatherFloats(const float* p, const int* index)
{
    return Floats{p[index[0]], p[index[1]], p[index[2]], p[index[3]]};
}

// The four lanes added as (0 + 2) + (1 + 3).
inline float sumLanes(Floats v)
{
    const Floats folded = v + __builtin_shufflevector(v, v, 2, 3, 0, 1);
    return folded[0] + folded[1];
}

// Two floats from each of four places, p + index[n] * 2, returned as the
// first floats of the four and the second floats.
inline void gatherTwo(const float* p, const int* index, Floats& first, Floats& second)
{
#if defined(__SSE2__)
    __m128 low = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p + index[0] * 2)));
    low = _mm_loadh_pi(low, reinterpret_cast<const __m64*>(p + index[1] * 2));
    __m128 high = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p + index[2] * 2)));
    high = _mm_loadh_pi(high, reinterpret_cast<const __m64*>(p + index[3] * 2));
    const __m128 x = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 y = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    std::memcpy(&first, &x, sizeof first);
    std::memcpy(&second, &y, sizeof second);
#else
    first = Floats{p[index[0] * 2], p[index[1] * 2], p[index[2] * 2], p[index[3] * 2]};
    second = Floats{p[index[0] * 2 + 1], p[index[1] * 2 + 1], p[index[2] * 2 + 1], p[index[3] * 2 + 1]};
#endif
}

// Four floats from each of four places, p + index[n] * 4, returned field by
// field.
inline void gatherFour(const float* p, const int* index, Floats& f0, Floats& f1, Floats& f2, Floats& f3)
{
    const Floats r0 = loadFloats(p + index[0] * 4);
    const Floats r1 = loadFloats(p + index[1] * 4);
    const Floats r2 = loadFloats(p + index[2] * 4);
    const Floats r3 = loadFloats(p + index[3] * 4);
    const Floats t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const Floats t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    const Floats t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const Floats t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    f0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    f1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    f2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
    f3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// Adds (x[n], y[n]) to the two floats at p + index[n] * 2, lane by lane in
// lane order (indices may repeat).
inline void scatterAddTwo(float* p, const int* index, Floats x, Floats y)
{
#if defined(__SSE2__)
    __m128 vx;
    __m128 vy;
    std::memcpy(&vx, &x, sizeof vx);
    std::memcpy(&vy, &y, sizeof vy);
    const __m128 low = _mm_unpacklo_ps(vx, vy);
    const __m128 high = _mm_unpackhi_ps(vx, vy);
    // Lane by lane in registers: each lane's add reads what the one before
    // stored, should the two name the same place.
    const auto add = [p](int at, __m128 lane) {
        __m64* q = reinterpret_cast<__m64*>(p + at * 2);
        const __m128 sum = _mm_add_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(q))), lane);
        _mm_storel_pi(q, sum);
    };
    add(index[0], low);
    add(index[1], _mm_movehl_ps(low, low));
    add(index[2], high);
    add(index[3], _mm_movehl_ps(high, high));
#else
    for (int lane = 0; lane < 4; ++lane)
    {
        p[index[lane] * 2] += x[lane];
        p[index[lane] * 2 + 1] += y[lane];
    }
#endif
}

// fastSqrt (FluidStep.h) on four lanes (the shift of a signed lane is arithmetic).
inline Floats fastSqrt(Floats x)
{
    Ints bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = ((bits - 0x3f800000) >> 1) + 0x3f800000;
    Floats result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// fastSqrt (FluidStep.h) of one value, worked out where the value already is (the
// float registers): moving it to the integer ones and back would add to the
// latency of a loop that waits for each result.
inline float fastSqrtInPlace(float x)
{
#if defined(__SSE2__)
    const __m128i bits = _mm_castps_si128(_mm_set1_ps(x));
    const __m128i one = _mm_set1_epi32(0x3f800000);
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_add_epi32(_mm_srai_epi32(_mm_sub_epi32(bits, one), 1), one)));
#else
    return fastSqrt(Floats{} + x)[0];
#endif
}

} // namespace GameKit::FluidsSimd
