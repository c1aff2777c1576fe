// Reads arbitrary bytes as a binary curve collection. What is accepted must
// evaluate anywhere without fault and survive a write and a second read.
#include "Math/CurveCollectionFile.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Traps when a rule is broken, so the fuzzer reports the input: a refused read must leave the
// curve list empty, and an accepted one must evaluate, be written by writeV2 and read back with
// the same number of curves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Kestovar;
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    std::vector<CurveCollectionFile::NamedCurve> curves;
    if (!CurveCollectionFile::read("fuzz", data, size, curves))
    {
        if (!curves.empty())
        {
            __builtin_trap();
        }
        return 0;
    }
    // Times far outside ordinary ranges, plus NaN and infinity, go to each curve. The results are
    // discarded because the probe looks for faults, not for particular values.
    const float probes[] = {-1e30f, -3.5f, -1.0f, 0.0f, 0.25f, 1.0f, 7.0f, 1e30f, NAN, INFINITY};
    for (const auto& named : curves)
    {
        for (float x : probes)
        {
            (void)named.curve->evaluate(x);
        }
        (void)named.curve->getMinMaxNonTimeValue();
        (void)named.curve->getLastTime();
    }
    std::vector<uint8_t> again;
    if (!CurveCollectionFile::writeV2(curves, 0, again))
    {
        __builtin_trap();
    }
    std::vector<CurveCollectionFile::NamedCurve> reread;
    if (!CurveCollectionFile::read("again", again.data(), again.size(), reread) || reread.size() != curves.size())
    {
        __builtin_trap();
    }
    return 0;
}
