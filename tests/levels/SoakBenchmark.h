#pragma once

// The soak (SoakRun.h) as Google Benchmark programs: one benchmark per
// shipped level of a game, each a minute of game time idle and half a
// minute dug at random, reporting the median and the worst step in
// microseconds of this thread's processor time, their ratio, how far out of
// its level any particle got (world units) and how many strays the soak's
// check saw.

#include "SoakRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace SoakTest
{

inline void reportRun(benchmark::State& state, const SoakResult& run, const std::string& prefix)
{
    const double median = medianOf(run.stepSeconds);
    const double worst =
        run.stepSeconds.empty() ? 0.0 : *std::max_element(run.stepSeconds.begin(), run.stepSeconds.end());
    state.counters[prefix + "median_us"] = median * 1e6;
    state.counters[prefix + "worst_us"] = worst * 1e6;
    state.counters[prefix + "worst_over_median"] = median > 0.0 ? worst / median : 0.0;
    state.counters[prefix + "farthest_out"] = run.farthestOut;
    state.counters[prefix + "strays"] = double(run.strays);
    state.counters[prefix + "particles"] = double(run.mostParticles);
}

// Registers "<name>/<level>" for each level of the content folder `folder`
// (a content path, "/Levels"), served from KESTOVAR_CONTENT_DIR while the
// program runs. `load(level, error)` gives the level's world, `adapt` its
// soak view.
template <typename Load, typename Adapt>
class SoakBenchmarks
{
public:
    SoakBenchmarks(const std::string& name, const std::string& folder, Load load, Adapt adapt)
    {
        for (const std::string& level : levelsIn(std::string(KESTOVAR_CONTENT_DIR) + folder))
        {
            benchmark::RegisterBenchmark((name + "/" + level).c_str(),
                                         [level, load, adapt](benchmark::State& state) {
                                             for (auto _ : state)
                                             {
                                                 std::string error;
                                                 auto world = load(level, error);
                                                 if (!world)
                                                 {
                                                     state.SkipWithError(error.c_str());
                                                     return;
                                                 }
                                                 SoakWorld view = adapt(*world);
                                                 Kestovar::Random digging(kDiggingSeed);
                                                 reportRun(state, soak(view, 60, false, digging), "idle_");
                                                 reportRun(state, soak(view, 30, true, digging), "dug_");
                                             }
                                         })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }

private:
    SoakContent mContent{KESTOVAR_CONTENT_DIR};
};

} // namespace SoakTest
