// Floating bodies in headless levels made from text maps: a floater bobs in
// a basin of water, two floaters stack without passing through each other,
// a balloon filled on a spout drops onto coal, pops and releases its
// contents, objects push bodies out (or pop and set off), and nothing
// becomes infinite or NaN over a long run with extreme settings.

#include "Interactive/FloaterTestSupport.h"
#include "WorldFrameSupport.h"
#include "WorldTestSupport.h"

#include "Interactive/Spout.h"
#include "World/GameState.h"

#include "Containers/MemberCallback.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace WorldTest;
using FloaterTest::bodyFinite;
using FloaterTest::makeBalloon;
using FloaterTest::makeFloater;
using FloaterTest::props;

class WorldFloaters : public WorldFixture
{
protected:
    template <class Body>
    Body* add(Body* body)
    {
        body->mWorld = mWorld.get();
        mWorld->mObjects.push_back(body);
        return body;
    }
    WaterBalloon* addBalloon(const Vector2& at, const Kestovar::PropertyList& properties = {})
    {
        WaterBalloon* balloon = add(makeBalloon(at, properties));
        balloon->mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::MemberCallback<World>(mWorld.get(), &World::_waterBalloonCallback));
        return balloon;
    }
    bool present(const InteractiveObject* object) const
    {
        return std::find(mWorld->mObjects.begin(), mWorld->mObjects.end(), object) != mWorld->mObjects.end();
    }
    // How deep the points of a lie inside b's outline, at most (0 when none
    // is inside). A step may carry a point in; the next one puts it out.
    static float deepestPoint(Floater& a, Floater& b)
    {
        float deepest = 0.0f;
        for (int i = 0; i < a.pointCount(); ++i)
        {
            Vector2 closest;
            Vector2 normal;
            if (b.shapeContains(a.point(i).position, 0))
            {
                deepest = std::max(deepest, b.getClosestPointOnShape(a.point(i).position, 0, closest, normal));
            }
        }
        return deepest;
    }

    std::unique_ptr<World> mWorld;
};

// A basin of rock, 34 cells wide inside, with water in its lower half.
std::string basin()
{
    std::string map;
    for (int y = 0; y < 12; ++y)
    {
        map += std::string(40, '.') + "\n";
    }
    for (int y = 12; y < 24; ++y)
    {
        map += "RRR" + std::string(34, '.') + "RRR\n";
    }
    for (int y = 24; y < 34; ++y)
    {
        map += "RRR" + std::string(34, 'w') + "RRR\n";
    }
    for (int y = 34; y < 40; ++y)
    {
        map += std::string(40, 'R') + "\n";
    }
    return map;
}

TEST_F(WorldFloaters, FloaterBobsInABasinOfWater)
{
    mWorld = load(basin());
    const float floor = cellCentre(*mWorld, 20, 34).y;
    const float top = cellCentre(*mWorld, 20, 12).y;
    // Let the water settle, then drop the body onto it.
    frames(*mWorld, 120);
    float surface = floor;
    const Kestovar::FluidParticleSet& pool = *mWorld->mFluids->getParticlesForFluid(FT_WATER);
    for (const auto& p : pool.mParticles)
    {
        if (p.alive)
        {
            surface = std::max(surface, p.position.y);
        }
    }
    ASSERT_GT(liveParticles(*mWorld, FT_WATER), 80);
    ASSERT_GT(surface, floor + 4.0f);
    Floater* body = add(makeFloater(Vector2(cellCentre(*mWorld, 20, 0).x, surface + 3.0f), 2.0f));

    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 600; ++i)
    {
        frame(*mWorld);
        ASSERT_TRUE(bodyFinite(*body)) << "frame " << i;
        if (i >= 120)
        {
            lowest = std::min(lowest, body->getWorldPosition().y);
            highest = std::max(highest, body->getWorldPosition().y);
        }
    }
    EXPECT_TRUE(present(body));
    // It neither sinks to the floor nor flies off: after the first splash
    // its centre stays within a band of the water's depth.
    EXPECT_GT(lowest, floor + 2.5f);
    EXPECT_LT(highest, surface + 2.0f);
    EXPECT_LT(highest, top);
    EXPECT_LT(highest - lowest, 3.0f);
}

// Rock floor and walls, open above.
std::string box(char floorMaterial = 'R')
{
    std::string map;
    for (int y = 0; y < 34; ++y)
    {
        map += "RRR" + std::string(34, '.') + "RRR\n";
    }
    for (int y = 34; y < 40; ++y)
    {
        map += std::string(40, floorMaterial) + "\n";
    }
    return map;
}

// One floater dropped onto another, and two thrown at each other along the
// floor: neither passes into the other (a step may carry a point a little
// way in, the next puts it out) and they end apart by about their widths.
TEST_F(WorldFloaters, FloatersCollideWithoutPassingThroughEachOther)
{
    struct Case
    {
        Vector2 offset; // of the second body from the first
        Vector2 motion; // per step, second body; the first gets the opposite
    };
    const Case cases[] = {
        {Vector2(0.5f, 7.0f), Vector2(0.0f, 0.0f)},
        {Vector2(7.0f, 0.0f), Vector2(-0.15f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        mWorld = load(box());
        const Vector2 low = cellCentre(*mWorld, 18, 31);
        Floater* first = add(makeFloater(low, 2.0f));
        Floater* second = add(makeFloater(low + c.offset, 2.0f));
        for (int i = 0; i < 8; ++i)
        {
            first->point(i).previousPosition += c.motion;
            second->point(i).previousPosition -= c.motion;
        }
        for (int i = 0; i < 300; ++i)
        {
            frame(*mWorld);
            ASSERT_LT(deepestPoint(*second, *first), 0.5f) << "frame " << i;
            ASSERT_LT(deepestPoint(*first, *second), 0.5f) << "frame " << i;
        }
        // Two apothems of a radius-2 octagon are 3.7 apart.
        EXPECT_GT((second->getWorldPosition() - first->getWorldPosition()).length(), 3.4f);
        EXPECT_TRUE(bodyFinite(*first));
        EXPECT_TRUE(bodyFinite(*second));
    }
}

TEST_F(WorldFloaters, PointsOfMassZeroAreNeverMovedByAnotherFloater)
{
    mWorld = load(box());
    const Vector2 at = cellCentre(*mWorld, 20, 20);
    Floater* still = add(makeFloater(at, 2.0f, props({{"PointMass", "0"}})));
    Floater* moving = add(makeFloater(at + Vector2(3.6f, 0.3f), 2.0f));
    std::vector<Vector2> before;
    for (int i = 0; i < still->pointCount(); ++i)
    {
        before.push_back(still->point(i).position);
    }
    // Point 5 of the moving body (lower left) lies 0.1 inside the still
    // body's right edge.
    const Kestovar::Vector2 p = moving->point(5).position;
    ASSERT_TRUE(still->shapeContains(p, 0));
    Vector2 closest;
    Vector2 normal;
    const float depth = still->getClosestPointOnShape(p, 0, closest, normal);
    mWorld->_handleFloaterVsFloaterCollision(moving, still);
    for (int i = 0; i < still->pointCount(); ++i)
    {
        EXPECT_EQ(still->point(i).position, before[size_t(i)]);
        EXPECT_EQ(still->point(i).previousPosition, before[size_t(i)]);
    }
    EXPECT_NEAR((moving->point(5).position - (p + normal * (depth + 0.001f))).length(), 0.0f, 1e-5f);
    EXPECT_FALSE(still->shapeContains(moving->point(5).position, 0));
}

TEST_F(WorldFloaters, BalloonFilledOnASpoutDropsOntoCoalPopsAndReleasesItsContents)
{
    mWorld = load(box('C'));
    const Vector2 at = cellCentre(*mWorld, 20, 10);
    WaterBalloon* balloon = addBalloon(at);
    // A spout of 50 water particles whose mouth is 0.4 above the balloon's
    // attach point: it pours into the balloon instead of the level.
    auto* spout = add(new Spout(balloon->point(0).position + Vector2(0.0f, 1.4f), 0.0f, Vector2::One,
                                mWorld->mFluids.get(), SPOUT_OPEN));
    spout->setProperties(props(
        {{"FluidType", "water"}, {"NumberParticles", "50"}, {"ParticlesPerSecond", "30"}, {"OffsetToMouth", "0 -1"}}));
    balloon->attachToSpout(spout);
    for (int i = 0; i < 1200 && balloon->mSpout != nullptr; ++i)
    {
        frame(*mWorld);
    }
    ASSERT_TRUE(present(balloon));
    EXPECT_EQ(balloon->mStoredParticles.size(), 50u);
    EXPECT_EQ(balloon->mSpout, nullptr);
    EXPECT_NEAR(balloon->getLocalScale().x, 4.0f, 1e-5f);
    EXPECT_NEAR(balloon->getLocalScale().y, 4.0f, 1e-5f);
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 0);

    int frameOfPop = -1;
    for (int i = 0; i < 600 && frameOfPop < 0; ++i)
    {
        frame(*mWorld);
        if (!present(balloon))
        {
            frameOfPop = i;
        }
    }
    ASSERT_GE(frameOfPop, 0) << "the balloon never reached the coal";
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 50);
    // The burst of droplets went up with it.
    EXPECT_GE(effectsWithTexture(*mWorld, 30, 30) + effectsWithTexture(*mWorld, 54, 55), 10);
}

TEST_F(WorldFloaters, ObjectsPushBodiesOutPopBalloonsAndAreSetOff)
{
    mWorld = load(box());
    const Vector2 at = cellCentre(*mWorld, 20, 25);
    // A wide slab the floater falls onto.
    auto* slab = add(new RecordingObject(IOT_PLAIN, at, 3.0f));
    Floater* body = add(makeFloater(at + Vector2(0.0f, 6.0f), 2.0f));
    for (int i = 0; i < 240; ++i)
    {
        frame(*mWorld);
    }
    EXPECT_GT(body->mBounds.mMin.y, slab->mBounds.mMax.y - 0.2f);
    EXPECT_NEAR(body->getWorldPosition().y, slab->mBounds.mMax.y + 1.85f, 0.5f);

    // A bomb is set off (not at once); a balloon-popping spike pops a
    // balloon that touches it.
    auto* bomb = add(new RecordingObject(IOT_BOMB, at + Vector2(9.0f, 0.0f), 1.0f));
    Floater* onBomb = add(makeFloater(at + Vector2(9.0f, 2.5f), 2.0f));
    auto* spike = add(new RecordingObject(IOT_PLAIN, at + Vector2(-9.0f, 0.0f), 1.0f));
    spike->mPopsBalloons = true;
    WaterBalloon* balloon = addBalloon(at + Vector2(-9.0f, 3.2f));
    balloon->addFluidParticles(FT_WATER, 0.0f, 20);
    for (int i = 0; i < 60 && present(balloon); ++i)
    {
        frame(*mWorld);
    }
    EXPECT_FALSE(present(balloon));
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 20);
    EXPECT_NE(std::find(bomb->calls.begin(), bomb->calls.end(), "explode"), bomb->calls.end());
    EXPECT_EQ(std::find(bomb->calls.begin(), bomb->calls.end(), "explode now"), bomb->calls.end());
    EXPECT_TRUE(bodyFinite(*onBomb));
}

// A point that entered the top of an object with motion R leaves from the
// surface with R mirrored and scaled by (e vn + f vt): a slow point nearly
// stops; the growth with the square of the speed is cut at the speed it
// came with.
TEST_F(WorldFloaters, ObjectResponseGrowsWithSpeedButNeverBeyondIt)
{
    mWorld = load(emptyMap(40, 40));
    struct Case
    {
        Vector2 motion;
        Vector2 leaves;
    };
    const Case cases[] = {
        {Vector2(0.0f, -0.1f), Vector2(0.0f, 0.1f * 0.2f * 0.1f)},
        // 45 degrees: vn 0.0707, vt -0.0707 (t = (-1, 0)), 0.2 vn + 0.5 vt < 0.
        {Vector2(0.0707107f, -0.0707107f), Vector2(0.0707107f, 0.0707107f) * (0.2f * 0.0707107f - 0.5f * 0.0707107f)},
        // Fast: |R'| (0.2 x 4 + 0.5 x -3) x 5 = 3.5 stays below 5.
        {Vector2(3.0f, -4.0f), Vector2(3.0f, 4.0f) * (0.2f * 4.0f - 0.5f * 3.0f)},
        // Faster: 10 x (0.2 x 10) = 20 per step is cut to the 10 it came with.
        {Vector2(0.0f, -10.0f), Vector2(0.0f, 10.0f)},
    };
    for (const Case& c : cases)
    {
        InteractiveObject* slab = add(new InteractiveObject(Vector2(20, 10)));
        slab->mLocalShapes = {{Vector2(-6, -6), Vector2(-6, 6), Vector2(6, 6), Vector2(6, -6)}};
        slab->updateShapes();
        Floater* body = add(makeFloater(Vector2(20.3f, 19.0f), 2.0f));
        Kestovar::Particle& p = body->point(3);
        p.position = Vector2(20.3f, 15.9f);
        p.previousPosition = p.position - c.motion;
        body->_updateGlobalShape(false);
        mWorld->_handleFloaterVsObjectCollision(body, slab);
        EXPECT_NEAR((p.position - Vector2(20.3f, 16.0f)).length(), 0.0f, 1e-5f);
        EXPECT_NEAR(((p.position - p.previousPosition) - c.leaves).length(), 0.0f, 1e-5f) << c.motion.y;
        mWorld->deleteObject(slab);
        mWorld->deleteObject(body);
    }
}

TEST_F(WorldFloaters, BodiesThatLeaveTheLevelSidewaysAreRemoved)
{
    mWorld = load(emptyMap(40, 40));
    const float width = mWorld->mLevelBounds.mMax.x - mWorld->mLevelBounds.mMin.x;
    Floater* left = add(makeFloater(Vector2(mWorld->mLevelBounds.mMin.x - 5.0f, 10.0f)));
    Floater* below =
        add(makeFloater(Vector2(mWorld->mLevelBounds.mMin.x + width * 0.5f, mWorld->mLevelBounds.mMin.y - 8.0f)));
    below->mGravityScale = 0.0f;
    frame(*mWorld);
    EXPECT_FALSE(present(left));
    EXPECT_TRUE(present(below));
    mWorld->mBonusLevel = true;
    frame(*mWorld);
    EXPECT_FALSE(present(below));
}

// The segment an algae cell offers a body (legacy balloon-algae
// collisions): half a cell out from the centre along the facing direction
// M, its left normal M. Open sides: 1 top, 2 right, 4 bottom, 8 left.
TEST_F(WorldFloaters, AlgaeSegmentsFaceTheOpenSideOrTheBody)
{
    mWorld = load(emptyMap(10, 10));
    const GridCell cell{4, 4};
    const Vector2 z = cellCentre(*mWorld, 4, 4);
    constexpr float D = 0.7071f;
    struct Case
    {
        uint8_t open;
        Vector2 body; // relative to the cell centre
        Vector2 facing;
    };
    const Case cases[] = {
        {1, Vector2(0, -5), Vector2(0, 1)},      {2, Vector2(0, 0), Vector2(1, 0)},
        {3, Vector2(0, 0), Vector2(D, D)},       {6, Vector2(0, 0), Vector2(D, -D)},
        {9, Vector2(0, 0), Vector2(-D, D)},      {12, Vector2(0, 0), Vector2(-D, -D)},
        {5, Vector2(0, -2), Vector2(0, -1)},     {5, Vector2(0, 2), Vector2(0, 1)},
        {10, Vector2(3, 0), Vector2(1, 0)},      {10, Vector2(-3, 0), Vector2(-1, 0)},
        {7, Vector2(-4, 0), Vector2(1, 0)},      // the body behind: the candidate stands
        {7, Vector2(3, 4), Vector2(0.6f, 0.8f)}, // the body ahead: towards the body
        {0, Vector2(0, -3), Vector2(0, 1)},
    };
    for (const Case& c : cases)
    {
        World::MaterialInfo info;
        info.mOutlineEdges = c.open;
        mWorld->_writeAlgaeSegment(info, cell, z + c.body);
        const Vector2 d = info.mSegmentEnd - info.mSegmentStart;
        const Vector2 normal = Vector2(-d.y, d.x) / d.length();
        EXPECT_NEAR((normal - c.facing).length(), 0.0f, 1e-3f) << int(c.open);
        const float h = mWorld->mGrid->mCellWidthAbs * 0.5f;
        EXPECT_NEAR(((info.mSegmentStart + info.mSegmentEnd) * 0.5f - (z + c.facing * h)).length(), 0.0f, 1e-3f)
            << int(c.open);
        EXPECT_NEAR(d.length(), h, 1e-4f);
    }
}

// A floating body's definition: a radius-1 octagon and no sprites.
std::string bodyDefinition(const char* properties)
{
    std::string shape;
    for (const Vector2& p : FloaterTest::octagon(1.0f))
    {
        shape += "<Point pos=\"" + std::to_string(p.x) + " " + std::to_string(p.y) + "\"/>";
    }
    return std::string("<InteractiveObject><Shapes><Shape>") + shape +
           "</Shape></Shapes><Sprites/><DefaultProperties>" + properties + "</DefaultProperties></InteractiveObject>";
}

std::string levelObject(const char* name, const char* cell, const std::string& properties)
{
    return std::string("<Object name=\"") + name + "\"><GridLocation value=\"" + cell + "\"/><Properties>" +
           properties + "</Properties></Object>";
}

std::string property(const char* name, const char* value)
{
    return std::string("<Property name=\"") + name + "\" value=\"" + value + "\"/>";
}

// The level file names the kinds by type: the balloon hangs on the spout it
// names, fills from it, and its pop reaches the rules object.
TEST_F(WorldFloaters, LevelFileMakesFloatingBodiesAndHangsTheBalloon)
{
    mLevels.addFile("/Objects/test_body.hs", bodyDefinition(""));
    mLevels.addFile("/Objects/test_balloon.hs", bodyDefinition("<Property name=\"Interactive\" value=\"1\"/>"));
    mLevels.addFile("/Objects/test_tap.hs",
                    "<InteractiveObject><Shapes/><Sprites/><DefaultProperties/></InteractiveObject>");
    const std::string objects =
        "<Objects>" +
        levelObject("tap", "20,4",
                    property("Type", "spout") + property("Filename", "/Objects/test_tap.hs") +
                        property("FluidType", "water") + property("NumberParticles", "20") +
                        property("ParticlesPerSecond", "30") + property("OffsetToMouth", "0 -1")) +
        levelObject("balloon", "20,8",
                    property("Type", "WaterBalloon") + property("Filename", "/Objects/test_balloon.hs") +
                        property("ConnectedSpout", "tap")) +
        levelObject("raft", "10,20", property("Type", "floater") + property("Filename", "/Objects/test_body.hs")) +
        "</Objects>";
    const std::string path = mLevels.addLevel("balloons", box(), objects);
    mWorld = Kestovar::Testing::makeWorld(90);
    const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*mWorld, path);
    ASSERT_EQ(result.mCalls, 1);
    ASSERT_TRUE(result.mSuccess) << result.mError;

    WaterBalloon* balloon = nullptr;
    Spout* tap = nullptr;
    Floater* raft = nullptr;
    for (InteractiveObject* object : mWorld->mObjects)
    {
        const std::string name = object->getName();
        if (name == "balloon")
        {
            balloon = dynamic_cast<WaterBalloon*>(object);
        }
        else if (name == "tap")
        {
            tap = dynamic_cast<Spout*>(object);
        }
        else if (name == "raft")
        {
            raft = dynamic_cast<Floater*>(object);
        }
    }
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(tap, nullptr);
    ASSERT_NE(raft, nullptr);
    EXPECT_EQ(raft->mType, IOT_FLOATER);
    EXPECT_EQ(raft->pointCount(), 8);
    EXPECT_EQ(balloon->mSpout, tap);
    EXPECT_EQ(tap->mBalloon, balloon);

    frames(*mWorld, 120);
    EXPECT_EQ(balloon->mStoredParticles.size(), 20u);
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 0);

    // A tap lets it go, a second one pops it: the rules object hears of it.
    for (int tapCount = 0; tapCount < 2; ++tapCount)
    {
        balloon->handleTouchDown(balloon->getWorldPosition());
        frame(*mWorld);
        balloon->handleTouchUp(balloon->getWorldPosition());
    }
    frame(*mWorld);
    EXPECT_FALSE(present(balloon));
    EXPECT_EQ(liveParticles(*mWorld, FT_WATER), 20);
    ASSERT_EQ(mWorld->mGameState->mBalloonPops.count("balloon"), 1u);
    EXPECT_EQ(mWorld->mGameState->mBalloonPops["balloon"], int(WBCR_TAPPED));
}

// Stiff, weightless, heavy and fast bodies in water and terrain.
TEST_F(WorldFloaters, LongRunWithExtremeSettingsStaysFinite)
{
    mWorld = load(basin());
    const Vector2 middle = cellCentre(*mWorld, 20, 20);
    std::vector<Floater*> bodies;
    bodies.push_back(add(makeFloater(middle, 2.0f, props({{"ShapeMatchingK", "1e20"}, {"EdgeSpringK", "1e20"}}))));
    bodies.push_back(add(makeFloater(middle + Vector2(5, 0), 2.0f, props({{"PointMass", "0"}}))));
    bodies.push_back(add(makeFloater(middle + Vector2(-5, 0), 2.0f,
                                     props({{"PointMass", "1e20"},
                                            {"BuoyancyScalar", "1e30"},
                                            {"CollisionElasticityWorld", "1e10"},
                                            {"CollisionElasticityFluid", "1e10"}}))));
    bodies.push_back(add(makeFloater(middle + Vector2(0, 6), 2.0f, props({{"CollisionFrictionWorld", "-1e10"}}))));
    bodies.push_back(addBalloon(middle + Vector2(9, 6), props({{"InitialParticles", "steam 30 water 20"}})));
    // Thrown hard at the floor and at each other.
    for (Floater* body : bodies)
    {
        for (int i = 0; i < body->pointCount(); ++i)
        {
            body->point(i).previousPosition = body->point(i).position + Vector2(float(i % 3) - 1.0f, 3.0f);
        }
    }
    for (int step = 0; step < 1800; ++step)
    {
        frame(*mWorld);
        for (InteractiveObject* object : mWorld->mObjects)
        {
            auto* body = dynamic_cast<Floater*>(object);
            ASSERT_TRUE(body == nullptr || bodyFinite(*body)) << "step " << step;
        }
    }
    const Kestovar::FluidParticleSet& pool = *mWorld->mFluids->getParticlesForFluid(FT_WATER);
    for (const auto& p : pool.mParticles)
    {
        ASSERT_TRUE(!p.alive || FloaterTest::finite(p.position));
    }
}

} // namespace
