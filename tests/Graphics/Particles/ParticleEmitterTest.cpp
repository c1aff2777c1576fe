/*
 * Drives an emitter from XML text or through its setters, steps it with update() and reads the
 * resulting particles and settings straight from its members. The usual way in is load(), which
 * puts the text into an in-memory file, loads it and turns the callback's bool into a number. The
 * callback is a plain function, so its result travels through static members that have to be reset
 * before a load. Emitters built with a pool of 0 get their real size from maxParticles in the
 * file.
 */
#include "Graphics/Particles/ParticleEmitter.h"

#include "SceneGraph/Node.h"
#include "Utilities/Random.h"
#include "support/MemoryFileHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Kestovar;

namespace
{

class ParticleEmitterTest : public ::testing::Test
{
protected:
    // Reseeding before each test keeps the random draws independent of which tests ran earlier in
    // the same process.
    void SetUp() override { Kestovar::Random::global().setSeed(1234); }

    // Loads `xml` as "/Particles/test.emitter"; returns what the loaded
    // callback received (-1 when it was not called).
    int load(ParticleEmitter& emitter, const std::string& xml)
    {
        mFiles.setFile("/Particles/test.emitter", xml);
        // The statics outlive a load and even a test, so without this reset an earlier result
        // could pass for the current one.
        sLoadedResult = -1;
        sLoadedCalls = 0;
        emitter.loadFromXML("/Particles/test.emitter", SharedPtr<Callback>(new Callback(&loaded)));
        // Checked straight after the call: the callback has to run exactly once before loadFromXML
        // returns, otherwise the value returned below is still -1.
        EXPECT_EQ(sLoadedCalls, 1);
        return sLoadedResult;
    }

    static void loaded(void* data)
    {
        // `data` must point to a bool. Mapping it to 1 or 0 leaves -1 free to mean that no call
        // came.
        sLoadedResult = *static_cast<bool*>(data) ? 1 : 0;
        ++sLoadedCalls;
    }

    static int live(const ParticleEmitter& emitter) { return emitter.mParticles.mLiveCount; }

    static inline int sLoadedResult = -1;
    static inline int sLoadedCalls = 0;
    KestovarTest::MemoryFileHandler mFiles;
};

TEST_F(ParticleEmitterTest, TenPerSecondEmitsThreeInAThirdOfASecondAtTheNode)
{
    ParticleEmitter emitter(0);
    ASSERT_EQ(load(emitter, R"(<Emitter name="sparks" maxParticles="20" active="1">
  <Particles>
    <ParticlesPerSecond min="10" max="10"/>
    <LifeTime min="5"/>
  </Particles>
</Emitter>)"),
              1);
    EXPECT_STREQ(emitter.getName(), "sparks");
    EXPECT_EQ(emitter.mParticles.mCapacity, 20u);
    EXPECT_TRUE(emitter.isActive());
    EXPECT_NEAR(emitter.getEmitInterval(), 0.1f, 1e-6f);

    // Moved before the first update, because the particles take the node's position at the moment
    // they spawn.
    emitter.setLocalPosition(Vector2(7.0f, -3.0f));
    emitter.update(0.35f);
    EXPECT_EQ(live(emitter), 3);
    EXPECT_NEAR(emitter.getEmitTimer(), 0.05f, 1e-5f);
    for (int i = 0; i < 3; ++i)
    {
        const Particle& p = emitter.mParticles.mParticles[static_cast<size_t>(i)];
        EXPECT_EQ(p.previousPosition, Vector2(7.0f, -3.0f)) << "speed 0: the particle starts at the node";
        // The whole 0.35 comes off every lifetime, although the emissions fell due at 0.1, 0.2 and
        // 0.3. LifeTime was given only a minimum, which then serves as the maximum too, so the
        // start value is exactly 5.
        EXPECT_EQ(p.lifetime, 5.0f - 0.35f);
    }
}

// Rates and intervals run in opposite directions: 20 per second gives the shortest interval, 1/20
// = 0.05, and 5 per second the longest, 1/5 = 0.2.
TEST_F(ParticleEmitterTest, RatesBetweenBoundsGiveIntervalsRedrawnPerEmission)
{
    ParticleEmitter emitter(1000);
    emitter.setActive(true);
    // The lifetime must be positive or nothing would spawn. Fifty updates of at most 0.2 seconds
    // add up to 10 seconds, so no particle expires, and fifty emissions fit the pool of 1000.
    emitter.setLifeTimeRange(100.0f, 100.0f);
    emitter.setParticlesPerSecond(5.0f, 20.0f);
    bool varied = false;
    float previous = emitter.getEmitInterval();
    for (int i = 0; i < 50; ++i)
    {
        const float interval = emitter.getEmitInterval();
        EXPECT_GE(interval, 0.05f - 1e-6f);
        EXPECT_LE(interval, 0.2f + 1e-6f);
        // `previous` starts out as the first interval, so the first pass cannot set the flag; it
        // takes a later draw that differs.
        varied = varied || interval != previous;
        previous = interval;
        // Advancing by exactly the current interval makes one emission due, and that emission
        // draws the next interval.
        emitter.update(interval);
    }
    EXPECT_TRUE(varied);
}

// `number` counts emissions, not particles: 4 emissions of 8 ring particles make 32. Three seconds
// at 10 per second would allow about 30 emissions, and neither the pool of 100 nor the lifetime of
// 50 stops them earlier.
TEST_F(ParticleEmitterTest, NumberLimitsEmissionsOfWholeRings)
{
    ParticleEmitter emitter(0);
    load(emitter, R"(<Emitter maxParticles="100" active="1">
  <EmitterZones><EmitterZone position="0 0" ringparticles="8"/></EmitterZones>
  <Particles number="4"><ParticlesPerSecond min="10"/><LifeTime min="50"/></Particles>
</Emitter>)");
    for (int i = 0; i < 30; ++i)
    {
        emitter.update(0.1f);
    }
    EXPECT_EQ(live(emitter), 32);
    EXPECT_EQ(emitter.getEmissionsLeft(), 0);
}

TEST_F(ParticleEmitterTest, RingParticlesStartOnTheRingAndMoveOutward)
{
    Node parent;
    ParticleEmitter* emitter = new ParticleEmitter(0);
    parent.addChild(emitter);
    parent.setLocalScale(Vector2(2.0f, 2.0f));
    load(*emitter, R"(<Emitter maxParticles="8" active="1">
  <EmitterZones><EmitterZone ringparticles="4" ringradius="2"/></EmitterZones>
  <Particles><ParticlesPerSecond min="1"/><Speed min="1"/><LifeTime min="9"/></Particles>
</Emitter>)");
    emitter->update(1.0f);
    ASSERT_EQ(live(*emitter), 4);
    // The parent's scale of 2 turns the ring radius of 2 into 4, and four particles sit 90 degrees
    // apart, starting on the positive x axis.
    const Vector2 expected[4] = {{4.0f, 0.0f}, {0.0f, 4.0f}, {-4.0f, 0.0f}, {0.0f, -4.0f}};
    for (int i = 0; i < 4; ++i)
    {
        // After a single step previousPosition still holds the spawn point, while position has
        // already moved on.
        const Particle& p = emitter->mParticles.mParticles[static_cast<size_t>(i)];
        EXPECT_NEAR(p.previousPosition.x, expected[i].x, 1e-4f) << "particle " << i;
        EXPECT_NEAR(p.previousPosition.y, expected[i].y, 1e-4f) << "particle " << i;
        // The parent's scale does not touch the speed: 4 from the ring plus 1 unit per second for
        // one second gives 5.
        EXPECT_NEAR(p.position.length(), 5.0f, 1e-3f) << "moved one unit outward";
    }
    // Deleted while the parent is still alive, so that the check below can see the emitter detach
    // itself.
    delete emitter;
    EXPECT_EQ(parent.getFirstChild(), nullptr) << "a deleted emitter leaves its parent";
}

// The force visible after the first update has not moved the particle yet; the following update is
// the one that integrates it.
TEST_F(ParticleEmitterTest, GravityActsFromTheSecondUpdate)
{
    ParticleEmitter emitter(0);
    load(emitter, R"(<Emitter maxParticles="4" active="1">
  <Gravity force="0 -10"/>
  <Particles number="1"><ParticlesPerSecond min="1"/><LifeTime min="9"/></Particles>
</Emitter>)");
    emitter.mParticles.mIntegrator.mDamping = 0.0f;
    emitter.update(1.0f);
    ASSERT_EQ(live(emitter), 1);
    const Particle& p = emitter.mParticles.mParticles[0];
    EXPECT_EQ(p.position, Vector2(0.0f, 0.0f));
    EXPECT_EQ(p.force, Vector2(0.0f, -10.0f));
    emitter.update(0.1f);
    EXPECT_LT(p.position.y, 0.0f);
}

TEST_F(ParticleEmitterTest, SizeAlsoSetsTheEndSizeUnlessGrowToSizeFollows)
{
    ParticleEmitter plain(0);
    // With only a minimum given, Size fills its maximum and the end size as well, so this particle
    // would keep one size for life.
    load(plain, R"(<Emitter><Particles><Size min="2 3"/></Particles></Emitter>)");
    EXPECT_EQ(plain.mSizeMin, Vector2(2.0f, 3.0f));
    EXPECT_EQ(plain.mSizeMax, Vector2(2.0f, 3.0f));
    EXPECT_EQ(plain.mEndSizeMin, Vector2(2.0f, 3.0f));

    ParticleEmitter growing(0);
    // GrowToSize replaces the end size that Size would have set. The two SizeSlerp attributes
    // switch easing separately, `start` for the growth and `end` for the shrinking.
    load(growing, R"(<Emitter><Particles><Size min="2 3" max="4 5"/><GrowToSize min="8 8"/>
  <StartSize min="0 0"/><Apex start="0.5" end="1"/><SizeSlerp start="1" end="0"/></Particles></Emitter>)");
    EXPECT_EQ(growing.mSizeMax, Vector2(4.0f, 5.0f));
    EXPECT_EQ(growing.mEndSizeMin, Vector2(8.0f, 8.0f));
    EXPECT_EQ(growing.mEndSizeMax, Vector2(8.0f, 8.0f));
    EXPECT_EQ(growing.mStartSizeMin, Vector2(0.0f, 0.0f));
    EXPECT_EQ(growing.mApexStartTime, 0.5f);
    EXPECT_EQ(growing.mApexEndTime, 1.0f);
    EXPECT_TRUE(growing.mEaseGrowth);
    EXPECT_FALSE(growing.mEaseShrink);
}

// A missing file reports 0, while a readable file with another root element reports 1 and has its
// attributes ignored. Both leave an inactive emitter that spawns nothing.
TEST_F(ParticleEmitterTest, MissingAndForeignFilesLeaveAQuietEmitter)
{
    ParticleEmitter missing(0);
    // Reset by hand, since load() would create the very file that has to be absent.
    sLoadedResult = -1;
    sLoadedCalls = 0;
    missing.loadFromXML("/Particles/none.emitter", SharedPtr<Callback>(new Callback(&loaded)));
    EXPECT_EQ(sLoadedCalls, 1);
    EXPECT_EQ(sLoadedResult, 0);

    ParticleEmitter foreign(0);
    EXPECT_EQ(load(foreign, R"(<Sprite maxParticles="10" active="1"/>)"), 1);
    EXPECT_FALSE(foreign.isActive());
    EXPECT_EQ(foreign.mParticles.mCapacity, 0u);

    for (ParticleEmitter* e : {&missing, &foreign})
    {
        e->update(1.0f);
        EXPECT_EQ(live(*e), 0);
    }
}

// One group of refused settings; `particles` is pasted between the Particles tags of an otherwise
// valid emitter.
struct BadFileCase
{
    const char* name;
    const char* particles;
};

// Each case is held against the same full list of defaults, so a new case may contain nothing but
// refused values. Ranges are dropped as a pair: an angle of 10 to 400 leaves the maximum at 0
// instead of cutting it to 360, and a lifetime minimum of 1 is lost when its maximum is "2s".
TEST_F(ParticleEmitterTest, OutOfRangeFileValuesAreRefusedAndNeverFatal)
{
    const BadFileCase cases[] = {
        {"minimum above maximum", R"(<Speed min="5" max="1"/><Mass min="3" max="2"/><Omega min="1" max="0"/>)"},
        {"angles outside a turn", R"(<Angle min="10" max="400"/><Directions><Direction min="-5" max="20"/>
           <Direction min="370"/></Directions>)"},
        {"negative times and rates", R"(<LifeTime min="-1"/><FadeTime min="-2"/><ParticlesPerSecond min="-5"/>
           <Apex start="2" end="1"/>)"},
        {"not numbers", R"(<Mass min="nan"/><LifeTime min="inf"/><Size min="nan 1"/>)"},
        {"numbers followed by words, single-number sizes",
         R"(<Speed min="1x"/><Mass min="2 3"/><Size min="2"/><LifeTime min="1" max="2s"/>)"},
        {"negative mass and sizes", R"(<Mass min="-1" max="1"/><Size min="-1 -1"/><GrowToSize min="1 -2"/>)"},
    };
    for (const BadFileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleEmitter emitter(0);
        const std::string xml =
            std::string(R"(<Emitter maxParticles="8" active="1"><Particles>)") + c.particles + "</Particles></Emitter>";
        // Refused values do not fail the load; it still reports 1.
        EXPECT_EQ(load(emitter, xml), 1);
        EXPECT_EQ(emitter.mSpeedMin, 0.0f);
        EXPECT_EQ(emitter.mMassMin, 1.0f);
        EXPECT_EQ(emitter.mAngleMax, 0.0f);
        EXPECT_TRUE(emitter.mDirections.empty());
        EXPECT_EQ(emitter.mLifeTimeMin, 0.0f);
        EXPECT_EQ(emitter.mFadeTimeMin, 0.5f);
        EXPECT_EQ(emitter.getEmitInterval(), 0.0f);
        EXPECT_EQ(emitter.mApexEndTime, 0.0f);
        EXPECT_EQ(emitter.mSizeMin, Vector2(1.0f, 1.0f));
        EXPECT_EQ(emitter.mEndSizeMin, Vector2(1.0f, 1.0f));
        // There is nothing to compare here: an active emitter whose interval is 0 has to come
        // through the update without crashing or looping for ever.
        emitter.update(1.0f);
    }
}

// Counts are clamped, where the ranges above are refused: a pool of -5 becomes 0, a ring of 0
// becomes 1, and huge values stop at the two maxima.
TEST_F(ParticleEmitterTest, PoolAndRingSizesFromFilesAreBounded)
{
    ParticleEmitter negative(0);
    load(negative, R"(<Emitter maxParticles="-5"/>)");
    EXPECT_EQ(negative.mParticles.mCapacity, 0u);

    ParticleEmitter huge(0);
    load(huge, R"(<Emitter maxParticles="2000000000"><EmitterZones>
  <EmitterZone ringparticles="0"/><EmitterZone ringparticles="99999999"/></EmitterZones></Emitter>)");
    EXPECT_EQ(huge.mParticles.mCapacity, static_cast<unsigned>(ParticleEmitter::MaxFileParticles));
    ASSERT_EQ(huge.mZones.size(), 2u);
    EXPECT_EQ(huge.mZones[0].ringParticles, 1);
    EXPECT_EQ(huge.mZones[1].ringParticles, ParticleEmitter::MaxRingParticles);
}

TEST_F(ParticleEmitterTest, ZeroMassAndZeroLifetimeNeitherCrashNorFillThePool)
{
    // Without a LifeTime element the lifetime is 0, which a ParticleSet treats as endless. At 100
    // per second for 2 seconds such particles would fill the pool of 5 at once.
    ParticleEmitter ageless(0);
    load(ageless,
         R"(<Emitter maxParticles="5" active="1"><Particles><ParticlesPerSecond min="100"/></Particles></Emitter>)");
    for (int i = 0; i < 20; ++i)
    {
        ageless.update(0.1f);
    }
    EXPECT_EQ(live(ageless), 0) << "particles that could never expire are not spawned";

    ParticleEmitter massless(0);
    load(massless, R"(<Emitter maxParticles="50" active="1"><Gravity force="0 -10"/>
  <Particles><ParticlesPerSecond min="10"/><Mass min="0"/><LifeTime min="0.5"/><Speed min="1"/></Particles></Emitter>)");
    // Three seconds at 10 per second make about 30 emissions, fewer than the pool of 50, so a full
    // pool cannot hide particles that fail to expire. Living half a second, about 5 exist at a
    // time; the limit of 6 leaves room for rounding.
    for (int i = 0; i < 30; ++i)
    {
        massless.update(0.1f);
    }
    EXPECT_GT(live(massless), 0);
    EXPECT_LE(live(massless), 6) << "they expire";
    // Dead slots below the highest index are visited too, so the values they keep must be finite
    // as well. Storing an inverse mass of 0 in place of 1/0 is what keeps gravity from producing
    // infinities.
    for (int32_t i = 0; i <= massless.mParticles.mHighestIndex; ++i)
    {
        const Particle& p = massless.mParticles.mParticles[static_cast<size_t>(i)];
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
        EXPECT_EQ(p.inverseMass, 0.0f);
    }
}

TEST_F(ParticleEmitterTest, ScreenSpaceTurnsTheVerticalDirectionOver)
{
    ParticleEmitter emitter(4);
    emitter.setActive(true);
    emitter.setLifeTimeRange(9.0f, 9.0f);
    emitter.setSpeedRange(1.0f, 1.0f);
    emitter.addDirectionRangeDegrees(90.0f, 90.0f);
    emitter.setParticlesPerSecond(1.0f, 1.0f);
    emitter.update(1.0f);
    // The switch acts on particles spawned afterwards: slot 0 keeps its upward velocity through
    // the second update, while slot 1 starts with the y component negated.
    emitter.setScreenSpace(true);
    emitter.update(1.0f);
    ASSERT_EQ(live(emitter), 2);
    EXPECT_GT(emitter.mParticles.mParticles[0].velocity.y, 0.5f);
    EXPECT_LT(emitter.mParticles.mParticles[1].velocity.y, -0.5f);
}

} // namespace
