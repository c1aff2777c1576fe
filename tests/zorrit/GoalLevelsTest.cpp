// Goal levels played headless: text-map levels whose objects files place
// spouts, drains, generators and a portal, stepped as the play screen does
// until the rules object decides; the requirement words; the element
// counts; the terrain objects change when they load; the spouts' records
// and the one-time achievement.

#include "GoalLevelSupport.h"

#include "Fluids/Fluids.h"
#include "Progress/GameSettings.h"

#include "Achievements/AchievementManager.h"
#include "support/engine/AchievementFixtures.h"
#include "support/engine/TempDatabase.h"

#include <cmath>

namespace ZorritWorldTest
{
namespace
{

using Kestovar::Testing::AchievementDatabase;
using Kestovar::Testing::AchievementListener;
using Kestovar::Testing::achievementRow;
using Kestovar::Testing::kAchievementsTable;

// The fixed step of 1/60 s used by every stepped test here, so results do not depend on the
// machine's speed.
constexpr float DT = 1.0f / 60.0f;

// A 24 x 24 level, open but for a dirt floor.
std::string openLevel()
{
    // Each row is a line of 24 characters; rows 22 and 23 are '#', the rest open, so fluid from a
    // spout can fall freely to the drain.
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        map += std::string(24, row >= 22 ? '#' : '.') + "\n";
    }
    return map;
}

// A spout over a drain that feeds a generator powering portal door 0.
struct GoalLevel
{
    std::string fluid = "water";
    // Empty leaves the property out of the objects file, so the spout falls back on its own
    // default.
    std::string temperature = "";
    // -1 makes the source endless; a positive number is the total it can pour.
    std::string count = "-1";
    // The generator's accepted fluid. The rules take it over as the fluid the level needs, so a
    // value that differs from the poured fluid sets up a losing level or one that needs a
    // conversion.
    std::string allowed = "water";
    int doors = 1;
    // The converter the spout pours through, if any.
    std::string converter;
    // Extra objects.
    std::string more;

    // Writes the level as an objects file whose links are names. The spout and the drain share
    // column 8, so the stream drops from row 3 into row 14; the drain names the generator and the
    // generator names a door. That door belongs to the portal, which comes later in the file, so
    // names can only be resolved once the objects they point to exist.
    std::string objects() const
    {
        std::vector<std::pair<std::string, std::string>> spout = {{"Type", "spout"},
                                                                  {"Filename", "/Zorrit/Objects/spout.hs"},
                                                                  {"FluidType", fluid},
                                                                  {"NumberParticles", count},
                                                                  {"ParticlesPerSecond", "10"}};
        if (!temperature.empty())
        {
            spout.emplace_back("FluidTemperature", temperature);
        }
        if (!converter.empty())
        {
            spout.emplace_back("ConnectedConverter", converter);
        }
        return "<Objects>" + objectElement("pour", 8, 3, spout) +
               objectElement("drain", 8, 14,
                             {{"Type", "spout"},
                              {"Filename", "/Zorrit/Objects/basic_drain.hs"},
                              {"NoCutHole", "1"},
                              {"ConnectedGenerator0", "gen"}}) +
               objectElement("gen", 20, 4,
                             {{"Type", "generator"},
                              {"Filename", "/Zorrit/Objects/generator.hs"},
                              {"AllowedFluids", allowed},
                              {"ConnectedDoor0", "PORTAL_DOOR_0"}}) +
               objectElement("portal", 20, 12,
                             {{"Type", "portal"},
                              {"Filename", "/Zorrit/Objects/portal.hs"},
                              {"NumberDoors", std::to_string(doors)}}) +
               more + "</Objects>";
    }
};

// Loads the goal levels and steps them. The tests read members of the world, the rules object and
// the level objects directly.
class GoalLevelsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Has to come before any load, because the objects files refer to these definitions by
        // path.
        addGoalObjectFiles(mFiles);
    }

    // The width passed on is fixed at 24, so a map given in place of the default needs rows of 24
    // cells too.
    std::unique_ptr<World> loadGoalLevel(const GoalLevel& level, const std::string& map = openLevel())
    {
        const std::string objects = level.objects();
        return load(map, objects.c_str(), 24);
    }

    // Looks objects up by their name in the level. The search stops at the first match, and the
    // result is null both when no object has the name and when that object is of another type.
    template <class T>
    static T* find(World& world, const char* name)
    {
        for (InteractiveObject* object : world.mObjects)
        {
            if (std::string(object->getName()) == name)
            {
                return dynamic_cast<T*>(object);
            }
        }
        return nullptr;
    }

    // Steps until the rules decide (at most `seconds`); the seconds played.
    static float play(World& world, float seconds)
    {
        float t = 0.0f;
        // The time limit keeps a level that is never decided from hanging the run. Since the loop
        // also ends on time-out, callers check the verdict themselves.
        while (t < seconds && !world.mGameState->isGameWon() && !world.mGameState->isGameOver())
        {
            world.update(DT);
            t += DT;
        }
        return t;
    }
};

TEST_F(GoalLevelsTest, ASpoutFillsTheDoorThroughDrainAndGeneratorAndTheLevelIsWon)
{
    // The same level is loaded twice, once with files answered during the request and once with
    // the answers held back, because the links between objects must come out the same either way.
    for (bool deferred : {false, true})
    {
        SCOPED_TRACE(deferred ? "files answered later" : "files answered at once");
        mFiles.setDeferred(deferred);
        // No objects are handed over here. The objects file is added separately under the level's
        // own name, so the load has to find it through the file handler.
        const std::string path = addLevel(deferred ? "goal_late" : "goal_now", openLevel(), nullptr);
        mFiles.setFile("/Zorrit/Levels/" + std::string(deferred ? "goal_late" : "goal_now") + ".xml",
                       GoalLevel{}.objects());
        auto world = std::make_unique<World>(0.8f, 24);
        startLoad(*world, path);
        if (deferred)
        {
            // In deferred mode the requests wait until this call, so the load cannot be complete
            // before it.
            mFiles.answerPending();
        }
        // The finished load must be reported exactly once, whichever way the files were answered.
        ASSERT_EQ(mReport->mCalls, 1);
        ASSERT_TRUE(mReport->mSuccess) << mReport->mError;

        auto* door = find<Door>(*world, "PORTAL_DOOR_0");
        auto* portal = find<Portal>(*world, "portal");
        auto* generator = find<Generator>(*world, "gen");
        ASSERT_NE(door, nullptr);
        ASSERT_NE(portal, nullptr);
        ASSERT_EQ(portal->mDoors, std::vector<Door*>{door});
        ASSERT_TRUE(door->hasGenerator(generator));
        // The set comes from the generators' accepted fluids, and the flag below from the spout's
        // count of -1.
        EXPECT_EQ(world->mGameState->mAcceptableFluids, (std::set<int>{FT_WATER}));
        EXPECT_TRUE(world->mInfiniteSpoutFluids[FT_WATER]);

        const float t = play(*world, 10.0f);
        EXPECT_TRUE(world->mGameState->isGameWon());
        EXPECT_FALSE(world->mGameState->isGameOver());
        // The door needs twenty particles and the spout gives ten a second, so filling takes about
        // two seconds of pouring. The lower bound of half a second only rules out a level that is
        // won at the start.
        EXPECT_GE(door->mInputs[0].mReceived, 20);
        EXPECT_GE(t, 0.5f);
        EXPECT_TRUE(portal->isComplete());
        // The win follows from the completed portal; the door is not yet marked as opened at that
        // moment.
        EXPECT_FALSE(door->mOpened);
        // Won stays won.
        for (int i = 0; i < 60; ++i)
        {
            // Another second of play, with the spout still pouring into a full door, must not turn
            // the verdict.
            world->update(DT);
        }
        EXPECT_TRUE(world->mGameState->isGameWon());
        EXPECT_FALSE(world->mGameState->isGameOver());
        EXPECT_GE(world->mGameState->getGoalOverflow(), 0);
    }
    mFiles.setDeferred(false);
}

TEST_F(GoalLevelsTest, AWrongFluidKillsTheGeneratorAndLosesWithItsTemperature)
{
    // The fluid is wrong in each case; its temperature alone picks the reason the level reports.
    struct Case
    {
        const char* temperature;
        int reason;
    };
    for (const Case& c :
         {Case{"", GameState::FAIL_GOO}, Case{"hot", GameState::FAIL_HOT}, Case{"cold", GameState::FAIL_COLD}})
    {
        SCOPED_TRACE(c.temperature);
        GoalLevel level;
        // The generator keeps its default and accepts only water, so the first ooze the drain
        // passes on kills it.
        level.fluid = "blackooze";
        level.temperature = c.temperature;
        level.count = "10";
        // A touch spout of water keeps the level winnable until the ooze arrives.
        level.more = objectElement("tap", 2, 3,
                                   {{"Type", "spout"},
                                    {"Filename", "/Zorrit/Objects/spout.hs"},
                                    {"SpoutType", "touchspout"},
                                    {"FluidType", "water"}});
        std::unique_ptr<World> world = loadGoalLevel(level);
        // Touch spouts are kept apart from the endless open ones, and a fluid they can give still
        // counts as available.
        EXPECT_TRUE(world->mTouchSpoutFluids[FT_WATER]);
        play(*world, 10.0f);
        EXPECT_TRUE(world->mGameState->isGameOver());
        EXPECT_EQ(world->mGameState->getFailReason(), c.reason);
        // Confirms that the loss came from the dead generator and not from a lack of water.
        EXPECT_TRUE(find<Generator>(*world, "gen")->isDead());
    }
}

TEST_F(GoalLevelsTest, NoSourceLeftLosesWithReasonOne)
{
    // Ten particles cannot fill a door of twenty: once the last has gone
    // into the drain nothing acceptable is left.
    GoalLevel level;
    level.count = "10";
    std::unique_ptr<World> world = loadGoalLevel(level);
    play(*world, 10.0f);
    EXPECT_TRUE(world->mGameState->isGameOver());
    EXPECT_EQ(world->mGameState->getFailReason(), GameState::FAIL_NOTHING_LEFT);
    EXPECT_FALSE(world->mGameState->isGameWon());
    // Every one of the ten arrived, so the level was lost because the supply ended and not because
    // particles went astray.
    EXPECT_EQ(find<Door>(*world, "PORTAL_DOOR_0")->mInputs[0].mReceived, 10);

    // Nothing that could ever give the accepted fluid: lost at the first update.
    GoalLevel steamOnly;
    // The spout pours endless water, but nothing in the level can turn it into steam, so the rules
    // need no waiting.
    steamOnly.allowed = "steam";
    std::unique_ptr<World> other = loadGoalLevel(steamOnly);
    other->update(DT);
    EXPECT_TRUE(other->mGameState->isGameOver());
    EXPECT_EQ(other->mGameState->getFailReason(), GameState::FAIL_NOTHING_LEFT);
}

TEST_F(GoalLevelsTest, AConverterOrARayThatCanStillMakeTheFluidKeepsTheLevelAlive)
{
    // A generator built for a fluid nothing in the level holds yet: the
    // level lives while a device can still make it, and is lost at once
    // when none can.
    mFiles.setFile("/Zorrit/Objects/converter.hs", "<InteractiveObject>" + squareShape(1.0f) +
                                                       "<DefaultProperties><Property name=\"ConverterType\" "
                                                       "value=\"dynamic\"/></DefaultProperties></InteractiveObject>");
    // The ray needs only a shape here; its temperature, beam and angle come from the level's
    // objects file.
    mFiles.setFile("/Zorrit/Objects/ray.hs", "<InteractiveObject>" + squareShape(0.5f) + "</InteractiveObject>");
    // The converter stands at column 2, away from the stream in column 8, so no particle is
    // changed during the test. The verdict rests on what the device could make from the fluids it
    // is set up for.
    const auto converter = [](const char* first, const char* second) {
        return objectElement("conv", 2, 8,
                             {{"Type", "fluidconverter"},
                              {"Filename", "/Zorrit/Objects/converter.hs"},
                              {"FluidType0", first},
                              {"FluidType1", second}});
    };
    const auto ray = [](const char* temperature, const char* beam) {
        return objectElement("ray", 2, 16,
                             {{"Type", "temperatureray"},
                              {"Filename", "/Zorrit/Objects/ray.hs"},
                              {"TemperatureType", temperature},
                              {"RayBeamType", beam},
                              {"RayAngle", "180"}});
    };
    struct Case
    {
        const char* what;
        const char* fluid;
        const char* allowed;
        // Whether the spout names the converter. A converter counts only for a spout linked to it,
        // which is what separates the first two cases.
        bool linked;
        std::string more;
        bool lost;
    };
    // The devices act in one direction: a hot ray makes steam from water and a cold one water from
    // steam. So the cold ray saves the level that pours steam and needs water, but not the
    // reverse.
    const Case cases[] = {
        {"water through a converter that turns to steam", "water", "steam", true, converter("water", "steam"), false},
        {"the same converter left unlinked", "water", "steam", false, converter("water", "steam"), true},
        {"a converter that cannot make steam", "water", "steam", true, converter("water", "blackooze"), true},
        {"water and a hot touch ray", "water", "steam", false, ray("hot", "touch"), false},
        {"water and a cold touch ray", "water", "steam", false, ray("cold", "touch"), true},
        {"steam and a cold touch ray", "steam", "water", false, ray("cold", "touch"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GoalLevel level;
        level.fluid = c.fluid;
        level.allowed = c.allowed;
        level.converter = c.linked ? "conv" : "";
        level.more = c.more;
        std::unique_ptr<World> world = loadGoalLevel(level);
        // One update is enough, since the rules judge what can still be made and do not wait for
        // particles to run out.
        world->update(DT);
        EXPECT_EQ(world->mGameState->isGameOver(), c.lost);
    }
}

// Sets up the one update in which both verdicts are due: the portal completes and no acceptable
// fluid is left. The win has to be decided first.
TEST_F(GoalLevelsTest, TheUpdateThatCompletesTheLastPortalWinsEvenWithNothingLeft)
{
    std::unique_ptr<World> world = loadGoalLevel(GoalLevel{});
    auto* door = find<Door>(*world, "PORTAL_DOOR_0");
    auto* spout = find<Spout>(*world, "pour");
    float t = 0.0f;
    // Stops right after the update that fills the door. The portal completes only in a later
    // update, which leaves a gap to take the fluid away.
    while (!door->isSatisfied() && t < 10.0f)
    {
        world->update(DT);
        t += DT;
    }
    // The two conditions the test depends on: a full door and a level not yet won. If the win
    // already stood, the rest would prove nothing.
    ASSERT_TRUE(door->isSatisfied());
    ASSERT_FALSE(world->mGameState->isGameWon());
    // The last drop goes in the update in which the portal completes.
    spout->setInfiniteParticles(FT_WATER, false, 0.0f);
    // The world keeps its own record of which fluids the spouts can give. Without this refresh it
    // would still count the water as endless.
    world->updateSpoutFluids(Spout::SPOUT_OPEN);
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        // Walks the particle slots of each fluid type and removes the live ones through their
        // handles, built from type and slot. Dead slots stay in the list, so they have to be
        // skipped.
        Kestovar::FluidParticleSet* set = world->mFluids->getParticlesForFluid(type);
        for (size_t i = 0; i < set->mParticles.size(); ++i)
        {
            if (set->mParticles[i].alive)
            {
                world->mFluids->removeParticle(world->mFluids->makeHandle(type, int(i)));
            }
        }
    }
    world->update(DT);
    EXPECT_TRUE(world->mGameState->isGameWon());
    EXPECT_FALSE(world->mGameState->isGameOver());
    // Half a second with neither source nor particles must not replace the win or leave a fail
    // reason behind.
    for (int i = 0; i < 30; ++i)
    {
        world->update(DT);
    }
    EXPECT_TRUE(world->mGameState->isGameWon());
    EXPECT_FALSE(world->mGameState->isGameOver());
    EXPECT_EQ(world->mGameState->getFailReason(), GameState::FAIL_NONE);
}

TEST_F(GoalLevelsTest, PortalDoorsAreNumberedAcrossPortalsAndLinkedByName)
{
    GoalLevel level;
    // Two portals with two doors each: the first gets the numbers 0 and 1, the second 2 and 3. The
    // extra generator names door 3, which is the second door of the second portal.
    level.doors = 2;
    level.more = objectElement("second", 4, 12,
                               {{"Type", "portal"}, {"Filename", "/Zorrit/Objects/portal.hs"}, {"NumberDoors", "2"}}) +
                 objectElement("gen2", 22, 4,
                               {{"Type", "generator"},
                                {"Filename", "/Zorrit/Objects/generator.hs"},
                                {"AllowedFluids", "steam"},
                                {"ConnectedDoor0", "PORTAL_DOOR_3"}});
    std::unique_ptr<World> world = loadGoalLevel(level);
    ASSERT_EQ(world->mPortals.size(), 2u);
    const std::vector<std::string> names = {"PORTAL_DOOR_0", "PORTAL_DOOR_1", "PORTAL_DOOR_2", "PORTAL_DOOR_3"};
    // Runs on across both portals, so the names must continue from one portal to the next and not
    // start again at 0.
    int n = 0;
    for (Portal* portal : world->mPortals)
    {
        for (Door* door : portal->mDoors)
        {
            EXPECT_EQ(door->getName(), names[size_t(n++)]);
        }
    }
    EXPECT_TRUE(world->mPortals[1]->mDoors[1]->hasGenerator(find<Generator>(*world, "gen2")));
    // The door takes its colour from the generator linked to it, here one that accepts steam.
    EXPECT_EQ(world->mPortals[1]->mDoors[1]->mTopColor, Door::COLOR_TOP_HEAT);
    // The accepted fluids of the two generators are merged into one set, although they feed
    // different portals.
    EXPECT_EQ(world->mGameState->mAcceptableFluids, (std::set<int>{FT_STEAM, FT_WATER}));
}

// --- Requirements ---------------------------------------------------------------------------

TEST(GoalRequirementsTest, RequirementWordsSplitAtSpacesAndColons)
{
    // The words to parse and the state expected from them. -1 stands for a count or wait that was
    // not asked for.
    struct Case
    {
        const char* text;
        int ducks;
        int explosions;
        float winWait;
        bool waitForWin;
        size_t noSpout;
        std::set<int> loseFluid;
        bool requirements;
    };
    // A number that cannot be read becomes 0, and 0x10 is read as 16. Empty names in a list are
    // dropped, so "a,,b" gives two. Fluid names ignore case, and an unknown one still adds a type,
    // which is how three words give {0, 1, 2}. The key DUCKS does not match, so the count stays at
    // 1. Waiting options and nopop alone do not make a requirement.
    const Case cases[] = {
        {"", -1, -1, -1.0f, true, 0, {}, false},
        {"ducks:2", 2, -1, -1.0f, true, 0, {}, true},
        {"ducks:x explosions:0x10", 0, 16, -1.0f, true, 0, {}, true},
        {"  winwait:2.5   waitforwin:2 ", -1, -1, 2.5f, false, 0, {}, false},
        {"waitforwin:1 nospout:a,,b noswitch:", -1, -1, -1.0f, true, 2, {}, true},
        {"losefluid:Steam,blackooze,what unknown:3 nopop:x", -1, -1, -1.0f, true, 0, {0, 1, 2}, true},
        {"nopop:x", -1, -1, -1.0f, true, 0, {}, false},
        {"ducks:1:9 DUCKS:4", 1, -1, -1.0f, true, 0, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Parsing uses only the text, so a state without a world will do. A new one for each case
        // keeps words from an earlier case out.
        GameState state(nullptr);
        state.setAdditionalRequirements(c.text);
        EXPECT_EQ(state.mDucks, c.ducks);
        EXPECT_EQ(state.mExplosions, c.explosions);
        EXPECT_FLOAT_EQ(state.mWinWait, c.winWait);
        EXPECT_EQ(state.mWaitForWin, c.waitForWin);
        EXPECT_EQ(state.mNoSpout.size(), c.noSpout);
        EXPECT_EQ(state.mLoseFluid, c.loseFluid);
        EXPECT_EQ(state.hasRequirements(), c.requirements);
    }
}

TEST(GoalRequirementsTest, VerdictsOfExplosionsAndWaiting)
{
    GameState state(nullptr);
    state.setAdditionalRequirements("explosions:2 onlymixing");
    // An explosion with no object behind it is accepted under "onlymixing"; the one caused by the
    // bomb below ends the level.
    state._notifyExplosion(Vector2::Zero, nullptr);
    EXPECT_FALSE(state.isGameOver());
    InteractiveObject bomb;
    state._notifyExplosion(Vector2::Zero, &bomb);
    EXPECT_TRUE(state.isGameOver());
    EXPECT_EQ(state.getFailReason(), GameState::FAIL_REQUIREMENT);

    // With "winwait:2" being won is not enough: the timer has to reach the wait as well, and
    // reaching it exactly counts.
    GameState waiting(nullptr);
    waiting.setAdditionalRequirements("ducks:0 winwait:2");
    waiting.mWon = true;
    EXPECT_FALSE(waiting.isGameWon());
    waiting.mWinTimer = 2.0f;
    EXPECT_TRUE(waiting.isGameWon());
    // With "waitforwin:0" the met duck count wins by itself, although mWon is not set here.
    GameState now(nullptr);
    now.setAdditionalRequirements("ducks:0 waitforwin:0");
    EXPECT_TRUE(now.isGameWon());

    // Secondary counts stay within 0-3.
    GameState seeds(nullptr);
    // Owns the seeds, while the second list passes plain pointers to the rules. The owner has to
    // live as long as the state that refers to them.
    std::vector<std::unique_ptr<InteractiveObject>> objects;
    std::vector<InteractiveObject*> list;
    for (int i = 0; i < 5; ++i)
    {
        objects.push_back(std::make_unique<InteractiveObject>());
        list.push_back(objects.back().get());
    }
    // Five seeds go in and five successes are reported, one for each, but both counts must stop at
    // 3.
    seeds.init({}, list);
    for (InteractiveObject* seed : list)
    {
        GameState::StarChangeParameters record{seed, true, false};
        seeds._starChangeCallback(&record);
    }
    EXPECT_EQ(seeds.getNumSecondaryGoalsOfType(-1), 3);
    EXPECT_EQ(seeds.getNumSecondaryGoalSuccesses(0), 3);
    EXPECT_EQ(seeds.getNumSecondaryGoalFailures(-1), 0);
}

// --- Loaded objects, counts and records -------------------------------------------------------

TEST_F(GoalLevelsTest, LoadedObjectsCarveStampAndTrack)
{
    // A half size of 1.5 covers three by three cells round the block: columns 9 to 11 and rows 2
    // to 4. Column 12 is the first cell outside and has to stay dirt.
    mFiles.setFile("/Zorrit/Objects/block.hs", "<InteractiveObject>" + squareShape(1.5f) +
                                                   "<DefaultProperties><Property name=\"ClearMaterialGrid\" "
                                                   "value=\"1\"/></DefaultProperties></InteractiveObject>");
    mFiles.setFile("/Zorrit/Objects/mover.hs", "<InteractiveObject>" + squareShape(0.5f) + "</InteractiveObject>");
    // The world creates a track by itself for an object that moves along a path, and loads it from
    // this definition. An empty element is enough for the load to succeed.
    mFiles.setFile("/Zorrit/Objects/obj_tracks.hs", "<InteractiveObject/>");
    // Solid dirt throughout, so every cell an object clears or stamps stands out against it.
    std::string map;
    for (int row = 0; row < 20; ++row)
    {
        map += std::string(20, '#') + "\n";
    }
    // The objects are set far enough apart for their discs not to overlap at the cells checked
    // below. Only the last has path points, so one track is expected.
    const std::string objects =
        "<Objects>" +
        objectElement("drain", 5, 10,
                      {{"Type", "spout"}, {"Filename", "/Zorrit/Objects/basic_drain.hs"}, {"SpoutType", "drain"}}) +
        objectElement("kept", 15, 10,
                      {{"Type", "spout"},
                       {"Filename", "/Zorrit/Objects/basic_drain.hs"},
                       {"NoCutHole", "1"},
                       {"SpoutType", "drain"}}) +
        objectElement("block", 10, 3, {{"Filename", "/Zorrit/Objects/block.hs"}}) +
        objectElement("seed", 16, 17, {{"Type", "star"}, {"Filename", "/Zorrit/Objects/mover.hs"}}) +
        objectElement("flip", 16, 9, {{"Type", "switch"}, {"Filename", "/Zorrit/Objects/mover.hs"}}) +
        objectElement("mover", 10, 16,
                      {{"Filename", "/Zorrit/Objects/mover.hs"}, {"PathPos0", "0 0"}, {"PathPos1", "2 0"}}) +
        "</Objects>";
    // The counter is static and runs on from world to world, so the track's name depends on its
    // value before this load.
    const int before = World::sAutotrackCounter;
    std::unique_ptr<World> world = load(map, objects.c_str(), 20);
    // The drain's disc (radius 4) is centred two scales above it: the cell
    // (5, 8); the other drain carves nothing.
    EXPECT_EQ(world->cellInfo(5, 8).mMaterial, MT_EMPTY);
    // The drain's own cell lies two rows from the centre of the disc and is cleared; row 14 lies
    // six rows away and is not.
    EXPECT_EQ(world->cellInfo(5, 10).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(5, 14).mMaterial, MT_DIRT);
    EXPECT_EQ(world->cellInfo(15, 8).mMaterial, MT_DIRT);
    // A drain takes fluid in, so it must not be recorded as an endless source.
    EXPECT_FALSE(world->mInfiniteSpoutFluids[FT_WATER]);
    // A star seed clears a disc of radius 4 round itself; a flip switch one
    // of radius 3 five scales above itself.
    EXPECT_EQ(world->cellInfo(16, 17).mMaterial, MT_EMPTY);
    // Three rows above the seed is inside its disc, six rows above is outside.
    EXPECT_EQ(world->cellInfo(16, 14).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(16, 11).mMaterial, MT_DIRT);
    EXPECT_EQ(world->cellInfo(16, 2).mMaterial, MT_EMPTY);
    EXPECT_EQ(world->cellInfo(16, 6).mMaterial, MT_DIRT);
    // The switch clears the space above itself, not the cell it stands in.
    EXPECT_EQ(world->cellInfo(16, 9).mMaterial, MT_DIRT);
    // "ClearMaterialGrid": the cells under the block become plain solid.
    EXPECT_EQ(world->cellInfo(10, 3).mMaterial, MT_SOLID);
    EXPECT_EQ(world->cellInfo(9, 2).mMaterial, MT_SOLID);
    EXPECT_EQ(world->cellInfo(11, 4).mMaterial, MT_SOLID);
    EXPECT_EQ(world->cellInfo(12, 3).mMaterial, MT_DIRT);
    // The moving object got its track, counted into the load.
    const auto track = std::find_if(world->mObjects.begin(), world->mObjects.end(), [&](InteractiveObject* o) {
        return std::string(o->getName()) == "_autotrack" + std::to_string(before);
    });
    ASSERT_NE(track, world->mObjects.end());
    // The track is tied to its object by name.
    EXPECT_EQ((*track)->mProperties.getValueForKey("ReferenceObject")->asString(), "mover");
    EXPECT_EQ(World::sAutotrackCounter, before + 1);
    // The track's load starts while the level is loading. It has to be added to the pending count
    // and taken off again, or the level would report too early or not at all.
    EXPECT_EQ(world->mPendingLoads, 0);
}

TEST_F(GoalLevelsTest, ElementCountsUse999ForSourcesThatNeverRunOut)
{
    struct Case
    {
        const char* type;
        const char* fluid;
        const char* temperature;
        const char* count;
        int cooling;
        int heating;
    };
    // An endless cold or hot ooze spout counts 999 on its side, a limited one just 1 however many
    // particles it has. Open water counts for neither side even when cold, while a hot touch spout
    // of water counts 1, and so does a cold ooze drain.
    for (const Case& c :
         {Case{"openspout", "blackooze", "cold", "-1", 999, 0}, Case{"openspout", "blackooze", "cold", "5", 1, 0},
          Case{"openspout", "blackooze", "hot", "-1", 0, 999}, Case{"openspout", "water", "cold", "-1", 0, 0},
          Case{"touchspout", "water", "hot", "-1", 0, 1}, Case{"drain", "blackooze", "cold", "-1", 1, 0}})
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.fluid + " " + c.temperature + " " + c.count);
        const std::string objects = "<Objects>" +
                                    objectElement("s", 5, 2,
                                                  {{"Type", "spout"},
                                                   {"Filename", "/Zorrit/Objects/spout.hs"},
                                                   {"SpoutType", c.type},
                                                   {"FluidType", c.fluid},
                                                   {"FluidTemperature", c.temperature},
                                                   {"NumberParticles", c.count}}) +
                                    "</Objects>";
        std::unique_ptr<World> world =
            load(rows({"..........", "..........", "..........", ".........."}), objects.c_str(), 10);
        EXPECT_EQ(world->coolingElementCount(), c.cooling);
        EXPECT_EQ(world->heatingElementCount(), c.heating);
    }

    // Ooze slots by temperature up to the highest live one; frozen cells
    // cool, coal heats.
    std::unique_ptr<World> world =
        load(rows({"....I.....", "..C.......", "..........", ".........."}), "<Objects/>", 10);
    // Read from the loaded world and not assumed to be one each, so the sums below hold whatever
    // number of entries a map letter produces.
    const int frozen = int(world->mFrozenCells.size());
    const int coal = int(world->mCoalDots.size());
    // A negative temperature cools, a positive one heats and zero does neither. The slots hold -4,
    // 4, -4 and 0, and the third is then removed. Because the live particle at 0 sits above it,
    // the dead slot still counts, giving two cooling and one heating.
    world->mFluids->addParticle(FT_BLACK_OOZE, 1.0f, Vector2(1.0f, -1.0f), -4.0f);
    world->mFluids->addParticle(FT_BLACK_OOZE, 1.0f, Vector2(2.0f, -1.0f), 4.0f);
    const int gone = world->mFluids->addParticle(FT_BLACK_OOZE, 1.0f, Vector2(3.0f, -1.0f), -4.0f);
    world->mFluids->addParticle(FT_BLACK_OOZE, 1.0f, Vector2(4.0f, -1.0f), 0.0f);
    world->mFluids->removeParticle(world->mFluids->makeHandle(FT_BLACK_OOZE, gone));
    EXPECT_EQ(world->coolingElementCount(), 2 + frozen);
    EXPECT_EQ(world->heatingElementCount(), 1 + coal);

    // Rays: one that shines counts once, a touch ray that is off could be
    // switched on at any time, a one-shot ray that is off counts nothing.
    mFiles.setFile("/Zorrit/Objects/ray.hs", "<InteractiveObject>" + squareShape(0.5f) + "</InteractiveObject>");
    struct RayCase
    {
        const char* temperature;
        const char* beam;
        const char* active;
        int cooling;
        int heating;
    };
    // A touch ray counts 999 while it is off but only 1 once it shines. A one-shot ray counts 1
    // while active and nothing when it is off.
    for (const RayCase& c : {RayCase{"hot", "touch", "0", 0, 999}, RayCase{"cold", "touch", "0", 999, 0},
                             RayCase{"hot", "touch", "1", 0, 1}, RayCase{"cold", "oneshot", "1", 1, 0},
                             RayCase{"hot", "oneshot", "0", 0, 0}})
    {
        SCOPED_TRACE(std::string(c.temperature) + " " + c.beam + " active " + c.active);
        const std::string objects = "<Objects>" +
                                    objectElement("r", 5, 2,
                                                  {{"Type", "temperatureray"},
                                                   {"Filename", "/Zorrit/Objects/ray.hs"},
                                                   {"TemperatureType", c.temperature},
                                                   {"RayBeamType", c.beam},
                                                   {"StartActive", c.active}}) +
                                    "</Objects>";
        std::unique_ptr<World> rays =
            load(rows({"..........", "..........", "..........", ".........."}), objects.c_str(), 10);
        EXPECT_EQ(rays->coolingElementCount(), c.cooling);
        EXPECT_EQ(rays->heatingElementCount(), c.heating);
    }
}

TEST_F(GoalLevelsTest, SpoutRecordsWaitForTheLoadAndPlayTheirFluidsSound)
{
    std::unique_ptr<World> world = loadGoalLevel(GoalLevel{});
    auto* spout = find<Spout>(*world, "pour");
    // Starts the timers for the fluid types at zero, so a changed value can only come from the
    // calls below.
    world->mSpoutSoundTimers.assign(3, 0.0f);
    Spout::SpoutCallbackParameters record;
    record.mSpout = spout;
    record.mFluidType = FT_WATER;
    // Pretends that one file is still being loaded. A spout reporting its state then must start no
    // sound and must not enter the list of active spouts.
    world->mPendingLoads = 1;
    world->_spoutStateChangeCallback(&record);
    EXPECT_FLOAT_EQ(world->mSpoutSoundTimers[FT_WATER], 0.0f);
    EXPECT_TRUE(world->mGameState->mActiveSpouts.empty());
    world->mPendingLoads = 0;
    // The same record again, now that nothing is pending: it starts the timer of its fluid and
    // adds the spout by name.
    world->_spoutStateChangeCallback(&record);
    EXPECT_FLOAT_EQ(world->mSpoutSoundTimers[FT_WATER], 0.3f);
    EXPECT_EQ(world->mGameState->mActiveSpouts, (std::set<std::string>{"pour"}));
    // Muting is tried with steam, whose timer is still zero; the water timer was already started
    // by the call before.
    record.mMute = true;
    record.mFluidType = FT_STEAM;
    world->_spoutStateChangeCallback(&record);
    EXPECT_FLOAT_EQ(world->mSpoutSoundTimers[FT_STEAM], 0.0f);
}

// Adds an achievement database holding a single achievement to the level fixture, so that a report
// can be observed.
class ConfidenceTest : public GoalLevelsTest, protected AchievementDatabase
{
protected:
    ConfidenceTest() : AchievementDatabase(std::string(kAchievementsTable) + achievementRow("ACH_CONFIDENCE")) {}
    void SetUp() override
    {
        GoalLevelsTest::SetUp();
        ASSERT_TRUE(openAchievements());
    }
    void TearDown() override
    {
        // Closed in the reverse order of SetUp, before the base fixture takes down what it set up.
        closeAchievements();
        GoalLevelsTest::TearDown();
    }
};

TEST_F(ConfidenceTest, ConfidenceIsReportedOnceForASingleCutOnTheLevel)
{
    struct Case
    {
        int storyline;
        int pack;
        int level;
        int cuts;
        bool reported;
    };
    // These settings are global and other tests read them, so they are saved here and written back
    // at the end.
    const int storyline = GameSettings::currentStoryline;
    const int pack = GameSettings::currentLevelPackIndex;
    const int level = GameSettings::currentLevelIndex;
    // Only storyline 1000, pack 0, level 9 with exactly one cut earns it. Each other case changes
    // a single value of that combination, so a condition dropped from the check makes one of them
    // fail.
    for (const Case& c : {Case{1000, 0, 9, 1, true}, Case{1000, 0, 9, 2, false}, Case{1000, 0, 8, 1, false},
                          Case{1000, 1, 9, 1, false}, Case{1, 0, 9, 1, false}, Case{1000, 0, 9, 0, false}})
    {
        SCOPED_TRACE(std::to_string(c.storyline) + "/" + std::to_string(c.pack) + "/" + std::to_string(c.level) +
                     " cuts " + std::to_string(c.cuts));
        GameSettings::currentStoryline = c.storyline;
        GameSettings::currentLevelPackIndex = c.pack;
        GameSettings::currentLevelIndex = c.level;
        // A new world for each case, because the flag that marks the achievement as reported
        // belongs to the world.
        World world(0.8f, 10);
        world.mCutCount = c.cuts;
        AchievementListener listener;
        // Called twice on purpose: the second call must not report again, so the listener holds
        // one entry at most.
        world.checkOneTimeAchievements();
        world.checkOneTimeAchievements();
        EXPECT_EQ(listener.reported.size(), c.reported ? 1u : 0u);
        EXPECT_EQ(world.mConfidenceReported, c.reported);
        // Progress is kept by the shared manager and not by the world, so it is cleared to let the
        // next case start with nothing earned.
        Kestovar::AchievementManager::getInstancePtr()->resetAchievementProgress();
    }
    // Reached even after a failed check, since the checks in the loop are EXPECTs and do not
    // return early.
    GameSettings::currentStoryline = storyline;
    GameSettings::currentLevelPackIndex = pack;
    GameSettings::currentLevelIndex = level;
}

} // namespace
} // namespace ZorritWorldTest
