// Puzzle kinds in headless text-map levels: made by the loader with the
// world's callbacks, fed by real particles through the world's step, and
// heard by the world (seeds filling and dying with the kill count in a
// temporary database, bombs setting each other off and digging, switches
// driving a platform and the active list, collectibles dug out and ghosts).

#include "GoalLevelSupport.h"
#include "PuzzleSupport.h"

#include "Fluids/Fluids.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/Screen_Game.h"

#include "Database/DatabaseManager.h"
#include "support/engine/TempDatabase.h"

#include <algorithm>

namespace ZorritWorldTest
{
namespace
{

// One step of a sixtieth of a second. The loops below count time in these steps, so 30 updates are
// half a second and 80 are about 1.33 seconds.
constexpr float DT = 1.0f / 60.0f;

// A 24 x 24 level: a dirt floor, and dirt rows 8-13 when `dirt`.
std::string puzzleLevel(bool dirt = false)
{
    // Row 0 is the top of the map: the floor is rows 22 and 23, and element() counts its rows from
    // the same end. An object at row 10 therefore lies inside the dirt band when `dirt` is set,
    // and hangs in open space otherwise.
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        const bool solid = row >= 22 || (dirt && row >= 8 && row <= 13);
        map += std::string(24, solid ? '#' : '.') + "\n";
    }
    return map;
}

// Builds one object entry of the level's XML. Names and values are pasted in without escaping, so
// a quote, an ampersand or an angle bracket in them would break the document. Properties come out
// in the order given.
std::string element(const std::string& name, int column, int row,
                    const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string out = "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," +
                      std::to_string(row) + "\"/><Properties>";
    for (const auto& [key, value] : properties)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties></Object>";
}

// Holds the object files the levels refer to, and helpers that reach straight into the world's
// objects, fluids and effects. Each test loads its own world, places particles by hand and steps
// the world, so the outcome hangs on the order of drops and updates.
class PuzzleLevelsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The object files have to be in place before a test calls load(), because the level
        // entries name them by path.
        addGoalObjectFiles(mFiles);
        addPuzzleObjectFiles(mFiles);
        mFiles.setFile("/Zorrit/Objects/platform.hs",
                       "<InteractiveObject><Shapes>" + puzzleSquare(0.5f) + "</Shapes></InteractiveObject>");
        // The flag is static and outlives a world. The seed test leaves it true, so it is cleared
        // here to keep one test's dead seed from showing up in the next.
        Screen_Game::mStarseedDead = false;
    }

    // Returns the first object of that name. A null result means either that no object has the
    // name or that it is not a T. The tests also use null to see that the world has dropped an
    // object, looking it up afresh instead of touching the pointer they got earlier.
    template <class T>
    static T* find(World& world, const std::string& name)
    {
        for (InteractiveObject* o : world.mObjects)
        {
            if (o->getName() == name)
            {
                return dynamic_cast<T*>(o);
            }
        }
        return nullptr;
    }

    // Puts a single particle at an exact spot with the mass its fluid type is described with, so a
    // test decides how much fluid meets an object and in which step.
    static void drop(World& world, int type, const Vector2& at)
    {
        world.mFluids->addParticle(type, FluidDescriptions[type].mass, at, 0.0f);
    }

    static void removeAll(World& world, int type)
    {
        Kestovar::FluidParticleSet* set = world.mFluids->getParticlesForFluid(type);
        // Removed particles can leave slots behind with `alive` unset, so the size of the list is
        // not the number of live particles. The walk goes by index because a handle is made from
        // the type and the slot number.
        for (size_t i = 0; i < set->mParticles.size(); ++i)
        {
            if (set->mParticles[i].alive)
            {
                world.mFluids->removeParticle(world.mFluids->makeHandle(type, int(i)));
            }
        }
    }

    // The live effect particles of one texture.
    static std::vector<Kestovar::Particle> effects(World& world, int texture)
    {
        // The particles are copied, so a result can still be examined after later steps have
        // changed the world's own list.
        std::vector<Kestovar::Particle> out;
        for (const Kestovar::Particle& p : world.mEffectParticles->mParticles)
        {
            if (p.alive && p.textureIndex == texture)
            {
                out.push_back(p);
            }
        }
        return out;
    }

    // Counts by the `alive` flag, since the list may also hold dead slots.
    static int live(World& world, int type)
    {
        int n = 0;
        Kestovar::FluidParticleSet* set = world.mFluids->getParticlesForFluid(type);
        for (const auto& p : set->mParticles)
        {
            n += p.alive ? 1 : 0;
        }
        return n;
    }
};

TEST_F(PuzzleLevelsTest, SeedsFillWithWaterAndAWrongFluidAfterFourKillsWithTheCountRaised)
{
    // The kill count starts at 3, so a death that adds one gives 4, while one that merely wrote 1
    // would be caught. The second row must still read 7 at the end, which catches an update that
    // touches more than its own row.
    Kestovar::Testing::TempDatabase db(
        "CREATE TABLE PlayerData (EventName TEXT, EventValue INTEGER, EventStringValue TEXT);"
        "INSERT INTO PlayerData VALUES ('RubberDuckiesKilled', 3, ''), ('PoisonWaterLosses', 7, '');");
    ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(db.path(), SiblingDatabase::KEY));

    const std::string objects =
        "<Objects>" + element("full", 6, 5, {{"Type", "star"}, {"Filename", "/Zorrit/Objects/star_seed.hs"}}) +
        element("poisoned", 16, 5, {{"Type", "star"}, {"Filename", "/Zorrit/Objects/star_seed.hs"}}) + "</Objects>";
    std::unique_ptr<World> world = load(puzzleLevel(), objects.c_str());
    auto* full = find<StarSeed>(*world, "full");
    auto* poisoned = find<StarSeed>(*world, "poisoned");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(poisoned, nullptr);
    std::vector<std::pair<bool, bool>> stars;
    // This replaces whatever callback the seed had and does not pass the report on, unlike the
    // bomb test, which wraps the old one. Only the full seed is listened to this way; the poisoned
    // one keeps its own callback.
    full->mStarChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        auto* r = static_cast<StarSeed::StarChangeParameters*>(p);
        stars.emplace_back(r->mStarGained, r->mStarLost);
    }));
    const Vector2 a = full->getWorldPosition();
    const Vector2 b = poisoned->getWorldPosition();

    // Two waters in one 0.15 s: only the first is absorbed.
    world->update(0.2f);
    drop(*world, FT_WATER, a);
    drop(*world, FT_WATER, a + Vector2(0.1f, 0.0f));
    world->update(DT);
    EXPECT_EQ(full->mParticleCount, 1);
    EXPECT_EQ(live(*world, FT_WATER), 1);
    // The water that was not absorbed is still lying on the seed. Left there, it could be taken in
    // during the next wait and upset the count of one water per round.
    removeAll(*world, FT_WATER);

    // Each round waits 0.16 s, just over the 0.15 s between two absorptions, and only then drops
    // the water, so each drop counts. The full seed already had one and ends at 1 + 4 = 5, which
    // fills it; the poisoned seed ends at 4, one short.
    for (int i = 0; i < 4; ++i)
    {
        world->update(0.16f);
        drop(*world, FT_WATER, a);
        drop(*world, FT_WATER, b);
        world->update(DT);
    }
    EXPECT_EQ(full->mState, StarSeed::STATE_FULL);
    // Exactly one report for five waters: the star is announced when the seed fills, not at each
    // particle.
    EXPECT_EQ(stars, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(poisoned->mParticleCount, 4);
    world->update(0.16f);
    // The fifth particle is the wrong fluid. It comes after the same wait as the waters, so the
    // seed is ready to take it in, and it kills the seed where a fifth water would have filled it.
    drop(*world, FT_BLACK_OOZE, b);
    world->update(DT);
    EXPECT_EQ(poisoned->mState, StarSeed::STATE_DEAD);
    EXPECT_TRUE(Screen_Game::mStarseedDead);
    EXPECT_EQ(db.scalar("SELECT EventValue FROM PlayerData WHERE EventName='RubberDuckiesKilled'"), "4");
    EXPECT_EQ(db.scalar("SELECT EventValue FROM PlayerData WHERE EventName='PoisonWaterLosses'"), "7");

    // Both vanish and the world removes them.
    for (int i = 0; i < 30; ++i)
    {
        world->update(DT);
    }
    EXPECT_EQ(find<StarSeed>(*world, "full"), nullptr);
    EXPECT_EQ(find<StarSeed>(*world, "poisoned"), nullptr);
    // Closed under the key it was opened with, as the collectible test opens a different database
    // under the same key.
    Kestovar::DatabaseManager::closeDatabase(SiblingDatabase::KEY);
}

TEST_F(PuzzleLevelsTest, ABombChainReportsTwoThreeFourInOrderAndClearsTerrain)
{
    // Two bombs in the dirt band, a third out of reach; the first is lit by
    // water.
    const std::string objects =
        "<Objects>" +
        element("first", 6, 10, {{"Type", "bomb"}, {"Filename", "/Zorrit/Objects/bomb.hs"}, {"BlastRadius", "3"}}) +
        element("second", 10, 10, {{"Type", "bomb"}, {"Filename", "/Zorrit/Objects/bomb.hs"}, {"BlastRadius", "3"}}) +
        element("far", 22, 2, {{"Type", "bomb"}, {"Filename", "/Zorrit/Objects/bomb.hs"}, {"BlastRadius", "3"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(puzzleLevel(true), objects.c_str());
    std::vector<std::pair<std::string, int>> reports;
    for (const char* name : {"first", "second", "far"})
    {
        Bomb* bomb = find<Bomb>(*world, name);
        ASSERT_NE(bomb, nullptr);
        // The bomb's existing callback is kept by value inside the new one and called after the
        // report is noted. Without that call the world would not hear of the change. Noting first
        // matters too: a report raised while the world handles this one lands after it in the
        // list, so the list shows the true order of cause and effect.
        const auto heard = bomb->mStateChangeCallback;
        bomb->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&, heard](void* p) {
            auto* r = static_cast<Bomb::BombCallbackParameters*>(p);
            reports.emplace_back(r->mBomb->getName(), r->mState);
            heard->invoke(p);
        }));
    }
    Bomb* first = find<Bomb>(*world, "first");
    Bomb* second = find<Bomb>(*world, "second");
    const Vector2 at = first->getWorldPosition();
    // A snapshot of the terrain, compared after the blast to show that the map has changed.
    const std::string before = materialMap(*world);
    world->update(0.2f);
    drop(*world, FT_WATER, at);
    world->update(DT);
    // One water is enough to light the first bomb, and the second, four columns away, has reported
    // nothing yet.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{"first", 2}}));
    EXPECT_EQ(world->mBurningBombs, (std::vector<Bomb*>{first}));
    // While it burns it smokes, the smoke rising from it.
    for (int i = 0; i < 30; ++i)
    {
        world->update(DT);
    }
    // Texture 36 is the smoke here. World y grows upward, opposite to the map's rows, so rising
    // means a y above the bomb's and above the particle's own previous y.
    const std::vector<Kestovar::Particle> smoke = effects(*world, 36);
    EXPECT_FALSE(smoke.empty());
    for (const Kestovar::Particle& p : smoke)
    {
        EXPECT_GT(p.position.y, at.y);
        EXPECT_GT(p.position.y, p.previousPosition.y);
    }

    // The animations are finished by hand, so the test does not depend on their length. No world
    // step runs between these two calls and the check below, so the first bomb's 3 and the second
    // bomb's 2 must arrive from the animations alone.
    finishAnimation(first->mForegroundSprites[0].mSprite, "BOMB_FLASH");
    finishAnimation(first->mForegroundSprites[0].mSprite, "BOMB_EXPLODE");
    // The blast set the second bomb off at once; the first is no longer
    // burning.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{"first", 2}, {"first", 3}, {"second", 2}}));
    EXPECT_EQ(world->mBurningBombs, (std::vector<Bomb*>{second}));
    EXPECT_NE(materialMap(*world), before);
    EXPECT_EQ(world->getMaterialForPosition(at), MT_EMPTY);
    world->update(DT);
    EXPECT_EQ(find<Bomb>(*world, "first"), nullptr);
    // Only BOMB_EXPLODE is finished for the second bomb. It was set off by a blast and goes on to
    // 3 and 4 without the test finishing a BOMB_FLASH for it.
    finishAnimation(second->mForegroundSprites[0].mSprite, "BOMB_EXPLODE");
    world->update(DT);
    // The whole history is compared, so a repeated or missing report fails as well as a misplaced
    // one. Each of the two bombs runs through 2, 3, 4 once, the first one's 4 comes before the
    // second one's 3, and "far" does not appear at all.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{
                           {"first", 2}, {"first", 3}, {"second", 2}, {"first", 4}, {"second", 3}, {"second", 4}}));
    EXPECT_TRUE(world->mBurningBombs.empty());
    EXPECT_EQ(find<Bomb>(*world, "far")->mBombState, Bomb::BOMB_IDLE);
}

TEST_F(PuzzleLevelsTest, SwitchesDriveTheirObjectsAndTheActiveList)
{
    // "flip" names the platform before the platform's own entry appears, so the connection checked
    // after loading also shows that a target may come later in the file than the switch that names
    // it.
    const std::string objects =
        "<Objects>" +
        element("flip", 4, 18,
                {{"Type", "switch"},
                 {"Filename", "/Zorrit/Objects/switch.hs"},
                 {"StartOn", "0"},
                 {"ConnectedObject0", "platform"}}) +
        element("platform", 12, 4,
                {{"Filename", "/Zorrit/Objects/platform.hs"}, {"PathPos0", "0 0"}, {"PathPos1", "6 0"}}) +
        element("push", 18, 18,
                {{"Type", "switch"},
                 {"Filename", "/Zorrit/Objects/switch.hs"},
                 {"SwitchType", "momentary"},
                 {"Button0", "1"},
                 {"Button1", "2"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(puzzleLevel(), objects.c_str());
    auto* flip = find<Switch>(*world, "flip");
    auto* push = find<Switch>(*world, "push");
    InteractiveObject* platform = find<InteractiveObject>(*world, "platform");
    ASSERT_NE(flip, nullptr);
    ASSERT_NE(push, nullptr);
    ASSERT_NE(platform, nullptr);
    // "StartOn" 0 reports nothing at load.
    EXPECT_TRUE(world->mActiveSwitches.empty());
    EXPECT_TRUE(world->mSwitchAnims.empty());
    EXPECT_EQ(flip->mConnectedObjects.count(platform), 1u);

    // Water on the trigger: the flip switch turns on, the platform moves
    // along its path.
    const Vector2 start = platform->getWorldPosition();
    // A step with the switch off must leave the platform where it is, so the movement measured
    // later can be put down to the switch.
    world->update(DT);
    EXPECT_EQ(platform->getWorldPosition(), start);
    // Shape 1 of the switch is its trigger. The particle goes 0.2 in from the shape's first corner
    // on both axes, so as not to sit on the edge.
    drop(*world, FT_WATER, flip->mGlobalShapes[1][0] + Vector2(0.2f, 0.2f));
    world->update(DT);
    EXPECT_TRUE(flip->mOn);
    EXPECT_EQ(world->mActiveSwitches, (std::vector<Switch*>{flip}));
    EXPECT_EQ(world->mSwitchAnims.count(flip), 1u);
    // The switch uses up the water that turned it on.
    EXPECT_EQ(live(*world, FT_WATER), 0);
    // Three pulses a third of a second apart, each at the switch and at the
    // platform, growing from ten cells to thirty; then the entry is gone.
    ASSERT_NE(world->mEffectParticles, nullptr);
    // The first pair comes in the step that turned the switch on.
    EXPECT_EQ(effects(*world, 50).size(), 2u);
    // Pulses stay where they were made and the switch does not move, so comparing positions is
    // enough to tell its pulses from the platform's.
    const auto pulsesAtSwitch = [&] {
        int n = 0;
        for (const Kestovar::Particle& p : effects(*world, 50))
        {
            n += p.position == flip->getWorldPosition() ? 1 : 0;
        }
        return n;
    };
    // Only steps at which the number of pulses changes are noted. At 60 steps a second, pulses a
    // third of a second apart show up near steps 20 and 40, and the tolerance of one step allows
    // for rounding. A pulse that vanished early would also be a change, and would make the list
    // longer than two.
    std::vector<int> grew; // the steps after which more pulses showed
    size_t last = 2;
    for (int i = 1; i <= 45; ++i)
    {
        world->update(DT);
        if (effects(*world, 50).size() != last)
        {
            grew.push_back(i);
            last = effects(*world, 50).size();
        }
    }
    EXPECT_EQ(last, 6u);
    ASSERT_EQ(grew.size(), 2u);
    EXPECT_NEAR(grew[0], 20, 1); // a third of a second after the first
    EXPECT_NEAR(grew[1], 40, 1);
    EXPECT_EQ(pulsesAtSwitch(), 3);
    // Ten cells, the size a pulse starts at; three times that is where it ends. The upper bound is
    // strict because even the oldest pulse, 45 steps old, must still be growing.
    const float c = 10.0f * world->mCellSize;
    for (const Kestovar::Particle& p : effects(*world, 50))
    {
        EXPECT_GE(p.size.x, c - 1e-4f);
        EXPECT_LT(p.size.x, 3.0f * c);
        EXPECT_EQ(p.endSize, Vector2(3.0f * c, 3.0f * c));
        EXPECT_FALSE(p.useGravity);
    }
    EXPECT_EQ(world->mSwitchAnims.count(flip), 0u);
    // The path runs from "0 0" to "6 0", so the platform should move to the right and keep its
    // height.
    EXPECT_GT(platform->getWorldPosition().x, start.x + 0.1f);
    EXPECT_NEAR(platform->getWorldPosition().y, start.y, 1e-3f);

    // Two buttons pressed in turn, then the timeout: the active list holds
    // the momentary switch until its release.
    const Vector2 centre = push->getWorldPosition();
    // The buttons lie three units left and right of the centre in the switch's own space, so the
    // offset is multiplied by its world scale. The switch is called directly here, with no water
    // involved.
    push->triggerMomentary(centre + Vector2(-3.0f, 0.0f) * push->getWorldScale().x);
    push->triggerMomentary(centre + Vector2(3.0f, 0.0f) * push->getWorldScale().x);
    EXPECT_EQ(push->mButtonPressed, (std::vector<bool>{true, true}));
    EXPECT_EQ(world->mActiveSwitches, (std::vector<Switch*>{flip, push}));
    // The momentary switch was given no connected object, and turning it on leaves no pulse entry.
    EXPECT_EQ(world->mSwitchAnims.count(push), 0u);
    // Forty steps are about 0.67 s, long enough for the momentary switch to let go. The flip
    // switch has no such release and stays in the active list alone.
    for (int i = 0; i < 40; ++i)
    {
        world->update(DT);
    }
    EXPECT_FALSE(push->mOn);
    EXPECT_EQ(world->mActiveSwitches, (std::vector<Switch*>{flip}));
}

TEST_F(PuzzleLevelsTest, ACollectibleIsDugOutAndReportedAndAFoundOneIsAGhost)
{
    // Only "C_found" has a row, and it is marked unlocked. "C_new" has none, so the test also
    // covers an item the table does not know. The database is opened before the level is loaded
    // because mGhost is checked as soon as load() returns.
    Kestovar::Testing::TempDatabase db("CREATE TABLE CollectibleInfo (ID INTEGER, Unlocked INTEGER, BaseName TEXT);"
                                       "INSERT INTO CollectibleInfo VALUES (1, 1, 'C_found');");
    ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(db.path(), SiblingDatabase::KEY));
    const std::string objects =
        "<Objects>" +
        element("item", 8, 10,
                {{"Type", "collectible"}, {"Filename", "/Zorrit/Objects/collectible.hs"}, {"CollectibleID", "C_new"}}) +
        element(
            "ghost", 18, 10,
            {{"Type", "collectible"}, {"Filename", "/Zorrit/Objects/collectible.hs"}, {"CollectibleID", "C_found"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(puzzleLevel(true), objects.c_str());
    auto* item = find<Collectible>(*world, "item");
    auto* ghost = find<Collectible>(*world, "ghost");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(item->mGhost);
    EXPECT_TRUE(ghost->mGhost);

    std::vector<World::CollectibleCollectedParameters> found;
    // The parameters are copied out of the callback, so they can be read after the call has
    // returned.
    world->mCollectibleCallback = Kestovar::SharedPtr<Kestovar::Callback>(
        new PuzzleCallback([&](void* p) { found.push_back(*static_cast<World::CollectibleCollectedParameters*>(p)); }));
    const Vector2 at = item->getWorldPosition();
    // It covers nine cells: a dig in the middle one uncovers part of it;
    // digging it out uncovers all.
    world->_clearMaterialInCapsule(at, at, 0.3f, {MT_DIRT}, false, false);
    world->update(DT);
    EXPECT_TRUE(found.empty());
    world->_clearMaterialInCapsule(at, at, 2.5f, {MT_DIRT}, false, false);
    // The exposed state changes within the dig itself; the report is looked for after the next
    // step.
    EXPECT_EQ(item->mExposedState, Collectible::EXPOSED_FULLY);
    world->update(DT);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mCollectibleID, "C_new");
    EXPECT_EQ(found[0].mPosition, at);
    EXPECT_EQ(found[0].mColor, Collectible::NORMAL_COLOR);
    EXPECT_EQ(world->mCollectiblePos, at);
    // The ghost still lies buried.
    EXPECT_EQ(ghost->mExposedState, Collectible::EXPOSED_NONE);
    // Seventy steps, a little over a second, give the collected item time to go. The list must
    // still hold one entry afterwards, so the item is reported once and not at each step it
    // remains.
    for (int i = 0; i < 70; ++i)
    {
        world->update(DT);
    }
    EXPECT_EQ(find<Collectible>(*world, "item"), nullptr);
    EXPECT_EQ(found.size(), 1u);
    Kestovar::DatabaseManager::closeDatabase(SiblingDatabase::KEY);
}

TEST_F(PuzzleLevelsTest, ATappedConverterMakesItsSpoutPourSteamAndAFullSeedCountsInTheRules)
{
    const std::string objects =
        "<Objects>" +
        element("pour", 4, 3,
                {{"Type", "spout"},
                 {"Filename", "/Zorrit/Objects/spout.hs"},
                 {"FluidType", "water"},
                 {"NumberParticles", "-1"},
                 {"ParticlesPerSecond", "10"},
                 {"ConnectedConverter", "conv"}}) +
        element("conv", 10, 3,
                {{"Type", "fluidconverter"},
                 {"Filename", "/Zorrit/Objects/converter.hs"},
                 {"ConverterType", "Dynamic"},
                 {"FluidType0", "water"},
                 {"FluidType1", "steam"}}) +
        element("seed", 16, 8, {{"Type", "star"}, {"Filename", "/Zorrit/Objects/star_seed.hs"}}) +
        element("portal", 20, 12,
                {{"Type", "portal"}, {"Filename", "/Zorrit/Objects/portal.hs"}, {"NumberDoors", "1"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(puzzleLevel(), objects.c_str());
    auto* spout = find<Spout>(*world, "pour");
    auto* converter = find<FluidConverter>(*world, "conv");
    auto* seed = find<StarSeed>(*world, "seed");
    ASSERT_NE(spout, nullptr);
    ASSERT_NE(converter, nullptr);
    ASSERT_NE(seed, nullptr);
    // The spout names its converter, whose entry comes later in the file, and still ends up
    // pointing at it.
    EXPECT_EQ(spout->mFluidConverter, converter);
    EXPECT_TRUE(converter->mInteractive);

    // Water pours until the converter is tapped round to steam; a pour of
    // water puffs over the converter (drifting slowly from it).
    const auto puffsAtConverter = [&] {
        int n = 0;
        for (const Kestovar::Particle& p : effects(*world, 36))
        {
            n += (p.position - converter->getWorldPosition()).length() < 2.0f && !p.useGravity ? 1 : 0;
        }
        return n;
    };
    // Twenty steps are a third of a second; at 10 particles a second that is about three waters,
    // enough to see both the pour and its puffs.
    for (int i = 0; i < 20; ++i)
    {
        world->update(DT);
    }
    EXPECT_GT(live(*world, FT_WATER), 0);
    EXPECT_GT(puffsAtConverter(), 0);
    EXPECT_EQ(live(*world, FT_STEAM), 0);
    finishAnimation(converter->mForegroundSprites[1].mSprite, "IN");
    // The tap goes straight to the converter, after its "IN" animation has been finished.
    converter->handleTouchDown(converter->getWorldPosition());
    // Waits for the converter to start returning, since only then is there an "OUT" animation to
    // finish. The limit of 40 steps keeps the test from hanging if that state never comes.
    for (int i = 0; i < 40 && converter->mConverterState != FluidConverter::STATE_RETURNING; ++i)
    {
        world->update(DT);
    }
    finishAnimation(converter->mForegroundSprites[1].mSprite, "OUT");
    EXPECT_EQ(converter->currentFluidType(), FT_STEAM);
    // Counted once the converter stands at steam. Water already in the level may disappear but
    // none may be added, hence "no more than" and not "equal".
    const int water = live(*world, FT_WATER);
    for (int i = 0; i < 20; ++i)
    {
        world->update(DT);
    }
    EXPECT_GT(live(*world, FT_STEAM), 0);
    EXPECT_LE(live(*world, FT_WATER), water);
    // Steam makes no puff: the last water puffs are gone after their second.
    for (int i = 0; i < 80; ++i)
    {
        world->update(DT);
    }
    EXPECT_EQ(puffsAtConverter(), 0);

    // The seed is a secondary goal of the rules; filling it earns the star.
    ASSERT_EQ(world->mGameState->mSecondaryGoals.size(), 1u);
    EXPECT_EQ(world->mGameState->mSecondaryGoals[0].mSeed, seed);
    // Five waters, each after more than the 0.15 s between absorptions, fill the seed just as in
    // the first test.
    for (int i = 0; i < 5; ++i)
    {
        world->update(0.16f);
        drop(*world, FT_WATER, seed->getWorldPosition());
        world->update(DT);
    }
    EXPECT_EQ(seed->mState, StarSeed::STATE_FULL);
    EXPECT_TRUE(world->mGameState->mSecondaryGoals[0].mSucceeded);
}

} // namespace
} // namespace ZorritWorldTest
