// The collection galleries' builds, at the layouts' capacity:
//
// - BM_GalleryBuild/0: entering the achievements screen with 100
//   achievements (every other one earned): 99 pictures made, tilted, titled
//   and wrapped, and the scrolling column built.
// - BM_GalleryBuild/1: entering the collectibles screen with 59 collectibles
//   (every fourth one missing) and 20 bonus levels, all seen before.
//
// Each build runs in one frame on the game's thread, so the goal is one frame
// at 60 per second: build_ms (the median of the timed builds) at most 16 ms.
// Textures are loaded by the first build and shared by the rest (slowest_ms
// is that first build).

#include "support/engine/TempDatabase.h"
#include "support/game/WorldScenes.h"

#include "Progress/PlayerDatabase.h"
#include "Screens/Screen_Achievements.h"
#include "Screens/Screen_Collectibles.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseManager.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "HeadlessGLContext.h"
#include "Utilities/Logger.h"

#include "support/engine/BenchmarkFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

using Clock = std::chrono::steady_clock;

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's schema with the galleries' rows at capacity.
std::string capacityRows()
{
    std::string sql;
    for (int i = 0; i < Ondrel::Screen_Achievements::MAX_ACHIEVEMENTS; ++i)
    {
        const std::string id = "ACH_BENCH_" + std::to_string(i);
        sql += "INSERT INTO Achievements (ID, PreEarnedDescription, EarnedDescription, Image, PercentComplete, "
               "SortingGroup) VALUES ('" +
               id + "', '" + id + "_PRE', '" + id + "_DONE', 'ach_confidence.png', " + (i % 2 == 0 ? "100" : "0") +
               ", " + std::to_string(i) + ");\n";
    }
    for (int n = 0; n < Ondrel::Screen_Collectibles::MAX_COLLECTIBLES; ++n)
    {
        const bool found = n % 4 != 3;
        sql += "INSERT INTO CollectibleInfo (ID, Unlocked, Basename, HasViewed) VALUES (" + std::to_string(n) + ", " +
               (found ? "1" : "0") + ", 'collectible_0" + std::to_string(n % 6) + "', 1);\n";
    }
    for (int k = 0; k < Ondrel::Screen_Collectibles::MAX_BONUS_LEVELS; ++k)
    {
        // Open exactly when its three are found, so no build writes.
        bool open = true;
        for (int n = 3 * k; n < 3 * k + 3; ++n)
        {
            open = open && n % 4 != 3;
        }
        sql += "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES (" +
               std::to_string(900 + k) + ", 'LN_BONUS_" + std::to_string(k) + "', '/Levels/bonus_" + std::to_string(k) +
               "', 'LP_BONUS', " + std::to_string(k % 4) + ", " + (open ? "1" : "0") + ");\n";
    }
    for (int r = 0; r < 4; ++r)
    {
        sql += "INSERT INTO LevelPackInfo (ID, PackName, PackType, Storyline) VALUES (" + std::to_string(r + 1) +
               ", 'LP_PACK_" + std::to_string(r) + "', 0, 0);\n";
    }
    return sql;
}

template <class S>
double timedBuild()
{
    const auto start = Clock::now();
    auto screen = std::make_unique<S>();
    screen->enter();
    screen->update(0.0f, true);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_GalleryBuild(benchmark::State& state)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    setenv("KESTOVAR_AUDIO_OUTPUT", "silent", 1);
    std::unique_ptr<Host::GLContext> context = Testing::benchmarkContext(state, 320, 480);
    if (!context)
    {
        return;
    }
    ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
    Testing::useContentTextures();
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
    fonts->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");

    Testing::TempDatabase database(fileText(std::string(KESTOVAR_CONTENT_DIR) + "/../db/ondrel/schema.sql") +
                                   capacityRows());
    if (!DatabaseManager::openDatabase(database.path(), Ondrel::PlayerDatabase::KEY))
    {
        state.SkipWithError("the database did not open");
        return;
    }
    AchievementManager::getInstancePtr()->loadAchievements(Ondrel::PlayerDatabase::KEY,
                                                           Ondrel::PlayerDatabase::ACHIEVEMENTS);
    std::vector<double> times;
    for (auto _ : state)
    {
        times.push_back(state.range(0) == 0 ? timedBuild<Ondrel::Screen_Achievements>()
                                            : timedBuild<Ondrel::Screen_Collectibles>());
    }
    DatabaseManager::closeDatabase(Ondrel::PlayerDatabase::KEY);
    fonts->removeAllFonts();
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        state.counters["build_ms"] = times[times.size() / 2];
        state.counters["slowest_ms"] = times.back();
    }
}
BENCHMARK(BM_GalleryBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
