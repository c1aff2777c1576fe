// One fixed fluid step of a saturated level: a closed box holding all five
// pools full, settled first: 2,000 particles (pools of 400, the game's size),
// and the same scene at 500 and 8,000 particles (pools of 100 and 1,600, a box
// as much narrower or wider). Reports the time of one step (update at 1/60 s
// plus the constraints twice), the pairs per step, the time per pair, how
// often the pair list filled, and heap allocations per step after warm-up.
// The step includes the box's wall pass, which stands in for the world's
// particle-terrain pass (about 1% of the time).
//
// On a shared machine the mean moves with the load; each step is also timed
// on its own, and the fastest and the median step are reported
// (best_step, median_step), which other work disturbs far less.
//
// Goals: at most 150 us per step at 2,000 particles on one core, and no
// allocation at all.
//
// BM_FluidsStepPhases steps the same scenes with the step's phase clock set
// and reports the median of each phase in microseconds per step: packing,
// search, pair quantities with the density sums, contacts, gravity with
// pressure and viscosity, the rest of the update, and each constraint pass.

#include "support/allocation/AllocationCounter.h"
#include "support/game/FluidScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

void BM_FluidsStep(benchmark::State& state)
{
    auto box = Kestovar::Testing::makeFullFluidBox(int(state.range(1)));
    box->run(int(state.range(0)));
    Ondrel::Fluids& fluids = *box->mFluids;

    // Allocations: counted over a fixed run of steps after the settling, away
    // from the benchmark library's own bookkeeping.
    const long allocationsBefore = Kestovar::Testing::allocationCount();
    constexpr int kCountedSteps = 200;
    box->run(kCountedSteps);
    const double allocationsPerStep = double(Kestovar::Testing::allocationCount() - allocationsBefore) / kCountedSteps;

    const unsigned fullBefore = fluids.mPairListFullCount;
    double pairs = 0.0;
    long steps = 0;
    std::vector<double> stepSeconds;
    stepSeconds.reserve(1 << 16);
    for (auto _ : state)
    {
        // update at 1/60 s, then twice the constraints, each followed by the
        // box walls (the stand-in for the world's terrain pass).
        const auto start = std::chrono::steady_clock::now();
        box->step();
        const auto end = std::chrono::steady_clock::now();
        if (stepSeconds.size() < stepSeconds.capacity())
        {
            stepSeconds.push_back(std::chrono::duration<double>(end - start).count());
        }
        pairs += fluids.mPairCount;
        ++steps;
    }
    std::sort(stepSeconds.begin(), stepSeconds.end());
    const double pairsPerStep = pairs / double(steps);
    if (!stepSeconds.empty())
    {
        const double median = stepSeconds[stepSeconds.size() / 2];
        state.counters["best_step"] = stepSeconds.front();
        state.counters["median_step"] = median;
        // Nanoseconds of the median step per pair.
        state.counters["ns_per_pair"] = median * 1e9 / pairsPerStep;
    }
    // Seconds per step, printed with an SI prefix ("142u" is 142 us).
    state.counters["time_per_step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs_per_step"] = pairsPerStep;
    state.counters["list_full_steps"] = double(fluids.mPairListFullCount - fullBefore);
    state.counters["allocs_per_step"] =
        Kestovar::Testing::countsAllocations() ? allocationsPerStep : -1.0; // -1: not counted
    state.counters["particles"] = box->liveCount();
}
// Arguments: steps of settling before the timed steps, and particles per
// fluid.
BENCHMARK(BM_FluidsStep)->Args({600, 100})->Args({600, 400})->Args({600, 1600})->Unit(benchmark::kMicrosecond);

double medianMicroseconds(std::vector<double>& seconds)
{
    if (seconds.empty())
    {
        return 0.0;
    }
    std::nth_element(seconds.begin(), seconds.begin() + std::ptrdiff_t(seconds.size() / 2), seconds.end());
    return seconds[seconds.size() / 2] * 1e6;
}

void BM_FluidsStepPhases(benchmark::State& state)
{
    auto box = Kestovar::Testing::makeFullFluidBox(int(state.range(1)));
    box->run(int(state.range(0)));
    Ondrel::Fluids& fluids = *box->mFluids;
    Ondrel::FluidsPhaseTimes times;
    fluids.mPhaseTimes = &times;
    enum
    {
        kPack,
        kSearch,
        kDensity,
        kContacts,
        kForces,
        kRest,
        kConstraints1,
        kConstraints2,
        kPhases
    };
    const char* const names[kPhases] = {"pack",   "search", "density",       "contacts",
                                        "forces", "rest",   "constraints_1", "constraints_2"};
    std::vector<double> seconds[kPhases];
    for (std::vector<double>& phase : seconds)
    {
        phase.reserve(1 << 16);
    }
    for (auto _ : state)
    {
        times = Ondrel::FluidsPhaseTimes();
        box->step();
        if (seconds[0].size() < seconds[0].capacity())
        {
            const double named = times.mPack + times.mSearch + times.mDensity + times.mContacts + times.mForces;
            const double values[kPhases] = {times.mPack,           times.mSearch,        times.mDensity,
                                            times.mContacts,       times.mForces,        times.mUpdate - named,
                                            times.mConstraints[0], times.mConstraints[1]};
            for (int n = 0; n < kPhases; ++n)
            {
                seconds[n].push_back(values[n]);
            }
        }
    }
    fluids.mPhaseTimes = nullptr;
    for (int n = 0; n < kPhases; ++n)
    {
        state.counters[names[n]] = medianMicroseconds(seconds[n]);
    }
}
BENCHMARK(BM_FluidsStepPhases)->Args({600, 100})->Args({600, 400})->Args({600, 1600})->Unit(benchmark::kMicrosecond);

} // namespace
