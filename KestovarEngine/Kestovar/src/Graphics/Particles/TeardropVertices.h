#pragma once

// Per-particle work of the fluid teardrop writers: the colour ramp, the
// rotation of the eight-point table along the particle's tail, and the 10
// vertices of one drop. Everything here is inlined into the writers' loops.
//
// On SSE2 targets (every x86-64) two points are computed per vector and each
// vertex leaves in one 16-byte store plus one 4-byte colour store. The vector
// code performs, lane by lane, the same IEEE operations in the same order as
// the plain fallback for other targets, so both write the same bytes.

#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestovar::TeardropVertices
{

constexpr float kDiagonal = 0.70710677f;

// Unit directions of the eight points in strip order: top, then left and
// right pairs from the upper diagonals down to the bottom.
constexpr Vector2 kOffsets[8] = {
    {0.0f, 1.0f}, {-kDiagonal, kDiagonal},  {kDiagonal, kDiagonal},  {-1.0f, 0.0f},
    {1.0f, 0.0f}, {-kDiagonal, -kDiagonal}, {kDiagonal, -kDiagonal}, {0.0f, -1.0f},
};

// Texture coordinates of the same points: 0.5 + 0.5 x offset.
constexpr Vector2 kUVs[8] = {
    {0.5f, 1.0f}, {0.14644662f, 0.85355335f}, {0.85355335f, 0.85355335f}, {0.0f, 0.5f},
    {1.0f, 0.5f}, {0.14644662f, 0.14644662f}, {0.85355335f, 0.14644662f}, {0.5f, 0.0f},
};

// The eight points of one drop: point 0 around `tip`, points 1 and 2 around
// `neck`, points 3 to 7 around `head`, each at its own radius.
struct DropShape
{
    Vector2 tip;
    Vector2 neck;
    Vector2 head;
    float tipRadius;
    float neckRadius;
    float headRadius;
};

// cos and sin of the table's rotation by atan2(d.y, d.x) - pi/2, so that its
// "up" points along d: d.y / |d| and -d.x / |d|. A zero d has atan2 = 0.
struct Rotation
{
    float c;
    float s;
};

inline const Rotation kZeroLengthRotation = [] {
    const float theta = static_cast<float>(std::atan2(0.0, 0.0) - 1.57079633);
    return Rotation{std::cos(theta), std::sin(theta)};
}();

// Clamps to [0, 1]; anything not above 0 (NaN included) gives 0.
inline float unitFraction(float s)
{
    return s > 0.0f ? std::min(s, 1.0f) : 0.0f;
}

#if defined(__SSE2__)

// unitFraction on every lane, without a branch: densities fall below and
// above the colour ramp in no order a branch could learn.
inline __m128 unitFractions(__m128 s)
{
    return _mm_and_ps(_mm_cmpgt_ps(s, _mm_setzero_ps()), _mm_min_ps(s, _mm_set1_ps(1.0f)));
}

// A rotation as the lanes (c, s, c, s).
struct Turn
{
    __m128 cs;
};

inline Turn noTurn()
{
    return Turn{_mm_setr_ps(1.0f, 0.0f, 1.0f, 0.0f)};
}

inline Turn turnAlong(const Vector2& d, float length)
{
    if (length > 0.0f)
    {
        return Turn{_mm_div_ps(_mm_setr_ps(d.y, -d.x, d.y, -d.x), _mm_set1_ps(length))};
    }
    const Rotation& z = kZeroLengthRotation;
    return Turn{_mm_setr_ps(z.c, z.s, z.c, z.s)};
}

inline Turn pick(bool first, const Turn& a, const Turn& b)
{
    const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(-static_cast<int>(first)));
    return Turn{_mm_or_ps(_mm_and_ps(mask, a.cs), _mm_andnot_ps(mask, b.cs))};
}

inline __m128 loadPoint(const Vector2& v)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)));
}

// Points 2j and 2j + 1 of the rotated table, scaled and moved, as the lanes
// (x, y, x', y'). Each lane is p c - q s with (p, q) = (o.x, o.y) on x lanes
// and (o.x, -o.y), (s, c) on y lanes: o.x c - o.y s and o.x s + o.y c with
// the same roundings.
template <int J>
inline __m128 pointPair(const Turn& turn, __m128 centres, __m128 radii)
{
    constexpr Vector2 a = kOffsets[2 * J];
    constexpr Vector2 b = kOffsets[2 * J + 1];
    const __m128 sc = _mm_shuffle_ps(turn.cs, turn.cs, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 turned = _mm_sub_ps(_mm_mul_ps(_mm_setr_ps(a.x, a.x, b.x, b.x), turn.cs),
                                     _mm_mul_ps(_mm_setr_ps(a.y, -a.y, b.y, -b.y), sc));
    return _mm_add_ps(centres, _mm_mul_ps(turned, radii));
}

template <int J>
inline __m128 uvPair()
{
    return _mm_setr_ps(kUVs[2 * J].x, kUVs[2 * J].y, kUVs[2 * J + 1].x, kUVs[2 * J + 1].y);
}

inline void putVertex(PositionTextureColorVert* v, __m128 xyuv, unsigned packedColor)
{
    _mm_storeu_ps(&v->x, xyuv);
    std::memcpy(&v->r, &packedColor, 4);
}

// The 10 vertices of one drop: the eight points in strip order with the
// first and the last repeated (the degenerate joins of the strip).
[[gnu::always_inline]] inline void writeDrop(PositionTextureColorVert* out, const Turn& turn, const DropShape& shape,
                                             unsigned packedColor)
{
    const __m128 tip = loadPoint(shape.tip);
    const __m128 neck = loadPoint(shape.neck);
    const __m128 head = loadPoint(shape.head);
    const __m128 heads = _mm_movelh_ps(head, head);
    const __m128 headRadii = _mm_set1_ps(shape.headRadius);
    const float tr = shape.tipRadius;
    const float nr = shape.neckRadius;
    const float hr = shape.headRadius;
    const __m128 p01 = pointPair<0>(turn, _mm_movelh_ps(tip, neck), _mm_setr_ps(tr, tr, nr, nr));
    const __m128 p23 = pointPair<1>(turn, _mm_movelh_ps(neck, head), _mm_setr_ps(nr, nr, hr, hr));
    const __m128 p45 = pointPair<2>(turn, heads, headRadii);
    const __m128 p67 = pointPair<3>(turn, heads, headRadii);
    // movelh takes the first point of a pair and its (u, v), movehl the second.
    putVertex(out, _mm_movelh_ps(p01, uvPair<0>()), packedColor);
    putVertex(out + 1, _mm_movelh_ps(p01, uvPair<0>()), packedColor);
    putVertex(out + 2, _mm_movehl_ps(uvPair<0>(), p01), packedColor);
    putVertex(out + 3, _mm_movelh_ps(p23, uvPair<1>()), packedColor);
    putVertex(out + 4, _mm_movehl_ps(uvPair<1>(), p23), packedColor);
    putVertex(out + 5, _mm_movelh_ps(p45, uvPair<2>()), packedColor);
    putVertex(out + 6, _mm_movehl_ps(uvPair<2>(), p45), packedColor);
    putVertex(out + 7, _mm_movelh_ps(p67, uvPair<3>()), packedColor);
    putVertex(out + 8, _mm_movehl_ps(uvPair<3>(), p67), packedColor);
    putVertex(out + 9, _mm_movehl_ps(uvPair<3>(), p67), packedColor);
}

#else

using Turn = Rotation;

inline Turn noTurn()
{
    return Turn{1.0f, 0.0f};
}

inline Turn turnAlong(const Vector2& d, float length)
{
    return length > 0.0f ? Turn{d.y / length, -d.x / length} : kZeroLengthRotation;
}

inline Turn pick(bool first, const Turn& a, const Turn& b)
{
    return first ? a : b;
}

// Point k into `count` consecutive vertices (2 for the repeated first and
// last points).
inline void putPoint(PositionTextureColorVert* v, int count, int k, const Turn& turn, const Vector2& centre,
                     float radius, unsigned packedColor)
{
    const Vector2& o = kOffsets[k];
    const float x = centre.x + (o.x * turn.c - o.y * turn.s) * radius;
    const float y = centre.y + (o.x * turn.s + o.y * turn.c) * radius;
    for (int n = 0; n < count; ++n)
    {
        v[n].x = x;
        v[n].y = y;
        v[n].u = kUVs[k].x;
        v[n].v = kUVs[k].y;
        std::memcpy(&v[n].r, &packedColor, 4);
    }
}

// The 10 vertices of one drop: the eight points in strip order with the
// first and the last repeated (the degenerate joins of the strip).
inline void writeDrop(PositionTextureColorVert* out, const Turn& turn, const DropShape& shape, unsigned packedColor)
{
    putPoint(out, 2, 0, turn, shape.tip, shape.tipRadius, packedColor);
    putPoint(out + 2, 1, 1, turn, shape.neck, shape.neckRadius, packedColor);
    putPoint(out + 3, 1, 2, turn, shape.neck, shape.neckRadius, packedColor);
    for (int k = 3; k < 7; ++k)
    {
        putPoint(out + k + 1, 1, k, turn, shape.head, shape.headRadius, packedColor);
    }
    putPoint(out + 8, 2, 7, turn, shape.head, shape.headRadius, packedColor);
}

#endif

// A full teardrop: a circle of radius r + e at `head`, narrowing through
// `middle` toward `tail` as the tail grows up to three radii long.
[[gnu::always_inline]] inline void writeTeardrop(PositionTextureColorVert* out, unsigned packedColor,
                                                 const Vector2& head, const Vector2& middle, const Vector2& tail,
                                                 float radius, float extraRadius)
{
    const Vector2 d = tail - head;
    const float length = std::sqrt(d.lengthSquared());
    // Branches here (in unitFraction and turnAlong) are nearly always taken
    // the same way and keep the square root and divide chain short.
    const float t = unitFraction(length / (3.0f * radius));
    const DropShape shape{tail,
                          middle,
                          head,
                          radius * (1.0f - 0.7f * t) + extraRadius,
                          radius * (1.0f - 0.5f * t) + extraRadius,
                          radius + extraRadius};
    writeDrop(out, turnAlong(d, length), shape, packedColor);
}

// The simplified teardrop of the raw-buffer writers: when the tail is longer
// than `threshold` the first three points sit around the tail at 0.3 r,
// otherwise all eight make an unrotated octagon of radius r.
[[gnu::always_inline]] inline void writeSimpleTeardrop(PositionTextureColorVert* out, unsigned packedColor,
                                                       const Vector2& position, const Vector2& tail, float radius,
                                                       float threshold)
{
    const Vector2 d = tail - position;
    const float length = std::sqrt(d.lengthSquared());
    const bool moving = length > threshold;
    const Vector2& near = moving ? tail : position;
    const float nearRadius = moving ? 0.3f * radius : radius;
    writeDrop(out, pick(moving, turnAlong(d, length), noTurn()),
              DropShape{near, near, position, nearRadius, nearRadius, radius}, packedColor);
}

// Four channels packed as the bytes red, green, blue, alpha in memory order.
inline unsigned packChannels(unsigned r, unsigned g, unsigned b, unsigned a)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        return (r & 0xffu) | (g & 0xffu) << 8 | (b & 0xffu) << 16 | (a & 0xffu) << 24;
    }
    else
    {
        return (r & 0xffu) << 24 | (g & 0xffu) << 16 | (b & 0xffu) << 8 | (a & 0xffu);
    }
}

// Colour by density: low colour at or below minDensity, high colour at or
// above maxDensity, each channel moved by trunc(t x difference); then blended
// toward the mix colour by the particle's mix amount clamped to [0, 1]. Built
// once per writer call.
class ColorRamp
{
public:
    ColorRamp(const Color& low, const Color& high, float minDensity, float maxDensity, const Color& mix)
        : mMinDensity(minDensity), mMaxDensity(maxDensity)
    {
#if defined(__SSE2__)
        mLow = _mm_setr_epi32(low.r, low.g, low.b, low.a);
        mSpan = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_setr_epi32(high.r, high.g, high.b, high.a), mLow));
        mMix = _mm_setr_epi32(mix.r, mix.g, mix.b, mix.a);
#else
        mLow = low;
        mHigh = high;
        mMix = mix;
#endif
    }

    // The packed colour of a particle, and in `fraction` the density
    // fraction t used for it (also the radius fraction of the range forms).
    [[gnu::always_inline]] unsigned shade(float density, float mixAmount, float& fraction) const
    {
#if defined(__SSE2__)
        const __m128 t = unitFractions(_mm_set1_ps((density - mMinDensity) / (mMaxDensity - mMinDensity)));
        const __m128 m = unitFractions(_mm_set1_ps(mixAmount));
        fraction = _mm_cvtss_f32(t);
        // With m = 0 the blend adds trunc(0 x difference) = 0 to every channel.
        const __m128i c1 = _mm_add_epi32(mLow, _mm_cvttps_epi32(_mm_mul_ps(t, mSpan)));
        const __m128 toMix = _mm_cvtepi32_ps(_mm_sub_epi32(mMix, c1));
        const __m128i c2 = _mm_add_epi32(c1, _mm_cvttps_epi32(_mm_mul_ps(m, toMix)));
        // Every channel lies within 0-255, so the saturating packs keep it.
        const __m128i words = _mm_packs_epi32(c2, c2);
        return static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
        const float t = unitFraction((density - mMinDensity) / (mMaxDensity - mMinDensity));
        const float m = unitFraction(mixAmount);
        fraction = t;
        int channels[4] = {lerp(mLow.r, mHigh.r, t), lerp(mLow.g, mHigh.g, t), lerp(mLow.b, mHigh.b, t),
                           lerp(mLow.a, mHigh.a, t)};
        if (m > 0.0f)
        {
            const int mix[4] = {mMix.r, mMix.g, mMix.b, mMix.a};
            for (int c = 0; c < 4; ++c)
            {
                channels[c] = lerp(channels[c], mix[c], m);
            }
        }
        return packChannels(unsigned(channels[0]), unsigned(channels[1]), unsigned(channels[2]), unsigned(channels[3]));
#endif
    }

private:
    float mMinDensity;
    float mMaxDensity;
#if defined(__SSE2__)
    __m128i mLow;
    __m128 mSpan;
    __m128i mMix;
#else
    static int lerp(int from, int to, float t)
    {
        return from + static_cast<int>(t * static_cast<float>(to - from));
    }

    Color mLow;
    Color mHigh;
    Color mMix;
#endif
};

} // namespace Kestovar::TeardropVertices
