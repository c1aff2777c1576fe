// The vacuum cone: its polygon, the force it puts on particles, its timer
// schedule, and the ray casts that shorten it against terrain and objects.

#include "ObjectTestSupport.h"

#include "../WorldTestSupport.h"

#include "Graphics/Particles/BaseParticle.h"

#include <cmath>

namespace
{

using namespace ObjectTest;

// An object with a unit square and a vacuum built from `keys`.
std::unique_ptr<InteractiveObject> vacuum(const PropertyList& keys, const Vector2& position = Vector2::Zero)
{
    auto object = std::make_unique<InteractiveObject>(position);
    object->mLocalShapes = {{Vector2(-0.5f, -0.5f), Vector2(-0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0.5f, -0.5f)}};
    object->updateShapes();
    object->setProperties(keys);
    object->_buildVaccuum();
    return object;
}

class ObjectVacuumTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override
    {
        QuietLogs::SetUp();
        InteractiveObject::sNextVacuumPhase = 0;
    }
};

TEST_F(ObjectVacuumTest, TheConeIsAnArcOfTwentyPointsAroundItsCentre)
{
    auto object = vacuum(props({{"VacuumMinAngle", "-45"},
                                {"VacuumMaxAngle", "45"},
                                {"VacuumNumRaycasts", "10"},
                                {"VacuumBaseAngle", "90"},
                                {"VacuumMaxD", "8"}}),
                         Vector2(3, 2));
    ASSERT_EQ(object->mVacuumShape, 1);
    const std::vector<Vector2>& cone = object->mWorldShapes[1];
    // n = max(10, 90 x 0.2 = 18): points 0 .. n + 1 of the arc.
    ASSERT_EQ(cone.size(), 21u);
    EXPECT_EQ(object->mVacuumCenterCount, 1);
    EXPECT_EQ(object->mVacuumRayCount, 20);
    EXPECT_EQ(object->mVacuumDrawPositions.size(), 40u);
    EXPECT_EQ(cone[0], Vector2(3, 2));
    for (int i = 0; i < 20; ++i)
    {
        const float angle = (-45.0f + 90.0f * float(i) / 19.0f + 90.0f) * DEG;
        const Vector2 expected = Vector2(3, 2) + Vector2(std::cos(angle), std::sin(angle)) * 8.0f;
        EXPECT_NEAR((cone[size_t(1 + i)] - expected).length(), 0.0f, 1e-4f) << i;
    }
    // A wider cone gets more rays than asked for.
    auto wide = vacuum(props({{"VacuumMinAngle", "-90"}, {"VacuumMaxAngle", "90"}}));
    EXPECT_EQ(wide->mVacuumRayCount, 38);
}

TEST_F(ObjectVacuumTest, TwoCentresMakeACentreSegment)
{
    auto object = vacuum(props({{"VacuumCenterOffsetA", "-1 0"},
                                {"VacuumCenterOffsetB", "1 0"},
                                {"VacuumMinAngle", "0"},
                                {"VacuumMaxAngle", "180"},
                                {"VacuumMaxD", "4"}}));
    const std::vector<Vector2>& cone = object->mWorldShapes[1];
    EXPECT_EQ(object->mVacuumCenterCount, 2);
    EXPECT_EQ(cone[0], Vector2(-1, 0));
    EXPECT_EQ(cone[1], Vector2(1, 0));
    // From the minimum angle near B to the maximum near A.
    EXPECT_NEAR((cone[2] - Vector2(5, 0)).length(), 0.0f, 1e-5f);
    EXPECT_NEAR((cone.back() - Vector2(-5, 0)).length(), 0.0f, 1e-4f);
    // Offsets closer than 0.01 count as one centre; offsets alone ask for
    // no vacuum.
    auto single =
        vacuum(props({{"VacuumCenterOffsetA", "0 0"}, {"VacuumCenterOffsetB", "0.005 0"}, {"VacuumOn", "1"}}));
    EXPECT_EQ(single->mVacuumCenterCount, 1);
    EXPECT_EQ(single->mWorldShapes[1].size(), 21u);
    auto none = vacuum(props({{"VacuumCenterOffsetA", "0 0"}, {"VacuumCenterOffsetB", "2 0"}}));
    EXPECT_EQ(none->mVacuumShape, -1);
}

TEST_F(ObjectVacuumTest, VacuumsTakeTurnsToCastTheirRays)
{
    std::vector<int> phases;
    for (int i = 0; i < 7; ++i)
    {
        phases.push_back(vacuum(props({{"VacuumOn", "1"}}))->mVacuumOcclusionCountdown);
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
}

TEST_F(ObjectVacuumTest, ForceByDistanceFromTheCentreLine)
{
    struct Case
    {
        float distance;
        float maxForce;
        bool blows;
        float pull; // towards the centre, negative away
    };
    // Reach 8, force 20: (1 / r^2 - 1) x 20 with r the distance over the reach.
    const Case cases[] = {
        {8.0f, 5000.0f, false, 0.0f}, {9.0f, 5000.0f, false, 0.0f},    {0.8f, 5000.0f, false, 1980.0f},
        {0.8f, 50.0f, false, 50.0f},  {0.8f, 5000.0f, true, -1980.0f}, {4.0f, 100.0f, false, 60.0f},
        {4.0f, 30.0f, false, 30.0f},  {0.0f, 50.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        auto object = vacuum(props({{"VacuumMaxD", "8"},
                                    {"VacuumForce", "20"},
                                    {"VacuumMaxForce", std::to_string(c.maxForce).c_str()},
                                    {"VacuumBlows", c.blows ? "1" : "0"},
                                    {"VacuumFriction", "0"}}));
        Kestovar::BaseParticle p;
        p.position = Vector2(0, c.distance);
        p.previousPosition = p.position;
        object->applyVacuumForce(p);
        EXPECT_NEAR(p.force.x, 0.0f, 1e-4f);
        EXPECT_NEAR(p.force.y, -c.pull, std::fabs(c.pull) * 1e-5f + 1e-4f);
    }
}

TEST_F(ObjectVacuumTest, FrictionSlowsMotionAcrossThePull)
{
    auto object = vacuum(props({{"VacuumMaxD", "8"}, {"VacuumFriction", "0.5"}}));
    Kestovar::BaseParticle p;
    p.position = Vector2(0, 4);
    p.previousPosition = Vector2(-1, 3); // moving right and up
    object->applyVacuumForce(p);
    // The motion across the pull (along x) is halved; along it stays.
    EXPECT_NEAR((p.position - p.previousPosition).x, 0.5f, 1e-5f);
    EXPECT_NEAR((p.position - p.previousPosition).y, 1.0f, 1e-5f);
}

TEST_F(ObjectVacuumTest, TheTimerScheduleSwitchesTheVacuum)
{
    auto object = vacuum(props({{"Timer0", "1 0.5"}, {"Timer1", "0 0.25"}, {"VacuumMaxD", "4"}}));
    std::vector<bool> states;
    for (int i = 0; i < 80; ++i)
    {
        object->update(DT);
        if (states.empty() || states.back() != object->mVacuumOn)
        {
            states.push_back(object->mVacuumOn);
            if (states.size() > 1)
            {
                EXPECT_NEAR(object->mVacuumTime, 0.0f, 1e-6f);
            }
        }
    }
    // On 0.5 s, off 0.25 s, on 0.5 s, off again.
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ObjectVacuumTest, TheCentreLineFollowsTheObjectAfterItStops)
{
    auto object = vacuum(props({{"VacuumOn", "1"}, {"VacuumMaxD", "4"}}));
    for (int i = 0; i < 3; ++i)
    {
        object->update(DT);
    }
    object->setLocalPosition(Vector2(5, 0));
    for (int i = 0; i < 6; ++i)
    {
        object->update(DT);
    }
    EXPECT_EQ(object->mWorldShapes[1][0], Vector2(5, 0));
}

class VacuumOcclusionTest : public WorldTest::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        InteractiveObject::sNextVacuumPhase = 0;
        std::string map;
        for (int y = 0; y < 12; ++y)
        {
            map += std::string(10, '.') + std::string(10, 'R') + "\n";
        }
        mWorld = load(map);
    }
    void TearDown() override
    {
        mWorld->mObjects.clear(); // the test owns its objects
        WorldFixture::TearDown();
    }

    Vector2 cell(int x, int y) const { return mWorld->mGrid->getCellPos(GridCell{x, y}); }

    // A fan at cell (3, 6) blowing right, its reach 8 (10 cells).
    std::unique_ptr<InteractiveObject> fan()
    {
        auto object = vacuum(props({{"VacuumOn", "1"},
                                    {"VacuumMaxD", "8"},
                                    {"VacuumMinAngle", "-10"},
                                    {"VacuumMaxAngle", "10"},
                                    {"VacuumNumRaycasts", "4"}}),
                             cell(3, 6));
        object->mWorld = mWorld.get();
        mWorld->mObjects.push_back(object.get());
        return object;
    }

    // The arc point of the middle ray.
    static Vector2 middle(const InteractiveObject& object)
    {
        const std::vector<Vector2>& cone = object.mWorldShapes[size_t(object.mVacuumShape)];
        return cone[1 + cone.size() / 2 - 1];
    }

    std::unique_ptr<World> mWorld;
};

TEST_F(VacuumOcclusionTest, RaysStopAtTerrainAndAtObjectsInTheWay)
{
    auto object = fan();
    object->update(DT);
    // Rock from column 10 on: the ray stops at the first rock cell's centre.
    EXPECT_NEAR(middle(*object).x, cell(10, 6).x, 0.5f);

    // The next passes come every fifth update.
    auto box = std::make_unique<InteractiveObject>(cell(6, 6));
    box->mLocalShapes = {{Vector2(-0.5f, -2), Vector2(-0.5f, 2), Vector2(0.5f, 2), Vector2(0.5f, -2)}};
    box->updateShapes();
    mWorld->mObjects.push_back(box.get());
    for (int i = 0; i < 4; ++i)
    {
        object->update(DT);
        EXPECT_NEAR(middle(*object).x, cell(10, 6).x, 0.5f);
    }
    object->update(DT);
    EXPECT_NEAR(middle(*object).x, cell(6, 6).x - 0.5f, 1e-3f);

    // Goal items and objects that pop balloons are looked through.
    for (int kind = 0; kind < 2; ++kind)
    {
        box->mType = kind == 0 ? IOT_STAR_SEED : IOT_PLAIN;
        box->mPopsBalloons = kind == 1;
        for (int i = 0; i < 5; ++i)
        {
            object->update(DT);
        }
        EXPECT_NEAR(middle(*object).x, cell(10, 6).x, 0.5f) << kind;
    }
}

TEST_F(VacuumOcclusionTest, AVacuumThatIsOffCastsNoRays)
{
    auto object = fan();
    object->mVacuumOn = false;
    object->update(DT);
    EXPECT_NEAR((middle(*object) - cell(3, 6)).length(), 8.0f, 1e-4f);
}

} // namespace
