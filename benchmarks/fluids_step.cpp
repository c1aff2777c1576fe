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

#include "support/AllocationCounter.h"
#include "support/FluidScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

void BM_FluidsStep(benchmark::State& state)
{
    auto box = KestovarTest::makeFullFluidBox(int(state.range(1)));
    box->run(int(state.range(0)));
    Ondrel::Fluids& fluids = *box->mFluids;

    // Allocations: counted over a fixed run of steps after the settling, away
    // from the benchmark library's own bookkeeping.
    const long allocationsBefore = KestovarTest::allocationCount();
    constexpr int kCountedSteps = 200;
    box->run(kCountedSteps);
    const double allocationsPerStep = double(KestovarTest::allocationCount() - allocationsBefore) / kCountedSteps;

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
        KestovarTest::countsAllocations() ? allocationsPerStep : -1.0; // -1: not counted
    state.counters["particles"] = box->liveCount();
}
// Arguments: steps of settling before the timed steps, and particles per
// fluid.
BENCHMARK(BM_FluidsStep)->Args({600, 100})->Args({600, 400})->Args({600, 1600})->Unit(benchmark::kMicrosecond);

} // namespace
