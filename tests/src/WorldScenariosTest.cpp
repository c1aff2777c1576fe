// Whole levels from text maps, played frame by frame as the play screen
// plays them: a basin dug open, lava on soil, contaminated water on lava,
// water on lava, drying mud, and a scripted run that gives the same result
// every time.

#include "WorldFrameSupport.h"

#include "World/GameState.h"
#include "support/game/WorldScenes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace WorldTest;

namespace
{

using WorldScenariosTest = WorldFixture;

int countMaterial(const World& world, int material)
{
    int count = 0;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            count += world.cellInfo(x, y).mMaterial == material ? 1 : 0;
        }
    }
    return count;
}

// `width` columns: air, then `rows` of the given row text, then a soil floor
// of `floor` rows.
std::string level(int airRows, const std::string& row, int rowCount, int floor)
{
    std::string map;
    for (int y = 0; y < airRows; ++y)
    {
        map += std::string(row.size(), '.') + "\n";
    }
    for (int y = 0; y < rowCount; ++y)
    {
        map += row + "\n";
    }
    for (int y = 0; y < floor; ++y)
    {
        map += std::string(row.size(), '#') + "\n";
    }
    return map;
}

} // namespace

TEST_F(WorldScenariosTest, ABasinDugOpenLetsItsWaterOutAtTheSide)
{
    // Soil walls three cells thick hold the water, three cells higher than
    // it; the floor runs out to the level's left edge.
    auto world = load(level(2, "....###.......................###.......", 3, 0) +
                      level(0, "....###wwwwwwwwwwwwwwwwwwwwwww###.......", 8, 10));
    const int water = liveParticles(*world, FT_WATER);
    ASSERT_GT(water, 50);
    frames(*world, 120);
    EXPECT_EQ(liveParticles(*world, FT_WATER), water);
    EXPECT_EQ(world->mWaterExitsLeft, 0);
    EXPECT_FALSE(world->mWaterLost);

    // A stroke from inside the basin through the left wall to the outside,
    // just above the floor.
    const Vector2 inside = cellCentre(*world, 9, 11);
    const Vector2 outside = cellCentre(*world, 1, 11);
    world->handleTouchDown(1, inside);
    frame(*world);
    world->handleTouchMoved(1, outside, inside);
    frame(*world);
    world->handleTouchUp(1, outside);
    frame(*world);
    EXPECT_EQ(world->mDigStrokes, 1);

    int leftExits = 0;
    for (int i = 0; i < 600 && leftExits < 10; ++i)
    {
        frame(*world);
        leftExits = std::max(leftExits, world->mWaterExitsLeft);
    }
    EXPECT_GE(leftExits, 10);
    EXPECT_EQ(world->mWaterExitsRight, 0);
    EXPECT_TRUE(world->mWaterLost);
    EXPECT_LT(liveParticles(*world, FT_WATER), water);
}

TEST_F(WorldScenariosTest, LavaBurnsTheSoilItRestsOn)
{
    auto world = load(level(2, "....###....................###....", 2, 0) +
                      level(0, "....###llllllllllllllllllll###....", 6, 8));
    const int soil = countMaterial(*world, MT_DIRT);
    const int lava = liveParticles(*world, FT_LAVA);
    // Two seconds: the lava sinks about two cells into the floor.
    frames(*world, 120);
    EXPECT_LT(countMaterial(*world, MT_DIRT), soil - 10);
    // Lava keeps its heat: none of it froze.
    EXPECT_EQ(liveParticles(*world, FT_LAVA), lava);
}

TEST_F(WorldScenariosTest, ContaminatedWaterFallingOnLavaBlowsUpSoilAndRock)
{
    // Contaminated water above a lava pool held by soil and rock.
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        std::string row;
        for (int x = 0; x < 40; ++x)
        {
            if (y >= 3 && y < 7 && x >= 14 && x < 26)
            {
                row += 'p';
            }
            else if (y >= 14 && y < 18 && x >= 10 && x < 30)
            {
                row += 'l';
            }
            else if (y >= 18 || ((x < 10 || x >= 30) && y >= 12))
            {
                row += x < 20 ? '#' : 'R';
            }
            else
            {
                row += '.';
            }
        }
        map += row + "\n";
    }
    auto world = load(map);
    const int solid = countMaterial(*world, MT_DIRT) + countMaterial(*world, MT_ROCK);
    for (int i = 0; i < 240 && world->mGameState->mOtherExplosions == 0; ++i)
    {
        frame(*world);
    }
    ASSERT_GT(world->mGameState->mOtherExplosions, 0);
    EXPECT_LT(countMaterial(*world, MT_DIRT) + countMaterial(*world, MT_ROCK), solid - 30);
    EXPECT_GT(effectsWithTexture(*world, 32, 32), 0);
}

TEST_F(WorldScenariosTest, WaterOnLavaBoilsAwayAndCoolsTheLava)
{
    // Water held above a lava pool in a soil basin (walls at 4-6 and 33-35).
    const auto basinRow = [](char fill, int from, int to) {
        std::string row(40, '.');
        for (int x = 0; x < 40; ++x)
        {
            if ((x >= 4 && x <= 6) || (x >= 33 && x <= 35))
            {
                row[size_t(x)] = '#';
            }
            else if (x >= from && x <= to)
            {
                row[size_t(x)] = fill;
            }
        }
        return row;
    };
    std::string map = level(2, basinRow('.', 0, -1), 0, 0);
    map += level(0, basinRow('w', 11, 30), 3, 0);
    map += level(0, basinRow('.', 0, -1), 6, 0);
    map += level(0, basinRow('l', 7, 32), 4, 8);
    auto world = load(map);
    const int water = liveParticles(*world, FT_WATER);
    const int lava = liveParticles(*world, FT_LAVA);
    int steamPuffs = 0;
    bool hissed = false;
    for (int i = 0; i < 240; ++i)
    {
        frame(*world);
        steamPuffs = std::max(steamPuffs, effectsWithTexture(*world, 24, 27));
        hissed = hissed || world->mReactionSoundTimers[FT_LAVA] > 0.0f;
    }
    // Every drop that reached the lava boiled away and took a lava particle
    // with it (cooled below its freezing point).
    EXPECT_LT(liveParticles(*world, FT_WATER), water / 2);
    EXPECT_LT(liveParticles(*world, FT_LAVA), lava);
    EXPECT_GT(steamPuffs, 0);
    EXPECT_TRUE(hissed);
    EXPECT_TRUE(world->mWaterLost);
}

TEST_F(WorldScenariosTest, MudDriesAndSettlesAsSoil)
{
    auto world = load(level(2, "....###....................###....", 3, 0) +
                      level(0, "....###mmmmmmmmmmmmmmmmmmmm###....", 4, 6));
    const int soil = countMaterial(*world, MT_DIRT);
    const int mud = liveParticles(*world, FT_MUD);
    ASSERT_GT(mud, 10);
    // Mud dries fully in ten seconds.
    frames(*world, 540);
    EXPECT_EQ(liveParticles(*world, FT_MUD), mud);
    frames(*world, 360);
    EXPECT_LT(liveParticles(*world, FT_MUD), mud / 2);
    EXPECT_GT(countMaterial(*world, MT_DIRT), soil);
}

TEST_F(WorldScenariosTest, AScriptedRunComesOutTheSameEveryTime)
{
    // The busy level (all five fluids, soil, rock, coal and algae) with its
    // strokes and taps, 360 frames.
    const std::string path = mLevels.addLevel("busy", Kestovar::Testing::busyLevelMap(), std::string("<Objects/>"));
    struct Snapshot
    {
        std::vector<Kestovar::Vector2> positions;
        std::string materials;
        int particles = 0;
    };
    const auto run = [&](uint64_t seed) {
        auto world = Kestovar::Testing::makeWorld();
        world->mRandomSeed = seed;
        EXPECT_TRUE(Kestovar::Testing::loadLevel(*world, path).mSuccess);
        for (int f = 0; f < 360; ++f)
        {
            Kestovar::Testing::busyLevelTouches(*world, f);
            Kestovar::Testing::playFrame(*world);
        }
        Snapshot out;
        for (int type = 0; type < NUM_FLUID_TYPES; ++type)
        {
            for (const auto& p : world->mFluids->getParticlesForFluid(type)->mParticles)
            {
                out.positions.push_back(p.alive ? p.position : Vector2(-1e9f, -1e9f));
                out.particles += p.alive ? 1 : 0;
            }
        }
        out.materials = materialMap(*world);
        return out;
    };
    const Snapshot first = run(1);
    const Snapshot second = run(1);
    ASSERT_EQ(first.positions.size(), second.positions.size());
    EXPECT_EQ(std::memcmp(first.positions.data(), second.positions.data(),
                          first.positions.size() * sizeof(Kestovar::Vector2)),
              0);
    EXPECT_EQ(first.materials, second.materials);
    // The run stays busy to its end.
    EXPECT_GT(first.particles, 1000);
    // A fingerprint of the run, to compare between builds (the sanitizer
    // build gives the same).
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    mix(first.positions.data(), first.positions.size() * sizeof(Kestovar::Vector2));
    mix(first.materials.data(), first.materials.size());
    RecordProperty("fingerprint", std::to_string(hash));
    std::printf("scripted run fingerprint %016llx (%d particles)\n", static_cast<unsigned long long>(hash),
                first.particles);
}
