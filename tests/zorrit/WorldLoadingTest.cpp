// The sibling level load: the image's crop, materials and seeds, the block
// grid, the objects file and the done callback.

#include "ZorritWorldSupport.h"

#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"

#include <cmath>
#include <set>

namespace ZorritWorldTest
{

namespace
{

using LoadingTest = WorldFixture;

// The cells holding a particle of a type, with the particles' temperatures.
std::multiset<std::pair<int, int>> particleCells(const World& world, int type,
                                                 std::vector<float>* temperatures = nullptr)
{
    // A multiset keeps duplicates, so two particles in one cell give two entries and an equality
    // check against single cells fails. The cell is worked out from each particle's position, so
    // the tests see where a seed really landed.
    std::multiset<std::pair<int, int>> cells;
    for (const Kestovar::FluidParticle& p : world.mFluids->getParticlesForFluid(type)->mParticles)
    {
        // The set's array also holds slots whose particle is not alive; counting those would
        // report stale positions.
        if (p.alive)
        {
            const GridCell c = world.mGrid->getCellForPos(p.position);
            cells.insert({c.mX, c.mY});
            if (temperatures != nullptr)
            {
                // Values are appended in slot order and the vector is not cleared first. The
                // returned cells are sorted, so the two results cannot be paired up by index.
                temperatures->push_back(p.temperature);
            }
        }
    }
    return cells;
}

TEST_F(LoadingTest, AWideImageIsCroppedToItsCentralColumns)
{
    // 100 columns at a maximum of 90: image columns 5-94 are used, so the
    // rock column 5 becomes grid column 0 and the ice column 94 column 89.
    std::string row(100, '.');
    // Dirt fills image columns 0-4 and 95-99, the ten columns the crop must drop. A crop one
    // column too far left would bring dirt from column 4 into grid column 0, where rock is
    // expected.
    for (int x = 0; x < 5; ++x)
    {
        row[size_t(x)] = '#';
        row[size_t(99 - x)] = '#';
    }
    row[5] = 'R';
    row[94] = 'I';
    std::string map;
    for (int y = 0; y < 6; ++y)
    {
        map += row + "\n";
    }
    auto world = load(map);
    ASSERT_EQ(world->getColumns(), 90);
    ASSERT_EQ(world->getRows(), 6);
    for (int y = 0; y < 6; ++y)
    {
        EXPECT_EQ(world->cellInfo(0, y).mMaterial, MT_ROCK) << y;
        EXPECT_EQ(world->cellInfo(89, y).mMaterial, MT_ICE) << y;
        // Grid columns 1-88 are image columns 6-93, all open air, so a stray marker or margin
        // column in between is caught as well.
        for (int x = 1; x < 89; ++x)
        {
            EXPECT_EQ(world->cellInfo(x, y).mMaterial, MT_EMPTY) << x << "," << y;
        }
    }
    // Frozen water on the ice cells whose column and row agree modulo 3.
    std::set<std::pair<int, int>> frozen;
    for (const auto& [cell, count] : world->mFrozenCells)
    {
        EXPECT_EQ(count, 1);
        frozen.insert({cell.mX, cell.mY});
    }
    // Column 89 is 2 modulo 3, and of rows 0-5 only 2 and 5 are also 2 modulo 3. The rock column
    // and the air give no entries.
    EXPECT_EQ(frozen, (std::set<std::pair<int, int>>{{89, 2}, {89, 5}}));
    // The world is centred on the origin.
    EXPECT_FLOAT_EQ(world->mWorldBounds.mMin.x, -36.0f);
    // The bounds fit cells of 0.8: 90 columns make 72 across, half of which is 36, and 6 rows make
    // 4.8, half of which is 2.4. The width is that of the cropped grid, not of the 100-column
    // image.
    EXPECT_FLOAT_EQ(world->mWorldBounds.mMax.y, 2.4f);
}

TEST_F(LoadingTest, SeedsGoOnlyWhereColumnAndRowAgreeModuloThree)
{
    // The blue water cell at (4, 1) seeds (4 mod 3 = 1 mod 3); the one at
    // (4, 2) does not. Both cells stay empty.
    auto world = load(rows({"......", "....w.", "....w.", "......"}));
    // Comparing the whole multiset also checks that the seed made exactly one particle and that
    // the open cells made none.
    EXPECT_EQ(particleCells(*world, FT_WATER), (std::multiset<std::pair<int, int>>{{4, 1}}));
    EXPECT_EQ(world->cellInfo(4, 1).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(4, 2).mMaterial, MT_EMPTY);
    // A seed character marks fluid, not ground, so its cell must count as open for collisions just
    // like plain air.
    EXPECT_EQ(world->cellInfo(4, 1).mCollisionStatus, World::CS_OPEN);
}

TEST_F(LoadingTest, EachSeedColourMakesItsFluidAndTemperature)
{
    struct Case
    {
        char seed;
        int type;
        float temperature;
    };
    // The last three seeds make the same fluid and differ in temperature alone, at plus or minus
    // the threshold, so checking the type without the temperature would not tell them apart.
    const Case cases[] = {
        {'w', FT_WATER, 0.0f},
        {'s', FT_STEAM, 0.0f},
        {'o', FT_BLACK_OOZE, 0.0f},
        {'h', FT_BLACK_OOZE, TEMP_THRESHOLD},
        {'c', FT_BLACK_OOZE, -TEMP_THRESHOLD},
    };
    for (const Case& c : cases)
    {
        // A 6 x 6 area of the seed: cells (x, y) with x = y mod 3, twelve.
        std::string map;
        for (int y = 0; y < 6; ++y)
        {
            map += std::string(6, c.seed) + "\n";
        }
        auto world = load(map);
        // This has to be a new vector for each case, because particleCells appends to what it is
        // given.
        std::vector<float> temperatures;
        const auto cells = particleCells(*world, c.type, &temperatures);
        // Each of the six rows seeds two columns, y mod 3 and that plus 3, which makes twelve; row
        // 1 seeds columns 1 and 4. The count matters for the loops below too, since they would
        // pass without checking anything if no particle had been made.
        EXPECT_EQ(cells.size(), 12u) << c.seed;
        for (const auto& [x, y] : cells)
        {
            EXPECT_EQ(x % 3, y % 3) << c.seed;
        }
        for (float t : temperatures)
        {
            EXPECT_FLOAT_EQ(t, c.temperature) << c.seed;
        }
    }
}

TEST_F(LoadingTest, LoadedCellsStartAsThePartSays)
{
    // The dirt block covers columns 2-5 and rows 2-4, so cell (3, 3) has dirt on all eight sides
    // while (0, 0) touches open air only.
    auto world = load(rows({"........", "........", "..####..", "..####..", "..####..", "........", "........"}));
    // This is a reference into the world's own cell, valid only while the world lives.
    const World::MaterialInfo& inside = world->cellInfo(3, 3);
    EXPECT_EQ(inside.mMaterial, MT_DIRT);
    EXPECT_EQ(world->cellInfo(0, 0).mCollisionStatus, World::CS_OPEN);
    // The segment start is the cell's centre until a strip passes.
    const Vector2 centre = world->mGrid->getCellPos(GridCell{0, 0});
    EXPECT_FLOAT_EQ(world->cellInfo(0, 0).mSegmentStart.x, centre.x);
    EXPECT_FLOAT_EQ(world->cellInfo(0, 0).mSegmentStart.y, centre.y);
    EXPECT_EQ(world->cellInfo(0, 0).mClosestEdgeIndex, 0);
    // The whole list is compared, so making a second material diggable fails here.
    EXPECT_EQ(world->mDiggableMaterials, std::vector<int>{MT_DIRT});
}

TEST_F(LoadingTest, BlocksCoverTheGridWithOneToSpare)
{
    struct Case
    {
        int width;
        int height;
        int blocksX;
        int blocksY;
    };
    // The counts fit a whole-number division by 32 plus one: 31 / 32 + 1 = 1, 70 / 32 + 1 = 3 and
    // 120 / 32 + 1 = 4. At exactly 32 the cells would fit in one block, yet two are expected. The
    // widest case stays at 90, the column limit, so the crop does not change the numbers.
    const Case cases[] = {{31, 5, 1, 1}, {32, 32, 2, 2}, {70, 40, 3, 2}, {90, 120, 3, 4}};
    for (const Case& c : cases)
    {
        std::string map;
        for (int y = 0; y < c.height; ++y)
        {
            map += std::string(size_t(c.width), '.') + "\n";
        }
        auto world = load(map);
        // The dirty flags and the visible block grid are checked against the same counts; they
        // have to agree in size for one block index to mean the same area in both.
        EXPECT_EQ(world->mBlockDirtyFlags->mWidth, c.blocksX) << c.width;
        EXPECT_EQ(world->mBlockDirtyFlags->mHeight, c.blocksY) << c.height;
        EXPECT_EQ(world->mVisBlockGrid->mCellsX, c.blocksX);
        EXPECT_EQ(world->mVisBlockGrid->mCellsY, c.blocksY);
    }
}

TEST_F(LoadingTest, TheDoneCallbackFiresOnceWhetherFilesAnswerAtOnceOrLater)
{
    for (bool deferred : {false, true})
    {
        mFiles.setDeferred(deferred);
        const std::string path = addLevel(deferred ? "late" : "now", rows({"....", "#..#", "####"}));
        // The world is built by hand instead of through load, so that the test can look at the
        // report between the two file answers.
        World world(0.8f, 90);
        startLoad(world, path);
        if (deferred)
        {
            // Zero here also relies on startLoad beginning a fresh report, because the pass before
            // this one ended with one call.
            EXPECT_EQ(mReport->mCalls, 0);
            mFiles.answerNext(); // the image
            EXPECT_EQ(mReport->mCalls, 0);
            mFiles.answerPending(); // the objects file
        }
        // Both orders must end in the same state: one call, success, no error text and no load
        // left pending. When files answer at once, the callback has already run by the time
        // startLoad returns.
        EXPECT_EQ(mReport->mCalls, 1) << deferred;
        EXPECT_TRUE(mReport->mSuccess);
        EXPECT_TRUE(mReport->mError.empty()) << mReport->mError;
        EXPECT_EQ(world.mPendingLoads, 0);
    }
    // The last pass leaves the file manager deferring its answers; this puts it back to answering
    // at once.
    mFiles.setDeferred(false);
}

TEST_F(LoadingTest, AMissingOrMalformedObjectsFileGivesATerrainOnlyLevel)
{
    // The three cases are no file, text that does not parse, and well-formed XML whose root is
    // Level instead of Objects. The object named in the last one must not be picked up.
    const char* objects[] = {nullptr, "not xml at all <", "<Level><Object name=\"a\"/></Level>"};
    for (const char* file : objects)
    {
        // The running number gives each pass a level path of its own, so no pass reads the files
        // of another.
        const std::string path = addLevel("terrain" + std::to_string(mCount++), rows({"w...", "....", "####"}), file);
        World world(0.8f, 90);
        startLoad(world, path);
        EXPECT_EQ(mReport->mCalls, 1);
        EXPECT_TRUE(mReport->mSuccess);
        // Success and an error text go together here: the level is playable, and the text tells
        // why it has no objects. Code that takes a non-empty error for a failed load would reject
        // such levels.
        EXPECT_FALSE(mReport->mError.empty());
        EXPECT_TRUE(world.mObjectEntries.empty());
        EXPECT_TRUE(world.mLevelProperties.empty());
        EXPECT_EQ(world.cellInfo(0, 2).mMaterial, MT_DIRT);
        // The image is still used in full: the seed at (0, 0) passes the modulo 3 rule and makes
        // its one particle, and the bottom row is dirt.
        EXPECT_EQ(particleCells(world, FT_WATER).size(), 1u);
    }
}

TEST_F(LoadingTest, AnImageThatCannotBeUsedFailsOnce)
{
    mFiles.setFile("/Zorrit/Levels/broken.png", "not a png");
    // The first two paths fail at the file itself, one absent and one not decodable. The others
    // fail by their form: one climbs out with "..", one lies outside /Zorrit/, and one uses
    // backslashes and has no leading slash.
    const std::string paths[] = {"/Zorrit/Levels/missing.png", "/Zorrit/Levels/broken.png",
                                 "/Zorrit/Levels/../../etc/passwd", "/etc/level.png", "Zorrit\\Levels\\a.png"};
    for (const std::string& path : paths)
    {
        World world(0.8f, 90);
        startLoad(world, path);
        // A failed load must report too, and just once, or whoever waits for the callback would
        // never hear the outcome.
        EXPECT_EQ(mReport->mCalls, 1) << path;
        EXPECT_FALSE(mReport->mSuccess) << path;
        EXPECT_FALSE(world.isLevelLoaded());
    }
    // Nothing was asked of the file manager for the refused paths.
    EXPECT_EQ(mFiles.readCount("/Zorrit/Levels/../../etc/passwd"), 0);
    EXPECT_EQ(mFiles.readCount("/etc/level.png"), 0);
}

TEST_F(LoadingTest, TheEffectListHoldsTheLevelsTexturesThenTheExtraSlots)
{
    const std::vector<std::string>& names = World::effectTextureNames();
    // The size is asserted first because the loop below indexes the list by slot without a bounds
    // check.
    ASSERT_EQ(int(names.size()), World::NUM_EFFECT_TEXTURES);
    // The slots mostly pin the ends of runs, such as 0 and 12 for part_dig_1 to part_dig_13. A
    // name added or dropped in the middle shifts every later slot, and the next pinned one then
    // fails. File numbers need not run with the slots: part_frost_1 is at 53 but part_frost_2 at
    // 60.
    const std::pair<int, const char*> slots[] = {
        {0, "part_dig_1.png"},         {12, "part_dig_13.png"},       {13, "part_rock_1.png"},
        {23, "part_pipe_1.png"},       {32, "part_exit.png"},         {33, "part_explode_1.png"},
        {36, "part_smoke_white.png"},  {37, "part_spray_1.png"},      {47, "part_gnome_dead.png"},
        {50, "obj_pulse.png"},         {53, "part_frost_1.png"},      {58, "part_ice_shard_1.png"},
        {60, "part_frost_2.png"},      {67, "part_hot_bubble_2.png"}, {68, "part_sparkle_1.png"},
        {70, "part_sparkle_3.png"},    {71, "part_coal_spark_1.png"}, {73, "part_icyhot_puff_1.png"},
        {78, "part_icyhot_glint.png"},
    };
    for (const auto& [slot, name] : slots)
    {
        EXPECT_EQ(names[size_t(slot)], std::string("/Zorrit/Textures/") + name) << slot;
    }
    auto world = load(rows({"...", "..."}));
    // Even a tiny empty level has an entry for each slot, so a slot number is valid whatever the
    // level contains.
    EXPECT_EQ(int(world->mEffectTextures.size()), World::NUM_EFFECT_TEXTURES);
}

// --- The objects file ----------------------------------------------------

TEST_F(LoadingTest, ObjectsAreNamedPlacedAndKindedByTheirElements)
{
    // The second and third objects carry both kinds of location in opposite order, and the later
    // element wins: the second ends at (3.5, -1.25), the third at the centre of cell (0, 0). An
    // object with no location sits at the origin, and one with no properties still makes an entry.
    const char* objects = R"(<Objects>
  <Object name="tap"><GridLocation value="2,1"/>
    <Properties><Property name="Type" value="Spout"/><Property name="Angle" value="90"/>
      <Property name="Filename" value="/Zorrit/Objects/spout.hs"/></Properties></Object>
  <Object><GridLocation value="1,1"/><AbsoluteLocation value="3.5 -1.25"/>
    <Properties><Property name="Type" value="lamp"/></Properties></Object>
  <Object name="later-grid"><AbsoluteLocation value="3.5 -1.25"/><GridLocation value="0,0"/>
    <Properties><Property name="Type" value="MIRROR_STOPPER"/></Properties></Object>
  <Object name="nowhere"/>
  <Object name="star"><Properties><Property name="Type" value="star"/>
    <Property name="Filename" value="/Zorrit/Objects/star.hs"/></Properties></Object>
</Objects>)";
    auto world = load(rows({"......", "......", "......"}), objects);
    const std::vector<World::ObjectEntry>& e = world->mObjectEntries;
    ASSERT_EQ(e.size(), 5u);

    struct Expected
    {
        const char* name;
        int kind;
        Vector2 position;
    };
    // Grid locations are written as column, row. The expected positions come from the world's own
    // grid, so they do not depend on the cell size.
    const Vector2 cell21 = world->mGrid->getCellPos(GridCell{2, 1});
    const Vector2 cell00 = world->mGrid->getCellPos(GridCell{0, 0});
    const Expected expected[] = {
        {"tap", World::KIND_SPOUT, cell21},
        // Unnamed: the number of objects made so far.
        {"1", World::KIND_PLAIN, Vector2(3.5f, -1.25f)},
        {"later-grid", World::KIND_MIRROR_STOPPER, cell00},
        {"nowhere", World::KIND_PLAIN, Vector2::Zero},
        {"star", World::KIND_STAR, Vector2::Zero},
    };
    for (size_t i = 0; i < e.size(); ++i)
    {
        EXPECT_EQ(e[i].mName, expected[i].name) << i;
        // The type "lamp" has no kind of its own and falls back to the plain kind instead of
        // failing the load.
        EXPECT_EQ(e[i].mKind, expected[i].kind) << i;
        EXPECT_FLOAT_EQ(e[i].mPosition.x, expected[i].position.x) << i;
        EXPECT_FLOAT_EQ(e[i].mPosition.y, expected[i].position.y) << i;
        // Every entry makes an object, under the entry's name.
        ASSERT_NE(e[i].mObject, nullptr);
        // getName gives a C string, so the text has to be compared, not the pointers. The
        // assertion above stops the test before a null object is used.
        EXPECT_STREQ(e[i].mObject->getName(), expected[i].name);
    }
    // The type is stored in lower case although the file says "Spout".
    EXPECT_EQ(e[0].mType, "spout");
    // The file gives degrees and the entry holds radians: 90 becomes pi / 2.
    EXPECT_NEAR(e[0].mAngle, 1.5707963f, 1e-6f);
    EXPECT_EQ(e[0].mFile, "/Zorrit/Objects/spout.hs");
    EXPECT_EQ(e[4].mFile, "/Zorrit/Objects/star.hs");
}

TEST_F(LoadingTest, TypesMapToTheirKindsInAnyCase)
{
    // The kinds are written as plain numbers, so reordering the enumerators fails the test. Both
    // the empty type and the unknown "lamp" give 1, the plain kind.
    const std::pair<const char*, int> types[] = {
        {"algaehider", 0},
        {"", 1},
        {"lamp", 1},
        {"Bomb", 2},
        {"collectible", 3},
        {"door", 4},
        {"FAN", 5},
        {"floater", 6},
        {"FluidConverter", 7},
        {"generator", 8},
        {"icyhot", 9},
        {"portal", 10},
        {"spout", 11},
        {"star", 12},
        {"switch", 13},
        {"temperatureball", 14},
        {"temperatureray", 15},
        {"WaterBalloon", 16},
        {"mirror", 17},
        {"mirror_stopper", 18},
        {"grate", 19},
        {"pipe", 20},
        {"puffkinvacuum", 21},
    };
    for (const auto& [type, kind] : types)
    {
        EXPECT_EQ(World::objectKindForType(type), kind) << type;
    }
}

TEST_F(LoadingTest, LevelFlagsAndFileRulesApplyToTheObjects)
{
    struct Case
    {
        const char* file;
        bool poison;
        bool noCollectibles;
        int entries;
        const char* firstFile;
        // The defaults let most cases leave out the promotion and the last file; a null last file
        // skips that check.
        const char* promotion = "";
        const char* lastFile = nullptr; // the last entry's file, when checked
    };
    const char* star = R"(<Objects><Object name="s"><Properties><Property name="Type" value="star"/>
      <Property name="Filename" value="/Zorrit/Objects/star.hs"/></Properties></Object>
      <Object name="c"><Properties><Property name="Type" value="Collectible"/>
      <Property name="Filename" value="/Zorrit/Objects/gem.hs"/></Properties></Object></Objects>)";
    // Object "a" climbs out with "..", "b" lies outside /Zorrit/ and "c" has a backslash in its
    // path. A refused file drops the whole object, not just its file name, whereas an object that
    // names no file at all is kept.
    const char* unsafe = R"(<Objects><Object name="a"><Properties>
      <Property name="Filename" value="/Zorrit/../../secret.hs"/></Properties></Object>
      <Object name="b"><Properties><Property name="Filename" value="/home/x/a.hs"/></Properties></Object>
      <Object name="c"><Properties><Property name="Filename" value="/Zorrit/Objects\a.hs"/></Properties></Object>
      <Object name="d"><Properties><Property name="Filename" value="/Zorrit/Objects/door.hs"/></Properties></Object>
      </Objects>)";
    // The poison flag changes the star's file to star_poison.hs. Barring collectibles removes that
    // entry altogether, so the count falls from 2 to 1.
    const Case cases[] = {
        {star, false, false, 2, "/Zorrit/Objects/star.hs", "", "/Zorrit/Objects/gem.hs"},
        {star, true, false, 2, "/Zorrit/Objects/star_poison.hs"},
        // A promotion's collectibles have files of their own; nothing else does.
        {star, false, false, 2, "/Zorrit/Objects/star.hs", "xmas", "/Zorrit/Objects/gem_xmas.hs"},
        {star, false, true, 1, "/Zorrit/Objects/star.hs"},
        // Files outside the sibling content are refused: only "d" stays.
        {unsafe, false, false, 1, "/Zorrit/Objects/door.hs"},
    };
    for (const Case& c : cases)
    {
        const std::string path = addLevel("flags" + std::to_string(mCount++), rows({"...", "..."}), c.file);
        World world(0.8f, 90);
        // The flags must be set before startLoad, because the entries and their file names are
        // made during the load; that is why the world is built by hand here.
        world.mPoisonStars = c.poison;
        world.mNoCollectibles = c.noCollectibles;
        Zorrit::GameSettings::promotionSuffix = c.promotion;
        startLoad(world, path);
        // The suffix is shared by the whole program. It is cleared before the checks because a
        // failed ASSERT leaves the test at once and would pass the suffix on to later tests.
        Zorrit::GameSettings::promotionSuffix.clear();
        EXPECT_EQ(mReport->mCalls, 1);
        // The assertion also guards the first and last entry read below, which must not be touched
        // in an empty list.
        ASSERT_EQ(int(world.mObjectEntries.size()), c.entries);
        EXPECT_EQ(world.mObjectEntries[0].mFile, c.firstFile);
        if (c.lastFile != nullptr)
        {
            EXPECT_EQ(world.mObjectEntries.back().mFile, c.lastFile) << c.promotion;
        }
    }
}

TEST_F(LoadingTest, OnlyBonusLevelOneIsABonusLevel)
{
    // Only the value 1 counts, so 2 is not a bonus level. In the last case two Properties blocks
    // set the same name and the later 0 replaces the earlier 1.
    const std::pair<const char*, bool> cases[] = {
        {"<Objects/>", false},
        {R"(<Objects><Properties><Property name="BonusLevel" value="1"/></Properties></Objects>)", true},
        {R"(<Objects><Properties><Property name="BonusLevel" value="2"/></Properties></Objects>)", false},
        {R"(<Objects><Properties><Property name="BonusLevel" value="1"/></Properties>
            <Properties><Property name="BonusLevel" value="0"/><Property name="LevelTag" value="cave"/></Properties>
            </Objects>)",
         false},
    };
    for (const auto& [file, bonus] : cases)
    {
        auto world = load(rows({"...", "..."}), file);
        EXPECT_EQ(world->mIsBonusLevel, bonus) << file;
    }
    // The tag stands in the second Properties block, so reading it back shows that later blocks
    // are read as well as the first.
    auto tagged = load(rows({"...", "..."}), cases[3].first);
    EXPECT_EQ(tagged->getWorldlocationTag(), "cave");
}

TEST_F(LoadingTest, LinksAreCollectedAndThoseToMissingObjectsSkipped)
{
    // ConnectedObject3 comes after a gap at 2 and must give no link. The last object has no type,
    // so its ConnectedSpout gives none either, though the same property on the fan does.
    const char* objects = R"(<Objects>
  <Object name="fan"><Properties><Property name="Type" value="fan"/>
    <Property name="ConnectedSpout" value="drain"/></Properties></Object>
  <Object name="sw"><Properties><Property name="Type" value="switch"/>
    <Property name="ConnectedObject0" value="fan"/><Property name="ConnectedObject1" value="nobody"/>
    <Property name="ConnectedObject3" value="not-read"/></Properties></Object>
  <Object name="tap"><Properties><Property name="Type" value="spout"/>
    <Property name="ConnectedSpout0" value="goal"/><Property name="ConnectedSpoutProbability0" value="0.25"/>
    <Property name="ConnectedSpout1" value="other"/></Properties></Object>
  <Object name="gen"><Properties><Property name="Type" value="generator"/>
    <Property name="ConnectedDoor0" value="door"/></Properties></Object>
  <Object name="lamp"><Properties><Property name="ConnectedSpout" value="tap"/></Properties></Object>
</Objects>)";
    auto world = load(rows({"...", "..."}), objects);
    struct Expected
    {
        World::LinkKind kind;
        const char* from;
        const char* to;
        float probability;
    };
    // Links are listed in the order of the file. The door link is turned round: the property
    // stands on the generator, but the link runs from the door to it. A link with no probability
    // of its own gets 1, as "other" does beside the 0.25 of "goal".
    const Expected expected[] = {
        {World::LINK_FAN_DRAIN, "fan", "drain", 1.0f}, {World::LINK_OBJECT, "sw", "fan", 1.0f},
        {World::LINK_OBJECT, "sw", "nobody", 1.0f},    {World::LINK_SPOUT, "tap", "goal", 0.25f},
        {World::LINK_SPOUT, "tap", "other", 1.0f},     {World::LINK_DOOR, "door", "gen", 1.0f},
    };
    const auto& links = world->mObjectLinks;
    // The loop indexes the expected table by the number of links, so a longer list has to stop the
    // test here.
    ASSERT_EQ(links.size(), std::size(expected));
    for (size_t i = 0; i < links.size(); ++i)
    {
        EXPECT_EQ(links[i].mKind, expected[i].kind) << i;
        EXPECT_EQ(links[i].mFrom, expected[i].from) << i;
        EXPECT_EQ(links[i].mTo, expected[i].to) << i;
        EXPECT_FLOAT_EQ(links[i].mProbability, expected[i].probability) << i;
        // Only the link between two objects that exist (sw to fan) is
        // applied; the others name a missing object and are skipped, and the
        // level still finishes.
        EXPECT_EQ(links[i].mApplied, i == 1) << i;
    }
}

TEST_F(LoadingTest, ARegionReachesHalfACellOutAndSetsItsFluidMoving)
{
    // Water at (0, 0), (3, 0), (1, 1), (4, 1); steam at (2, 2), (5, 2).
    const char* objects = R"(<Objects>
  <Region tlCell="1,0" brCell="3,1"><Properties>
    <Property name="InitialVelocity" value="6 -3"/></Properties></Region>
  <Region tlCell="0,2" brCell="5,2"><Properties>
    <Property name="FluidType" value="steam"/><Property name="InitialVelocity" value="0 12"/></Properties></Region>
</Objects>)";
    // The first region names no fluid type and is expected to move water; the second names steam
    // and covers the whole bottom row.
    auto world = load(rows({"wwwwww", "wwwwww", "ssssss"}), objects);
    ASSERT_EQ(world->mRegions.size(), 2u);
    EXPECT_EQ(world->mRegions[0].mTopLeft, (GridCell{1, 0}));
    EXPECT_EQ(world->mRegions[0].mBottomRight, (GridCell{3, 1}));
    int moving = 0;
    for (const Kestovar::FluidParticle& p : world->mFluids->getParticlesForFluid(FT_WATER)->mParticles)
    {
        if (!p.alive)
        {
            continue;
        }
        const GridCell c = world->mGrid->getCellForPos(p.position);
        // Rows need no lower bound since they start at 0. The two water particles inside are in
        // columns 1 and 3, the region's outermost, so they move only if its edge cells belong to
        // it.
        const bool inside = c.mX >= 1 && c.mX <= 3 && c.mY <= 1;
        // A particle's speed is held as the distance from its previous position. The expected
        // steps are a sixtieth of the file's velocity: 6 / 60 = 0.1 and -3 / 60 = -0.05. Water
        // outside the region has equal positions, so it starts at rest.
        const Vector2 step = p.position - p.previousPosition;
        EXPECT_FLOAT_EQ(step.x, inside ? 0.1f : 0.0f) << c.mX << "," << c.mY;
        EXPECT_FLOAT_EQ(step.y, inside ? -0.05f : 0.0f) << c.mX << "," << c.mY;
        moving += inside ? 1 : 0;
    }
    // Without this count the loop would also pass if no particle had landed in the region, as it
    // would then compare nothing but zero steps.
    EXPECT_EQ(moving, 2); // (3, 0) and (1, 1)
    for (const Kestovar::FluidParticle& p : world->mFluids->getParticlesForFluid(FT_STEAM)->mParticles)
    {
        if (p.alive)
        {
            // Both steam particles, at columns 2 and 5, are inside the second region, so each one
            // alive must have the full step of 12 / 60 = 0.2.
            EXPECT_FLOAT_EQ((p.position - p.previousPosition).y, 0.2f);
        }
    }
}

} // namespace

} // namespace ZorritWorldTest

namespace ZorritWorldTest
{

namespace
{

TEST(ZorritTextMap, EachLegendCharacterIsItsPaletteColour)
{
    // The place of a character in the legend must equal its palette index, so a new character has
    // to go in at the position of its colour.
    for (int i = 0; i < LevelTextMap::LEGEND_SIZE; ++i)
    {
        LevelTextMap::Image image;
        std::string error;
        ASSERT_TRUE(LevelTextMap::parse(std::string(1, LevelTextMap::LEGEND[i]) + "\n", image, error)) << error;
        // The map is a single character, so the first four bytes of the image are its one pixel.
        const Kestovar::Color c(image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]);
        EXPECT_EQ(paletteIndexForColor(c), i) << LevelTextMap::LEGEND[i];
    }
    LevelTextMap::Image image;
    std::string error;
    // "G" is not in the legend, so the whole map is refused. The error counts columns from 1,
    // which makes the middle character column 2.
    EXPECT_FALSE(LevelTextMap::parse("#G#\n", image, error));
    EXPECT_NE(error.find("column 2"), std::string::npos) << error;
}

} // namespace

} // namespace ZorritWorldTest
