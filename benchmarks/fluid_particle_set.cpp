// The engine's fluid particle pool: one Verlet step of every particle plus
// one teardrop writer pass, at 1,000, 2,000 and 10,000 particles. Reports the
// time per particle per step and the bytes written per step.
//
// Goal: at most 20 ns per particle for the step and the writer together.

#include "Graphics/Particles/FluidParticleSet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using Kestovar::Color;
using Kestovar::FluidParticleSet;
using Kestovar::PositionTextureColorVert;
using Kestovar::Vector2;

// A pool of moving particles with density, dryness and a history tail that
// varies from particle to particle (some at rest, most in motion).
void fill(FluidParticleSet& set, int count)
{
    set.initParticles(unsigned(count));
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i)
    {
        const Vector2 position(next() * 100.0f, next() * 100.0f);
        const Vector2 motion((next() - 0.5f) * 0.2f, (next() - 0.5f) * 0.2f);
        int index = -1;
        set.addParticle(1.0f, position, position - motion, Vector2(1.6f + next() * 4.4f, 0.0f), Vector2::Zero,
                        Vector2::Zero, index);
        auto& p = set.mParticles[size_t(index)];
        p.density = next() * 1.5f;
        p.mixAmount = next() * 0.5f;
        for (int h = 1; h < 8; ++h)
        {
            p.history[h] = i % 5 == 0 ? position : position - motion * float(h * 3);
        }
    }
}

void report(benchmark::State& state, int count, unsigned bytesPerStep)
{
    // Seconds per particle per step, printed with an SI prefix ("12.3n" is
    // 12.3 ns).
    state.counters["time_per_particle"] = benchmark::Counter(double(state.iterations()) * count,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_step"] = bytesPerStep;
}

void BM_StepAndTeardrops(benchmark::State& state)
{
    const int count = int(state.range(0));
    FluidParticleSet set;
    fill(set, count);
    std::vector<PositionTextureColorVert> vertices(size_t(count) * FluidParticleSet::VertsPerParticle);
    unsigned written = 0;
    for (auto _ : state)
    {
        set.updateParticles(1.0f / 60.0f);
        unsigned vertexCount = 0;
        set.drawIntoVertBuffer(vertices.data(), vertexCount, Color(40, 252, 255, 255), Color(0, 175, 205, 255), 0.2f,
                               0.8f, 1, true, 3, 0.0f, Color(100, 100, 100, 255), 0);
        written = vertexCount * unsigned(sizeof(PositionTextureColorVert));
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    report(state, count, written);
}
BENCHMARK(BM_StepAndTeardrops)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StepAndRawTeardrops(benchmark::State& state)
{
    const int count = int(state.range(0));
    FluidParticleSet set;
    fill(set, count);
    std::vector<unsigned char> buffer(size_t(count) * FluidParticleSet::BytesPerParticle);
    unsigned written = 0;
    for (auto _ : state)
    {
        set.updateParticles(1.0f / 60.0f);
        written = set.writeIntoBuffer(buffer.data(), Color(40, 252, 255, 255), Color(0, 175, 205, 255), 0.2f, 0.8f, 1,
                                      true, 3, Color(100, 100, 100, 255), 0);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    report(state, count, written);
}
BENCHMARK(BM_StepAndRawTeardrops)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
