#pragma once

// What the drawing benchmarks share: a headless GL context for the run, the
// frames timed after a warm-up, and the time per frame as a counter. For
// benchmark programs only (it includes Google Benchmark).

#include "GLContext.h"
#include "Graphics/GraphicsGL.h"
#include "HeadlessGLContext.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

// A headless context of `width` x `height` pixels with the engine's GL state
// reset; null, and the benchmark skipped with the reason, without one.
inline std::unique_ptr<Kestovar::Host::GLContext> benchmarkContext(benchmark::State& state, int width, int height)
{
    std::string error;
    Kestovar::Host::HeadlessGLOptions options;
    options.width = width;
    options.height = height;
    std::unique_ptr<Kestovar::Host::GLContext> context = Kestovar::Host::createHeadlessGLContext(options, error);
    if (!context)
    {
        state.SkipWithError(("no GL context: " + error).c_str());
        return context;
    }
    Kestovar::GraphicsGL::resetState();
    return context;
}

// Draws three frames untimed, then one per iteration.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame)
{
    for (int i = 0; i < 3; ++i)
    {
        frame();
    }
    for (auto _ : state)
    {
        frame();
    }
}

// Runs a screen one frame an iteration as the game does (an update of
// 1/60 s, both layers drawn, the GL work finished) and gives the median
// frame's wall-clock milliseconds; nothing when no iteration ran.
template <class Screen>
std::optional<double> medianScreenFrameMs(benchmark::State& state, Screen& screen)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        screen.update(1.0f / 60.0f, true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        screen.draw(0);
        screen.draw(1);
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (times.empty())
    {
        return std::nullopt;
    }
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// Frames per millisecond, inverted: milliseconds per frame.
inline benchmark::Counter msPerFrame(const benchmark::State& state)
{
    return benchmark::Counter(double(state.iterations()) / 1000.0,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace Kestovar::Testing
