// The level objects file: types, names, the presence rule, links in order
// of their source names, regions and the paths objects may name.

#include "WorldLevelSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "support/engine/TempDatabase.h"

#include "Database/DatabaseManager.h"
#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace WorldTest;

namespace
{

using ObjectsFileTest = LevelFixture;

// Keeps the order of the list it is given, so comparing the result with a literal list checks both
// which objects survived loading and in what order. The entries are dereferenced unchecked and
// must not be null.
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

// No entry here has a name, so the names show the numbering. The first two become "0" and "1", the
// discarded third uses up no number, and the star is "2"; had the discarded entry counted, the
// star would be "3".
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
    // "SpOuT" still makes a Spout, while "spoutx" does not: the whole word has to match, not just
    // its beginning. An unknown type is no error; the entry stays in the level as a plain object.
    EXPECT_NE(dynamic_cast<Spout*>(world->mObjects[0]), nullptr);
    EXPECT_EQ(dynamic_cast<Spout*>(world->mObjects[1]), nullptr);
    EXPECT_EQ(world->mObjects[1]->mType, IOT_PLAIN);
    auto* star = dynamic_cast<StarSeed*>(world->mObjects[2]);
    ASSERT_NE(star, nullptr);
    // 90 degrees in the file times pi / 180 gives 1.5707963.
    EXPECT_NEAR(star->getLocalAngle(), 1.5707963f, 1e-6f);
    // Pointers are compared, so the goal item list must refer to the very object held in mObjects,
    // not to a second one.
    EXPECT_EQ(world->mDucks, std::vector<StarSeed*>{star});
    const Vector2 at = cellCentre(*world, 14, 2);
    EXPECT_FLOAT_EQ(star->getWorldPosition().x, at.x);
    EXPECT_FLOAT_EQ(star->getWorldPosition().y, at.y);
}

// The three cases show that a locked play and the mystery storyline select the same set: platinum
// entries stay and normal ones go. An entry without a PlatinumType stays in both sets unless its
// file is the platinum one.
TEST_F(ObjectsFileTest, ThePlatinumTypeDecidesWhichObjectsStayInWhichPlay)
{
    struct Case
    {
        bool locked;
        StorylineType storyline;
        // Expected object names in file order, since the comparison is by position.
        std::vector<std::string> kept;
    };
    // A static that outlives this test. The last case leaves ST_MYSTERY in it, so the old value is
    // put back after the loop.
    const StorylineType savedStoryline = GameSettings::currentStoryline;
    for (const Case& c : {Case{false, StorylineType(0), {"normal", "both"}},
                          Case{true, StorylineType(0), {"platinum", "both", "platinum file"}},
                          Case{false, ST_MYSTERY, {"platinum", "both", "platinum file"}}})
    {
        SCOPED_TRACE(std::to_string(c.locked) + " " + std::to_string(int(c.storyline)));
        GameSettings::currentStoryline = c.storyline;
        // The running count gives each case a level file of its own, so no case loads a file
        // written for another.
        const std::string path = mLevels.addLevel(
            "presence" + std::to_string(mCount++), openLevel(30, 30),
            objectsFile({
                {"normal", "4,4", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"PlatinumType", "normal"}}},
                {"platinum",
                 "10,4",
                 {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"PlatinumType", "Platinum"}}},
                {"both", "16,4", {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}},
                // The platinum goal item's own file says so.
                {"platinum file", "22,4", {{"Type", "star"}, {"Filename", "/Objects/star_platinum.hs"}}},
            }));
        auto world = Kestovar::Testing::makeWorld(90);
        // Has to be set before the level is loaded, because entries are kept or dropped during
        // loading.
        world->mDucksLocked = c.locked;
        ASSERT_TRUE(Kestovar::Testing::loadLevel(*world, path).mSuccess);
        EXPECT_EQ(names(world->mObjects), c.kept);
        // The four entries are all stars, so the goal item list must be exactly as long as the
        // object list. A dropped entry that was still registered as a goal item would show up
        // here.
        EXPECT_EQ(world->mDucks.size(), c.kept.size());
    }
    GameSettings::currentStoryline = savedStoryline;
}

// The editor palette's shipped balloon is a water balloon: hung on its spout
// by its top point, its mouth hidden while it fills; once a tap frees it the
// mouth shows, bound, at that point.
TEST_F(ObjectsFileTest, ThePalettesBalloonHangsByItsNeckAndShowsItsMouthOnceFree)
{
    auto world =
        loadWith(openLevel(30, 30),
                 objectsFile({
                     {"tap", "15,4", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}},
                     {"balloon",
                      "15,9",
                      {{"Type", "WaterBalloon"}, {"Filename", "/Objects/balloon.hs"}, {"ConnectedSpout", "tap"}}},
                 }));
    auto* balloon = find<WaterBalloon>(*world, "balloon");
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->pointCount(), 12);
    ASSERT_NE(balloon->mSpout, nullptr);
    // This pointer is kept across the tap and read again afterwards. Freeing the balloon must
    // therefore switch the animation and visibility of this same sprite, not put another one in
    // its place.
    const Kestovar::Sprite* mouth = balloon->_mouthSprite();
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(mouth->getCurrentAnimation().get(), nullptr);
    EXPECT_EQ(mouth->getCurrentAnimation()->getName(), "spout");
    EXPECT_FALSE(mouth->isVisible());

    // The balloon needs simulated frames both to take in fluid and to settle under the spout
    // before its shape is checked.
    for (int f = 0; f < 60; ++f)
    {
        frame(*world);
    }
    EXPECT_GT(balloon->mStoredParticles.size(), 0u) << "it fills from the spout";
    // World y grows upwards, so this says that no point of the hanging body is above point 9, the
    // one it hangs by. The small tolerance lets a neighbour be level with it.
    for (int i = 0; i < balloon->pointCount(); ++i)
    {
        EXPECT_LE(balloon->point(i).position.y, balloon->point(9).position.y + 1e-3f) << "point " << i;
    }

    // The press and the release fall in separate frames, so the world runs once with the touch
    // held and once after it ends. The position is read afresh for the release because the balloon
    // may have moved in between.
    balloon->handleTouchDown(balloon->getWorldPosition());
    frame(*world);
    balloon->handleTouchUp(balloon->getWorldPosition());
    frame(*world);
    EXPECT_EQ(balloon->mSpout, nullptr);
    ASSERT_NE(mouth->getCurrentAnimation().get(), nullptr);
    EXPECT_EQ(mouth->getCurrentAnimation()->getName(), "bind");
    EXPECT_TRUE(mouth->isVisible());
    // At the neck, in the balloon's frame (the body moves on a little after
    // the mouth is placed; the next point is half a unit away).
    const Vector2 offset = balloon->point(9).position - balloon->getWorldPosition();
    // Takes the world offset back into the balloon's own frame, since the sprite's position is
    // local: the scale is divided out, then a turn by the negated world angle undoes the rotation.
    // At scale 1 and an angle of 90 degrees, a world offset of (0, 1) becomes (1, 0).
    const Vector2 scale = balloon->getWorldScale();
    const float turn = -balloon->getWorldAngle();
    const Vector2 local(offset.x / scale.x, offset.y / scale.y);
    // The tolerance is a tenth of the distance to the next point, so it absorbs the late movement
    // but still fails if the mouth sits at the wrong point.
    EXPECT_NEAR(mouth->getLocalPosition().x, local.x * std::cos(turn) - local.y * std::sin(turn), 0.05f);
    EXPECT_NEAR(mouth->getLocalPosition().y, local.x * std::sin(turn) + local.y * std::cos(turn), 0.05f);
}

// In byte order capitals come before small letters: "B" is 0x42, "a" 0x61 and "b" 0x62. The goal
// spouts must follow their inlets in that order. File order would give to_b, to_B, to_a, and an
// order that ignores case would put to_a first.
TEST_F(ObjectsFileTest, SpoutLinksResolveInByteOrderOfTheirSourceNames)
{
    // Three goal inlets, each feeding its own spout; "B" sorts before "a"
    // and "a" before "b", whatever the file order.
    const auto inlet = [](const char* name, const char* cell, const char* target) {
        // The digit at the end of the ConnectedSpout key is the link's index, counted from 0. The
        // target is given by name and looked up among the level's objects.
        return ObjectEntry{
            name,
            cell,
            {{"Type", "spout"}, {"Filename", "/Objects/inlet.hs"}, {"Goal", "1"}, {"ConnectedSpout0", target}}};
    };
    const auto spout = [](const char* name, const char* cell) {
        return ObjectEntry{name, cell, {{"Type", "spout"}, {"Filename", "/Objects/goal_spout.hs"}}};
    };
    // The three inlets name spouts that are listed after them, so links cannot be resolved while
    // their source entry is being read; the targets would not exist yet.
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
    // Eight spouts are loaded but this list is expected to hold three: the targets of the inlets
    // marked as goals, not the inlets themselves.
    for (Spout* goal : world->mSpouts)
    {
        goals.emplace_back(goal->getName());
    }
    EXPECT_EQ(goals, (std::vector<std::string>{"to_B", "to_a", "to_b"}));
    // One goal for each inlet with the Goal property. "router" and "pair" lack it, so their links
    // add no goals even though they lead to the same spouts.
    EXPECT_EQ(world->mGameState->mGoals.size(), 3u);

    auto* router = find<Spout>(*world, "router");
    ASSERT_NE(router, nullptr);
    // Reading stops at the first missing index. With links 0 and 2 present and 1 absent, the link
    // to to_b is never reached, so a level's links must be numbered without gaps.
    ASSERT_EQ(router->mConnectedSpouts.size(), 1u);
    EXPECT_EQ(router->mConnectedSpouts[0].mSpout, find<Spout>(*world, "to_a"));
    EXPECT_FLOAT_EQ(router->mConnectedSpouts[0].mProbability, 0.25f);
    auto* pair = find<Spout>(*world, "pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->mConnectedSpouts.size(), 2u);
    // The order within one source is by link index, not by target name: to_b comes first here
    // although "to_B" sorts before it in byte order.
    EXPECT_EQ(pair->mConnectedSpouts[0].mSpout, find<Spout>(*world, "to_b"));
    EXPECT_EQ(pair->mConnectedSpouts[1].mSpout, find<Spout>(*world, "to_B"));
}

// Checks the region's bounds through the fluid alone: particles that start in its cells must move,
// and those in other cells must be at rest.
TEST_F(ObjectsFileTest, ARegionGivesTheFluidOfItsCellsBothCornersIncludedItsStartingVelocity)
{
    // Twelve columns by twenty rows, with water in rows 0 to 17 on a rock floor two rows thick.
    // The region lies wholly inside the water, so there is fluid on all sides of it to compare
    // with.
    std::string map;
    for (int y = 0; y < 20; ++y)
    {
        map += std::string(12, y < 18 ? 'w' : 'R') + "\n";
    }
    // Cells are written as column,row, so the box spans columns 2 to 4 and rows 3 to 5. If the
    // bottom-right corner were left out, columns 2 to 3 and rows 3 to 4 would remain, and the
    // particles in (4,4) and (2,5) would have no velocity.
    const std::string region = "<Region tlCell=\"2,3\" brCell=\"4,5\">" +
                               propertiesXml({{"FluidType", "water"}, {"InitialVelocity", "6 -3"}}) + "</Region>";
    auto world = loadWith(map, objectsFile({}, region));
    ASSERT_EQ(world->mRegions.size(), 1u);
    const Kestovar::FluidParticleSet& pool = *world->mFluids->getParticlesForFluid(FT_WATER);
    int inside = 0;
    int outside = 0;
    // mHighestIndex is itself a valid slot, hence the <=. The second condition keeps the loop
    // inside the array when the pool has no particles at all.
    for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
    {
        const Kestovar::FluidParticle& p = pool.mParticles[i];
        // Slots up to the highest index can be unused, and their positions mean nothing.
        if (!p.alive)
        {
            continue;
        }
        const GridCell cell = world->mGrid->getCellForPos(p.position);
        // A particle's velocity is read from the distance between its previous and current
        // position, divided by the length of a physics step. The test runs no frame after loading,
        // so these are still the starting values.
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
    // Guards against the else branch passing because it was never entered.
    EXPECT_GT(outside, 10);
}

// The refused definition has the same content as the one that loads for "good", so an empty object
// can only come from its path. "climbs" does begin with "/Objects/", which shows that comparing
// the beginning of the path is not enough.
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
    // The control case: the definition really yields shapes, without which the empty lists below
    // would prove nothing.
    EXPECT_FALSE(good->mLocalShapes.empty());
    for (const char* name : {"climbs", "elsewhere"})
    {
        auto* refused = find<Spout>(*world, name);
        // A refused file does not remove the entry. The object still exists under its name, so
        // links and lookups by name find it, but it has neither shapes nor sprites.
        ASSERT_NE(refused, nullptr) << name;
        EXPECT_TRUE(refused->mLocalShapes.empty()) << name;
        EXPECT_TRUE(refused->mSprites.empty()) << name;
    }
}

// Each table holds one locked and one unlocked row, so the outcome is fixed however the choice
// among unlocked rows is made. A name with a path or a space in it is replaced by an empty one,
// which leaves "/Objects/" + "" + ".hs".
TEST_F(ObjectsFileTest, TheSecondCharactersFoodIsChosenFromUnlockedRowsAndOnlyByAPlainName)
{
    struct Case
    {
        const char* objectName;
        const char* expectedFile;
    };
    // Both indices are statics that outlive the test, so they are saved here and put back after
    // the last case.
    const int savedPack = GameSettings::currentLevelPackIndex;
    const int savedLevel = GameSettings::currentLevelIndex;
    GameSettings::currentLevelPackIndex = 2;
    GameSettings::currentLevelIndex = 4;
    for (const Case& c : {Case{"food_apple2", "/Objects/food_apple2.hs"}, Case{"../Levels/objects0", "/Objects/.hs"},
                          Case{"food apple", "/Objects/.hs"}})
    {
        SCOPED_TRACE(c.objectName);
        Kestovar::Testing::TempDatabase db(
            "CREATE TABLE FoodInfo (ID INTEGER PRIMARY KEY, Basename TEXT DEFAULT '',"
            " ObjectName TEXT DEFAULT '', GroupName TEXT DEFAULT '',"
            " Unlocked INTEGER NOT NULL DEFAULT 0, HasViewed INTEGER NOT NULL DEFAULT 0);"
            "INSERT INTO FoodInfo (Basename, ObjectName, Unlocked) VALUES ('locked',"
            " 'food_locked', 0);");
        // The name is pasted into the SQL text as it is. A new case must not contain a single
        // quote, which would end the literal early.
        ASSERT_TRUE(db.exec(std::string("INSERT INTO FoodInfo (Basename, ObjectName, Unlocked) VALUES ('x', '") +
                            c.objectName + "', 1);"));
        const int key = Kestovar::DatabaseManager::MAIN_GAME_DATABASE_KEY;
        // Opened under the game's main key so that the food lookup reads this table. It has to
        // happen before the food is created, and the key is released at the end of the case so
        // that the next one can open its own database.
        ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(db.path(), key));
        auto world = loadWith(openLevel(30, 30), objectsFile({}));
        // The room position is set by hand and the creation step called directly, so the test does
        // not depend on a room in the map.
        world->mRoomPosition = cellCentre(*world, 15, 15);
        world->_createVexleyFood();
        auto* food = find<AlgaeHider>(*world, "VEXLEY_FOOD");
        ASSERT_NE(food, nullptr);
        EXPECT_EQ(food->mFileName, c.expectedFile);
        Kestovar::DatabaseManager::closeDatabase(key);
    }
    GameSettings::currentLevelPackIndex = savedPack;
    GameSettings::currentLevelIndex = savedLevel;
}

// Six entries leave four objects. "t1b" shares TeleportID 1 with "t1" and becomes a stop of it;
// "t3" matches neither ID and vanishes on reaching the baby item; "plain" has no StarType and
// stays, although it too comes after the baby item.
TEST_F(ObjectsFileTest, TeleportEntriesJoinTheirItemAsWaypointsOrVanishAfterABabyItem)
{
    const auto star = [](const char* name, const char* cell, std::vector<std::pair<std::string, std::string>> extra) {
        ObjectEntry entry{name, cell, {{"Type", "star"}, {"Filename", "/Objects/star.hs"}}};
        // The extra properties go after Type and Filename, so both are present for each star
        // whatever the caller adds.
        entry.mProperties.insert(entry.mProperties.end(), extra.begin(), extra.end());
        return entry;
    };
    auto world = loadWith(openLevel(30, 30), objectsFile({
                                                 star("t1", "4,4", {{"StarType", "teleport"}, {"TeleportID", "1"}}),
                                                 star("t1b", "8,4",
                                                      {{"StarType", "Teleport"},
                                                       {"TeleportID", "1"},
                                                       {"TeleportWaitTime", "2"},
                                                       {"TeleportMoveTime", "1.5"},
                                                       {"Burst", "0"},
                                                       {"CutsRock", "1"}}),
                                                 star("t2", "12,4", {{"StarType", "teleport"}, {"TeleportID", "2"}}),
                                                 star("baby", "16,4", {{"StarType", "baby"}}),
                                                 // Meets t1 and t2 without a match, then the baby item.
                                                 star("t3", "20,4", {{"StarType", "teleport"}, {"TeleportID", "3"}}),
                                                 star("plain", "24,4", {}),
                                             }));
    EXPECT_EQ(names(world->mObjects), (std::vector<std::string>{"t1", "t2", "baby", "plain"}));
    auto* t1 = find<StarSeed>(*world, "t1");
    ASSERT_NE(t1, nullptr);
    // Its own placement is stop 0; the entry joins after it.
    ASSERT_EQ(t1->mWaypoints.size(), 2u);
    // Compared exactly, without a tolerance: stop 0 has to be the item's own position, not one
    // worked out separately.
    EXPECT_EQ(t1->mWaypoints[0].mPosition, t1->getWorldPosition());
    // The position comes from the cell of the absorbed entry, and the times and flags from its
    // properties. "t1b" spells its type "Teleport", so this also shows that case is ignored there.
    const TeleportWaypoint& waypoint = t1->mWaypoints[1];
    const Vector2 at = cellCentre(*world, 8, 4);
    EXPECT_FLOAT_EQ(waypoint.mPosition.x, at.x);
    EXPECT_FLOAT_EQ(waypoint.mPosition.y, at.y);
    EXPECT_FLOAT_EQ(waypoint.mWaitTime, 2.0f);
    EXPECT_FLOAT_EQ(waypoint.mMoveTime, 1.5f);
    EXPECT_FALSE(waypoint.mBurst);
    EXPECT_TRUE(waypoint.mCutsRock);
    EXPECT_EQ(world->mDucks.size(), 4u);
    // The two teleporting items and the baby item. "plain" counts as a goal item but not as a
    // special one.
    EXPECT_EQ(world->mSpecialDucks.size(), 3u);
}

TEST_F(ObjectsFileTest, TheLevelsDuckWordsPickTheGoalItemsFile)
{
    // The words a level carries, the file its entry names and the file that must be loaded in the
    // end. The swap works both ways: "vexleyducks" turns the usual file into the poison one,
    // "tobbelducks" turns it back, and with both words the usual file stays.
    struct Case
    {
        const char* words;
        const char* file;
        const char* loaded;
    };
    for (const Case& c : {Case{"", "/Objects/star.hs", "/Objects/star.hs"},
                          Case{"vexleyducks", "/Objects/star.hs", "/Objects/star_poison.hs"},
                          Case{"vexleyducks tobbelducks", "/Objects/star.hs", "/Objects/star.hs"},
                          Case{"tobbelducks", "/Objects/star_poison.hs", "/Objects/star.hs"},
                          Case{"halloweenducks", "/Objects/star.hs", "/Objects/star_halloween.hs"}})
    {
        SCOPED_TRACE(c.words);
        const std::string path =
            mLevels.addLevel("ducks" + std::to_string(mCount++), openLevel(30, 30),
                             objectsFile({{"item", "10,10", {{"Type", "star"}, {"Filename", c.file}}}}));
        auto world = Kestovar::Testing::makeWorld(90);
        // Must come before loading, because the file is chosen while the item is being created.
        world->setLevelRequirements(c.words);
        ASSERT_TRUE(Kestovar::Testing::loadLevel(*world, path).mSuccess);
        auto* item = find<StarSeed>(*world, "item");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mFileName, c.loaded);
        const bool poison = std::string(c.loaded) == "/Objects/star_poison.hs";
        // The allowed fluid follows the file actually loaded, not the one named in the entry. The
        // halloween item changes its file but still takes water.
        EXPECT_EQ(item->mAllowedFluid, poison ? FT_CONTAMINATED : FT_WATER);
        EXPECT_EQ(world->mContaminatedDucks.size(), poison ? 1u : 0u);
    }
}

// The level explicitly says BonusLevel 0, and being a mystery level overrides that.
TEST_F(ObjectsFileTest, AMysteryLevelCountsAsABonusLevelWithoutCharacterOrShowerHead)
{
    // A row is 30 cells plus a newline, 31 characters, so the index 20 * 31 + 10 = 630 used below
    // is column 10 of row 20, and the four letters fill columns 10 to 13. They replace as many
    // characters, so the rows after them do not shift.
    std::string map = openLevel(30, 30);
    // A goal room in the image.
    map.replace(size_t(20 * 31 + 10), 4, "GGGG");
    const std::string level = propertiesXml({{"MysteryLevel", "1"}, {"BonusLevel", "0"}});
    auto world = loadWith(map, objectsFile({}, level));
    EXPECT_TRUE(world->mMysteryLevel);
    EXPECT_TRUE(world->mBonusLevel);
    EXPECT_EQ(world->mCharacter, nullptr);
    // The map does contain a goal room, but a mystery level leaves the position at (-1, -1), the
    // value for no room.
    EXPECT_EQ(world->mRoomPosition, Vector2(-1.0f, -1.0f));
    EXPECT_EQ(find<Spout>(*world, "TOBBEL_SPOUT"), nullptr);
    EXPECT_TRUE(world->mLevelProperties.keyExists("MysteryLevel"));
}

// Positions and angles in the file are in world terms even for an entry with a parent, so
// attaching a child must adjust its local values. The pair "ping" and "pong" name each other as
// parent.
TEST_F(ObjectsFileTest, ParentsKeepTheirChildrensPlaceAndALoopOfParentsIsRefused)
{
    auto world =
        loadWith(openLevel(30, 30),
                 objectsFile({
                     {"base", "10,10", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"Angle", "30"}}},
                     {"child", "14,12", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"Parent", "base"}}},
                     {"ping", "20,4", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"Parent", "pong"}}},
                     {"pong", "24,4", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"Parent", "ping"}}},
                 }));
    auto* base = find<Spout>(*world, "base");
    auto* child = find<Spout>(*world, "child");
    auto* ping = find<Spout>(*world, "ping");
    auto* pong = find<Spout>(*world, "pong");
    ASSERT_TRUE(base && child && ping && pong);
    EXPECT_EQ(child->getParent(), base);
    const Vector2 at = cellCentre(*world, 14, 12);
    EXPECT_NEAR(child->getWorldPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(child->getWorldPosition().y, at.y, 1e-4f);
    // The base is turned by 30 degrees and the child gives no angle. For the child to stay upright
    // in the world, its local angle has to cancel the parent's turn.
    EXPECT_NEAR(child->getWorldAngle(), 0.0f, 1e-5f);
    // The first of the pair hangs below the second; the second would close
    // the loop and stays where it is.
    EXPECT_EQ(ping->getParent(), pong);
    // Says only that the loop is not closed; whatever other parent "pong" may have is left open.
    EXPECT_NE(pong->getParent(), ping);
    const Vector2 pingAt = cellCentre(*world, 20, 4);
    EXPECT_NEAR(ping->getWorldPosition().x, pingAt.x, 1e-4f);
    EXPECT_NEAR(ping->getWorldPosition().y, pingAt.y, 1e-4f);
}

// The world deletes its objects one by one. A child deleted first once stayed
// in its parent's list (the parent's destructor then walked freed memory),
// and a node hung below an object kept a pointer to it after the world went.
TEST_F(ObjectsFileTest, ClosingTheWorldUnlinksParentsAndChildren)
{
    // The order in the file sets the order of the objects in the world, so the two runs cover a
    // child deleted before its parent and after it, whichever end the deletion starts from.
    for (const bool childFirst : {true, false})
    {
        SCOPED_TRACE(childFirst ? "child listed first" : "parent listed first");
        // Declared outside the inner block so that it outlives the world, which is destroyed at
        // the block's closing brace.
        Kestovar::PCSNode outside("outside", 0);
        {
            const ObjectEntry base{"base", "10,10", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}}};
            const ObjectEntry child{
                "child", "14,12", {{"Type", "spout"}, {"Filename", "/Objects/spout.hs"}, {"Parent", "base"}}};
            auto world =
                loadWith(openLevel(30, 30), childFirst ? objectsFile({child, base}) : objectsFile({base, child}));
            auto* parentObject = find<Spout>(*world, "base");
            auto* childObject = find<Spout>(*world, "child");
            ASSERT_TRUE(parentObject && childObject);
            ASSERT_EQ(childObject->getParent(), parentObject);
            // Hangs a node the world does not own below one of its objects. The object's
            // destruction has to detach it, not delete it.
            childObject->addChild(&outside);
        }
        EXPECT_EQ(outside.getParent(), nullptr);
    }
}
