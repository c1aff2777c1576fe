#pragma once

// What the world tests share: a fixture with a level folder and quiet logs,
// and helpers that read the grid back as a text map.

#include "LevelTextMap.h"
#include "World/World.h"
#include "support/engine/QuietLogs.h"
#include "support/game/LevelFolder.h"

#include <memory>
#include <string>

namespace WorldTest
{

using namespace Ondrel;
using namespace Ondrel::OndrelConstants;
using Kestovar::Vector2;

// The grid's materials as a text map (legend of LevelTextMap), rows joined
// by '\n'.
inline std::string materialMap(const World& world)
{
    std::string out;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            out += LevelTextMap::LEGEND[world.cellInfo(x, y).mMaterial];
        }
        out += '\n';
    }
    return out;
}

// Joins rows into a map text.
inline std::string rows(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
    {
        out += line;
        out += '\n';
    }
    return out;
}

class WorldFixture : public Kestovar::Testing::QuietLogs
{
protected:
    // Builds a level from the map and loads it into a new world; fails the
    // test when the load does not report success exactly once.
    std::unique_ptr<World> load(const std::string& map, int maxWidthCells = 90)
    {
        const std::string path = mLevels.addLevel("level" + std::to_string(mCount++), map, std::string("<Objects/>"));
        auto world = Kestovar::Testing::makeWorld(maxWidthCells);
        const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, path);
        EXPECT_EQ(result.mCalls, 1);
        EXPECT_TRUE(result.mSuccess) << result.mError;
        return world;
    }

    Kestovar::Testing::LevelFolder mLevels;
    int mCount = 0;
};

} // namespace WorldTest
