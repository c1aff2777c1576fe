// The level objects file: types, names, the presence rule, links in order
// of their source names, regions and the paths objects may name.

#include "WorldLevelSupport.h"

#include "GameSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WorldTest;

namespace
{

using ObjectsFileTest = LevelFixture;

std::vector<std::string> names(const std::vector<InteractiveObject*>& objects)
{
    std::vector<std::string> out;
    for (const InteractiveObject* object : objects)
    {
        out.emplace_back(object->getName());
    }
    return out;
}

} // namespace

TEST_F(ObjectsFileTest, TypesIgnoreCaseUnnamedObjectsTakeTheCountKeptAndAnglesAreRadians)
{
    auto world =
        loadWith(openLevel(30, 30),
                 objectsFile({
                     {"", "2,2", {{"Type", "SpOuT"}, {"Filename", "/Objects/spout.hs"}}},
                     {"", "6,2", {{"Type", "spoutx"}}},
                     // Kept only in the locked play: discarded here, not counted.
                     {"", "10,2", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"PlatinumType", "platinum"}}},
                     {"", "14,2", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"Angle", "90"}}},
                 }));
    ASSERT_EQ(names(world->mObjects), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_NE(dynamic_cast<Spout*>(world->mObjects[0]), nullptr);
    EXPECT_EQ(dynamic_cast<Spout*>(world->mObjects[1]), nullptr);
    EXPECT_EQ(world->mObjects[1]->mType, IOT_PLAIN);
    auto* star = dynamic_cast<StarSeed*>(world->mObjects[2]);
    ASSERT_NE(star, nullptr);
    EXPECT_NEAR(star->getLocalAngle(), 1.5707963f, 1e-6f);
    EXPECT_EQ(world->mDucks, std::vector<StarSeed*>{star});
    const Vector2 at = cellCentre(*world, 14, 2);
    EXPECT_FLOAT_EQ(star->getWorldPosition().x, at.x);
    EXPECT_FLOAT_EQ(star->getWorldPosition().y, at.y);
}

TEST_F(ObjectsFileTest, ThePlatinumTypeDecidesWhichObjectsStayInWhichPlay)
{
    struct Case
    {
        bool locked;
        StorylineType storyline;
        std::vector<std::string> kept;
    };
    const StorylineType savedStoryline = GameSettings::currentStoryline;
    for (const Case& c :
         {Case{false, StorylineType(0), {"normal", "both"}}, Case{true, StorylineType(0), {"platinum", "both"}},
          Case{false, ST_MYSTERY, {"platinum", "both"}}})
    {
        SCOPED_TRACE(std::to_string(c.locked) + " " + std::to_string(int(c.storyline)));
        GameSettings::currentStoryline = c.storyline;
        const std::string path = mLevels.addLevel(
            "presence" + std::to_string(mCount++), openLevel(30, 30),
            objectsFile({
                {"normal", "4,4", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"PlatinumType", "normal"}}},
                {"platinum",
                 "10,4",
                 {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"PlatinumType", "Platinum"}}},
                {"both", "16,4", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}},
            }));
        auto world = KestovarTest::makeWorld(90);
        world->mDucksLocked = c.locked;
        ASSERT_TRUE(KestovarTest::loadLevel(*world, path).mSuccess);
        EXPECT_EQ(names(world->mObjects), c.kept);
        EXPECT_EQ(world->mDucks.size(), c.kept.size());
    }
    GameSettings::currentStoryline = savedStoryline;
}

TEST_F(ObjectsFileTest, SpoutLinksResolveInByteOrderOfTheirSourceNames)
{
    // Three goal inlets, each feeding its own spout; "B" sorts before "a"
    // and "a" before "b", whatever the file order.
    const auto inlet = [](const char* name, const char* cell, const char* target) {
        return ObjectEntry{
            name,
            cell,
            {{"Type", "spout"}, {"Filename", "/Objects/inlet.hs"}, {"Goal", "1"}, {"ConnectedSpout0", target}}};
    };
    const auto spout = [](const char* name, const char* cell) {
        return ObjectEntry{name, cell, {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}};
    };
    auto world = loadWith(openLevel(40, 30), objectsFile({
                                                 inlet("b", "4,20", "to_b"),
                                                 inlet("B", "12,20", "to_B"),
                                                 inlet("a", "20,20", "to_a"),
                                                 spout("to_b", "4,4"),
                                                 spout("to_B", "12,4"),
                                                 spout("to_a", "20,4"),
                                                 // Links 0 and 2 without 1: only the first is read;
                                                 // the two links of one source keep their file order.
                                                 {"router",
                                                  "30,20",
                                                  {{"Type", "spout"},
                                                   {"Filename", "/Objects/inlet.hs"},
                                                   {"ConnectedSpout0", "to_a"},
                                                   {"ConnectedSpoutProbability0", "0.25"},
                                                   {"ConnectedSpout2", "to_b"}}},
                                                 {"pair",
                                                  "36,20",
                                                  {{"Type", "spout"},
                                                   {"Filename", "/Objects/inlet.hs"},
                                                   {"ConnectedSpout0", "to_b"},
                                                   {"ConnectedSpout1", "to_B"}}},
                                             }));
    std::vector<std::string> goals;
    for (Spout* goal : world->mSpouts)
    {
        goals.emplace_back(goal->getName());
    }
    EXPECT_EQ(goals, (std::vector<std::string>{"to_B", "to_a", "to_b"}));
    EXPECT_EQ(world->mGameState->mGoals.size(), 3u);

    auto* router = find<Spout>(*world, "router");
    ASSERT_NE(router, nullptr);
    ASSERT_EQ(router->mConnectedSpouts.size(), 1u);
    EXPECT_EQ(router->mConnectedSpouts[0].mSpout, find<Spout>(*world, "to_a"));
    EXPECT_FLOAT_EQ(router->mConnectedSpouts[0].mProbability, 0.25f);
    auto* pair = find<Spout>(*world, "pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->mConnectedSpouts.size(), 2u);
    EXPECT_EQ(pair->mConnectedSpouts[0].mSpout, find<Spout>(*world, "to_b"));
    EXPECT_EQ(pair->mConnectedSpouts[1].mSpout, find<Spout>(*world, "to_B"));
}

TEST_F(ObjectsFileTest, ARegionGivesTheFluidOfItsCellsBothCornersIncludedItsStartingVelocity)
{
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(12, y < 18 ? 'w' : 'R') + "\n";
    }
    const std::string region = "<Region tlCell=\"2,3\" brCell=\"4,5\">" +
                               propertiesXml({{"FluidType", "water"}, {"InitialVelocity", "6 -3"}}) + "</Region>";
    auto world = loadWith(map, objectsFile({}, region));
    ASSERT_EQ(world->mRegions.size(), 1u);
    const Kestovar::FluidParticleSet& pool = *world->mFluids->getParticlesForFluid(FT_WATER);
    int inside = 0;
    int outside = 0;
    for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
    {
        const Kestovar::FluidParticle& p = pool.mParticles[i];
        if (!p.alive)
        {
            continue;
        }
        const GridCell cell = world->mGrid->getCellForPos(p.position);
        const Vector2 velocity = (p.position - p.previousPosition) * (1.0f / PhysicsUpdateRate);
        if (cell.mX >= 2 && cell.mX <= 4 && cell.mY >= 3 && cell.mY <= 5)
        {
            EXPECT_NEAR(velocity.x, 6.0f, 1e-3f) << cell.mX << "," << cell.mY;
            EXPECT_NEAR(velocity.y, -3.0f, 1e-3f) << cell.mX << "," << cell.mY;
            ++inside;
        }
        else
        {
            EXPECT_NEAR(velocity.length(), 0.0f, 1e-4f) << cell.mX << "," << cell.mY;
            ++outside;
        }
    }
    // The seeds of the three-by-three box: (3,3), (4,4) and (2,5).
    EXPECT_EQ(inside, 3);
    EXPECT_GT(outside, 10);
}

TEST_F(ObjectsFileTest, ObjectFilesOutsideTheObjectsFolderAreNotLoaded)
{
    // A good definition placed where the objects file can point at it by a
    // path that climbs out of "/Objects/".
    mLevels.addFile("/Levels/sneaky.hs", readContent("/Objects/spout.hs"));
    auto world = loadWith(openLevel(30, 30),
                          objectsFile({
                              {"good", "4,4", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}},
                              {"climbs", "10,4", {{"Type", "spout"}, {"Filename", "/Objects/../Levels/sneaky.hs"}}},
                              {"elsewhere", "16,4", {{"Type", "spout"}, {"Filename", "/Levels/sneaky.hs"}}},
                          }));
    auto* good = find<Spout>(*world, "good");
    ASSERT_NE(good, nullptr);
    EXPECT_FALSE(good->mLocalShapes.empty());
    for (const char* name : {"climbs", "elsewhere"})
    {
        auto* refused = find<Spout>(*world, name);
        ASSERT_NE(refused, nullptr) << name;
        EXPECT_TRUE(refused->mLocalShapes.empty()) << name;
        EXPECT_TRUE(refused->mSprites.empty()) << name;
    }
}
