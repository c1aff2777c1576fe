// One sibling world update (1/60 s) of a busy level, measured as
// bench_world_update measures the main game's: 90 x 120 cells, bands of
// steam, water and black ooze near full (about 370 particles each), dirt
// between them that scripted strokes dig through while it runs, and below a
// field of dirt with ice, coal and algae patches that a finger taps into.
// Each iteration loads the level, warms it up for 60 frames and plays 300
// scripted frames; only the updates are timed.
//
// - BM_ZorritWorldUpdate: World::update as the play screen calls it; reports
//   `us_per_update` and heap allocations per update after the warm-up
//   (`allocs_per_update`, -1 when the counter is not linked).
// - BM_FreezeFullPool: cold reaching one water pool of 400 particles (the
//   fluid's whole set): the pool found and frozen into ice
//   (`changePoolTemperature`, cool), in microseconds per freeze.
//
// Goals: an update no slower than bench_world_update's `us_per_update` on
// the same machine, no allocation after warm-up, and the freeze under 1 ms.

#include "World/World.h"
#include "ZorritTextMap.h"
#include "support/allocation/AllocationCounter.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;
using Kestovar::Vector2;
using namespace Zorrit;
using ZC::PhysicsUpdateRate;

constexpr int kWidth = 90;
constexpr int kHeight = 120;
constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Bands of rows from the top, inside a frame of rock two cells thick; the
// lowest band of dirt holds patches of ice, coal and algae.
std::string busyMap()
{
    struct Band
    {
        int endRow;
        char fill;
    };
    constexpr Band kBands[] = {{15, 's'}, {17, '#'}, {30, 'w'}, {32, '#'}, {45, 'o'}, {47, 'R'}, {kHeight - 2, '#'}};
    std::string map;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            char c = 'R';
            if (y >= 2 && y < kHeight - 2 && x >= 2 && x < kWidth - 2)
            {
                for (const Band& band : kBands)
                {
                    if (y < band.endRow)
                    {
                        c = band.fill;
                        break;
                    }
                }
                if (y >= 50)
                {
                    const int px = x % 18;
                    const int py = y % 14;
                    if (px >= 3 && px < 7 && py >= 2 && py < 5)
                    {
                        c = 'C';
                    }
                    else if (px >= 9 && px < 13 && py >= 7 && py < 10)
                    {
                        c = 'I';
                    }
                    else if (px >= 14 && px < 17 && py >= 3 && py < 6)
                    {
                        c = 'A';
                    }
                }
            }
            map += c;
        }
        map += '\n';
    }
    return map;
}

// Serves a text map as "/Zorrit/Levels/<name>.png" and an empty objects file.
bool addLevel(Kestovar::Testing::MemoryFileHandler& files, const std::string& name, const std::string& map)
{
    LevelTextMap::Image image;
    std::string error;
    if (!LevelTextMap::parse(map, image, error))
    {
        return false;
    }
    files.setFile("/Zorrit/Levels/" + name + ".png",
                  Kestovar::Testing::encodePNG(image.rgba, image.width, image.height));
    files.setFile("/Zorrit/Levels/" + name + ".xml", "<Objects/>");
    return true;
}

class DoneCounter : public Kestovar::Callback
{
public:
    void invoke(void* data) override { mSuccess = static_cast<World::LevelLoadedParameters*>(data)->mSuccess; }
    bool mSuccess = false;
};

std::unique_ptr<World> load(const std::string& name)
{
    Kestovar::Random::global().setSeed(7);
    auto world = std::make_unique<World>(0.8f, kWidth);
    auto* done = new DoneCounter();
    Kestovar::SharedPtr<Kestovar::Callback> callback(done);
    world->loadLevel("/Zorrit/Levels/" + name + ".png", callback);
    if (!done->mSuccess)
    {
        world.reset();
    }
    return world;
}

// The centre of the cell at (x, y), in cells from the top left.
Vector2 at(const World& world, float x, float y)
{
    return world.mGrid->getCellPos(GridCell{0, 0}) +
           Vector2(x * world.mGrid->mCellWidthAbs, -y * world.mGrid->mCellHeightAbs);
}

// A stroke of finger `id` from (x0, y) to (x1, y) over frames first..last.
void stroke(World& world, int frame, int id, int first, int last, float x0, float x1, float y)
{
    if (frame < first || frame > last)
    {
        return;
    }
    const float span = float(last - first);
    const Vector2 here = at(world, x0 + (x1 - x0) * float(frame - first) / span, y);
    if (frame == first)
    {
        world.handleTouchDown(id, here);
        return;
    }
    world.handleTouchMoved(id, here, at(world, x0 + (x1 - x0) * float(frame - first - 1) / span, y));
    if (frame == last)
    {
        world.handleTouchUp(id, here);
    }
}

void busyTouches(World& world, int frame)
{
    // Steam into the water band, water onto the ooze, and back through both.
    stroke(world, frame, 1, 10, 40, 4.0f, 85.0f, 15.5f);
    stroke(world, frame, 2, 60, 90, 85.0f, 4.0f, 30.5f);
    stroke(world, frame, 3, 120, 150, 4.0f, 85.0f, 23.0f);
    // Taps in the field below.
    if (frame >= 160 && frame % 20 == 0)
    {
        const Vector2 tap = at(world, float(6 + (frame * 7) % 78), float(60 + (frame / 20) % 40));
        world.handleTouchDown(4, tap);
        world.handleTouchUp(4, tap);
    }
}

int liveParticles(World& world)
{
    int live = 0;
    for (int type = 0; type < ZC::NUM_FLUID_TYPES; ++type)
    {
        const Kestovar::FluidParticleSet* set = world.mFluids->getParticlesForFluid(type);
        for (const auto& p : set->mParticles)
        {
            live += p.alive ? 1 : 0;
        }
    }
    return live;
}

void BM_ZorritWorldUpdate(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    Kestovar::Testing::MemoryFileHandler files(5);
    if (!addLevel(files, "busy", busyMap()))
    {
        state.SkipWithError("the busy level does not parse");
        return;
    }
    long allocations = 0;
    long updates = 0;
    double updateSeconds = 0.0;
    double particles = 0.0;
    double loaded = 0.0;
    for (auto _ : state)
    {
        auto world = load("busy");
        if (!world)
        {
            state.SkipWithError("the busy level did not load");
            return;
        }
        loaded += liveParticles(*world);
        for (int f = 0; f < kWarmUpFrames; ++f)
        {
            busyTouches(*world, f);
            world->preUpdate(PhysicsUpdateRate);
            world->update(PhysicsUpdateRate);
            world->postUpdate(PhysicsUpdateRate);
        }
        double timed = 0.0;
        for (int f = kWarmUpFrames; f < kWarmUpFrames + kTimedFrames; ++f)
        {
            busyTouches(*world, f);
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
    state.counters["allocs_per_update"] =
        Kestovar::Testing::countsAllocations() ? double(allocations) / double(updates) : -1.0;
    state.counters["particles_loaded"] = loaded / double(state.iterations());
    state.counters["particles"] = particles / double(updates);
}
BENCHMARK(BM_ZorritWorldUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// An open level with a floor; the pool is a block of 400 water particles,
// 20 a row, 0.6 apart (well within the fill's reach).
void BM_FreezeFullPool(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    Kestovar::Testing::MemoryFileHandler files(5);
    std::string map;
    for (int y = 0; y < 40; ++y)
    {
        map += std::string(40, y < 36 ? '.' : 'R') + "\n";
    }
    if (!addLevel(files, "pool", map))
    {
        state.SkipWithError("the pool level does not parse");
        return;
    }
    double total = 0.0;
    long freezes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = load("pool");
        if (!world)
        {
            state.SkipWithError("the pool level did not load");
            return;
        }
        const Vector2 from = at(*world, 8.0f, 34.0f);
        for (int i = 0; i < ZC::NUM_PARTICLES; ++i)
        {
            world->mFluids->addParticle(ZC::FT_WATER, 1.0f, from + Vector2(0.6f * float(i % 20), 0.6f * float(i / 20)),
                                        0.0f);
        }
        const ParticleDescription first = world->mFluids->makeHandle(ZC::FT_WATER, 0);
        state.ResumeTiming();
        const auto start = Clock::now();
        const unsigned frozen = world->changePoolTemperature(first, World::TC_COOL, ZC::POOL_H_SCALE_STANDARD, false);
        total += seconds(start, Clock::now());
        ++freezes;
        state.PauseTiming();
        if (frozen != unsigned(ZC::NUM_PARTICLES) || liveParticles(*world) != 0)
        {
            state.SkipWithError("the pool did not freeze whole");
            return;
        }
        world.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_freeze"] = 1e6 * total / double(freezes);
}
BENCHMARK(BM_FreezeFullPool)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
