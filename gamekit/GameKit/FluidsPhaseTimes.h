#pragma once

#include <chrono>

namespace GameKit
{

// Time spent in each phase of the fluid step, in seconds, added up while a
// Fluids has one set (benchmarks set it; the game never does).
struct FluidsPhaseTimes
{
    double mPack = 0.0;     // the particles packed, densities handed back
    double mSearch = 0.0;   // partner search
    double mDensity = 0.0;  // pair quantities and density sums
    double mContacts = 0.0; // contacts, heat exchange, boiling
    double mForces = 0.0;   // gravity, pressure and viscosity
    double mUpdate = 0.0;   // the whole update
    double mConstraints[2] = {};
    // Which constraint pass of the step comes next.
    int mNextConstraintPass = 0;
};

// Adds the time from its making to its end to *sink, when sink is set.
class FluidsPhaseTimer
{
public:
    explicit FluidsPhaseTimer(double* sink) : mSink(sink)
    {
        if (mSink)
        {
            mStart = std::chrono::steady_clock::now();
        }
    }
    ~FluidsPhaseTimer()
    {
        if (mSink)
        {
            *mSink += std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
        }
    }
    FluidsPhaseTimer(const FluidsPhaseTimer&) = delete;
    FluidsPhaseTimer& operator=(const FluidsPhaseTimer&) = delete;

private:
    double* mSink;
    std::chrono::steady_clock::time_point mStart;
};

} // namespace GameKit
