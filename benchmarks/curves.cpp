// Curve evaluation walks the keys from the first on every call, and a
// skeleton evaluates a few curves per bone per frame: evaluation cost by key
// count and kind, and the cost of reading a packed collection.
#include "Math/CurveCollectionFile.h"
#include "Math/HermiteCurve.h"
#include "Math/LinearCurve.h"
#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

template <class C>
std::unique_ptr<C> build(int keys)
{
    Logger::mMinimalSeverityToLog = Logger::Error;
    auto curve = std::make_unique<C>();
    for (int i = 0; i < keys; ++i)
    {
        curve->addCurveKey(CurveKey(float(i), float((i * 7) % 5), 0.5f, -0.5f));
    }
    curve->computeTangents();
    curve->setPostLoop(CLT_Cycle);
    return curve;
}

template <class C>
void evaluate(benchmark::State& state)
{
    const int keys = int(state.range(0));
    std::unique_ptr<C> curve = build<C>(keys);
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve->evaluate(x));
        x += 0.37f;
        if (x > 3.0f * float(keys))
        {
            x = 0.0f;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void readCollection(benchmark::State& state)
{
    std::vector<CurveCollectionFile::NamedCurve> curves;
    for (int i = 0; i < 100; ++i)
    {
        curves.push_back({"curve" + std::to_string(i), SharedPtr<Curve>(build<HermiteCurve>(8).release())});
    }
    std::vector<uint8_t> bytes;
    CurveCollectionFile::writeV2(curves, uint32_t(state.range(0)), bytes);
    for (auto _ : state)
    {
        std::vector<CurveCollectionFile::NamedCurve> read;
        benchmark::DoNotOptimize(CurveCollectionFile::read("bench", bytes.data(), bytes.size(), read));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(evaluate<LinearCurve>)->Arg(2)->Arg(8)->Arg(64);
BENCHMARK(evaluate<HermiteCurve>)->Arg(2)->Arg(8)->Arg(64);
BENCHMARK(readCollection)->Arg(0)->Arg(2)->Arg(5);
