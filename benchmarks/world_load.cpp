// The world's terrain work on a 90 x 120 level holding every material and
// fluid seed (tests/fixtures/Levels/every_material_90x120.txt):
//
// - BM_LoadLevel: a whole level load as the play screen makes it: a new
//   world, the image read and decoded, the grid, blocks, fluids and seeds,
//   the clean-up, collision outlines and the meshes of every block, then the
//   world deleted again. Reported in milliseconds per load.
// - BM_RemeshFourBlocks: after a dig of the finger's radius where four blocks
//   meet, the re-mesh of those four dirty blocks (clean-up, outlines and
//   meshes of soil and the three rock shades). Reported in microseconds.
//
// On a shared machine the mean moves with the load, so each run is also
// timed on its own and the fastest and the median are reported (best,
// median). Goals on one core: a load under 20 ms, a four-block re-mesh under
// 0.5 ms.

#include "support/LevelFolder.h"

#include "Utilities/Logger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::string levelPath(KestovarTest::LevelFolder& folder)
{
    return folder.addLevelFromFile("every_material",
                                   std::string(KESTOVAR_FIXTURES_DIR) + "/Levels/every_material_90x120.txt",
                                   std::string("<Objects/>"));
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
    KestovarTest::LevelFolder folder;
    const std::string path = levelPath(folder);
    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto world = KestovarTest::makeWorld(90);
        const KestovarTest::LevelLoad load = KestovarTest::loadLevel(*world, path);
        world.reset();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!load.mSuccess)
        {
            state.SkipWithError(load.mError.c_str());
            break;
        }
    }
    report(state, times, "ms");
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_RemeshFourBlocks(benchmark::State& state)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    KestovarTest::LevelFolder folder;
    auto world = KestovarTest::makeWorld(90);
    if (!KestovarTest::loadLevel(*world, levelPath(folder)).mSuccess)
    {
        state.SkipWithError("the level did not load");
        return;
    }
    // A dig of the finger's radius (3 units) in the soil where blocks
    // (1, 1), (2, 1), (1, 2) and (2, 2) meet.
    const Kestovar::Vector2 centre = world->mGrid->getCellPos(Ondrel::GridCell{64, 64});
    for (int y = 58; y <= 70; ++y)
    {
        for (int x = 58; x <= 70; ++x)
        {
            const Kestovar::Vector2 d = world->mGrid->getCellPos(Ondrel::GridCell{x, y}) - centre;
            if (d.x * d.x + d.y * d.y < Ondrel::OndrelConstants::TOUCH_RADIUS * Ondrel::OndrelConstants::TOUCH_RADIUS &&
                world->cellInfo(x, y).mMaterial == Ondrel::OndrelConstants::MT_DIRT)
            {
                world->_clearCell(Ondrel::GridCell{x, y});
            }
        }
    }
    Ondrel::IndexGrid<int>& dirty = *world->mVisBlockDirty;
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
        world->createPolygonsForGrid();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    report(state, times, "us");
}
BENCHMARK(BM_RemeshFourBlocks)->Unit(benchmark::kMicrosecond);

} // namespace
