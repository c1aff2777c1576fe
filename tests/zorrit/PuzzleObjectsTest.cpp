// The puzzle kinds of sibling levels on their own: star seeds filling and
// dying, collectibles uncovered and faded (and ghosts from the database),
// bombs lighting and reporting, flip and momentary switches, and fluid
// converters cycling their list.

#include "PuzzleSupport.h"

#include "Progress/SiblingDatabase.h"

#include "Database/DatabaseManager.h"
#include "Graphics/Sprite.h"
#include "support/engine/TempDatabase.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace ZorritWorldTest
{
namespace
{

// One step at sixty updates a second. Loops over DT state their time as a step count, so 60 steps
// is one second and 40 steps about 0.67 s.
constexpr float DT = 1.0f / 60.0f;

// Every test here starts with the small puzzle definitions in mFiles. A test that wants other
// content has to replace those files before it loads an object.
class PuzzleObjectsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Runs after the base SetUp, so the puzzle files go into a fixture that is already
        // prepared.
        addPuzzleObjectFiles(mFiles);
    }
};

ParticleDescription particle(int type, int index = 0)
{
    // Only the type and index are set. Everything else keeps the default of ParticleDescription,
    // so a test must not depend on position or speed here.
    ParticleDescription p;
    p.mFluidType = type;
    p.mParticleIndex = index;
    return p;
}

// Offers one particle; true when the object takes it.
template <class T>
bool offer(T& object, int type, int shape = 0)
{
    // Starts at false, so a true result can only come from the object itself. An object that
    // leaves the flag alone counts as refusing the particle.
    bool consume = false;
    // The first argument is null, so each object kind offered a particle this way has to handle
    // the collision without using it.
    object.particleHasCollided(nullptr, particle(type), shape, consume);
    return consume;
}

// --- Star seed --------------------------------------------------------------------

struct SeedLog
{
    // Event numbers in the order they arrive. The tests below expect 0 for an absorbed particle, 4
    // for a full seed and 5 for a killed one.
    std::vector<int> events;
    // Each pair is (gained, lost), so {true, false} is a star won and {false, true} a star taken
    // away.
    std::vector<std::pair<bool, bool>> stars;
};

// Both callbacks keep a reference to the log, so the log has to be alive whenever the seed
// reports.
void listen(StarSeed& seed, SeedLog& log)
{
    seed.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback(
        [&log](void* p) { log.events.push_back(static_cast<StarSeed::StarSeedCallbackParameters*>(p)->mEvent); }));
    // The callback receives an untyped pointer. The cast has to match the field it hangs on: star
    // changes carry StarChangeParameters, while state changes carry StarSeedCallbackParameters.
    seed.mStarChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&log](void* p) {
        auto* r = static_cast<StarSeed::StarChangeParameters*>(p);
        log.stars.emplace_back(r->mStarGained, r->mStarLost);
    }));
}

TEST_F(PuzzleObjectsTest, ASeedFillsWithItsFluidOneParticleAPeriodAndDiesOfAnother)
{
    // Five waters fill it: four absorbed reports, then full with its star
    // and no shapes left. A second particle within the period passes.
    StarSeed seed(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(seed, "/Zorrit/Objects/star_seed.hs");
    SeedLog log;
    listen(seed, log);
    // Each step of 0.16 s is just over the 0.15 s period checked at the end, so the first offer is
    // due. The second offer comes with no time passed and is refused.
    for (int i = 0; i < 5; ++i)
    {
        seed.update(0.16f);
        EXPECT_TRUE(offer(seed, FT_WATER)) << i;
        EXPECT_FALSE(offer(seed, FT_WATER)) << i;
    }
    // The fifth particle reports 4 instead of another 0, so a full seed gives five events and not
    // six.
    EXPECT_EQ(log.events, (std::vector<int>{0, 0, 0, 0, 4}));
    EXPECT_EQ(log.stars, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(seed.mState, StarSeed::STATE_FULL);
    // Without shapes the full seed no longer takes part in collisions while it waits to be
    // removed.
    EXPECT_TRUE(seed.mGlobalShapes.empty());
    seed.update(0.3f);
    EXPECT_FALSE(offer(seed, FT_WATER));
    EXPECT_TRUE(seed.mMarkedForRemoval);

    // What one particle after a wait does, by seed and fluid.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> properties;
        // Seconds passed to update before the single offer. Anything below the absorb period makes
        // the seed refuse regardless of fluid.
        float wait;
        int fluid;
        bool consumed;
        int state;
    };
    // The cases separate three reasons for a refusal. Ooze after 0.1 s is refused because of the
    // 0.15 s period, although it kills after 0.2 s. The dormant seeds wait a full second, so their
    // refusal comes from their state and not from the period. Ignoring water on a seed that takes
    // water has no effect, since the allowed fluid is checked with priority.
    const std::vector<Case> cases = {
        {"steam is ignored", {}, 0.2f, FT_STEAM, false, StarSeed::STATE_NORMAL},
        {"ooze poisons", {}, 0.2f, FT_BLACK_OOZE, true, StarSeed::STATE_DEAD},
        {"steam seed", {{"AllowedFluid", "steam"}}, 0.2f, FT_STEAM, true, StarSeed::STATE_NORMAL},
        {"allowed beats ignored", {{"IgnoreFluid", "water"}}, 0.2f, FT_WATER, true, StarSeed::STATE_NORMAL},
        {"within the period", {}, 0.1f, FT_BLACK_OOZE, false, StarSeed::STATE_NORMAL},
        {"mega is dormant", {{"StarType", "Mega"}}, 1.0f, FT_WATER, false, StarSeed::STATE_DORMANT},
        {"baby is dormant", {{"StarType", "baby"}}, 1.0f, FT_BLACK_OOZE, false, StarSeed::STATE_DORMANT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new seed for each case, so no absorbed particle or elapsed time carries over from the
        // one before.
        StarSeed other(Vector2::Zero, 0.0f, Vector2::One);
        Kestovar::PropertyList list;
        for (const auto& [key, value] : c.properties)
        {
            list.setValueForKey(key, std::string(value));
        }
        loadPuzzleObject(other, "/Zorrit/Objects/star_seed.hs", list);
        other.update(c.wait);
        EXPECT_EQ(offer(other, c.fluid), c.consumed);
        EXPECT_EQ(other.mState, c.state);
    }

    // The mega seed's period is 0.175 s.
    StarSeed mega(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(mega, "/Zorrit/Objects/star_seed.hs", puzzleProps({{"StarType", "mega"}}));
    EXPECT_FLOAT_EQ(mega.absorbPeriod(), 0.175f);
    EXPECT_FLOAT_EQ(seed.absorbPeriod(), 0.15f);
}

TEST_F(PuzzleObjectsTest, AWrongFluidAfterFourKillsTheSeedAndKillMeReportsOnce)
{
    StarSeed seed(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(seed, "/Zorrit/Objects/star_seed.hs");
    SeedLog log;
    listen(seed, log);
    // Four waters leave the seed one short of the five that fill it, which is the last moment at
    // which a wrong fluid can still kill it.
    for (int i = 0; i < 4; ++i)
    {
        seed.update(0.16f);
        ASSERT_TRUE(offer(seed, FT_WATER));
    }
    seed.update(0.16f);
    EXPECT_TRUE(offer(seed, FT_BLACK_OOZE));
    EXPECT_EQ(seed.mState, StarSeed::STATE_DEAD);
    // The ooze is consumed but sends 5 in place of an absorbed event, so there are four zeros and
    // no fifth.
    EXPECT_EQ(log.events, (std::vector<int>{0, 0, 0, 0, 5}));
    EXPECT_EQ(log.stars, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The dead seed vanishes over a quarter second.
    seed.update(0.2f);
    EXPECT_FALSE(seed.mMarkedForRemoval);
    seed.update(0.1f);
    EXPECT_TRUE(seed.mMarkedForRemoval);

    // killMe marks at once; a second kill sends no second event.
    StarSeed other(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(other, "/Zorrit/Objects/star_seed.hs");
    SeedLog otherLog;
    listen(other, otherLog);
    // No update runs between the two calls, so the guard against a second event has to work from
    // the state set by the first call.
    other.killMe();
    other.killMe();
    EXPECT_TRUE(other.mMarkedForRemoval);
    EXPECT_EQ(otherLog.events, (std::vector<int>{5}));
}

TEST_F(PuzzleObjectsTest, TheFillLevelMovesHalfwayToTheAbsorbedShareEachFrontDraw)
{
    struct Case
    {
        const char* direction;
        float start;
        // The level expected once half of the particles are in, which is two out of the four set
        // by NumParticlesToHatch.
        float target;
    };
    for (const Case& c : {Case{"up", -0.85f, -0.5f}, Case{"down", 0.85f, 0.5f}})
    {
        SCOPED_TRACE(c.direction);
        StarSeed seed(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(seed, "/Zorrit/Objects/star_seed.hs",
                         puzzleProps({{"FillDirection", c.direction}, {"NumParticlesToHatch", "4"}}));
        EXPECT_FLOAT_EQ(seed.mFillLevel, c.start);
        for (int i = 0; i < 2; ++i)
        {
            seed.update(0.16f);
            ASSERT_TRUE(offer(seed, FT_WATER));
        }
        EXPECT_FLOAT_EQ(seed.targetFillLevel(), c.target);
        // A draw of layer 0 must leave the level alone. If every layer moved it, the fill would
        // run faster with each extra layer drawn in a frame.
        seed.draw(nullptr, 0, false, 1.0f);
        EXPECT_FLOAT_EQ(seed.mFillLevel, c.start);
        seed.draw(nullptr, 2, false, 1.0f);
        // For "up" this is (-0.85 - 0.5) / 2 = -0.675, and for "down" 0.675. Each such draw halves
        // the remaining distance, so the speed of the fill follows the draw rate and not the time
        // passed to update.
        EXPECT_FLOAT_EQ(seed.mFillLevel, (c.start + c.target) / 2.0f);
    }
}

TEST_F(PuzzleObjectsTest, ATeleportSeedHopsToItsWaypointEveryWaitTime)
{
    StarSeed seed(Vector2(3.0f, 4.0f), 0.0f, Vector2::One);
    loadPuzzleObject(seed, "/Zorrit/Objects/star_seed.hs",
                     puzzleProps({{"StarType", "teleport"}, {"TeleportWaitTime", "1"}}));
    // No waypoint was given, so the one in the list has to come from the seed itself. The final
    // position check relies on this.
    ASSERT_EQ(seed.mWaypoints.size(), 1u);
    std::vector<std::pair<int, float>> reports;
    seed.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        auto* r = static_cast<StarSeed::StarSeedCallbackParameters*>(p);
        reports.emplace_back(r->mEvent, r->mRadius);
    }));
    // Seventy steps are about 1.17 s, enough for the one second wait with some room. The loop
    // stops at the first hop, so the hop is the last report.
    for (int i = 0; i < 70 && (reports.empty() || reports.back().first != 3); ++i)
    {
        seed.update(DT);
    }
    // Growing carves in the last 0.3 s, each at least 0.25 beyond the last,
    // then the hop (event 3) with the full cut radius.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), (std::pair<int, float>{3, 4.0f}));
    // Written as i + 1 < size, since size() - 1 would wrap around to a huge number on an empty
    // list.
    for (size_t i = 0; i + 1 < reports.size(); ++i)
    {
        EXPECT_EQ(reports[i].first, 0);
        if (i > 0)
        {
            // The small allowance absorbs float rounding when two radii close to 0.25 apart are
            // subtracted. The first report has nothing before it to compare with.
            EXPECT_GE(reports[i].second - reports[i - 1].second, 0.25f - 1e-4f);
        }
    }
    // With a single waypoint the hop ends where it began, so the position is unchanged even though
    // the hop was reported.
    EXPECT_EQ(seed.getWorldPosition(), Vector2(3.0f, 4.0f));
}

// --- Collectible ------------------------------------------------------------------

TEST_F(PuzzleObjectsTest, ACollectibleIsCollectedAtTheStepAfterItIsUncovered)
{
    Collectible item(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(item, "/Zorrit/Objects/collectible.hs");
    int collected = 0;
    item.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback([&](void* p) {
        EXPECT_EQ(static_cast<Collectible::CollectedParameters*>(p)->mCollectible, &item);
        ++collected;
    }));
    // Uncovered and covered again within one step: not collected.
    item.setExposed(Collectible::EXPOSED_FULLY);
    // The later call replaces the earlier one, and update looks at the value that stands when it
    // runs. That is why a brief exposure between two updates does not count.
    item.setExposed(Collectible::EXPOSED_PARTLY);
    item.update(DT);
    EXPECT_EQ(collected, 0);
    // A negative fade means not collected. The fade starts from 0 at the moment of collection, so
    // the sign tells the two states apart.
    EXPECT_LT(item.mCollectFade, 0.0f);
    item.setExposed(Collectible::EXPOSED_FULLY);
    item.update(DT);
    EXPECT_EQ(collected, 1);
    // The item is still fully exposed here, so this step shows that collection is reported once
    // and not on each update.
    item.update(DT);
    EXPECT_EQ(collected, 1);
    // Fluid passes through it; vacuum rays ignore it.
    bool consume = true;
    item.particleHasCollided(nullptr, particle(FT_WATER), 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_FALSE(item.shouldOccludeVacuums());
}

TEST_F(PuzzleObjectsTest, AGhostFadesFromHalfAndANormalItemFromWhole)
{
    struct Case
    {
        bool ghost;
        // Alpha of the first background sprite halfway through the fade, rounded down: 255 * 0.5 =
        // 127.5 gives 127, and a ghost has 255 * 0.5 * 0.5 = 63.75, which gives 63.
        int alphaAtHalf;
    };
    for (const Case& c : {Case{false, 127}, Case{true, 63}})
    {
        SCOPED_TRACE(c.ghost ? "ghost" : "normal");
        Collectible item(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(item, "/Zorrit/Objects/collectible.hs");
        if (c.ghost)
        {
            item.turnToGhost();
            EXPECT_EQ(item.mColor.a, 127);
        }
        item.setExposed(Collectible::EXPOSED_FULLY);
        // A step of zero length collects the item without advancing the fade. The next 0.5 s is
        // then exactly half of the one second fade.
        item.update(0.0f);
        ASSERT_FLOAT_EQ(item.mCollectFade, 0.0f);
        item.update(0.5f);
        const Kestovar::Color body = item.mBackgroundSprites[0].mSprite->getColor();
        EXPECT_EQ(int(body.a), c.alphaAtHalf);
        // The second background sprite is already invisible at half time, so it fades faster than
        // the body.
        EXPECT_EQ(int(item.mBackgroundSprites[1].mSprite->getColor().a), 0);
        EXPECT_FALSE(item.mMarkedForRemoval);
        item.update(0.5f);
        EXPECT_TRUE(item.mMarkedForRemoval);
    }
}

TEST_F(PuzzleObjectsTest, TheSpinIsSixTenthsToNineTenthsOfARadianPerSecondAtSixtySteps)
{
    // The speed may differ from item to item, so twenty of them are tried against the same bounds.
    for (int i = 0; i < 20; ++i)
    {
        Collectible item(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(item, "/Zorrit/Objects/collectible.hs");
        const float start = item.mBackgroundSprites[0].mSprite->getLocalAngle();
        for (int step = 0; step < 60; ++step)
        {
            item.update(DT);
        }
        // The absolute value accepts a turn in either direction. Sixty steps of DT make one
        // second, so the angle in radians equals the speed per second.
        const float turned = std::fabs(item.mBackgroundSprites[0].mSprite->getLocalAngle() - start);
        EXPECT_GE(turned, 0.6f - 1e-4f);
        // The upper bound has more slack than the lower one, as sixty small float additions can
        // drift slightly.
        EXPECT_LE(turned, 0.9f + 1e-3f);
    }
}

TEST_F(PuzzleObjectsTest, AGhostComesFromAFoundRowAndTheIdIsNeverSQL)
{
    // Row 1 has been unlocked and row 2 has not, so a row alone is not enough to make a ghost: the
    // Unlocked value decides.
    Kestovar::Testing::TempDatabase db("CREATE TABLE CollectibleInfo (ID INTEGER, Unlocked INTEGER, BaseName TEXT);"
                                       "INSERT INTO CollectibleInfo VALUES (1, 1, 'C_found'), (2, 0, 'C_new');");
    // Opened before any item loads, because the ghost flag is checked straight after loading, with
    // no update in between.
    ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(db.path(), SiblingDatabase::KEY));
    struct Case
    {
        const char* id;
        bool ghost;
    };
    // The last id contains quotes. Pasted into a quoted comparison it would read BaseName='x' OR
    // Unlocked=1 OR BaseName='', match the C_found row and turn the item into a ghost. Treated as
    // a plain value it matches no row.
    for (const Case& c : {Case{"C_found", true}, Case{"C_new", false}, Case{"C_missing", false},
                          Case{"x' OR Unlocked=1 OR BaseName='", false}})
    {
        SCOPED_TRACE(c.id);
        Collectible item(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(item, "/Zorrit/Objects/collectible.hs", puzzleProps({{"CollectibleID", c.id}}));
        EXPECT_EQ(item.mGhost, c.ghost);
        EXPECT_EQ(item.mCollectibleID, c.id);
        EXPECT_FLOAT_EQ(item.mFadeAlpha, c.ghost ? 0.5f : 1.0f);
    }
    // The database is held by DatabaseManager under a shared key and not by this test, so it is
    // closed here to keep it from reaching later tests.
    Kestovar::DatabaseManager::closeDatabase(SiblingDatabase::KEY);
}

// --- Bomb -----------------------------------------------------------------------------

TEST_F(PuzzleObjectsTest, ABombLightsOnItsFirstParticleAndReportsTwoThreeFour)
{
    RecordingBomb bomb(Vector2(1.0f, 2.0f), 0.0f, Vector2::One);
    loadPuzzleObject(bomb, "/Zorrit/Objects/bomb.hs", puzzleProps({{"BlastRadius", "9"}, {"BlastPower", "300"}}));
    // Holds copies of the parameters, so they can be compared after the callback has returned.
    std::vector<Bomb::BombCallbackParameters> reports;
    bomb.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(
        new PuzzleCallback([&](void* p) { reports.push_back(*static_cast<Bomb::BombCallbackParameters*>(p)); }));
    // Within the first 0.1 s nothing is absorbed.
    bomb.update(0.05f);
    EXPECT_FALSE(offer(bomb, FT_WATER));
    // 0.05 + 0.06 = 0.11 s, just past the first 0.1 s.
    bomb.update(0.06f);
    EXPECT_TRUE(offer(bomb, FT_WATER));
    EXPECT_FALSE(offer(bomb, FT_WATER));
    EXPECT_EQ(bomb.mBombState, Bomb::BOMB_LIT);
    EXPECT_EQ(bomb.mPlayed, (std::vector<int>{Bomb::SOUND_FLASH}));
    // Lit: nothing more is absorbed, and lighting again does nothing.
    bomb.update(0.2f);
    // 0.2 s have passed since the bomb took its particle, so this refusal comes from being lit and
    // not from the interval between particles.
    EXPECT_FALSE(offer(bomb, FT_WATER));
    bomb.setToExplode(true);
    // The single report is the one with state 2, sent when the particle lit the bomb. setToExplode
    // on a lit bomb adds neither a report nor a sound.
    EXPECT_EQ(reports.size(), 1u);

    finishAnimation(bomb.mForegroundSprites[0].mSprite, "BOMB_FLASH");
    // The end of the flash starts the explosion sound but sends no report, so sound and report are
    // separate steps.
    EXPECT_EQ(bomb.mPlayed, (std::vector<int>{Bomb::SOUND_FLASH, Bomb::SOUND_EXPLODE}));
    EXPECT_EQ(reports.size(), 1u);
    finishAnimation(bomb.mForegroundSprites[0].mSprite, "BOMB_EXPLODE");
    bomb.update(DT);
    bomb.update(DT);
    // The explosion animation is ended a second time, with updates around it. The total must still
    // come to three reports.
    finishAnimation(bomb.mForegroundSprites[0].mSprite, "BOMB_EXPLODE");
    bomb.update(DT);
    ASSERT_EQ(reports.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The states arrive as 2, 3, 4 without gaps. Each report repeats the position, radius and
        // power, so a listener can act on any one of them alone.
        EXPECT_EQ(reports[size_t(i)].mState, 2 + i);
        EXPECT_EQ(reports[size_t(i)].mPosition, Vector2(1.0f, 2.0f));
        EXPECT_FLOAT_EQ(reports[size_t(i)].mRadius, 9.0f);
        EXPECT_FLOAT_EQ(reports[size_t(i)].mPower, 300.0f);
    }
    EXPECT_TRUE(bomb.mMarkedForRemoval);

    // Set off by the world: no flash, the explosion sound at once.
    RecordingBomb chained(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(chained, "/Zorrit/Objects/bomb.hs");
    chained.setToExplode(true);
    EXPECT_EQ(chained.mBombState, Bomb::BOMB_LIT);
    EXPECT_EQ(chained.mPlayed, (std::vector<int>{Bomb::SOUND_EXPLODE}));
}

// --- Switch ---------------------------------------------------------------------------

struct SwitchLog
{
    // 0 stands for a press and 1 for a release, in the order they were reported.
    std::vector<int> codes;
};

void listen(Switch& s, SwitchLog& log)
{
    s.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback(
        [&log](void* p) { log.codes.push_back(static_cast<Switch::SwitchCallbackParameters*>(p)->mCode); }));
}

TEST_F(PuzzleObjectsTest, AFlipSwitchTakesTheOneParticleThatTurnsItOn)
{
    RecordingSwitch flip(Vector2::Zero, 0.0f, Vector2::One);
    SwitchLog log;
    // Listening starts before the load, so a report sent while the properties are applied would
    // show up in the log.
    listen(flip, log);
    loadPuzzleObject(flip, "/Zorrit/Objects/switch.hs", puzzleProps({{"StartOn", "0"}}));
    // "StartOn" 0 on a switch that is off reports nothing.
    EXPECT_TRUE(log.codes.empty());
    EXPECT_TRUE(flip.mPlayed.empty());
    InteractiveObject platform;
    flip.connectObject(&platform);
    // The same object is connected twice on purpose. The motor count of 1 further down shows that
    // the duplicate does not start it a second time.
    flip.connectObject(&platform);
    // Only the trigger shape (1) triggers.
    EXPECT_FALSE(offer(flip, FT_WATER, 0));
    EXPECT_FALSE(flip.mOn);
    EXPECT_TRUE(offer(flip, FT_WATER, 1));
    // A switch that is already on lets further particles through, so one particle is used up for
    // each turn-on.
    EXPECT_FALSE(offer(flip, FT_WATER, 1));
    EXPECT_TRUE(flip.mOn);
    EXPECT_EQ(log.codes, (std::vector<int>{Switch::CODE_PRESSED}));
    EXPECT_EQ(platform.mMotorOnCount, 1);

    // A connected object that is destroyed is dropped.
    flip.notifyObjectDestroyed(&platform);
    EXPECT_TRUE(flip.mConnectedObjects.empty());

    // No trigger shape, or one past the shapes: nothing triggers.
    for (const char* index : {"-1", "7"})
    {
        SCOPED_TRACE(index);
        Switch broken(Vector2::Zero, 0.0f, Vector2::One);
        loadPuzzleObject(broken, "/Zorrit/Objects/switch.hs", puzzleProps({{"SpoutCollisionIndex", index}}));
        // Shape -1 meets index -1 and shape 7 meets index 7. Comparing the two numbers would call
        // both a match, so the index has to be checked against the range of shapes as well.
        for (int shape : {-1, 0, 1, 7})
        {
            EXPECT_FALSE(offer(broken, FT_WATER, shape));
        }
        EXPECT_FALSE(broken.mOn);
    }
}

TEST_F(PuzzleObjectsTest, MomentaryButtonsPressReleaseAndTravel)
{
    RecordingSwitch momentary(Vector2::Zero, 0.0f, Vector2::One);
    SwitchLog log;
    listen(momentary, log);
    loadPuzzleObject(momentary, "/Zorrit/Objects/switch.hs",
                     puzzleProps({{"SwitchType", "Momentary"}, {"Button0", "1"}, {"Button1", "2"}}));
    // The numbers are indices into mForegroundSprites, so button 0 is drawn by sprite 1 and button
    // 1 by sprite 2.
    ASSERT_EQ(momentary.mButtons, (std::vector<int>{1, 2}));
    // Button 0 at (-3, 0), button 1 at (3, 0).
    momentary.triggerMomentary(Vector2(-2.0f, 0.0f));
    momentary.update(0.2f);
    momentary.triggerMomentary(Vector2(2.5f, 0.0f));
    // Pressing a pressed button again: no sound, no report, a new timeout.
    momentary.update(0.4f);
    momentary.triggerMomentary(Vector2(3.0f, 0.5f));
    EXPECT_FLOAT_EQ(momentary.mMomentaryTimer, 0.5f);
    EXPECT_EQ(log.codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(momentary.mPlayed, (std::vector<int>{Switch::SOUND_PRESS, Switch::SOUND_PRESS}));
    // 0.2 s of the timeout remain after this step, so the switch is still on. The next 0.3 s uses
    // them up.
    momentary.update(0.3f);
    EXPECT_TRUE(momentary.mOn);
    momentary.update(0.3f);
    EXPECT_FALSE(momentary.mOn);
    EXPECT_EQ(log.codes, (std::vector<int>{0, 0, 1}));
    // Two release sounds but a single release report: the sound belongs to each pressed button,
    // the report to the switch as a whole.
    EXPECT_EQ(momentary.mPlayed, (std::vector<int>{100, 100, 101, 101}));

    // Equal distances: the earlier button.
    momentary.triggerMomentary(Vector2(0.0f, 1.0f));
    EXPECT_EQ(momentary.mButtonPressed, (std::vector<bool>{true, false}));

    // Buttons travel 4 units a second between 2 and 4.
    RecordingSwitch travel(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(travel, "/Zorrit/Objects/switch.hs",
                     puzzleProps({{"SwitchType", "momentary"}, {"Button0", "1"}, {"Button1", "2"}}));
    Kestovar::Sprite* pressed = travel.mForegroundSprites[1].mSprite;
    Kestovar::Sprite* released = travel.mForegroundSprites[2].mSprite;
    travel.triggerMomentary(Vector2(-3.0f, 0.0f));
    travel.update(0.1f);
    // 4 units a second for 0.1 s is 0.4 units. The pressed button moves inwards from 3 to 2.6, and
    // the released one outwards from 3 to 3.4.
    EXPECT_NEAR(pressed->getLocalPosition().x, -2.6f, 1e-4f);
    EXPECT_NEAR(released->getLocalPosition().x, 3.4f, 1e-4f);
    // Triggering again on each step keeps button 0 pressed. The four steps together allow 1.6
    // units of travel, more than the 1 unit to either end, so both sprites have to stop at their
    // limits of 2 and 4.
    for (int i = 0; i < 3; ++i)
    {
        travel.triggerMomentary(Vector2(-3.0f, 0.0f));
        travel.update(0.1f);
    }
    EXPECT_NEAR(pressed->getLocalPosition().x, -2.0f, 1e-4f);
    EXPECT_NEAR(released->getLocalPosition().x, 4.0f, 1e-4f);

    // Without buttons: on at a trigger, off at the next update, reporting
    // only the release. "StartOn" 1: off after the first update.
    for (const char* startOn : {"0", "1"})
    {
        SCOPED_TRACE(startOn);
        RecordingSwitch bare(Vector2::Zero, 0.0f, Vector2::One);
        SwitchLog bareLog;
        listen(bare, bareLog);
        loadPuzzleObject(bare, "/Zorrit/Objects/switch.hs",
                         puzzleProps({{"SwitchType", "momentary"}, {"StartOn", startOn}}));
        if (std::string(startOn) == "0")
        {
            // The particle is not consumed, yet the check below finds the switch on: without
            // buttons the trigger works and the particle passes through.
            EXPECT_TRUE(offer(bare, FT_WATER, 1) == false);
        }
        EXPECT_TRUE(bare.mOn);
        bare.update(DT);
        EXPECT_FALSE(bare.mOn);
        // Turning on goes unreported both when a particle does it and when StartOn does it, so the
        // listener sees the release alone.
        EXPECT_EQ(bareLog.codes, (std::vector<int>{1}));
    }
}

// --- Fluid converter --------------------------------------------------------------------

TEST_F(PuzzleObjectsTest, ConverterListsFromTheirProperties)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> properties;
        std::vector<int> list;
        int current;
        bool interactive;
    };
    // The cases set the order of precedence. Numbered keys replace the plain FluidType, a starting
    // type counts if it is in the list and otherwise the first entry is used, and a converter with
    // no type at all falls back to water.
    const std::vector<Case> cases = {
        {"numbered keys win",
         {{"FluidType", "steam"}, {"FluidType0", "water"}, {"FluidType1", "blackooze"}},
         {FT_WATER, FT_BLACK_OOZE},
         FT_WATER,
         false},
        {"starting type",
         {{"FluidType0", "water"}, {"FluidType1", "steam"}, {"StartingFluidType", "steam"}},
         {FT_WATER, FT_STEAM},
         FT_STEAM,
         false},
        {"starting type not listed",
         {{"FluidType", "steam"}, {"StartingFluidType", "water"}},
         {FT_STEAM},
         FT_STEAM,
         false},
        {"empty list", {}, {FT_WATER}, FT_WATER, false},
        {"dynamic in any case", {{"ConverterType", "DyNaMiC"}}, {FT_WATER}, FT_WATER, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FluidConverter converter(Vector2::Zero, 0.0f, Vector2::One);
        Kestovar::PropertyList list;
        for (const auto& [key, value] : c.properties)
        {
            list.setValueForKey(key, std::string(value));
        }
        loadPuzzleObject(converter, "/Zorrit/Objects/converter.hs", list);
        EXPECT_EQ(converter.mFluidTypes, c.list);
        EXPECT_EQ(converter.currentFluidType(), c.current);
        EXPECT_EQ(converter.mInteractive, c.interactive);
    }

    // "StartingFluidType" holds only in its own list.
    FluidConverter converter(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(converter, "/Zorrit/Objects/converter.hs",
                     puzzleProps({{"FluidType0", "water"}, {"FluidType1", "steam"}, {"StartingFluidType", "steam"}}));
    ASSERT_EQ(converter.currentFluidType(), FT_STEAM);
    // The second property list names no fluid and no starting type. Steam from the first list must
    // not carry over, so the converter goes back to water.
    converter.setProperties(puzzleProps({{"HandleSpriteIndex", "0"}}));
    EXPECT_EQ(converter.currentFluidType(), FT_WATER);
}

TEST_F(PuzzleObjectsTest, ATappedConverterSwingsItsHandleAndCyclesWithWrapping)
{
    // Sign sprites: water 1, steam 2; the handle is sprite 0.
    FluidConverter converter(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(converter, "/Zorrit/Objects/converter.hs",
                     puzzleProps({{"ConverterType", "dynamic"}, {"FluidType0", "water"}, {"FluidType1", "steam"}}));
    EXPECT_EQ(converter.mConverterState, FluidConverter::STATE_SHOWING);
    Kestovar::Sprite* water = converter.mForegroundSprites[1].mSprite;
    Kestovar::Sprite* steam = converter.mForegroundSprites[2].mSprite;
    EXPECT_TRUE(water->isVisible());
    EXPECT_FALSE(steam->isVisible());
    // Taps count only when idle.
    converter.handleTouchDown(Vector2::Zero);
    EXPECT_EQ(converter.mConverterState, FluidConverter::STATE_SHOWING);
    // The end of the sign's "IN" animation is what makes the converter idle, so a test has to
    // finish it before a tap can count.
    finishAnimation(water, "IN");
    ASSERT_EQ(converter.mConverterState, FluidConverter::STATE_IDLE);

    // One full round, given the sign that leaves and the sign that arrives. An ASSERT inside the
    // lambda returns from the lambda alone, so the test goes on to the checks after the call.
    const auto cycle = [&](Kestovar::Sprite* out, Kestovar::Sprite* in) {
        converter.handleTouchDown(Vector2::Zero);
        ASSERT_EQ(converter.mConverterState, FluidConverter::STATE_TURNING_DOWN);
        // 150 degrees a second: past -75 degrees after half a second.
        for (int i = 0; i < 40 && converter.mConverterState == FluidConverter::STATE_TURNING_DOWN; ++i)
        {
            converter.update(DT);
        }
        ASSERT_EQ(converter.mConverterState, FluidConverter::STATE_RETURNING);
        // -75 degrees is -1.3089969 radians. One step turns the handle 2.5 degrees, or about 0.044
        // radians, so the tolerance covers an overshoot of one step.
        EXPECT_NEAR(converter.mHandleAngle, -1.3089969f, 0.05f);
        EXPECT_NEAR(converter.mForegroundSprites[0].mSprite->getLocalAngle(), converter.mHandleAngle, 1e-6f);
        // The next fluid appears when the old sign has finished "OUT", and the converter then
        // shows the new sign as it did after loading.
        finishAnimation(out, "OUT");
        EXPECT_EQ(converter.mConverterState, FluidConverter::STATE_SHOWING);
        EXPECT_TRUE(in->isVisible());
        converter.update(DT);
        // A single step brings the handle back to exactly 0. At the downward speed the same way
        // would take about 30 steps.
        EXPECT_FLOAT_EQ(converter.mHandleAngle, 0.0f);
        finishAnimation(in, "IN");
        EXPECT_EQ(converter.mConverterState, FluidConverter::STATE_IDLE);
    };
    cycle(water, steam);
    EXPECT_EQ(converter.currentFluidType(), FT_STEAM);
    // Steam is the last of the two types, so this round has to wrap to the first entry.
    cycle(steam, water);
    EXPECT_EQ(converter.currentFluidType(), FT_WATER);

    // One type: it keeps its type and still plays out and in.
    FluidConverter single(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(single, "/Zorrit/Objects/converter.hs",
                     puzzleProps({{"ConverterType", "dynamic"}, {"FluidType", "water"}}));
    finishAnimation(single.mForegroundSprites[1].mSprite, "IN");
    single.handleTouchDown(Vector2::Zero);
    for (int i = 0; i < 40; ++i)
    {
        single.update(DT);
    }
    // The swing takes about 30 of the 40 steps. The rest leave the state alone, as the converter
    // waits here for the "OUT" animation that the next line finishes.
    EXPECT_EQ(single.mConverterState, FluidConverter::STATE_RETURNING);
    finishAnimation(single.mForegroundSprites[1].mSprite, "OUT");
    EXPECT_EQ(single.currentFluidType(), FT_WATER);
    EXPECT_EQ(single.mConverterState, FluidConverter::STATE_SHOWING);

    // Without a sign for the current type the handle stays down at -90.
    FluidConverter unsigned_(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(unsigned_, "/Zorrit/Objects/converter.hs",
                     puzzleProps({{"ConverterType", "dynamic"}, {"FluidType", "blackooze"}}));
    EXPECT_EQ(unsigned_.mConverterState, FluidConverter::STATE_SHOWING);
    // Sprite 1 is the water sign, not one for ooze, but the end of its "IN" still makes the
    // converter idle and ready for the tap.
    finishAnimation(unsigned_.mForegroundSprites[1].mSprite, "IN");
    unsigned_.handleTouchDown(Vector2::Zero);
    // One second would turn the handle by 150 degrees, so the result shows that it stops at -90,
    // or -1.5707964 radians, and stays in the same state.
    for (int i = 0; i < 60; ++i)
    {
        unsigned_.update(DT);
    }
    EXPECT_EQ(unsigned_.mConverterState, FluidConverter::STATE_TURNING_DOWN);
    EXPECT_FLOAT_EQ(unsigned_.mHandleAngle, -1.5707964f);
}

// --- The shipped content --------------------------------------------------------------------

// Serves content/Zorrit's files of the puzzle kinds (definition files,
// sprites, atlases and pictures) instead of the small ones above.
void shipPuzzleContent(Kestovar::Testing::MemoryFileHandler& files)
{
    // The path has two uses: added to KESTOVAR_CONTENT_DIR it finds the file on disk, and by
    // itself it is the name under which the objects load it.
    const auto ship = [&files](const std::string& path) {
        // Binary mode matters because pictures take this route too, and text mode can change bytes
        // on some platforms.
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened also gives an empty text, so this catches both cases. It
        // leaves the lambda before setFile, and the loops carry on with the next file.
        ASSERT_FALSE(text.str().empty()) << path;
        files.setFile(path, text.str());
    };
    for (const char* file : {"star_seed", "bomb", "switch", "switch_momentary", "fluid_converter", "collectible"})
    {
        ship(std::string("/Zorrit/Objects/") + file + ".hs");
    }
    // Each sprite needs all three files, so a new sprite in a shipped definition has to be added
    // to this list as well.
    for (const char* sprite :
         {"seed_back", "seed_body", "seed_front", "seed_vortex", "bomb", "switch", "switch_button", "converter",
          "converter_handle", "sign_steam", "sign_water", "sign_ooze", "collectible", "collectible_glow"})
    {
        for (const char* extension : {".sprite", ".imagelist", ".png"})
        {
            ship(std::string("/Zorrit/Sprites/") + sprite + extension);
        }
    }
}

// The names of the sprite's current animation and whether the sprite knows
// every one of `names`.
std::string playing(Kestovar::Sprite* sprite)
{
    // Gives an empty string for a null sprite or one with no current animation, so a failed check
    // prints a readable difference instead of crashing.
    return sprite != nullptr && sprite->getCurrentAnimation() ? sprite->getCurrentAnimation()->getName() : "";
}
bool knows(Kestovar::Sprite* sprite, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        // A null sprite fails at the first name. With no names at all the answer is true, even for
        // null.
        if (sprite == nullptr || !sprite->getAnimation(name))
        {
            return false;
        }
    }
    return true;
}

TEST_F(PuzzleObjectsTest, TheShippedKindsLoadWithTheAnimationsTheyPlay)
{
    // Has to come before the first load, since objects take their definitions and sprites from
    // mFiles while loading.
    shipPuzzleContent(mFiles);

    StarSeed seed(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(seed, "/Zorrit/Objects/star_seed.hs");
    ASSERT_EQ(seed.mForegroundSprites.size(), 5u);
    EXPECT_TRUE(knows(seed.mForegroundSprites[2].mSprite, {"EMPTY", "FULL"}));
    EXPECT_EQ(playing(seed.mForegroundSprites[2].mSprite), "EMPTY");
    EXPECT_EQ(seed.mVortexSpriteIndex, 4);
    for (int i = 0; i < 5; ++i)
    {
        // 0.2 s is above the 0.15 s absorb period, so each of the five particles is due.
        seed.update(0.2f);
        ASSERT_TRUE(offer(seed, FT_WATER)) << i;
    }
    EXPECT_EQ(seed.mState, StarSeed::STATE_FULL);
    EXPECT_EQ(playing(seed.mForegroundSprites[2].mSprite), "FULL");

    // The bomb's flash and blast end by themselves: lit by a particle, it
    // reports its explosion and is done within its two animations.
    RecordingBomb bomb(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(bomb, "/Zorrit/Objects/bomb.hs");
    EXPECT_EQ(playing(bomb.mForegroundSprites[0].mSprite), "BOMB_IDLE");
    std::vector<int> states;
    bomb.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new PuzzleCallback(
        [&states](void* p) { states.push_back(static_cast<Bomb::BombCallbackParameters*>(p)->mState); }));
    bomb.update(0.2f);
    ASSERT_TRUE(offer(bomb, FT_WATER));
    EXPECT_EQ(playing(bomb.mForegroundSprites[0].mSprite), "BOMB_FLASH");
    // Up to two seconds of updates, stopping at the third report. No animation is finished by hand
    // here, so the shipped flash and blast must end on their own, and a looping one would leave
    // the list short.
    for (int i = 0; i < 120 && states.size() < 3; ++i)
    {
        bomb.update(DT);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 3, 4}));
    // The same two sounds as in the bomb test above, flash and then explosion, checked here by
    // number.
    EXPECT_EQ(bomb.mPlayed, (std::vector<int>{60, 61}));
    EXPECT_EQ(bomb.mBlastRadius, 15.0f);

    // A flip switch turns on from its cup and settles into "IDLE_ON".
    Switch flip(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(flip, "/Zorrit/Objects/switch.hs");
    EXPECT_EQ(flip.mSwitchType, Switch::SWITCH_FLIP);
    EXPECT_EQ(playing(flip.mForegroundSprites[0].mSprite), "IDLE");
    EXPECT_FALSE(offer(flip, FT_WATER, 0));
    EXPECT_TRUE(offer(flip, FT_WATER, 1));
    EXPECT_EQ(playing(flip.mForegroundSprites[0].mSprite), "TURN_ON");
    // One second of updates has to be enough for "TURN_ON" to end and hand over to "IDLE_ON".
    for (int i = 0; i < 60; ++i)
    {
        flip.update(DT);
    }
    EXPECT_EQ(playing(flip.mForegroundSprites[0].mSprite), "IDLE_ON");

    RecordingSwitch momentary(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(momentary, "/Zorrit/Objects/switch_momentary.hs");
    EXPECT_EQ(momentary.mSwitchType, Switch::SWITCH_MOMENTARY);
    EXPECT_EQ(momentary.mButtons, (std::vector<int>{1, 2}));
    for (int button : momentary.mButtons)
    {
        EXPECT_TRUE(knows(momentary.mForegroundSprites[size_t(button)].mSprite, {"TURN_ON", "TURN_OFF", "IDLE"}));
    }

    // The converter's signs play in and out by themselves.
    FluidConverter converter(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(converter, "/Zorrit/Objects/fluid_converter.hs",
                     puzzleProps({{"FluidType0", "water"}, {"FluidType1", "steam"}}));
    // No ConverterType is passed in, so the shipped definition itself has to make the converter
    // react to taps.
    EXPECT_TRUE(converter.mInteractive);
    // The shipped definition has the water sign at sprite 2 and steam at sprite 1, the reverse of
    // the small test definition, so indices cannot be carried over between the two.
    EXPECT_EQ(playing(converter.mForegroundSprites[2].mSprite), "IN");
    // Runs updates until the converter is idle or the limit is reached. Called while already idle
    // it does nothing, so after an ignored tap the fluid would still be water and the check below
    // would fail.
    const auto settle = [&converter](int limit) {
        for (int i = 0; i < limit && converter.mConverterState != FluidConverter::STATE_IDLE; ++i)
        {
            converter.update(DT);
        }
    };
    settle(120);
    ASSERT_EQ(converter.mConverterState, FluidConverter::STATE_IDLE);
    converter.handleTouchDown(Vector2::Zero);
    // Four seconds are allowed instead of two, because this round includes the handle's swing and
    // the old sign's "OUT" besides the new sign's "IN".
    settle(240);
    EXPECT_EQ(converter.mConverterState, FluidConverter::STATE_IDLE);
    EXPECT_EQ(converter.currentFluidType(), FT_STEAM);
    EXPECT_TRUE(converter.mForegroundSprites[1].mSprite->isVisible());
    EXPECT_FALSE(converter.mForegroundSprites[2].mSprite->isVisible());

    Collectible item(Vector2::Zero, 0.0f, Vector2::One);
    loadPuzzleObject(item, "/Zorrit/Objects/collectible.hs");
    // The fade test reads background sprites 0 and 1, so the shipped item needs both.
    ASSERT_EQ(item.mBackgroundSprites.size(), 2u);
    EXPECT_GT(item.getSpriteWorldSize().x, 0.0f);
}

} // namespace
} // namespace ZorritWorldTest
