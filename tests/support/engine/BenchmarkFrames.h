#pragma once

// What the drawing benchmarks share: a headless GL context for the run, the
// frames timed after a warm-up, and the time per frame as a counter. For
// benchmark programs only (it includes Google Benchmark).

#include "GLContext.h"
#include "Graphics/GraphicsGL.h"
#include "HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

// Frames per millisecond, inverted: milliseconds per frame.
inline benchmark::Counter msPerFrame(const benchmark::State& state)
{
    return benchmark::Counter(double(state.iterations()) / 1000.0,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace Kestovar::Testing
