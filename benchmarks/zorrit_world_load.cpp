// The sibling world's terrain work on a 90 x 120 level holding every
// material and fluid seed (tests/fixtures/Levels/Zorrit/every_material_90x120.txt),
// measured as bench_world_load measures the main game's:
//
// - BM_LoadLevel: a whole level load as the play screen makes it: a new
//   world, the image read and decoded, the grid, blocks, fluids and seeds,
//   the objects file, the clean-up, collision outlines and the meshes of
//   every block, then the world deleted again. Milliseconds per load.
// - BM_RemeshFourBlocks: after a dig of the finger's radius where four
//   blocks meet, the re-mesh of those four dirty blocks. Microseconds.
//
// Each run is also timed on its own and the fastest and the median are
// reported (best, median). Goal: no slower than bench_world_load's two on the
// same machine.

#include "World/World.h"
#include "ZorritTextMap.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include "Utilities/Logger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using namespace Zorrit;

constexpr const char* kLevel = "/Zorrit/Levels/every_material.png";

// Serves the fixture level from memory; false when it cannot be read.
bool addLevel(Kestovar::Testing::MemoryFileHandler& files)
{
    std::ifstream in(std::string(KESTOVAR_FIXTURES_DIR) + "/Levels/Zorrit/every_material_90x120.txt");
    std::stringstream text;
    text << in.rdbuf();
    LevelTextMap::Image image;
    std::string error;
    if (!in || !LevelTextMap::parse(text.str(), image, error))
    {
        return false;
    }
    files.setFile(kLevel, Kestovar::Testing::encodePNG(image.rgba, image.width, image.height));
    files.setFile("/Zorrit/Levels/every_material.xml", "<Objects/>");
    return true;
}

class DoneCounter : public Kestovar::Callback
{
public:
    void invoke(void* data) override
    {
        mSuccess = static_cast<World::LevelLoadedParameters*>(data)->mSuccess;
        ++mCalls;
    }
    int mCalls = 0;
    bool mSuccess = false;
};

bool load(World& world)
{
    auto* done = new DoneCounter();
    Kestovar::SharedPtr<Kestovar::Callback> callback(done);
    world.loadLevel(kLevel, callback);
    return done->mCalls == 1 && done->mSuccess;
}

void report(benchmark::State& state, std::vector<double>& times, const char* unit)
{
    if (times.empty())
    {
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters[std::string("best_") + unit] = times.front();
    state.counters[std::string("median_") + unit] = times[times.size() / 2];
}

void BM_LoadLevel(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    Kestovar::Testing::MemoryFileHandler files(5);
    if (!addLevel(files))
    {
        state.SkipWithError("the fixture level could not be read");
        return;
    }
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto world = std::make_unique<World>(0.8f, 90);
        const bool loaded = load(*world);
        world.reset();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!loaded)
        {
            state.SkipWithError("the level did not load");
            break;
        }
    }
    report(state, times, "ms");
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_RemeshFourBlocks(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    Kestovar::Testing::MemoryFileHandler files(5);
    World world(0.8f, 90);
    if (!addLevel(files) || !load(world))
    {
        state.SkipWithError("the level did not load");
        return;
    }
    // A dig of the finger's radius in the dirt where blocks (1, 1), (2, 1),
    // (1, 2) and (2, 2) meet.
    const Kestovar::Vector2 centre = world.mGrid->getCellPos(GridCell{64, 64});
    world._clearMaterialInCapsule(centre, centre, ZC::TOUCH_RADIUS, world.mDiggableMaterials, false, false);
    IndexGrid<int>& dirty = *world.mBlockDirtyFlags;
    int flagged = 0;
    for (int flag : dirty.mData)
    {
        flagged += flag;
    }
    state.counters["dirty_blocks"] = flagged;
    std::vector<double> times;
    for (auto _ : state)
    {
        std::fill(dirty.mData.begin(), dirty.mData.end(), 0);
        for (int by = 1; by <= 2; ++by)
        {
            for (int bx = 1; bx <= 2; ++bx)
            {
                dirty.at(bx, by) = 1;
            }
        }
        const auto start = Clock::now();
        world.createPolygonsForGrid();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    report(state, times, "us");
}
BENCHMARK(BM_RemeshFourBlocks)->Unit(benchmark::kMicrosecond);

} // namespace
