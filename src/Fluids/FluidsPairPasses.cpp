#include "Fluids/Fluids.h"
#include "GameKit/FluidsSimd.h"

#include <algorithm>
#include <limits>

namespace Ondrel
{

using namespace OndrelConstants;
using namespace FluidsSimd;
using Kestovar::FluidParticle;
using Kestovar::Vector2;

// The passes over the pair blocks of the last step: pressure and viscosity
// inside the step, and the constraints the world applies after it. Each
// works on copies of the particles' fields in packed order (small and close
// together) and writes the results back.
//
// While no particle was removed since the pairs were found, every packed
// particle is still the one its pairs name and the passes run unchecked;
// otherwise pairs naming a particle that is gone, or whose slot holds another
// one, are skipped.

void Fluids::_markCurrentPacked()
{
    std::fill(mPackedCurrent.begin(), mPackedCurrent.end(), uint8_t(0));
    _forEachPacked([&](int k, int type, FluidParticle&) {
        mPackedCurrent[size_t(k)] = mPools[type]->getSerial(mPackedIndex[size_t(k)]) == mPackedSerial[size_t(k)];
    });
}

// Gravity, pressure and viscosity. The particles' forces with their
// gravity, densities, velocities, viscosities and masses are copied out,
// worked on, and the forces written back.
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
    // Entries that name no particle (or one that is gone) add nothing. While
    // nothing was removed, every packed particle is copied below and only
    // the entries past the packing need clearing.
    const size_t first = checked ? 0 : size_t(mPackedCount);
    const size_t used = size_t(mPackedCount) + kPackedPadding;
    std::fill(mWorkState.begin() + std::ptrdiff_t(first * 4), mWorkState.begin() + std::ptrdiff_t(used * 4), 0.0f);
    std::fill(mWorkViscosity.begin() + std::ptrdiff_t(first * 2), mWorkViscosity.begin() + std::ptrdiff_t(used * 2),
              0.0f);
    std::fill(mWorkForce.begin() + std::ptrdiff_t(first), mWorkForce.begin() + std::ptrdiff_t(used), Vector2::Zero);
    _forEachPacked([&](int k, int t, FluidParticle& p) {
        mWorkForce[size_t(k)] = p.force - _gravityForce(t, p.mass);
        float* state = mWorkState.data() + size_t(k) * 4;
        state[0] = mPackedDensity[size_t(k) * 2];
        state[1] = mPackedDensity[size_t(k) * 2 + 1];
        state[2] = p.velocity.x;
        state[3] = p.velocity.y;
        mWorkViscosity[size_t(k) * 2] = viscosityWet[t] + viscositySpan[t] * p.mixAmount;
        mWorkViscosity[size_t(k) * 2 + 1] = p.mass;
    });
    if (checked)
    {
        _pressureAndViscosity<true>(dt);
    }
    else
    {
        _pressureAndViscosity<false>(dt);
    }
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (!checked || mPackedCurrent[size_t(k)])
        {
            p.force = mWorkForce[size_t(k)];
        }
    });
}

// Pressure: D = q k (density A + density B - 2 rest density) + q^2 k_near
// (near density A + near density B), half of D along the normal pushing
// each particle away from the other. Viscosity, between particles whose
// velocities have a positive dot product: each is pulled toward their
// average velocity by q x viscosity x mass x 0.5 / dt. Every term is worked
// out as one pair at a time would; the sums are taken four pairs at a time
// (A's across the lanes, each B's in place).
template <bool Checked>
void Fluids::_pressureAndViscosity(float dt)
{
    // Per fluid type of A, four lanes each: stiffness, near stiffness, twice
    // the rest density.
    Floats stiffness[NUM_FLUID_TYPES];
    Floats nearStiffness[NUM_FLUID_TYPES];
    Floats twiceRest[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        stiffness[t] = Floats{} + desc.mStiffness;
        nearStiffness[t] = Floats{} + desc.mNearStiffness;
        twiceRest[t] = Floats{} + 2.0f * desc.mRestDensity;
    }
    const Floats scale = Floats{} + 0.5f / dt;
    const unsigned blockCount = mPairs.mBlockCount;
    const int* blockA = mPairs.mA.data();
    const int* laneBs = mPairs.mB.data();
    const float* qs = mPairs.mQ.data();
    const float* normalsX = mPairs.mNormalX.data();
    const float* normalsY = mPairs.mNormalY.data();
    const uint8_t* current = mPackedCurrent.data();
    const int* types = mPackedType.data();
    const float* state = mWorkState.data();
    const float* viscosity = mWorkViscosity.data();
    float* force = &mWorkForce.data()->x;
    for (unsigned block = 0; block < blockCount; ++block)
    {
        const int a = blockA[block];
        if (Checked && !current[a])
        {
            continue;
        }
        const size_t lane0 = size_t(block) * PairBlocks::kLanes;
        const int* laneB = laneBs + lane0;
        // Lanes that name no particle have q and normal 0 and add nothing.
        const Floats q = loadFloats(qs + lane0);
        const Floats nx = loadFloats(normalsX + lane0);
        const Floats ny = loadFloats(normalsY + lane0);
        const int t = __builtin_ctz(unsigned(types[a]));
        const Floats stateA = loadFloats(state + size_t(a) * 4);
        const Floats densityA = __builtin_shufflevector(stateA, stateA, 0, 0, 0, 0);
        const Floats nearDensityA = __builtin_shufflevector(stateA, stateA, 1, 1, 1, 1);
        const Floats vxA = __builtin_shufflevector(stateA, stateA, 2, 2, 2, 2);
        const Floats vyA = __builtin_shufflevector(stateA, stateA, 3, 3, 3, 3);
        Floats densityB;
        Floats nearDensityB;
        Floats vxB;
        Floats vyB;
        gatherFour(state, laneB, densityB, nearDensityB, vxB, vyB);
        Floats viscosityB;
        Floats massB;
        gatherTwo(viscosity, laneB, viscosityB, massB);

        const Floats d = GameKit::pairPressure(q, stiffness[t], densityA + densityB, twiceRest[t], nearStiffness[t],
                                               nearDensityA + nearDensityB);
        const Floats pushX = nx * d * 0.5f;
        const Floats pushY = ny * d * 0.5f;

        const Ints approaching = vxA * vxB + vyA * vyB > 0.0f;
        const Floats averageX = (vxA + vxB) / 2.0f;
        const Floats averageY = (vyA + vyB) / 2.0f;
        const Floats viscosityA = Floats{} + viscosity[size_t(a) * 2];
        const Floats massA = Floats{} + viscosity[size_t(a) * 2 + 1];
        using GameKit::viscousPull;
        const Floats viscousAX =
            select(approaching, viscousPull(averageX - vxA, q, viscosityA, massA, scale), Floats{});
        const Floats viscousAY =
            select(approaching, viscousPull(averageY - vyA, q, viscosityA, massA, scale), Floats{});
        const Floats viscousBX =
            select(approaching, viscousPull(averageX - vxB, q, viscosityB, massB, scale), Floats{});
        const Floats viscousBY =
            select(approaching, viscousPull(averageY - vyB, q, viscosityB, massB, scale), Floats{});

        Floats towardAX = viscousAX - pushX;
        Floats towardAY = viscousAY - pushY;
        Floats towardBX = pushX + viscousBX;
        Floats towardBY = pushY + viscousBY;
        if (Checked)
        {
            const Ints live = Ints{current[laneB[0]], current[laneB[1]], current[laneB[2]], current[laneB[3]]} != 0;
            towardAX = select(live, towardAX, Floats{});
            towardAY = select(live, towardAY, Floats{});
            towardBX = select(live, towardBX, Floats{});
            towardBY = select(live, towardBY, Floats{});
        }
        force[a * 2] += sumLanes(towardAX);
        force[a * 2 + 1] += sumLanes(towardAY);
        scatterAddTwo(force, laneB, towardBX, towardBY);
    }
}

// Pushes pairs of the last step that overlap apart, in list order, each push
// seeing the earlier ones. Positions are copied out in packed order and
// written back; a particle that is gone stands nowhere (NaN), so no pair
// with it pushes.
void Fluids::applyParticleConstraints()
{
    double* sink = nullptr;
    if (mPhaseTimes)
    {
        sink = &mPhaseTimes->mConstraints[mPhaseTimes->mNextConstraintPass];
        mPhaseTimes->mNextConstraintPass ^= 1;
    }
    const FluidsPhaseTimer timer(sink);
    const bool checked = _pairsMayBeStale();
    if (checked)
    {
        _markCurrentPacked();
    }
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const size_t used = size_t(mPackedCount) + kPackedPadding;
    std::fill(mWorkPosition.begin() + std::ptrdiff_t(checked ? 0 : mPackedCount),
              mWorkPosition.begin() + std::ptrdiff_t(used), Vector2(notANumber, notANumber));
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (!checked || mPackedCurrent[size_t(k)])
        {
            mWorkPosition[size_t(k)] = p.position;
        }
    });
    GameKit::applyPairConstraints(mPairs.mListA.data(), mPairs.mListB.data(), mPairCount, mPackedMass.data(),
                                  mWorkPosition.data(), mConstraintDistance, mConstraintDistanceSqr,
                                  CONSTRAINT_RESOLUTION_FACTOR);
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (!checked || mPackedCurrent[size_t(k)])
        {
            p.position = mWorkPosition[size_t(k)];
        }
    });
}

} // namespace Ondrel
