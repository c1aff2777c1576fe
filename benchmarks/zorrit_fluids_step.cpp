// One fixed fluid step of the sibling game's saturated level: a closed box
// holding all three kinds full (pools of 400, the game's size: 1,200
// particles), settled first. One step is update at 1/60 s plus the
// constraints twice, each followed by the box's wall pass (the stand-in for
// the world's particle-terrain pass). Reports the median step, the pairs per
// step, the steps whose pair list filled, and heap allocations per step after
// warm-up.
//
// Goal: a median no slower than bench_fluids_step's 2,000-particle median
// (arguments 600/400) on the same machine, and no allocation after warm-up.

#include "Fluids/Fluids.h"
#include "support/allocation/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

using Kestovar::FluidParticle;
using Kestovar::Vector2;
using namespace Zorrit;

struct ZorritFluidBox
{
    explicit ZorritFluidBox(int perFluid)
        : mBox(Vector2(0.0f, 0.0f), Vector2(64.0f, 96.0f)), mFluids(std::make_unique<Fluids>(perFluid, mBox))
    {
        mFluids->mRandom = &mRandom;
        // Ooze on the floor, water above it, steam near the lid; temperatures
        // of the ooze in turn cold, neutral and hot.
        const int order[] = {ZC::FT_BLACK_OOZE, ZC::FT_WATER};
        for (int band = 0; band < 2; ++band)
        {
            fill(order[band], perFluid, 1.0f + 12.0f * float(band));
        }
        fill(ZC::FT_STEAM, perFluid, 80.0f);
    }
    void fill(int type, int count, float bottom)
    {
        for (int n = 0; n < count; ++n)
        {
            const float temperature = type == ZC::FT_BLACK_OOZE ? float(n % 3 - 1) * ZC::TEMP_THRESHOLD : 0.0f;
            mFluids->addParticle(type, ZC::FluidDescriptions[type].mass,
                                 Vector2(2.0f + float(n % 50) * 1.2f, bottom + float(n / 50) * 1.2f), temperature);
        }
    }
    void applyWalls()
    {
        for (FluidInfo& fluid : mFluids->mFluids)
        {
            for (FluidParticle& p : fluid.mParticles->mParticles)
            {
                if (!p.alive)
                {
                    continue;
                }
                if (p.position.x < mBox.mMin.x || p.position.x > mBox.mMax.x)
                {
                    p.position.x = p.position.x < mBox.mMin.x ? mBox.mMin.x : mBox.mMax.x;
                    p.previousPosition.x = p.position.x;
                }
                if (p.position.y < mBox.mMin.y || p.position.y > mBox.mMax.y)
                {
                    p.position.y = p.position.y < mBox.mMin.y ? mBox.mMin.y : mBox.mMax.y;
                    p.previousPosition.y = p.position.y;
                }
            }
        }
    }
    void step()
    {
        mFluids->update(ZC::PhysicsUpdateRate);
        for (int pass = 0; pass < 2; ++pass)
        {
            mFluids->applyParticleConstraints();
            applyWalls();
        }
    }
    void run(int steps)
    {
        for (int n = 0; n < steps; ++n)
        {
            step();
        }
    }
    int liveCount() const
    {
        int live = 0;
        for (const FluidInfo& fluid : mFluids->mFluids)
        {
            live += fluid.mParticles->mLiveCount;
        }
        return live;
    }

    Kestovar::AABB mBox;
    Kestovar::Random mRandom{1};
    std::unique_ptr<Fluids> mFluids;
};

void BM_ZorritFluidsStep(benchmark::State& state)
{
    ZorritFluidBox box(int(state.range(1)));
    box.run(int(state.range(0)));
    Fluids& fluids = *box.mFluids;

    const long allocationsBefore = Kestovar::Testing::allocationCount();
    constexpr int kCountedSteps = 200;
    box.run(kCountedSteps);
    const double allocationsPerStep = double(Kestovar::Testing::allocationCount() - allocationsBefore) / kCountedSteps;

    const unsigned fullBefore = fluids.mListFullSteps;
    double pairs = 0.0;
    long steps = 0;
    std::vector<double> stepSeconds;
    stepSeconds.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        box.step();
        const auto end = std::chrono::steady_clock::now();
        if (stepSeconds.size() < stepSeconds.capacity())
        {
            stepSeconds.push_back(std::chrono::duration<double>(end - start).count());
        }
        pairs += fluids.mPairCount;
        ++steps;
    }
    std::sort(stepSeconds.begin(), stepSeconds.end());
    if (!stepSeconds.empty())
    {
        state.counters["best_step"] = stepSeconds.front();
        state.counters["median_step"] = stepSeconds[stepSeconds.size() / 2];
    }
    state.counters["pairs_per_step"] = pairs / double(std::max(1L, steps));
    state.counters["list_full_steps"] = double(fluids.mListFullSteps - fullBefore);
    state.counters["allocs_per_step"] =
        Kestovar::Testing::countsAllocations() ? allocationsPerStep : -1.0; // -1: not counted
    state.counters["particles"] = box.liveCount();
}
// Arguments: steps of settling before the timed steps, and particles per
// fluid.
BENCHMARK(BM_ZorritFluidsStep)->Args({600, 400})->Unit(benchmark::kMicrosecond);

} // namespace
