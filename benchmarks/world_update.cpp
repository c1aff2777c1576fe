// One world update (1/60 s) of a busy level: 80 x 120 cells, five chambers of
// about 380 particles each, strokes digging between them while it runs (the
// scripted busy run of the tests' world scenes). Each iteration loads the
// level, warms it up for 60 frames and plays 300 scripted frames; only the
// updates are timed.
//
// BM_WorldUpdate times World::update as the play screen calls it and counts
// heap allocations per update after the warm-up. BM_WorldUpdatePhases runs
// the same steps phase by phase and reports each phase in microseconds per
// update: the fluid step (without the reactions), the reactions, the
// constraints (twice), the terrain passes (twice), objects and freezing, and
// effects, decorations, sounds and rules. It checks first that the phases,
// run in this order, give exactly what World::update gives.
//
// Goals: a whole update under 0.6 ms on one core, and no allocation.

#include "World/GameState.h"
#include "World/World.h"
#include "support/allocation/AllocationCounter.h"
#include "support/game/LevelFolder.h"
#include "support/game/WorldScenes.h"

#include "Utilities/Logger.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Ondrel::World;
using Ondrel::OndrelConstants::PhysicsUpdateRate;

constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The busy level, loaded into a new world.
class BusyLevel
{
public:
    BusyLevel() : mPath(mFolder.addLevel("busy", Kestovar::Testing::busyLevelMap(), std::string("<Objects/>"))) {}

    std::unique_ptr<World> load() const
    {
        auto world = Kestovar::Testing::makeWorld();
        world->mRandomSeed = 7;
        Kestovar::Testing::loadLevel(*world, mPath);
        return world;
    }

private:
    Kestovar::Testing::LevelFolder mFolder;
    std::string mPath;
};

// Times every reaction callback it wraps.
class TimedCallback : public Kestovar::Callback
{
public:
    TimedCallback(Kestovar::SharedPtr<Kestovar::Callback> inner, double* total) : mInner(inner), mTotal(total) {}
    void invoke(void* data) override
    {
        const auto start = Clock::now();
        mInner->invoke(data);
        *mTotal += seconds(start, Clock::now());
    }

private:
    Kestovar::SharedPtr<Kestovar::Callback> mInner;
    double* mTotal;
};

struct Phases
{
    double fluid = 0.0; // the fluid steps, reactions included
    double reactions = 0.0;
    double constraints = 0.0;
    double terrain = 0.0;
    double objects = 0.0;
    double effects = 0.0;
};

// World::update, phase by phase (the world is not a mystery level, so there
// is no music to start).
void updateInPhases(World& world, Phases& phases)
{
    const float step = PhysicsUpdateRate;
    auto t = Clock::now();
    const auto lap = [&t](double& into) {
        const auto now = Clock::now();
        into += seconds(t, now);
        t = now;
    };
    world.mElapsedTime += step;
    world.mFluidStepAccumulator += step;
    while (world.mFluidStepAccumulator >= PhysicsUpdateRate)
    {
        world.mFluidStepAccumulator -= PhysicsUpdateRate;
        world.mFluids->update(PhysicsUpdateRate);
        world._catchFastParticles();
        for (auto& conversion : world.mPendingConversions)
        {
            world._fluidCollisionCallback_AtoB(&conversion);
        }
        world.mPendingConversions.clear();
    }
    lap(phases.fluid);
    for (int pass = 0; pass < 2; ++pass)
    {
        world.mFluids->applyParticleConstraints();
        lap(phases.constraints);
        world._resolveParticleCollisions();
        lap(phases.terrain);
    }
    world._resolveObjectCollisions();
    world._freezeFluids();
    world._updateObjects(step);
    lap(phases.objects);
    world._updateEffectSets(step);
    world.mWaterExitTimer += step;
    if (world.mWaterExitTimer >= 3.0f)
    {
        world.mWaterExitsLeft = 0;
        world.mWaterExitsRight = 0;
    }
    world._updateDecorations(step);
    world._runEmitters(step);
    world._updateSounds(step);
    world.mGameState->update(step);
    lap(phases.effects);
}

bool samePositions(World& a, World& b)
{
    for (int type = 0; type < Ondrel::OndrelConstants::NUM_FLUID_TYPES; ++type)
    {
        const auto& pa = a.mFluids->getParticlesForFluid(type)->mParticles;
        const auto& pb = b.mFluids->getParticlesForFluid(type)->mParticles;
        for (size_t i = 0; i < pa.size(); ++i)
        {
            if (pa[i].alive != pb[i].alive ||
                (pa[i].alive && std::memcmp(&pa[i].position, &pb[i].position, sizeof pa[i].position) != 0))
            {
                return false;
            }
        }
    }
    return true;
}

int liveParticles(World& world)
{
    int live = 0;
    for (int type = 0; type < Ondrel::OndrelConstants::NUM_FLUID_TYPES; ++type)
    {
        for (const auto& p : world.mFluids->getParticlesForFluid(type)->mParticles)
        {
            live += p.alive ? 1 : 0;
        }
    }
    return live;
}

void BM_WorldUpdate(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    const BusyLevel level;
    long allocations = 0;
    long updates = 0;
    double updateSeconds = 0.0;
    double particles = 0.0;
    for (auto _ : state)
    {
        auto world = level.load();
        for (int f = 0; f < kWarmUpFrames; ++f)
        {
            Kestovar::Testing::busyLevelTouches(*world, f);
            Kestovar::Testing::playFrame(*world);
        }
        double timed = 0.0;
        for (int f = kWarmUpFrames; f < kWarmUpFrames + kTimedFrames; ++f)
        {
            Kestovar::Testing::busyLevelTouches(*world, f);
            world->preUpdate(PhysicsUpdateRate);
            const long before = Kestovar::Testing::allocationCount();
            const auto start = Clock::now();
            world->update(PhysicsUpdateRate);
            timed += seconds(start, Clock::now());
            allocations += Kestovar::Testing::allocationCount() - before;
            world->postUpdate(PhysicsUpdateRate);
            particles += liveParticles(*world);
        }
        updates += kTimedFrames;
        updateSeconds += timed;
        state.SetIterationTime(timed);
    }
    state.counters["us_per_update"] = 1e6 * updateSeconds / double(updates);
    state.counters["updates_per_second"] = double(updates) / updateSeconds;
    state.counters["allocs_per_update"] =
        Kestovar::Testing::countsAllocations() ? double(allocations) / double(updates) : -1.0; // -1: not counted
    state.counters["particles"] = particles / double(updates);
}
BENCHMARK(BM_WorldUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WorldUpdatePhases(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Error;
    const BusyLevel level;
    {
        // The phases must be World::update itself, step for step.
        auto reference = level.load();
        auto phased = level.load();
        Phases ignored;
        for (int f = 0; f < 200; ++f)
        {
            Kestovar::Testing::busyLevelTouches(*reference, f);
            Kestovar::Testing::busyLevelTouches(*phased, f);
            Kestovar::Testing::playFrame(*reference);
            phased->preUpdate(PhysicsUpdateRate);
            updateInPhases(*phased, ignored);
            phased->postUpdate(PhysicsUpdateRate);
        }
        if (!samePositions(*reference, *phased))
        {
            state.SkipWithError("the phases no longer give what World::update gives");
            return;
        }
    }
    Phases phases;
    Phases total;
    long updates = 0;
    for (auto _ : state)
    {
        auto world = level.load();
        for (auto& behavior : world->mFluids->mBehaviors)
        {
            behavior->mCallback =
                Kestovar::SharedPtr<Kestovar::Callback>(new TimedCallback(behavior->mCallback, &phases.reactions));
        }
        for (int f = 0; f < kWarmUpFrames; ++f)
        {
            Kestovar::Testing::busyLevelTouches(*world, f);
            Kestovar::Testing::playFrame(*world);
        }
        phases = Phases();
        const auto start = Clock::now();
        double outside = 0.0;
        for (int f = kWarmUpFrames; f < kWarmUpFrames + kTimedFrames; ++f)
        {
            const auto frameStart = Clock::now();
            Kestovar::Testing::busyLevelTouches(*world, f);
            world->preUpdate(PhysicsUpdateRate);
            const auto updateStart = Clock::now();
            updateInPhases(*world, phases);
            const auto updateEnd = Clock::now();
            world->postUpdate(PhysicsUpdateRate);
            outside += seconds(frameStart, updateStart) + seconds(updateEnd, Clock::now());
        }
        state.SetIterationTime(seconds(start, Clock::now()) - outside);
        updates += kTimedFrames;
        total.fluid += phases.fluid;
        total.reactions += phases.reactions;
        total.constraints += phases.constraints;
        total.terrain += phases.terrain;
        total.objects += phases.objects;
        total.effects += phases.effects;
    }
    const double perUpdate = 1e6 / double(updates);
    state.counters["fluid_step_us"] = (total.fluid - total.reactions) * perUpdate;
    state.counters["reactions_us"] = total.reactions * perUpdate;
    state.counters["constraints_us"] = total.constraints * perUpdate;
    state.counters["terrain_passes_us"] = total.terrain * perUpdate;
    state.counters["objects_freezing_us"] = total.objects * perUpdate;
    state.counters["effects_sounds_rules_us"] = total.effects * perUpdate;
}
BENCHMARK(BM_WorldUpdatePhases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
