#pragma once

#include "Utilities/Vector2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestovar
{

// One damped position-Verlet step per call. The damping takes that fraction
// off the carried displacement each step; a negative value makes motion gain
// speed.
class VerletIntegrator
{
public:
    VerletIntegrator() = default;

    // Moves `position` by its last displacement times (1 - damping) plus
    // acceleration x timeStep^2, stores the old position in
    // `previousPosition` and the step's displacement / timeStep in
    // `velocity`. timeStep must not be 0; the three outputs are distinct
    // records. Inline: the particle sets call it once per particle per step.
    void integrateParticle(Vector2& position, Vector2& previousPosition, Vector2& velocity, const Vector2& acceleration,
                           const float& timeStep) const
    {
#if defined(__SSE2__)
        // Both axes at once: the same operations, lane by lane.
        const __m128 p0 = load(position);
        const __m128 step = _mm_set1_ps(timeStep);
        const __m128 carried =
            _mm_add_ps(p0, _mm_mul_ps(_mm_sub_ps(p0, load(previousPosition)), _mm_set1_ps(1.0f - mDamping)));
        const __m128 moved = _mm_add_ps(carried, _mm_mul_ps(_mm_mul_ps(load(acceleration), step), step));
        store(position, moved);
        store(previousPosition, p0);
        store(velocity, _mm_div_ps(_mm_sub_ps(moved, p0), step));
#else
        const Vector2 delta = position - previousPosition;
        const Vector2 p0 = position;
        position = position + delta * (1.0f - mDamping);
        previousPosition = p0;
        position = position + (acceleration * timeStep) * timeStep;
        velocity = (position - previousPosition) / timeStep;
#endif
    }

    float mDamping = 0.0001f;

private:
#if defined(__SSE2__)
    static __m128 load(const Vector2& v)
    {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)));
    }
    static void store(Vector2& v, __m128 lanes)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&v), _mm_castps_si128(lanes));
    }
#endif
};

} // namespace Kestovar
