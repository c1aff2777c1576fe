// Devices in headless text-map levels: a pipe set off at its end by an
// explosion, blasting through the dirt and removed; a fan counting into the
// fan loops and blowing ribbons; algae hiders seeding algae; a vacuum
// tube's trigger swallowing water; a track following its object's path.

#include "DeviceSupport.h"
#include "GoalLevelSupport.h"

#include "Fluids/Fluids.h"

#include <algorithm>

namespace ZorritWorldTest
{
namespace DeviceLevels
{

constexpr float DT = 1.0f / 60.0f;

// A 24 x 24 level: a solid floor and dirt rows 8-13.
std::string deviceLevel()
{
    std::string map;
    for (int row = 0; row < 24; ++row)
    {
        const bool solid = row >= 22 || (row >= 8 && row <= 13);
        map += std::string(24, solid ? '#' : '.') + "\n";
    }
    return map;
}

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

template <class T>
T* find(World& world, const std::string& name)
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

int liveRibbons(const Kestovar::RibbonParticleSet<10>& set)
{
    return int(std::count_if(set.mParticles.begin(), set.mParticles.end(), [](const auto& p) { return p.alive; }));
}

class DeviceLevelsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        addGoalObjectFiles(mFiles);
        addPuzzleObjectFiles(mFiles);
        addDeviceObjectFiles(mFiles);
        mFiles.setFile("/Zorrit/Objects/platform.hs",
                       "<InteractiveObject><Shapes>" + puzzleSquare(0.5f) + "</Shapes></InteractiveObject>");
    }
};

TEST_F(DeviceLevelsTest, AnExplosionAtAPipesEndBlastsItAwayThroughTheDirt)
{
    // A pipe along row 10 from column 2 to column 22 (scale one cell).
    const std::string objects = "<Objects>" +
                                element("pipe", 2, 10,
                                        {{"Type", "Pipe"},
                                         {"Filename", "/Zorrit/Objects/pipe.hs"},
                                         {"PipeWidth", "1"},
                                         {"PathPoints", "0 0, 20 0"}}) +
                                "</Objects>";
    std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
    auto* pipe = find<Pipe>(*world, "pipe");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->mType, IOT_PIPE);
    const Vector2 start = pipe->transformPoint(pipe->mPathPoints.front());
    EXPECT_EQ(world->cellInfo(21, 10).mMaterial, MT_DIRT);

    // An explosion that does not set off pipes leaves it alone; one reaching
    // its start sets off the chain from there.
    world->goExplosion(start + Vector2(0.0f, 1.5f), 1.0f, 10.0f, false, false);
    EXPECT_FALSE(pipe->mExploding);
    world->goExplosion(start + Vector2(0.0f, 1.5f), 2.0f, 10.0f, true, false);
    ASSERT_TRUE(pipe->mExploding);
    EXPECT_EQ(pipe->mExplosionDirection, 1);
    EXPECT_EQ(pipe->mExplosionTotal, 7); // trunc(20 / (0.8 x 4)) + 1
    // 0.1 s counted down by sixtieths fires at the seventh step.
    for (int step = 0; step < 7; ++step)
    {
        world->update(DT);
    }
    EXPECT_EQ(pipe->mExplosionPoints.size(), 6u);
    EXPECT_EQ(world->cellInfo(21, 10).mMaterial, MT_DIRT);
    for (int step = 0; step < 60; ++step)
    {
        world->update(DT);
    }
    EXPECT_EQ(find<Pipe>(*world, "pipe"), nullptr);
    EXPECT_EQ(world->cellInfo(21, 10).mMaterial, MT_EMPTY);
}

TEST_F(DeviceLevelsTest, AFanCountsIntoTheLoopsAndBlowsRibbons)
{
    const std::string objects =
        "<Objects>" +
        element("fan", 12, 4, {{"Type", "fan"}, {"Filename", "/Zorrit/Objects/fan.hs"}, {"VacuumOn", "1"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
    auto* fan = find<Fan>(*world, "fan");
    ASSERT_NE(fan, nullptr);
    ASSERT_TRUE(fan->hasVacuum());
    // The cone switched on at load counts into loop 1, the fan itself into
    // loop 0 at its first update.
    EXPECT_EQ(world->mFanCounts, (std::vector<int>{0, 1}));
    world->update(DT);
    EXPECT_EQ(world->mFanCounts, (std::vector<int>{1, 1}));
    // About one ribbon in ten steps, from the fan (blown out) and from its
    // cone (drawn in), each living well under a second.
    int mostOver = 0;
    int mostUnder = 0;
    for (int step = 0; step < 200; ++step)
    {
        world->update(DT);
        world->postUpdate(DT);
        mostOver = std::max(mostOver, liveRibbons(*world->mRibbonsOver));
        mostUnder = std::max(mostUnder, liveRibbons(*world->mRibbonsUnder));
    }
    EXPECT_GT(mostOver, 0);
    EXPECT_GT(mostUnder, 0);
    EXPECT_LT(mostOver, 15);

    fan->mVacuumOn = false;
    world->update(DT);
    EXPECT_EQ(world->mFanCounts, (std::vector<int>{0, 1}));
}

TEST_F(DeviceLevelsTest, AFansConeCarriesWaterAwayFromTheFanOnlyWhileItRuns)
{
    // A fan in the open space under the dirt band, its cone turned by the
    // object's angle (0 blows up, -90 to the right); water dropped a little
    // way into the cone. A running fan carries it a good way along the cone
    // within a third of a second, even upwards against its weight; with the
    // fan off the water only falls.
    struct Case
    {
        const char* angle;
        const char* on;
        Vector2 away; // the direction the cone points
    };
    for (const Case c : {Case{"0", "1", Vector2(0.0f, 1.0f)}, Case{"0", "0", Vector2(0.0f, 1.0f)},
                         Case{"-90", "1", Vector2(1.0f, 0.0f)}, Case{"90", "1", Vector2(-1.0f, 0.0f)}})
    {
        SCOPED_TRACE(std::string("angle ") + c.angle + ", on " + c.on);
        const std::string objects = "<Objects>" +
                                    element("fan", 12, 19,
                                            {{"Type", "fan"},
                                             {"Filename", "/Zorrit/Objects/fan.hs"},
                                             {"VacuumOn", c.on},
                                             {"VacuumBlows", "1"},
                                             {"VacuumForce", "30"},
                                             {"VacuumBaseAngle", "90"},
                                             {"Angle", c.angle}}) +
                                    "</Objects>";
        std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
        auto* fan = find<Fan>(*world, "fan");
        ASSERT_NE(fan, nullptr);
        ASSERT_TRUE(fan->hasVacuum());
        world->update(DT);
        const Vector2 start = fan->getWorldPosition() + c.away * 1.6f;
        for (int k = 0; k < 5; ++k)
        {
            world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass,
                                        start + Vector2(0.1f * float(k), 0.1f * float(k)), 0.0f);
        }
        for (int step = 0; step < 20; ++step)
        {
            world->update(DT);
        }
        Vector2 sum = Vector2::Zero;
        int count = 0;
        for (const auto& p : world->mFluids->getParticlesForFluid(FT_WATER)->mParticles)
        {
            if (p.alive)
            {
                sum += p.position;
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        const float moved = ((sum / float(count)) - start).dot(c.away);
        if (std::string(c.on) == "1")
        {
            EXPECT_GT(moved, 0.5f);
        }
        else
        {
            EXPECT_LT(moved, 0.0f);
        }
    }
}

TEST_F(DeviceLevelsTest, OozeClogsAGrateWhichThenBlocksAFansCone)
{
    // A fan two cells below a grate blows up through it.
    const std::string objects =
        "<Objects>" + element("grate", 12, 3, {{"Type", "grate"}, {"Filename", "/Zorrit/Objects/grate.hs"}}) +
        element(
            "fan", 12, 6,
            {{"Type", "fan"}, {"Filename", "/Zorrit/Objects/fan.hs"}, {"VacuumOn", "1"}, {"VacuumBaseAngle", "90"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
    auto* grate = find<Grate>(*world, "grate");
    auto* fan = find<Fan>(*world, "fan");
    ASSERT_NE(grate, nullptr);
    ASSERT_NE(fan, nullptr);
    // How far the cone's middle ray reaches.
    const auto reach = [&] {
        const std::vector<Vector2>& cone = fan->mGlobalShapes[size_t(fan->mVacuumShape)];
        const size_t middle = size_t(fan->mVacuumCenterCount + fan->mVacuumRayCount / 2);
        return (cone[middle] - fan->getWorldPosition()).length();
    };
    for (int step = 0; step < 10; ++step)
    {
        world->update(DT);
    }
    EXPECT_FALSE(grate->shouldOccludeVacuums());
    const float open = reach();
    const float toGrate = (grate->getWorldPosition() - fan->getWorldPosition()).length();
    EXPECT_GT(open, toGrate + 1.0f);

    // Ooze held back in the grate, a dozen a step: clogged within the first
    // samples, and the cone stops at the grate once it is re-aimed.
    for (int step = 0; step < 24; ++step)
    {
        for (int k = 0; k < 12; ++k)
        {
            world->mFluids->addParticle(FT_BLACK_OOZE, FluidDescriptions[FT_BLACK_OOZE].mass,
                                        grate->getWorldPosition() + Vector2(-0.6f + 0.1f * float(k), 0.0f), 0.0f);
        }
        world->update(DT);
    }
    EXPECT_EQ(grate->mSamplesTaken, Grate::HISTORY_LENGTH);
    EXPECT_TRUE(grate->shouldOccludeVacuums());
    // (A cut ray keeps a margin past what it hit.)
    EXPECT_LT(reach(), open - 1.0f);
}

TEST_F(DeviceLevelsTest, AlgaeHidersSeedTheEmptyCellsInsideThemThenAroundThem)
{
    // The hider's square spans 4 x 4 cells. The cell that fills a hider is
    // refused (its answer is false), so a count of n seeds n - 1 cells.
    struct Case
    {
        const char* count;
        int seeded;
    };
    for (const Case c : {Case{"5", 4}, Case{"16", 15}, Case{"30", 29}, Case{"0", 0}})
    {
        SCOPED_TRACE(c.count);
        const std::string objects =
            "<Objects>" +
            element("hider", 12, 3,
                    {{"Type", "AlgaeHider"}, {"Filename", "/Zorrit/Objects/algae_hider.hs"}, {"AlgaeCount", c.count}}) +
            "</Objects>";
        std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
        auto* hider = find<AlgaeHider>(*world, "hider");
        ASSERT_NE(hider, nullptr);
        int algae = 0;
        int inside = 0;
        for (int y = 0; y < world->getRows(); ++y)
        {
            for (int x = 0; x < world->getColumns(); ++x)
            {
                if (world->cellInfo(x, y).mMaterial == MT_ALGAE)
                {
                    ++algae;
                    int shape = -1;
                    inside += hider->contains(world->mGrid->getCellPos(GridCell{x, y}), shape) ? 1 : 0;
                    EXPECT_EQ(world->mAlgaeDots.count(GridCell{x, y}), 1u);
                }
            }
        }
        EXPECT_EQ(algae, c.seeded);
        EXPECT_EQ(inside, std::min(c.seeded, 16));
    }
}

TEST_F(DeviceLevelsTest, TheTubesTriggerSwallowsWaterAndItsWallsKeepIt)
{
    const std::string objects =
        "<Objects>" +
        element("tube", 12, 5, {{"Type", "PuffkinVacuum"}, {"Filename", "/Zorrit/Objects/puffkin_vacuum.hs"}}) +
        "</Objects>";
    std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
    auto* tube = find<PuffkinVacuum>(*world, "tube");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->mTriggerShapeIndex, 1);
    const Vector2 trigger = tube->transformPoint(Vector2(0.0f, 3.0f));
    world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, trigger, 0.0f);
    world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, tube->getWorldPosition(), 0.0f);
    world->update(DT);
    const Kestovar::FluidParticleSet* water = world->mFluids->getParticlesForFluid(FT_WATER);
    const int alive = int(std::count_if(water->mParticles.begin(), water->mParticles.end(),
                                        [](const Kestovar::FluidParticle& p) { return p.alive; }));
    EXPECT_EQ(alive, 1);
}

TEST_F(DeviceLevelsTest, AnObjectOnAMotorPathGetsATrackAlongIt)
{
    const int before = World::sAutotrackCounter;
    const std::string objects = "<Objects>" +
                                element("mover", 4, 4,
                                        {{"Filename", "/Zorrit/Objects/platform.hs"},
                                         {"PathPos0", "0 0"},
                                         {"PathPos1", "10 0"},
                                         {"PathPos2", "20 4"}}) +
                                "</Objects>";
    std::unique_ptr<World> world = load(deviceLevel(), objects.c_str());
    auto* track = find<Pipe>(*world, "_autotrack" + std::to_string(before));
    ASSERT_NE(track, nullptr);
    auto* mover = find<InteractiveObject>(*world, "mover");
    ASSERT_NE(mover, nullptr);
    // The outline runs around the path's three points: six points, the
    // first half a width below the mover.
    ASSERT_EQ(track->mGlobalShapes.size(), 1u);
    ASSERT_EQ(track->mGlobalShapes[0].size(), 6u);
    const Vector2 first = track->mGlobalShapes[0][0];
    EXPECT_NEAR(first.x, mover->mPath[0].x, 1e-3f);
    EXPECT_LT(first.y, mover->mPath[0].y);
    EXPECT_EQ(track->mForegroundSprites.size(), 2u);
}

} // namespace DeviceLevels
} // namespace ZorritWorldTest
