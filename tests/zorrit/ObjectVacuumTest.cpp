// The vacuum cone of the sibling object base: its arc, its turns at
// re-aiming, rays cut short by terrain and objects, and its pull.

#include "ObjectTestSupport.h"

#include "Graphics/Particles/BaseParticle.h"

namespace ZorritObjectVacuum
{

using namespace ZorritObjectTest;

// An object with a built cone (the keys given over the defaults).
std::unique_ptr<InteractiveObject> coneObject(const PropertyList& keys, const Vector2& position = Vector2::Zero)
{
    auto object = std::make_unique<InteractiveObject>(position);
    object->setProperties(keys);
    object->_buildVaccuum();
    return object;
}

TEST(ZorritObjectVacuum, ArcPointsFollowTheSpread)
{
    struct Case
    {
        const char* min;
        const char* max;
        int arcPoints;
    };
    const Case cases[] = {{"-45", "45", 20}, {"-20", "20", 12}, {"0", "10", 12}, {"-90", "90", 38}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.min) + " to " + c.max);
        auto object = coneObject(props({{"VacuumMinAngle", c.min}, {"VacuumMaxAngle", c.max}}));
        ASSERT_TRUE(object->hasVacuum());
        EXPECT_EQ(object->mVacuumRayCount, c.arcPoints);
        EXPECT_EQ(object->mVacuumCenterCount, 1);
        EXPECT_EQ(object->mShapes.back().size(), size_t(c.arcPoints + 1));
        EXPECT_EQ(object->mVacuumDrawPositions.size(), size_t(2 * c.arcPoints));
    }
    // The arc runs from the maximum angle to the minimum: a cone along +y
    // starts on the left.
    auto up = coneObject(props({{"VacuumBaseAngle", "90"}, {"VacuumOn", "1"}}));
    const std::vector<Vector2>& cone = up->mShapes.back();
    EXPECT_LT(cone[1].x, 0.0f);
    EXPECT_GT(cone.back().x, 0.0f);
    EXPECT_NEAR(cone[1].length(), 8.0f, 1e-4f);
    // A centre segment makes two centre points.
    auto wide = coneObject(props({{"VacuumOn", "1"}, {"VacuumCenterOffsetA", "-1 0"}, {"VacuumCenterOffsetB", "1 0"}}));
    EXPECT_EQ(wide->mVacuumCenterCount, 2);
}

// Cones built together take the re-aiming slots 0-4 in turn; each re-aims
// on every fifth step while it is on.
TEST(ZorritObjectVacuum, ConesReAimEveryFifthStepInTurn)
{
    InteractiveObject::sVacuumSlotCounter = 0;
    std::vector<int> slots;
    for (int i = 0; i < 7; ++i)
    {
        slots.push_back(coneObject(props({{"VacuumOn", "1"}}))->mVacuumOcclusionCountdown);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));

    RayWorld world;
    auto object = coneObject(props({{"VacuumOn", "1"}}));
    object->mWorld = &world;
    object->mVacuumOcclusionCountdown = 0;
    std::vector<int> stepsWithRays;
    for (int step = 0; step < 11; ++step)
    {
        const int before = world.mCalls;
        object->update(DT);
        if (world.mCalls > before)
        {
            EXPECT_EQ(world.mCalls - before, object->mVacuumRayCount);
            stepsWithRays.push_back(step);
        }
    }
    EXPECT_EQ(stepsWithRays, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(world.mMinimumDistances.front(), 2.0f);
    EXPECT_EQ(world.mIgnoredMaterials, std::vector<int>{ZC::MT_ALGAE});
}

// A ray that meets terrain d units from its start ends at min(reach, d + 2).
TEST(ZorritObjectVacuum, TerrainCutsRaysShort)
{
    const std::pair<float, float> cases[] = {{3.0f, 5.0f}, {1.0f, 3.0f}, {7.0f, 8.0f}, {-1.0f, 8.0f}};
    for (const auto& [terrain, end] : cases)
    {
        SCOPED_TRACE(terrain);
        RayWorld world;
        world.mTerrainDistance = terrain;
        auto object = coneObject(props({{"VacuumOn", "1"}}), Vector2(3, 4));
        object->mWorld = &world;
        object->mVacuumOcclusionCountdown = 0;
        object->update(DT);
        const std::vector<Vector2>& cone = object->mGlobalShapes.back();
        for (size_t k = 1; k < cone.size(); ++k)
        {
            EXPECT_NEAR((cone[k] - cone[0]).length(), end, 1e-4f) << "ray " << k;
        }
    }
}

class SeeThrough : public InteractiveObject
{
public:
    bool shouldOccludeVacuums() override { return false; }
};

// Objects stop rays unless they let them through: collectible-like kinds,
// objects that pop balloons, the cone's own object and its parent.
TEST(ZorritObjectVacuum, SomeObjectsLetRaysThrough)
{
    InteractiveObject parent;
    InteractiveObject blocker;
    InteractiveObject popper;
    popper.mPopsBalloons = true;
    SeeThrough seeThrough;
    auto object = coneObject(props({{"VacuumOn", "1"}}));
    parent.addChild(object.get());
    const std::pair<InteractiveObject*, float> cases[] = {
        {&blocker, 6.0f}, {&popper, 8.0f}, {&seeThrough, 8.0f}, {&parent, 8.0f}, {object.get(), 8.0f}};
    for (const auto& [other, end] : cases)
    {
        RayWorld world;
        world.mObjects = {other};
        object->mWorld = &world;
        object->mVacuumOcclusionCountdown = 0;
        object->update(DT);
        const std::vector<Vector2>& cone = object->mGlobalShapes.back();
        EXPECT_NEAR((cone[3] - cone[0]).length(), end, 1e-4f);
    }
    parent.removeChild(object.get());
}

// The pull across the reach: (1 / f^2 - 1) x force with f the distance over
// the reach, at least 0.01 near, capped at the maximum force, zero at and
// beyond the reach, pushing instead when the cone blows.
TEST(ZorritObjectVacuum, PullFollowsTheDistance)
{
    const std::pair<float, float> cases[] = {
        {0.005f, 50.0f}, {2.0f, 50.0f}, {6.4f, 11.25f}, {8.0f, 0.0f}, {10.0f, 0.0f}};
    for (bool blows : {false, true})
    {
        auto object = coneObject(props({{"VacuumForce", "20"},
                                        {"VacuumMaxForce", "50"},
                                        {"VacuumFriction", "0"},
                                        {"VacuumBlows", blows ? "1" : "0"}}));
        for (const auto& [distance, strength] : cases)
        {
            SCOPED_TRACE(distance);
            Kestovar::BaseParticle particle;
            particle.position = Vector2(distance, 0.0f);
            particle.previousPosition = particle.position;
            particle.mass = 2.0f;
            object->applyVacuumForce(particle);
            EXPECT_NEAR(particle.force.x, (blows ? 2.0f : -2.0f) * strength, 1e-3f);
            EXPECT_EQ(particle.force.y, 0.0f);
        }
    }
    // Friction takes its share of the motion across the pull.
    auto object = coneObject(props({{"VacuumFriction", "0.5"}}));
    Kestovar::BaseParticle particle;
    particle.position = Vector2(4.0f, 0.0f);
    particle.previousPosition = Vector2(4.0f, -0.2f);
    object->applyVacuumForce(particle);
    EXPECT_NEAR(particle.previousPosition.y, -0.1f, 1e-6f);
}

} // namespace ZorritObjectVacuum
