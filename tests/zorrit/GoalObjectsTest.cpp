// The goal kinds on their own: a spout's kinds, queue, outlet bands and
// mouth; a generator's verdicts, death and emission; a door's light order,
// tick and the shares of its generators; a portal opening its doors.

#include "GoalLevelSupport.h"

#include "Fluids/Fluids.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace ZorritWorldTest
{
namespace
{

// One 60 Hz frame. The frame counts below are seconds in these steps (120 steps are 2 s), and the
// time adds up as a float, so checks near an exact limit leave a frame or a small tolerance of
// slack.
constexpr float DT = 1.0f / 60.0f;

class GoalObjectsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The base set-up runs first; the object files are added on top of it. Tests may still
        // replace or add entries with setFile afterwards, since loadObject is called later with
        // the same paths.
        addGoalObjectFiles(mFiles);
    }
};

// --- Spout ------------------------------------------------------------------------

TEST_F(GoalObjectsTest, SpoutKindsAndSupplyFollowTheirProperties)
{
    // One spout type per row. Both lower and mixed case spellings are accepted ("openspout",
    // "TouchSpout"), and the touch kind is the only one here that is interactive and starts
    // switched off.
    struct Case
    {
        const char* type;
        int kind;
        bool interactive;
        bool active;
    };
    for (const Case& c :
         {Case{"openspout", Spout::SPOUT_OPEN, false, true}, Case{"TouchSpout", Spout::SPOUT_TOUCH, true, false},
          Case{"drain", Spout::SPOUT_DRAIN, false, true},
          Case{"particlinator", Spout::SPOUT_PARTICLINATOR, false, true},
          Case{"sink", Spout::SPOUT_INLET, false, true}})
    {
        SCOPED_TRACE(c.type);
        // The last argument is the fluid store. It may be null here because the test only loads
        // the spout and looks at its state; nothing is poured.
        Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        loadObject(spout, "/Zorrit/Objects/spout.hs", props({{"SpoutType", c.type}}));
        EXPECT_EQ(spout.mSpoutType, c.kind);
        EXPECT_EQ(spout.mInteractive, c.interactive);
        EXPECT_EQ(spout.mActive, c.active);
    }

    // How "NumberParticles" becomes a supply. Both -1 and a missing value mean infinite, which is
    // held as a single queued entry, while 0 means neither an infinite supply nor a queue. A
    // positive count queues one entry per particle.
    struct Supply
    {
        const char* count; // nullptr: absent
        bool infinite;
        size_t queued;
    };
    for (const Supply& s :
         {Supply{"5", false, 5}, Supply{"-1", true, 1}, Supply{nullptr, true, 1}, Supply{"0", false, 0}})
    {
        SCOPED_TRACE(s.count != nullptr ? s.count : "absent");
        Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        Kestovar::PropertyList list = props({{"FluidType", "blackooze"}, {"FluidTemperature", "Cold"}});
        if (s.count != nullptr)
        {
            list.setValueForKey("NumberParticles", std::string(s.count));
        }
        loadObject(spout, "/Zorrit/Objects/spout.hs", list);
        EXPECT_EQ(spout.mInfiniteParticles, s.infinite);
        // This has to be an ASSERT: the checks below call front(), which is undefined on an empty
        // queue.
        ASSERT_EQ(spout.mParticleQueue.size(), s.queued);
        if (s.queued > 0)
        {
            EXPECT_EQ(spout.mParticleQueue.front().mFluidType, FT_BLACK_OOZE);
            // The temperature word is stored as a signed number: "Cold" becomes the negative
            // threshold.
            EXPECT_FLOAT_EQ(spout.mParticleQueue.front().mTemperature, -TEMP_THRESHOLD);
        }
    }

    // 0 ends an infinite supply; a finite batch ends it too.
    Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    loadObject(spout, "/Zorrit/Objects/spout.hs", props({{"FluidType", "water"}}));
    ASSERT_TRUE(spout.mInfiniteParticles);
    // Properties are applied a second time to a spout that is already running on an infinite
    // supply, so a count of 0 must clear the flag and also drop the entry already queued.
    spout.setProperties(props({{"FluidType", "water"}, {"NumberParticles", "0"}}));
    EXPECT_FALSE(spout.mInfiniteParticles);
    EXPECT_TRUE(spout.mParticleQueue.empty());
    spout.setInfiniteParticles(FT_WATER, true, 0.0f);
    EXPECT_TRUE(spout.addParticles(FT_STEAM, 3, 0.0f));
    EXPECT_FALSE(spout.mInfiniteParticles);
    // Exactly 3 and not 4: the finite batch replaces the infinite supply, whose own entry does not
    // stay in front of it.
    EXPECT_EQ(spout.mParticleQueue.size(), 3u);
    // Without "FluidType" nothing is queued at all.
    Spout dry(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    loadObject(dry, "/Zorrit/Objects/spout.hs", props({{"NumberParticles", "4"}}));
    EXPECT_TRUE(dry.mParticleQueue.empty());
    EXPECT_FALSE(dry.mInfiniteParticles);
}

TEST_F(GoalObjectsTest, OutletBandsAndWhatAnInletPassesOn)
{
    Spout inlet(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    std::vector<std::unique_ptr<Spout>> outlets;
    for (float p : {0.2f, 0.3f, 0.5f})
    {
        // The vector owns the outlets and the inlet is given raw pointers. Holding each outlet
        // behind a unique_ptr keeps its address fixed while the vector grows.
        outlets.push_back(std::make_unique<Spout>(Vector2::Zero, 0.0f, Vector2::One, nullptr));
        inlet.addConnectedSpout(outlets.back().get(), p);
    }
    // The first band ends at 100p - 1; each later one starts one past the previous end and ends
    // 100p above its start. So 0.2 gives 0 to 19, 0.3 gives 20 to 50 and 0.5 gives 51 to 101. The
    // last end can therefore pass 100, and the test pins that.
    EXPECT_EQ(inlet.mConnectedBands,
              (std::vector<Spout::Band>{Spout::Band{0, 19}, Spout::Band{20, 50}, Spout::Band{51, 101}}));
    Spout pair(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    // The same outlets are linked to a second spout with other shares. Bands belong to the spout
    // that links, so outlets[0] has 0 to 19 in the inlet and 0 to 49 here.
    pair.addConnectedSpout(outlets[0].get(), 0.5f);
    pair.addConnectedSpout(outlets[1].get(), 0.5f);
    EXPECT_EQ(pair.mConnectedBands, (std::vector<Spout::Band>{Spout::Band{0, 49}, Spout::Band{50, 100}}));
    // A destroyed outlet leaves with its band; the others keep theirs.
    inlet.notifyObjectDestroyed(outlets[1].get());
    EXPECT_EQ(inlet.mConnectedBands, (std::vector<Spout::Band>{Spout::Band{0, 19}, Spout::Band{51, 101}}));

    // Linking a generator hands it the spout's fluid sets: water allowed
    // blocks steam.
    Generator generator(Vector2::Zero, 0.0f, Vector2::One);
    generator.mAllowedFluids = {FT_WATER};
    Spout drain(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    drain.addGenerator(&generator);
    EXPECT_EQ(generator.mBlockedFluids, (std::set<int>{FT_STEAM}));
    EXPECT_TRUE(drain.hasGenerator(&generator));
    EXPECT_TRUE(drain.removeGenerator(&generator));
    // The first removal has already ended the link, so a second one reports that there was nothing
    // to remove.
    EXPECT_FALSE(drain.removeGenerator(&generator));
}

TEST_F(GoalObjectsTest, AnInletPassesCurrentParticlesOnAndStaleHandlesActOnNothing)
{
    Fluids fluids(64, Kestovar::AABB(Vector2(-10.0f, -10.0f), Vector2(10.0f, 10.0f)));
    Generator generator(Vector2::Zero, 0.0f, Vector2::One);
    // The allowed fluids are set before the link is made, because linking is the step that turns
    // "water allowed" into "steam blocked", which the last part of this test relies on.
    generator.mAllowedFluids = {FT_WATER};
    Spout inlet(Vector2::Zero, 0.0f, Vector2::One, &fluids);
    inlet.mSpoutType = Spout::SPOUT_INLET;
    inlet.addGenerator(&generator);
    int passes = 0;
    // The callback counts the particles that are really passed on. Its data is a
    // SpoutCallbackParameters record, and for this inlet the fluid type in it is -1, not the fluid
    // of the particle.
    inlet.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new FnCallback([&](void* data) {
        EXPECT_EQ(static_cast<Spout::SpoutCallbackParameters*>(data)->mFluidType, -1);
        ++passes;
    }));
    const ParticleDescription live =
        fluids.makeHandle(FT_WATER, fluids.addParticle(FT_WATER, 1.0f, Vector2::Zero, 0.0f));
    // The handle is made while the particle still exists and the particle is removed afterwards,
    // so the handle is stale by the time it reaches the inlet.
    const ParticleDescription gone =
        fluids.makeHandle(FT_WATER, fluids.addParticle(FT_WATER, 1.0f, Vector2::One, 0.0f));
    fluids.removeParticle(gone);
    // Starts as true so that the false below proves the call wrote it. The later calls flip it
    // each time, to true and back to false, for the same reason.
    bool consume = true;
    inlet.particleHasCollided(&fluids, gone, 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_EQ(generator.getParticleData(), 0);
    inlet.particleHasCollided(&fluids, live, 0, consume);
    EXPECT_TRUE(consume);
    // Reading the count also resets it, so this 1 is the live particle alone and does not include
    // anything from before the previous read.
    EXPECT_EQ(generator.getParticleData(), 1);
    EXPECT_EQ(passes, 1);
    // Steam is blocked by the link: refused, it stays in play.
    const ParticleDescription steam =
        fluids.makeHandle(FT_STEAM, fluids.addParticle(FT_STEAM, 1.0f, Vector2::Zero, 0.0f));
    inlet.particleHasCollided(&fluids, steam, 0, consume);
    EXPECT_FALSE(consume);
    // A blocked fluid is only turned away. It does not kill the generator, unlike a fluid that is
    // neither allowed nor blocked.
    EXPECT_FALSE(generator.isDead());
}

TEST_F(GoalObjectsTest, QueueRefusalsAndTheParticlinator)
{
    Spout outlet(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    // The threshold is the queue length at which the spout is full: a batch of 2 just fits, and
    // the next single particle is refused.
    outlet.mParticleQueueThreshold = 2;
    EXPECT_TRUE(outlet.addParticles(FT_WATER, 2, 0.0f));
    EXPECT_FALSE(outlet.addParticles(FT_WATER, 1, 0.0f)); // full
    // The queue is emptied and each flag is put back before the next check, so every refusal has
    // exactly one possible cause.
    outlet.mParticleQueue.clear();
    outlet.mMouthBlocked = true;
    EXPECT_FALSE(outlet.addParticles(FT_WATER, 1, 0.0f));
    outlet.mMouthBlocked = false;
    outlet.mActive = false;
    EXPECT_FALSE(outlet.addParticles(FT_WATER, 1, 0.0f));
    outlet.mActive = true;
    // The hook may lower a batch or refuse it.
    int asked = 0;
    // The hook gets the batch before it is queued and edits the count in place. A count of 0
    // refuses the batch (steam here); water is cut from 4 to 1.
    outlet.mAddParticlesHook = Kestovar::SharedPtr<Kestovar::Callback>(new FnCallback([&](void* data) {
        auto* record = static_cast<Spout::SpoutAddParticlesParameters*>(data);
        asked += record->mCount;
        record->mCount = record->mFluidType == FT_STEAM ? 0 : 1;
    }));
    EXPECT_FALSE(outlet.addParticles(FT_STEAM, 4, 0.0f));
    EXPECT_TRUE(outlet.addParticles(FT_WATER, 4, 0.0f));
    // 4 + 4: the hook sees the full count asked for both times, including for the batch it
    // refuses.
    EXPECT_EQ(asked, 8);
    EXPECT_EQ(outlet.mParticleQueue.size(), 1u);
    outlet.mMarkedForRemoval = true;
    // The queue holds 1 of 2, the mouth is clear and the spout is active, so the removal mark
    // alone causes this refusal.
    EXPECT_FALSE(outlet.addParticles(FT_WATER, 1, 0.0f));

    // A particlinator takes particles past its threshold and while
    // inactive; black ooze breaks it. "010" is octal: sprite 8.
    std::string sprites;
    // Nine sprites give the indices 0 to 8, so index 8 is just valid and 12 lies outside.
    for (int i = 0; i < 9; ++i)
    {
        sprites += "<Sprite filename=\"/Zorrit/Sprites/piece.sprite\" gridSize=\"1 1\"/>";
    }
    mFiles.setFile("/Zorrit/Objects/particlinator.hs",
                   "<InteractiveObject><Sprites>" + sprites + "</Sprites></InteractiveObject>");
    Spout particlinator(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    // The sprite numbers are read with their C prefixes: "010" is octal 8, "2" is decimal and
    // "0x3" is hexadecimal 3. The valid entries keep their order in the list.
    loadObject(particlinator, "/Zorrit/Objects/particlinator.hs",
               props({{"SpoutType", "particlinator"},
                      {"ParticlinatorSprites", "010 2 0x3 12"},
                      {"IdleAnimation", "IDLE"},
                      {"BreakAnimation", "BREAK BREAK2"}}));
    ASSERT_EQ(particlinator.mParticlinatorPieces.size(), 3u); // 12 is no sprite of the object
    EXPECT_EQ(particlinator.mParticlinatorPieces[0].mSpriteIndex, 8);
    EXPECT_EQ(particlinator.mParticlinatorPieces[1].mSpriteIndex, 2);
    EXPECT_EQ(particlinator.mParticlinatorPieces[2].mSpriteIndex, 3);
    // Break animations pair with pieces by position, not by sprite index. With two names for three
    // pieces the last piece gets an empty name.
    EXPECT_EQ(particlinator.mParticlinatorPieces[1].mBreakAnimation, "BREAK2");
    EXPECT_EQ(particlinator.mParticlinatorPieces[2].mBreakAnimation, "");
    // A threshold of 0 and an inactive spout would each make an ordinary outlet refuse, as checked
    // above; the particlinator ignores both.
    particlinator.mParticleQueueThreshold = 0;
    particlinator.mActive = false;
    EXPECT_TRUE(particlinator.addParticles(FT_WATER, 1, 0.0f));
    EXPECT_FLOAT_EQ(particlinator.mShootTimer, 0.5f);
    particlinator.mActive = true;
    EXPECT_TRUE(particlinator.addParticles(FT_BLACK_OOZE, 1, 0.0f));
    EXPECT_FALSE(particlinator.mActive);
    // The ooze is accepted, yet the queue still holds only the earlier water particle: it switches
    // the particlinator off and is not queued.
    EXPECT_EQ(particlinator.mParticleQueue.size(), 1u);
}

TEST_F(GoalObjectsTest, TheMouthBlocksOnAnyOfItsNinePointsAndAFullStoreKeepsTheEntry)
{
    // The spout stands at cell (5, 3); its mouth is one cell below, at
    // (5, 4). Dirt in any of the nine cells around the mouth blocks it: a
    // dirt region reaching the row or column next to the mouth blocks, one a
    // cell further away does not.
    struct Case
    {
        const char* where;
        int from; // first dirt row (below), last dirt row (above) or first dirt column (right)
        bool blocked;
    };
    // Each pair puts the edge of the dirt on the last cell that counts and then one cell beyond
    // it. With the mouth at column 5, row 4, the nine cells are columns 4 to 6 and rows 3 to 5.
    const Case cases[] = {{"below", 5, true},  {"below", 6, false}, {"above", 3, true},
                          {"above", 2, false}, {"right", 6, true},  {"right", 7, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.where) + " " + std::to_string(c.from));
        std::string map;
        for (int row = 0; row < 10; ++row)
        {
            for (int column = 0; column < 12; ++column)
            {
                const std::string where = c.where;
                const bool dirt = (where == "below" && row >= c.from) || (where == "above" && row <= c.from) ||
                                  (where == "right" && column >= c.from);
                map += dirt ? '#' : '.';
            }
            map += '\n';
        }
        const std::string objects = "<Objects>" +
                                    objectElement("s", 5, 3,
                                                  {{"Type", "spout"},
                                                   {"Filename", "/Zorrit/Objects/spout.hs"},
                                                   {"OffsetToMouth", "0 -1"},
                                                   {"FluidType", "water"},
                                                   {"NumberParticles", "3"},
                                                   {"ParticlesPerSecond", "60"}}) +
                                    "</Objects>";
        std::unique_ptr<World> world = load(map, objects.c_str(), 12);
        // The cast is unchecked: it relies on the spout being the only object in this level, and
        // so the first in the list.
        auto* spout = static_cast<Spout*>(world->mObjects[0]);
        spout->update(DT);
        EXPECT_EQ(spout->mMouthBlocked, c.blocked);
        // At 60 particles a second one frame of 1/60 s is due one particle, so an open mouth takes
        // the queue from 3 to 2. A blocked one must leave all 3, not lose the particle that was
        // due.
        EXPECT_EQ(spout->mParticleQueue.size(), c.blocked ? 3u : 2u);
    }

    // A full fluid store stops pouring and keeps the queued entry.
    std::unique_ptr<World> world =
        load(rows({"...........", "...........", "...........", "...........", "...........", "..........."}),
             ("<Objects>" +
              objectElement("s", 5, 1,
                            {{"Type", "spout"},
                             {"Filename", "/Zorrit/Objects/spout.hs"},
                             {"FluidType", "steam"},
                             {"NumberParticles", "2"},
                             {"ParticlesPerSecond", "60"}}) +
              "</Objects>")
                 .c_str());
    auto* spout = static_cast<Spout*>(world->mObjects[0]);
    Kestovar::FluidParticleSet* steam = world->mFluids->getParticlesForFluid(FT_STEAM);
    int filled = 0;
    // Adds steam until the store answers with a negative index, which is how it reports that it is
    // full. The positions repeat every 50 particles, between x = 1.0 and 1.49, to stay in one
    // small area.
    while (world->mFluids->addParticle(FT_STEAM, 1.0f, Vector2(1.0f + 0.01f * float(filled % 50), -3.0f), 0.0f) >= 0)
    {
        ++filled;
    }
    // If the store had refused the very first particle, the check below would pass without showing
    // anything about a full store.
    ASSERT_GT(filled, 0);
    spout->update(DT);
    EXPECT_EQ(spout->mParticleQueue.size(), 2u);
    // Room again: it pours.
    world->mFluids->removeParticle(world->mFluids->makeHandle(FT_STEAM, 0));
    spout->update(DT);
    // One entry leaves, not two: the frame that could not pour is not made up for. The freed slot
    // 0 is used again, which is why it is alive below.
    EXPECT_EQ(spout->mParticleQueue.size(), 1u);
    EXPECT_TRUE(steam->mParticles[0].alive);
}

// --- Generator -----------------------------------------------------------------------------

TEST_F(GoalObjectsTest, AGeneratorCountsWhatItAcceptsAndDiesOfTheRest)
{
    // The three verdicts. An allowed fluid is counted and returns 1; a blocked one returns 0 and
    // does no harm; any other is used up, so it also returns 1, but kills the generator. The kill
    // kind follows the temperature of the killing particle: 4 gives 1, -4 gives -1 and 0 gives 0.
    struct Case
    {
        int fluid;
        float temperature;
        int result;
        bool dead;
        float killKind;
    };
    // Allowed water, blocked steam.
    for (const Case& c : {Case{FT_WATER, 0.0f, 1, false, 0.0f}, Case{FT_STEAM, 0.0f, 0, false, 0.0f},
                          Case{FT_BLACK_OOZE, 0.0f, 1, true, 0.0f}, Case{FT_BLACK_OOZE, 4.0f, 1, true, 1.0f},
                          Case{FT_BLACK_OOZE, -4.0f, 1, true, -1.0f}})
    {
        SCOPED_TRACE(std::to_string(c.fluid) + " at " + std::to_string(c.temperature));
        Generator generator(Vector2::Zero, 0.0f, Vector2::One);
        loadObject(generator, "/Zorrit/Objects/generator.hs",
                   props({{"AllowedFluids", "Water"}, {"GeneratorSprites", "0 5"}}));
        // No spout is linked in this test, so the blocked set that a link would hand over is
        // written directly.
        generator.mBlockedFluids = {FT_STEAM};
        EXPECT_EQ(generator.addParticles(c.fluid, 1, c.temperature), c.result);
        EXPECT_EQ(generator.isDead(), c.dead);
        EXPECT_FLOAT_EQ(generator.mKillKind, c.killKind);
        EXPECT_EQ(generator.mActive, c.fluid == FT_WATER);
        // Only an accepted particle starts the pump, with 2 s to run; the killing ooze leaves both
        // the flag and the timer alone.
        EXPECT_FLOAT_EQ(generator.mPumpTimer, c.fluid == FT_WATER ? 2.0f : 0.0f);
        // Once dead: allowed fluid refused, refused fluid used up.
        if (c.dead)
        {
            EXPECT_EQ(generator.addParticles(FT_WATER, 1, 0.0f), 0);
            EXPECT_EQ(generator.addParticles(FT_BLACK_OOZE, 1, -4.0f), 1);
            // The first killing particle decides the kind. The second one is at -4, so in the rows
            // killed at 0 and at 4 an overwritten value would show up here.
            EXPECT_FLOAT_EQ(generator.mKillKind, c.killKind);
        }
    }

    Generator generator(Vector2::Zero, 0.0f, Vector2::One);
    generator.mAllowedFluids = {FT_WATER};
    generator.addParticles(FT_WATER, 1, 0.0f);
    generator.addParticles(FT_WATER, 1, 0.0f);
    EXPECT_EQ(generator.getParticleData(), 2);
    // The first read took the count and reset it, so each accepted particle is reported once.
    EXPECT_EQ(generator.getParticleData(), 0);
    // Without "SpawnOffset" nothing is queued.
    EXPECT_EQ(generator.nextFluidInQueue(), -1);
    // The pump stops 2 s after the last particle.
    for (int i = 0; i < 119; ++i)
    {
        generator.update(DT);
    }
    EXPECT_TRUE(generator.mActive);
    generator.update(DT);
    generator.update(DT);
    EXPECT_FALSE(generator.mActive);
}

TEST_F(GoalObjectsTest, AGeneratorReEmitsAtItsRateFromTheSpawnPoint)
{
    std::unique_ptr<World> world = load(rows({"..........", "..........", "..........", "..........", ".........."}),
                                        ("<Objects>" +
                                         objectElement("g", 5, 2,
                                                       {{"Type", "generator"},
                                                        {"Filename", "/Zorrit/Objects/generator.hs"},
                                                        {"AllowedFluids", "water steam"},
                                                        {"SpawnOffset", "0 2"},
                                                        {"ParticlesPerSecond", "2.5"}}) +
                                         "</Objects>")
                                            .c_str());
    auto* generator = static_cast<Generator*>(world->mObjects[0]);
    // The rate is kept as a whole number, so "2.5" becomes 2, or one particle every half second.
    EXPECT_EQ(generator->mParticlesPerSecond, 2);
    for (int i = 0; i < 6; ++i)
    {
        // The order is water, steam, water, steam, water, steam. After three have gone out the
        // fourth, a steam, is next, which is what the check at the end expects.
        generator->addParticles(i % 2 == 0 ? FT_WATER : FT_STEAM, 1, 0.0f);
    }
    EXPECT_EQ(generator->nextFluidInQueue(), FT_WATER);
    // 2 a second: after 1 s (the first due particle only fetches the
    // fluids) one is out, after 2 s three.
    for (int i = 0; i < 60; ++i)
    {
        generator->update(1.0f / 60.0f);
    }
    EXPECT_EQ(generator->mEmissionQueue.size(), 5u);
    for (int i = 0; i < 60; ++i)
    {
        generator->update(1.0f / 60.0f);
    }
    EXPECT_EQ(generator->mEmissionQueue.size(), 3u);
    EXPECT_EQ(generator->nextFluidInQueue(), FT_STEAM);
    const Kestovar::FluidParticle& first = world->mFluids->getParticlesForFluid(FT_STEAM)->mParticles[0];
    ASSERT_TRUE(first.alive);
    // The offset counts in cells with y pointing up, so "0 2" is two cell heights above the
    // generator. Only the generator is updated, never the world, so the emitted particle has not
    // moved from its spawn point.
    const Vector2 spawn = generator->getWorldPosition() + Vector2(0.0f, 2.0f * world->mGrid->mCellHeightAbs);
    EXPECT_NEAR(first.position.x, spawn.x, 1e-4f);
    EXPECT_NEAR(first.position.y, spawn.y, 1e-4f);
}

// --- Door ---------------------------------------------------------------------------------

class DoorTest : public GoalObjectsTest
{
protected:
    // A loaded door fed by n generators that accept water.
    void makeDoor(int n)
    {
        mGenerators.clear();
        mDoor = std::make_unique<RecordingDoor>(Vector2::Zero, 0.0f, Vector2::One);
        loadObject(*mDoor, "/Zorrit/Objects/door.hs");
        for (int i = 0; i < n; ++i)
        {
            // The fixture owns the generators and the door gets raw pointers, so each one sits
            // behind a unique_ptr to keep its address. The position in this vector is the index
            // that feed() takes.
            mGenerators.push_back(std::make_unique<Generator>(Vector2::Zero, 0.0f, Vector2::One));
            mGenerators.back()->mAllowedFluids = {FT_WATER};
            mDoor->addGenerator(mGenerators.back().get());
        }
    }
    void feed(int generator, int count)
    {
        // Feeding lights nothing by itself. The door has to be updated afterwards to take in what
        // its generators received.
        for (int i = 0; i < count; ++i)
        {
            mGenerators[size_t(generator)]->addParticles(FT_WATER, 1, 0.0f);
        }
    }
    // Steps until the lights stop coming on (at most 10 s); the seconds.
    float settle()
    {
        float t = 0.0f;
        int still = 0;
        // 30 unchanged frames are half a second, far longer than the few frames between two
        // lights, so a pause between lights is not mistaken for the end. That half second is part
        // of the returned time.
        while (still < 30 && t < 10.0f)
        {
            const int before = mDoor->mLitCount;
            mDoor->update(DT);
            t += DT;
            still = mDoor->mLitCount == before ? still + 1 : 0;
        }
        return t;
    }
    std::unique_ptr<RecordingDoor> mDoor;
    std::vector<std::unique_ptr<Generator>> mGenerators;
};

TEST_F(DoorTest, LightsComeOnColumnByColumnFromTheRight)
{
    makeDoor(1);
    EXPECT_TRUE(mDoor->mHasLightCorners);
    // A single generator has to earn the whole panel of 20 lights.
    EXPECT_EQ(mDoor->mInputs[0].mRequired, 20);
    // The k-th light: column 3 - k / 5, row k mod 5.
    const int expected[] = {15, 16, 17, 18, 19, 10, 11, 12, 13, 14, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
    for (int k = 0; k < 20; ++k)
    {
        // A light's index is column * 5 + row. For k = 7 the column is 3 - 1 = 2 and the row is 2,
        // which gives light 12.
        EXPECT_EQ(Door::fillOrderLight(k), expected[k]);
    }
    feed(0, 7);
    const std::vector<bool> before = mDoor->mLights;
    // Seven lights are earned at once, but an update turns on only one; the rest wait for the step
    // timer.
    mDoor->update(DT);
    EXPECT_EQ(mDoor->mLitCount, 1);
    EXPECT_TRUE(mDoor->mLights[15]);
    // One light per 0.025 s of the step timer: the next comes three 60 Hz
    // steps later (0.025 counted down in steps of 1/60).
    mDoor->update(DT);
    mDoor->update(DT);
    // Two more steps are already 0.033 s, longer than 0.025 s, yet no light has come: it follows
    // on the step after the one in which the timer ran out.
    EXPECT_EQ(mDoor->mLitCount, 1);
    mDoor->update(DT);
    EXPECT_EQ(mDoor->mLitCount, 2);
    EXPECT_TRUE(mDoor->mLights[16]);
    settle();
    EXPECT_EQ(mDoor->mLitCount, 7);
    EXPECT_FALSE(mDoor->isSatisfied());
    EXPECT_EQ(mDoor->getOverflow(), 0);
    // Lit lights shade from the top colour to the bottom colour.
    EXPECT_EQ(mDoor->litColor(0), Door::COLOR_TOP_COOL);
    EXPECT_EQ(mDoor->litColor(4), Door::COLOR_BOTTOM_COOL);
}

TEST_F(DoorTest, TheTickPlaysAtMostEveryQuarterSecondExceptAtMultiplesOfFive)
{
    makeDoor(1);
    feed(0, 20);
    float t = 0.0f;
    std::vector<std::pair<float, int>> ticks; // (time, lit count)
    while (!mDoor->isSatisfied() && t < 5.0f)
    {
        // Remembering the length before the update picks out the sounds of this frame alone, so
        // each tick is stored with the lit count that belongs to it.
        const size_t played = mDoor->mPlayed.size();
        mDoor->update(DT);
        t += DT;
        for (size_t i = played; i < mDoor->mPlayed.size(); ++i)
        {
            if (mDoor->mPlayed[i].first == Door::SOUND_TICK)
            {
                ticks.emplace_back(t, mDoor->mLitCount);
            }
        }
    }
    ASSERT_TRUE(mDoor->isSatisfied());
    // Satisfied with its 20th light, after at least 20 x 0.025 s.
    EXPECT_EQ(mDoor->mLitCount, 20);
    EXPECT_GE(t, 0.5f);
    ASSERT_FALSE(ticks.empty());
    for (size_t i = 1; i < ticks.size(); ++i)
    {
        // Ticks at multiples of 5 are exempt and may follow the previous tick at once. Any other
        // tick must keep the full gap to the one before it; the small tolerance covers the
        // rounding in the summed time.
        if (ticks[i].second % 5 != 0)
        {
            EXPECT_GE(ticks[i].first - ticks[i - 1].first, 0.25f - 1e-4f) << "at " << ticks[i].second << " lights";
        }
    }
    // Lights 5, 10 and 15 always tick.
    for (int lit : {5, 10, 15})
    {
        EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(), [lit](const auto& tick) { return tick.second == lit; }));
    }

    // Frames with news while the lit count stays at a multiple of 5 tick
    // every frame.
    makeDoor(1);
    feed(0, 5);
    settle();
    ASSERT_EQ(mDoor->mLitCount, 5);
    mDoor->mInputs[0].mRequired = 20;
    const size_t before = mDoor->mPlayed.size();
    for (int i = 0; i < 4; ++i)
    {
        // One more received particle does not earn a light (5 x 1 / 20 rounds down).
        mDoor->mInputs[0].mReceived = 4;
        // The count was just set back to 4, so this particle always makes it 5 of 20, which earns
        // the 5 lights already on. Every frame has news but the lit count stays put; without the
        // reset the next particle would earn a sixth light.
        feed(0, 1);
        mDoor->update(DT);
    }
    EXPECT_EQ(mDoor->mLitCount, 5);
    // Four frames last only about 0.07 s, so the quarter-second gap would have allowed one tick at
    // most. The count covers every recorded sound, so nothing else was played either.
    EXPECT_EQ(mDoor->mPlayed.size() - before, 4u);
}

TEST_F(DoorTest, SharesOfSeveralGeneratorsFillTheWholePanel)
{
    struct Case
    {
        int generators;
        int required;
        int satisfiedAt;
    };
    // The share of a generator is 20 divided by their number, rounded down: 10, 6 and 3. The door
    // counts as satisfied at the same number, so one full share is enough for it, well before the
    // panel is full.
    for (const Case& c : {Case{2, 10, 10}, Case{3, 6, 6}, Case{6, 3, 3}})
    {
        SCOPED_TRACE(std::to_string(c.generators) + " generators");
        mGenerators.clear();
        makeDoor(c.generators);
        for (const Door::InputData& input : mDoor->mInputs)
        {
            EXPECT_EQ(input.mRequired, c.required);
        }
        // The first generator alone earns its share.
        feed(0, 100);
        settle();
        // 100 particles are far more than the share needs, but the surplus earns no lights that
        // belong to the other generators.
        EXPECT_EQ(mDoor->mLitCount, 20 / c.generators);
        EXPECT_EQ(mDoor->isSatisfied(), mDoor->mLitCount >= c.satisfiedAt);
        // All of them: the panel fills (the last share takes the remainder)
        // and surplus stops counting 2 s after it is full.
        for (int g = 1; g < c.generators; ++g)
        {
            feed(g, c.required);
        }
        settle();
        // With three generators the shares are 6, 6 and 8, and with six they are five times 3 and
        // then 5. The last generator still needs only its normal count to earn the larger share.
        EXPECT_EQ(mDoor->mLitCount, 20);
        EXPECT_TRUE(mDoor->isSatisfied());
        // 150 frames are 2.5 s, which takes the full panel safely past its 2 s limit.
        for (int i = 0; i < 150; ++i)
        {
            mDoor->update(DT);
        }
        const int overflow = mDoor->getOverflow();
        feed(c.generators - 1, 5);
        mDoor->update(DT);
        // Compared with the earlier value and not with 0, because surplus from before the limit,
        // such as that of the first generator, may already be counted.
        EXPECT_EQ(mDoor->getOverflow(), overflow);
        EXPECT_GT(mDoor->mFullTimer, 2.0f);
    }
}

TEST_F(DoorTest, OpeningFlashingAndThePanelLayer)
{
    makeDoor(0);
    // A door without generators is satisfied.
    mDoor->update(DT);
    EXPECT_TRUE(mDoor->isSatisfied());
    mDoor->open();
    mDoor->open();
    EXPECT_TRUE(mDoor->mOpened);
    // Opening is done once: the second call finds the door open and does not play the sound again.
    EXPECT_EQ(std::count(mDoor->mPlayed.begin(), mDoor->mPlayed.end(), std::make_pair(Door::SOUND_OPEN, 1.0f)), 1);
    // A door without a door sprite stays closed and silent.
    RecordingDoor bare(Vector2::Zero, 0.0f, Vector2::One);
    // This door was never loaded, so it has no sprites at all.
    bare.open();
    EXPECT_FALSE(bare.mOpened);
    EXPECT_TRUE(bare.mPlayed.empty());

    // Flashes toggle every light every 0.5 s.
    makeDoor(1);
    mDoor->flashAllLights(Kestovar::Color::White, Kestovar::Color::Black, 2, false);
    float t = 0.0f;
    while (!mDoor->mLights[0] && t < 1.0f)
    {
        mDoor->update(DT);
        t += DT;
    }
    // The lights start dark, so the first toggle turns them on, after one interval of half a
    // second. Two frames of tolerance cover the step in which the timer runs out.
    EXPECT_NEAR(t, 0.5f, 2 * DT);
    EXPECT_EQ(std::count(mDoor->mLights.begin(), mDoor->mLights.end(), true), 20);
    EXPECT_EQ(mDoor->mTopColor, Kestovar::Color::White);

    // The fade takes the frame from visible to gone.
    mDoor->fadeDoor(false);
    for (int i = 0; i < 40; ++i)
    {
        mDoor->update(DT);
    }
    EXPECT_FLOAT_EQ(mDoor->mFadeValue, 0.0f);
    // 40 frames are 0.67 s, enough for the fade to finish. It must land exactly on 0 and also
    // leave its fading mode, so that it does not go on.
    EXPECT_EQ(mDoor->mFadeMode, 0);
}

// --- The shipped content --------------------------------------------------------------------

TEST_F(GoalObjectsTest, TheShippedGoalObjectsLoadWithTheSpritesTheyName)
{
    // Copies a real content file into the test's file set under the same path, replacing any entry
    // that SetUp made there. A failed ASSERT leaves only this lambda, not the test, so the loading
    // checks further down still run.
    const auto ship = [this](const std::string& path) {
        std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(in.good() || in.eof()) << path;
        ASSERT_FALSE(text.str().empty()) << path;
        mFiles.setFile(path, text.str());
    };
    for (const char* file : {"spout", "touch_spout", "basic_drain", "generator", "door", "portal"})
    {
        ship(std::string("/Zorrit/Objects/") + file + ".hs");
    }
    for (const char* sprite : {"spout", "spout_valve", "drain", "generator", "generator_gear", "door", "door_frame",
                               "door_light", "portal", "portal_guide"})
    {
        ship(std::string("/Zorrit/Sprites/") + sprite + ".sprite");
    }
    RecordingDoor door(Vector2::Zero, 0.0f, Vector2::One);
    loadObject(door, "/Zorrit/Objects/door.hs");
    EXPECT_TRUE(door.mHasLightCorners);
    // open() does nothing without a door sprite, so an opened door shows that the shipped object
    // found its sprite.
    door.open();
    EXPECT_TRUE(door.mOpened);
    Generator generator(Vector2::Zero, 0.0f, Vector2::One);
    loadObject(generator, "/Zorrit/Objects/generator.hs");
    // No properties are passed, so these values come from the object file itself.
    EXPECT_EQ(generator.mKillSprites, (std::set<int>{0}));
    EXPECT_EQ(generator.mGearSpriteIndex, 1);
    Portal portal(Vector2::Zero, 0.0f, Vector2::One);
    loadObject(portal, "/Zorrit/Objects/portal.hs");
    // Without "NumberDoors" a portal makes one door.
    EXPECT_EQ(portal.mDoors.size(), 1u);
    for (const char* file : {"spout", "touch_spout", "basic_drain"})
    {
        Spout spout(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        loadObject(spout, std::string("/Zorrit/Objects/") + file + ".hs");
        // The kind comes from each object file, as no "SpoutType" property is given. The basic
        // drain is an inlet, not SPOUT_DRAIN.
        EXPECT_EQ(spout.mSpoutType, std::string(file) == "spout"         ? Spout::SPOUT_OPEN
                                    : std::string(file) == "touch_spout" ? Spout::SPOUT_TOUCH
                                                                         : Spout::SPOUT_INLET);
    }
}

// --- Portal ---------------------------------------------------------------------------------

class PortalTest : public DoorTest
{
protected:
    // A loaded portal of n doors, each fed by its own generator, stepped as
    // the world does: the portal, then its doors.
    void makePortal(int n)
    {
        mPortal = std::make_unique<Portal>(Vector2::Zero, 0.0f, Vector2::One);
        // The temporary string lives until the end of this whole statement, so the character
        // pointer stays valid while the properties are built and the portal loads.
        loadObject(*mPortal, "/Zorrit/Objects/portal.hs", props({{"NumberDoors", std::to_string(n).c_str()}}));
        ASSERT_EQ(mPortal->mDoors.size(), size_t(n));
        for (Door* door : mPortal->mDoors)
        {
            loadObject(*door, "/Zorrit/Objects/door.hs");
            // Generators are added in door order, so feed(i, ...) reaches door i only if
            // mGenerators was empty before this call.
            mGenerators.push_back(std::make_unique<Generator>(Vector2::Zero, 0.0f, Vector2::One));
            mGenerators.back()->mAllowedFluids = {FT_WATER};
            door->addGenerator(mGenerators.back().get());
        }
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The portal runs first and so acts on what its doors did in the frame before; a door
            // that becomes satisfied is noticed one step later.
            mPortal->update(DT);
            for (Door* door : mPortal->mDoors)
            {
                door->update(DT);
            }
        }
    }
    std::unique_ptr<Portal> mPortal;
};

TEST_F(PortalTest, DoorsOpenInEitherOrderAndTheLastOneCompletes)
{
    for (int first : {0, 1})
    {
        SCOPED_TRACE("door " + std::to_string(first) + " first");
        // Without this the second round would add its generators behind the old ones, and feed()
        // would reach the wrong ones.
        mGenerators.clear();
        makePortal(2);
        Door* a = mPortal->mDoors[size_t(first)];
        Door* b = mPortal->mDoors[size_t(1 - first)];
        // 20 particles are all that a door with one generator needs. The 120 steps leave time for
        // the lights to come on and then for the fade.
        feed(first, 20);
        step(120);
        EXPECT_TRUE(a->isSatisfied());
        EXPECT_TRUE(a->mOpened);
        EXPECT_FALSE(mPortal->isComplete());
        // Door 0 opened first fades a second later (door 1 is closed and
        // behind it); door 1 opened first never fades.
        EXPECT_EQ(a->mFadeValue < 0.5f, first == 0);
        feed(1 - first, 20);
        step(120);
        EXPECT_TRUE(b->isSatisfied());
        // The last door is handled differently from the first: the portal reports that it is
        // complete and leaves that door closed until openAllDoors() is called.
        EXPECT_FALSE(b->mOpened);
        EXPECT_TRUE(mPortal->isComplete());
        mPortal->openAllDoors();
        EXPECT_TRUE(b->mOpened);
    }
}

TEST_F(PortalTest, DoorCountsAndDoorsWithoutGenerators)
{
    // "NumberDoors" only above 0, and no more than a portal makes: a count
    // from a hostile level builds no millions of doors.
    for (const char* count : {"0", "-2", "65", "2000000000"})
    {
        Portal portal(Vector2::Zero, 0.0f, Vector2::One);
        loadObject(portal, "/Zorrit/Objects/portal.hs", props({{"NumberDoors", count}}));
        EXPECT_EQ(portal.mDoors.size(), 1u);
    }
    {
        Portal portal(Vector2::Zero, 0.0f, Vector2::One);
        loadObject(portal, "/Zorrit/Objects/portal.hs", props({{"NumberDoors", "64"}}));
        EXPECT_EQ(portal.mDoors.size(), 64u);
    }
    // The doors stand on the guide sprite, which is hidden.
    Portal portal(Vector2(3.0f, 4.0f), 0.0f, Vector2(2.0f, 2.0f));
    loadObject(portal, "/Zorrit/Objects/portal.hs", props({{"NumberDoors", "3"}}));
    ASSERT_EQ(portal.mDoors.size(), 3u);
    for (Door* door : portal.mDoors)
    {
        EXPECT_NEAR(door->getLocalPosition().x, 3.0f, 1e-5f);
        // The expected y is the portal's own 4 plus 2, so the position given to a door already
        // includes where the portal stands.
        EXPECT_NEAR(door->getLocalPosition().y, 6.0f, 1e-5f);
    }
    // Doors without generators: complete without opening any door.
    for (int i = 0; i < 3; ++i)
    {
        portal.update(DT);
        for (Door* door : portal.mDoors)
        {
            door->update(DT);
        }
    }
    EXPECT_TRUE(portal.isComplete());
}

} // namespace
} // namespace ZorritWorldTest
