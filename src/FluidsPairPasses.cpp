#include "Fluids.h"
#include "FluidsSimd.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;
using namespace FluidsSimd;
using Kestovar::FluidParticle;
using Kestovar::Vector2;

// The passes over the pair list of the last step: pressure and viscosity
// inside the step, and the constraints the world applies after it. Each works
// on copies of the particles' fields in packed order (small and close
// together) and writes the results back: same pairs, same order, same
// arithmetic as working on the particles themselves. The pairs of one
// particle A follow each other, so A's values stay in registers for the run.
//
// While no particle was removed since the pair list was built, every packed
// particle is still the one its pairs name and the passes run unchecked;
// otherwise pairs naming a particle that is gone, or whose slot holds another
// one, are skipped.

void Fluids::_markCurrentPacked()
{
    std::fill(mPackedCurrent.begin(), mPackedCurrent.begin() + mPackedCount, uint8_t(0));
    _forEachPacked([&](int k, int type, FluidParticle&) {
        mPackedCurrent[size_t(k)] = mPools[type]->getSerial(mPackedIndex[size_t(k)]) == mPackedSerial[size_t(k)];
    });
}

// Pressure, then viscosity. The particles' forces (already holding their
// gravity), velocities, masses and viscosities are copied out, worked on,
// and the forces written back.
void Fluids::_applyPairForces(float dt)
{
    const bool checked = _pairsMayBeStale();
    if (checked)
    {
        _markCurrentPacked();
    }
    float viscosityWet[NUM_FLUID_TYPES];
    float viscositySpan[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        viscosityWet[t] = mFluids[size_t(t)].mDescription.mViscosityWet;
        viscositySpan[t] = mFluids[size_t(t)].mDescription.mViscosityDry - viscosityWet[t];
    }
    _forEachPacked([&](int k, int t, FluidParticle& p) {
        mWorkForce[size_t(k)] = p.force;
        mWorkVelocity[size_t(k)] = p.velocity;
        mWorkMass[size_t(k)] = p.mass;
        mWorkViscosity[size_t(k)] = viscosityWet[t] + viscositySpan[t] * p.mixAmount;
    });
    if (checked)
    {
        _applyPressure<true>();
        _applyViscosity<true>(dt);
    }
    else
    {
        _applyPressure<false>();
        _applyViscosity<false>(dt);
    }
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (!checked || mPackedCurrent[size_t(k)])
        {
            p.force = mWorkForce[size_t(k)];
        }
    });
}

template <bool Checked>
void Fluids::_applyPressure()
{
    float stiffness[NUM_FLUID_TYPES];
    float nearStiffness[NUM_FLUID_TYPES];
    float restDensity[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        stiffness[t] = mFluids[size_t(t)].mDescription.mStiffness;
        nearStiffness[t] = mFluids[size_t(t)].mDescription.mNearStiffness;
        restDensity[t] = mFluids[size_t(t)].mDescription.mRestDensity;
    }
    const float* density = mPackedDensity.data();
    const float* nearDensity = mPackedNearDensity.data();
    const uint8_t* type = mPackedType.data();
    const uint8_t* current = mPackedCurrent.data();
    Vector2* force = mWorkForce.data();
    const StoredPair* pairs = mPairs.data();
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = pairs[n].mA;
        const int t = type[a];
        Vector2 forceA = force[a];
        for (; n < mPairCount && pairs[n].mA == a; ++n)
        {
            const StoredPair& pair = pairs[n];
            const int b = pair.mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const float q = pair.mQ;
            const float d = q * stiffness[t] * (density[a] + density[b] - 2.0f * restDensity[t]) +
                            q * q * nearStiffness[t] * (nearDensity[a] + nearDensity[b]);
            const Vector2 push = pair.mNormal * d * 0.5f;
            forceA -= push;
            force[b] += push;
        }
        force[a] = forceA;
    }
}

// Pairs moving apart (velocities with a dot product not above 0) are left
// alone. The forces are computed for every pair and kept only where they
// apply, which saves a badly predicted branch per pair and gives the same
// values.
template <bool Checked>
void Fluids::_applyViscosity(float dt)
{
    const float scale = 0.5f / dt;
    const uint8_t* current = mPackedCurrent.data();
    const Vector2* velocity = mWorkVelocity.data();
    const float* mass = mWorkMass.data();
    const float* viscosity = mWorkViscosity.data();
    Vector2* force = mWorkForce.data();
    const StoredPair* pairs = mPairs.data();
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = pairs[n].mA;
        const Vector2 va = velocity[a];
        const float viscosityA = viscosity[a];
        const float massA = mass[a];
        Vector2 forceA = force[a];
        for (; n < mPairCount && pairs[n].mA == a; ++n)
        {
            const StoredPair& pair = pairs[n];
            const int b = pair.mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const Vector2 vb = velocity[b];
            const bool approaching = va.dot(vb) > 0.0f;
            const Vector2 average = (va + vb) / 2.0f;
            const Vector2 withA = forceA + (average - va) * pair.mQ * viscosityA * massA * scale;
            const Vector2 withB = force[b] + (average - vb) * pair.mQ * viscosity[b] * mass[b] * scale;
            forceA.x = pick(approaching, withA.x, forceA.x);
            forceA.y = pick(approaching, withA.y, forceA.y);
            force[b].x = pick(approaching, withB.x, force[b].x);
            force[b].y = pick(approaching, withB.y, force[b].y);
        }
        force[a] = forceA;
    }
}

// Pushes pairs of the last step that overlap apart, in list order, each push
// seeing the earlier ones. Positions and masses are copied out in packed
// order and written back.
void Fluids::applyParticleConstraints()
{
    const bool checked = _pairsMayBeStale();
    if (checked)
    {
        _markCurrentPacked();
    }
    _forEachPacked([&](int k, int, FluidParticle& p) {
        mPackedX[size_t(k)] = p.position.x;
        mPackedY[size_t(k)] = p.position.y;
        mWorkMass[size_t(k)] = p.mass;
    });
    if (checked)
    {
        _applyConstraints<true>();
    }
    else
    {
        _applyConstraints<false>();
    }
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (!checked || mPackedCurrent[size_t(k)])
        {
            p.position.x = mPackedX[size_t(k)];
            p.position.y = mPackedY[size_t(k)];
        }
    });
}

template <bool Checked>
void Fluids::_applyConstraints()
{
    const float limitSqr = mConstraintDistanceSqr;
    const float limit = mConstraintDistance;
    const uint8_t* current = mPackedCurrent.data();
    const float* mass = mWorkMass.data();
    float* px = mPackedX.data();
    float* py = mPackedY.data();
    const StoredPair* pairs = mPairs.data();
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = pairs[n].mA;
        Vector2 pa(px[a], py[a]);
        for (; n < mPairCount && pairs[n].mA == a; ++n)
        {
            const int b = pairs[n].mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const Vector2 pb(px[b], py[b]);
            const Vector2 diff = pb - pa;
            const float d2 = diff.lengthSquared();
            const float totalMass = mass[a] + mass[b];
            if (!(d2 < limitSqr) || !(totalMass > 0.0f))
            {
                continue;
            }
            const float d = fastSqrt(d2);
            const Vector2 normal = d > 1e-8f ? diff / d : diff;
            const float push = (limit - d) * CONSTRAINT_RESOLUTION_FACTOR;
            const float r = mass[b] / totalMass;
            pa -= normal * push * r;
            px[b] = pb.x + (normal * push * (1.0f - r)).x;
            py[b] = pb.y + (normal * push * (1.0f - r)).y;
        }
        px[a] = pa.x;
        py[a] = pa.y;
    }
}

} // namespace Ondrel
