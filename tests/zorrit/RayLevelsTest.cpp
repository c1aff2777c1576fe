// Temperature rays in headless text-map levels: the beam traced through
// mirrors and stoppers, what it does to the pools, ice and ooze it reaches,
// crossing beams exploding, and the beam loops' counts; the mirror's
// reflecting run; the ray's own sounds and switching.

#include "GoalLevelSupport.h"

#include "Fluids/Fluids.h"
#include "Interactive/Mirror.h"
#include "Interactive/TemperatureRay.h"

#include <cmath>

namespace ZorritWorldTest
{
namespace
{

constexpr float DT = 1.0f / 60.0f;

// A w x h level of empty cells; `fill` draws into it (column, row, char).
std::string rayLevel(int w, int h, const std::vector<std::tuple<int, int, int, int, char>>& boxes = {})
{
    std::vector<std::string> lines(size_t(h), std::string(size_t(w), '.'));
    for (const auto& [x0, y0, x1, y1, c] : boxes)
    {
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
            {
                lines[size_t(y)][size_t(x)] = c;
            }
        }
    }
    std::string map;
    for (const std::string& line : lines)
    {
        map += line + "\n";
    }
    return map;
}

std::string shapeOf(std::initializer_list<std::pair<float, float>> points)
{
    std::string out = "<Shape>";
    for (const auto& [x, y] : points)
    {
        out += "<Point pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    }
    return out + "</Shape>";
}

using Props = std::vector<std::pair<std::string, std::string>>;

Props rayProps(const char* temperature, float degrees, Props more = {})
{
    Props p{{"Type", "temperatureray"},
            {"Filename", "/Zorrit/Objects/ray.hs"},
            {"TemperatureType", temperature},
            {"RayAngle", std::to_string(degrees)}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

class RayLevelsTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The ray's beam starts at its centre.
        mFiles.setFile("/Zorrit/Objects/ray.hs",
                       "<InteractiveObject><Shapes>" +
                           shapeOf({{-0.4f, -0.4f}, {-0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, -0.4f}}) +
                           "</Shapes><DefaultProperties><Property name=\"RayStartOffset\" value=\"0 0\"/>"
                           "</DefaultProperties></InteractiveObject>");
        // A bar 40 cells long and one high: edge 1 is its top, edge 3 (the
        // closing edge) its bottom.
        mFiles.setFile("/Zorrit/Objects/mirror.hs", "<InteractiveObject><Shapes>" +
                                                        shapeOf({{-20, -0.5f}, {-20, 0.5f}, {20, 0.5f}, {20, -0.5f}}) +
                                                        "</Shapes></InteractiveObject>");
        mFiles.setFile("/Zorrit/Objects/stopper.hs", "<InteractiveObject><Shapes>" +
                                                         shapeOf({{-2, -1}, {-2, 1}, {2, 1}, {2, -1}}) +
                                                         "</Shapes></InteractiveObject>");
    }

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

    static int live(World& world, int type)
    {
        int n = 0;
        for (const auto& p : world.mFluids->getParticlesForFluid(type)->mParticles)
        {
            n += p.alive ? 1 : 0;
        }
        return n;
    }

    static std::string objects(const std::vector<std::string>& elements)
    {
        std::string out = "<Objects>";
        for (const std::string& e : elements)
        {
            out += e;
        }
        return out + "</Objects>";
    }
};

// A hot ray shooting down onto a water pool boils it in its first update,
// switches off at the next with its loop count back to 0, and its beam
// fades over half a second.
TEST_F(RayLevelsTest, AHotRayBoilsAWaterPoolThenFades)
{
    const std::string map = rayLevel(24, 24, {{0, 22, 23, 23, '#'}, {8, 19, 15, 21, 'w'}});
    const std::string file = objects({objectElement("ray", 11, 3, rayProps("hot", -90.0f))});
    std::unique_ptr<World> world = load(map, file.c_str());
    auto* ray = find<TemperatureRay>(*world, "ray");
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->mTemperatureType, TemperatureRay::TT_HOT);
    EXPECT_TRUE(ray->mActive);
    EXPECT_EQ(world->mRayCounts, (std::vector<int>{0, 1}));
    const int water = live(*world, FT_WATER);
    ASSERT_GT(water, 4);

    world->update(DT);
    EXPECT_EQ(live(*world, FT_WATER), 0);
    EXPECT_EQ(live(*world, FT_STEAM), water);
    EXPECT_TRUE(ray->mFired);
    EXPECT_TRUE(ray->mActive);
    // The beam runs down to the pool.
    ASSERT_EQ(ray->mRayPath.size(), 2u);
    EXPECT_LT(ray->mRayPath[1].y, ray->mRayPath[0].y);

    world->update(DT);
    EXPECT_FALSE(ray->mActive);
    EXPECT_FALSE(ray->mFired);
    EXPECT_NEAR(ray->mFadeTimer, 0.5f - DT, 1e-5f);
    EXPECT_EQ(world->mRayCounts, (std::vector<int>{0, 0}));
    for (int i = 0; i < 30; ++i)
    {
        world->update(DT);
    }
    EXPECT_LE(ray->mFadeTimer, 0.0f);
    EXPECT_FALSE(ray->mActive);
}

// Two facing mirrors: a steep beam bounces between them and ends at its
// twelfth reflection; a beam meeting a mirror head-on, or a mirror without a
// reflecting shape, ends there; a run on the wrong edge does not reflect.
TEST_F(RayLevelsTest, FacingMirrorsReflectTwelveTimes)
{
    struct Case
    {
        float degrees;
        const char* shapeIndex;
        const char* bottomStart; // the lower mirror's reflecting edge
        size_t points;
    };
    const Case cases[] = {
        {80.0f, "0", "1", 13u},  // 12 reflections, then the trace ends
        {85.0f, "0", "1", 2u},   // turned back by 170 degrees (old . new -0.985): ends
        {90.0f, "0", "1", 2u},   // head-on: ends at the first mirror
        {80.0f, "-1", "1", 2u},  // no reflecting shape
        {-80.0f, "0", "0", 2u},  // the lower mirror reflects only its left side
        {-80.0f, "0", "1", 13u}, // downwards first, same count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.degrees) + " " + c.shapeIndex + " " + c.bottomStart);
        const std::string file = objects({objectElement("top", 24, 3,
                                                        {{"Type", "mirror"},
                                                         {"Filename", "/Zorrit/Objects/mirror.hs"},
                                                         {"MirrorShapeIndex", c.shapeIndex},
                                                         {"MirrorStartPoint", "3"}}),
                                          objectElement("bottom", 24, 19,
                                                        {{"Type", "mirror"},
                                                         {"Filename", "/Zorrit/Objects/mirror.hs"},
                                                         {"MirrorShapeIndex", c.shapeIndex},
                                                         {"MirrorStartPoint", c.bottomStart}}),
                                          objectElement("ray", 6, 11, rayProps("cold", c.degrees))});
        std::unique_ptr<World> world = load(rayLevel(48, 24), file.c_str());
        auto* ray = find<TemperatureRay>(*world, "ray");
        auto* top = find<Mirror>(*world, "top");
        auto* bottom = find<Mirror>(*world, "bottom");
        ASSERT_NE(ray, nullptr);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        world->update(DT);
        ASSERT_EQ(ray->mRayPath.size(), c.points);
        // Every point after the start lies half the beam's width back along
        // the beam from a mirror's face, alternating between the two.
        const float cell = world->mGrid->mCellHeightAbs;
        const float pull = ray->mHalfWidth * std::fabs(std::sin(c.degrees * 3.14159265f / 180.0f));
        const float topFace = top->getWorldPosition().y - 0.5f * cell - pull;
        const float bottomFace = bottom->getWorldPosition().y + 0.5f * cell + pull;
        const bool up = c.degrees > 0.0f;
        for (size_t k = 1; k < ray->mRayPath.size(); ++k)
        {
            const bool atTop = up == (k % 2 == 1);
            EXPECT_NEAR(ray->mRayPath[k].y, atTop ? topFace : bottomFace, 2e-3f) << k;
        }
        if (c.points == 13u)
        {
            // Reflections keep the horizontal motion.
            for (size_t k = 1; k < ray->mRayPath.size(); ++k)
            {
                EXPECT_GT(ray->mRayPath[k].x, ray->mRayPath[k - 1].x);
            }
        }
    }
}

// The reflecting run of a mirror, on its world shape (a unit square scaled
// by the cells): the closing edge, a run past the last vertex, the far side
// of the edge within its span, and a missing shape.
TEST_F(RayLevelsTest, TheMirrorRunCountsItsEdgesOnly)
{
    mFiles.setFile("/Zorrit/Objects/square.hs", "<InteractiveObject><Shapes>" +
                                                    shapeOf({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) +
                                                    "</Shapes></InteractiveObject>");
    struct Case
    {
        int shape, start, count;
        Vector2 local; // in the square's units
        bool on;
    };
    const Case cases[] = {
        {0, 3, 1, {0.0f, -1.0f}, true},   // edge 3 closes the polygon: bottom
        {0, 3, 1, {-1.0f, 0.0f}, false},  // left edge is edge 0
        {0, 0, 1, {-1.0f, 0.0f}, true},   //
        {0, 0, 1, {-1.02f, 0.0f}, false}, // outside, beyond 0.01
        {0, 0, 1, {0.5f, 0.0f}, true},    // behind the edge's line, within its span
        {0, 3, 2, {-1.0f, 0.0f}, false},  // the run stops at the missing vertex 4
        {0, 1, 2, {1.0f, 0.0f}, true},    // edges 1 and 2: the right side
        {-1, 0, 4, {0.0f, 1.0f}, false},  // no reflecting shape
        {2, 0, 4, {0.0f, 1.0f}, false},   // a shape the object does not have
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.start) + " " + std::to_string(c.count));
        const std::string file = objects({objectElement("m", 12, 12,
                                                        {{"Type", "mirror"},
                                                         {"Filename", "/Zorrit/Objects/square.hs"},
                                                         {"MirrorShapeIndex", std::to_string(c.shape)},
                                                         {"MirrorStartPoint", std::to_string(c.start)},
                                                         {"MirrorPointCount", std::to_string(c.count)}})});
        std::unique_ptr<World> world = load(rayLevel(24, 24), file.c_str());
        auto* mirror = find<Mirror>(*world, "m");
        ASSERT_NE(mirror, nullptr);
        mirror->update(DT);
        EXPECT_EQ(mirror->pointIsOnMirror(mirror->transformPoint(c.local)), c.on);
    }
}

// An active beam goes on behind a mirror stopper up to the ceiling; the
// trace of an inactive ray that moves ends on the stopper. Fluid bounces off
// mirrors and stoppers and is never taken.
TEST_F(RayLevelsTest, TheActiveBeamPassesAStopperAndTheMovingIdleOneEndsOnIt)
{
    const std::string map = rayLevel(24, 24, {{0, 0, 23, 1, '#'}});
    const std::string file = objects(
        {objectElement("stop", 12, 10, {{"Type", "mirror_stopper"}, {"Filename", "/Zorrit/Objects/stopper.hs"}}),
         objectElement("mirror", 20, 16, {{"Type", "mirror"}, {"Filename", "/Zorrit/Objects/stopper.hs"}}),
         objectElement("ray", 12, 20, rayProps("cold", 90.0f))});
    std::unique_ptr<World> world = load(map, file.c_str());
    auto* ray = find<TemperatureRay>(*world, "ray");
    auto* stopper = find<MirrorStopper>(*world, "stop");
    ASSERT_NE(ray, nullptr);
    ASSERT_NE(stopper, nullptr);
    world->update(DT);
    ASSERT_EQ(ray->mRayPath.size(), 2u);
    const float cell = world->mGrid->mCellHeightAbs;
    // The ceiling's lowest row is row 1.
    const float ceiling = world->mGrid->getCellPos(GridCell{12, 1}).y;
    EXPECT_GT(ray->mRayPath[1].y, stopper->getWorldPosition().y + cell);
    EXPECT_NEAR(ray->mRayPath[1].y, ceiling - ray->mHalfWidth, cell);
    EXPECT_TRUE(ray->mActive);

    ray->_setActive(false);
    ray->mVelocity = Vector2(1.0f, 0.0f);
    world->update(DT);
    ASSERT_EQ(ray->mRayPath.size(), 2u);
    const float stopperBottom = stopper->getWorldPosition().y - cell;
    EXPECT_NEAR(ray->mRayPath[1].y, stopperBottom - ray->mHalfWidth, 1e-3f);

    // Water dropped on the stopper and on a mirror stays in play.
    auto* mirror = find<Mirror>(*world, "mirror");
    ASSERT_NE(mirror, nullptr);
    const int before = live(*world, FT_WATER);
    world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, stopper->getWorldPosition(), 0.0f);
    world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, mirror->getWorldPosition(), 0.0f);
    world->update(DT);
    EXPECT_EQ(live(*world, FT_WATER), before + 2);
}

// Black ooze reached by the beam: of the ray's own sign it cuts the beam
// and stays as it is (the ray stays on); of the other sign it explodes;
// neutral ooze takes the ray's temperature.
TEST_F(RayLevelsTest, OozeCutsExplodesOrTakesTheTemperature)
{
    struct Case
    {
        char ooze;
        const char* ray;
        bool fired;
        float temperatureAfter; // of the remaining ooze
        bool explodes;
    };
    const Case cases[] = {
        {'h', "hot", false, TEMP_THRESHOLD, false},
        {'c', "cold", false, -TEMP_THRESHOLD, false},
        {'c', "hot", true, 0.0f, true},
        {'o', "hot", true, TEMP_THRESHOLD, false},
        {'o', "cold", true, -TEMP_THRESHOLD, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.ooze) + " " + c.ray);
        const std::string map = rayLevel(24, 24, {{0, 22, 23, 23, '#'}, {8, 20, 15, 21, c.ooze}});
        const std::string file = objects({objectElement("ray", 11, 3, rayProps(c.ray, -90.0f))});
        std::unique_ptr<World> world = load(map, file.c_str());
        auto* ray = find<TemperatureRay>(*world, "ray");
        ASSERT_NE(ray, nullptr);
        int explosions = 0;
        world->mExplosionCallback =
            Kestovar::SharedPtr<Kestovar::Callback>(new FnCallback([&](void*) { ++explosions; }));
        const int ooze = live(*world, FT_BLACK_OOZE);
        ASSERT_GT(ooze, 4);
        world->update(DT);
        EXPECT_EQ(ray->mFired, c.fired);
        EXPECT_EQ(explosions, c.explodes ? 1 : 0);
        if (!c.explodes)
        {
            EXPECT_EQ(live(*world, FT_BLACK_OOZE), ooze);
            for (const auto& p : world->mFluids->getParticlesForFluid(FT_BLACK_OOZE)->mParticles)
            {
                if (p.alive)
                {
                    EXPECT_EQ(p.temperature, c.temperatureAfter);
                }
            }
        }
        if (!c.fired)
        {
            // Cut at the ooze: the end lies on the beam's line near the
            // pool's top, not on the floor.
            const float poolTop = world->mGrid->getCellPos(GridCell{11, 20}).y;
            const float floor = world->mGrid->getCellPos(GridCell{11, 22}).y;
            EXPECT_GT(ray->mRayPath.back().y, floor + world->mGrid->mCellHeightAbs);
            EXPECT_LT(ray->mRayPath.back().y, poolTop + 2.0f * world->mGrid->mCellHeightAbs);
            world->update(DT);
            EXPECT_TRUE(ray->mActive);
        }
    }
}

// A hot beam melts the ice it ends on and fires; a cold one leaves it and
// stays on. A hot beam passes steam by; a cold one condenses it.
TEST_F(RayLevelsTest, IceMeltsUnderAHotBeamAndSteamOnlyCondensesUnderACold)
{
    struct Case
    {
        char material;
        const char* ray;
        bool fired;
    };
    const Case cases[] = {{'I', "hot", true}, {'I', "cold", false}, {'s', "hot", false}, {'s', "cold", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.material) + " " + c.ray);
        // Steam rises: it is held under a dirt lid; the ray shoots up from
        // below through an open floor.
        const std::string map = c.material == 'I'
                                    ? rayLevel(24, 24, {{0, 22, 23, 23, '#'}, {8, 18, 15, 21, 'I'}})
                                    : rayLevel(24, 24, {{0, 0, 23, 1, '#'}, {8, 2, 15, 4, 's'}, {0, 22, 23, 23, '#'}});
        const float degrees = c.material == 'I' ? -90.0f : 90.0f;
        const std::string file =
            objects({objectElement("ray", 11, c.material == 'I' ? 3 : 18, rayProps(c.ray, degrees))});
        std::unique_ptr<World> world = load(map, file.c_str());
        auto* ray = find<TemperatureRay>(*world, "ray");
        ASSERT_NE(ray, nullptr);
        const int steam = live(*world, FT_STEAM);
        world->update(DT);
        EXPECT_EQ(ray->mFired, c.fired);
        if (c.material == 'I')
        {
            EXPECT_EQ(world->cellInfo(11, 18).mMaterial, c.fired ? MT_EMPTY : MT_ICE);
        }
        else
        {
            ASSERT_GT(steam, 4);
            EXPECT_EQ(live(*world, FT_STEAM), c.fired ? 0 : steam);
        }
    }
}

// A hot and a cold beam that cross are cut at the crossing, which explodes
// with radius 15 and power 500; both switch off at the next update.
TEST_F(RayLevelsTest, CrossingBeamsExplodeAndBothSwitchOff)
{
    const std::string file = objects(
        {objectElement("hot", 4, 20, rayProps("hot", 0.0f)), objectElement("cold", 20, 36, rayProps("cold", 90.0f))});
    std::unique_ptr<World> world = load(rayLevel(40, 40), file.c_str());
    auto* hot = find<TemperatureRay>(*world, "hot");
    auto* cold = find<TemperatureRay>(*world, "cold");
    ASSERT_NE(hot, nullptr);
    ASSERT_NE(cold, nullptr);
    EXPECT_EQ(world->mRayCounts, (std::vector<int>{1, 1}));
    world->update(DT);
    const Vector2 crossing(cold->getWorldPosition().x, hot->getWorldPosition().y);

    // Particles at rest just inside and just outside the blast.
    Kestovar::FluidParticleSet* water = world->mFluids->getParticlesForFluid(FT_WATER);
    const auto add = [&](const Vector2& at) {
        world->mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, at, 0.0f);
        return size_t(water->mHighestIndex);
    };
    const size_t inside = add(crossing + Vector2(0.0f, -14.5f));
    const size_t outside = add(crossing + Vector2(0.0f, -15.5f));
    water->mParticles[inside].force = Vector2::Zero;
    water->mParticles[outside].force = Vector2::Zero;
    int explosions = 0;
    world->mExplosionCallback = Kestovar::SharedPtr<Kestovar::Callback>(new FnCallback([&](void*) { ++explosions; }));

    world->postUpdate(DT);
    EXPECT_EQ(explosions, 1);
    ASSERT_EQ(hot->mRayPath.size(), 2u);
    ASSERT_EQ(cold->mRayPath.size(), 2u);
    EXPECT_NEAR(hot->mRayPath[1].x, crossing.x, 1e-3f);
    EXPECT_NEAR(hot->mRayPath[1].y, crossing.y, 1e-3f);
    EXPECT_NEAR(cold->mRayPath[1].x, crossing.x, 1e-3f);
    EXPECT_NEAR(cold->mRayPath[1].y, crossing.y, 1e-3f);
    EXPECT_NEAR(water->mParticles[inside].force.y, -500.0f, 1e-2f);
    EXPECT_NEAR(water->mParticles[inside].force.x, 0.0f, 1e-3f);
    EXPECT_EQ(water->mParticles[outside].force, Vector2::Zero);
    EXPECT_TRUE(hot->mFired);
    EXPECT_TRUE(cold->mFired);

    world->update(DT);
    EXPECT_FALSE(hot->mActive);
    EXPECT_FALSE(cold->mActive);
    EXPECT_GT(hot->mFadeTimer, 0.0f);
    EXPECT_EQ(world->mRayCounts, (std::vector<int>{0, 0}));
    // Switched off, they no longer cross.
    world->postUpdate(DT);
    EXPECT_EQ(explosions, 1);
}

// A ray made outside a level: its properties, sounds and switching.
class RecordingRay : public TemperatureRay
{
public:
    using TemperatureRay::TemperatureRay;
    void _playSound(int group) override { mPlayed.push_back(group); }
    std::vector<int> mPlayed;
};

TEST_F(RayLevelsTest, SwitchingSoundsAndTheStateRecords)
{
    struct Case
    {
        const char* temperature; // null: no key
        int type, on, fired;
    };
    const Case cases[] = {{"hot", 1, 301, 311}, {"COLD", 0, 300, 310}, {nullptr, 0, 300, 310}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.temperature ? c.temperature : "none");
        // A touch ray starts off; each tap toggles it, and only switching
        // on plays a sound.
        RecordingRay ray(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        std::vector<std::pair<int, bool>> records;
        ray.mStateChangeCallback = Kestovar::SharedPtr<Kestovar::Callback>(new FnCallback([&](void* p) {
            auto* r = static_cast<TemperatureRay::TemperatureRayCallbackParameters*>(p);
            records.emplace_back(r->mTemperatureType, r->mActive);
        }));
        Kestovar::PropertyList level = props({{"RayBeamType", "Touch"}});
        if (c.temperature != nullptr)
        {
            level.setValueForKey("TemperatureType", std::string(c.temperature));
        }
        loadObject(ray, "/Zorrit/Objects/ray.hs", level);
        EXPECT_EQ(ray.mTemperatureType, c.type);
        EXPECT_TRUE(ray.mInteractive);
        EXPECT_FALSE(ray.mActive);
        if (c.temperature == nullptr)
        {
            EXPECT_FALSE(ray.mBeamTexture);
        }
        EXPECT_EQ(records, (std::vector<std::pair<int, bool>>{{c.type, false}}));
        ray.handleTouchDown(Vector2::Zero);
        EXPECT_TRUE(ray.mActive);
        EXPECT_TRUE(ray.mPressed);
        ray.handleTouchUp(Vector2::Zero);
        EXPECT_FALSE(ray.mPressed);
        ray.handleTouchDown(Vector2::Zero);
        EXPECT_FALSE(ray.mActive);
        EXPECT_EQ(ray.mFadeTimer, 0.0f); // a tap switches off without a fade
        EXPECT_EQ(ray.mPlayed, (std::vector<int>{c.on}));
        EXPECT_EQ(records.size(), 3u);

        // Firing an active ray: off, the fade, the fired sound.
        ray.handleTouchDown(Vector2::Zero);
        ray._fired();
        EXPECT_FALSE(ray.mActive);
        EXPECT_EQ(ray.mFadeTimer, 0.5f);
        EXPECT_EQ(ray.mPlayed, (std::vector<int>{c.on, c.on, c.fired}));
        ray._fired(); // already off: nothing
        EXPECT_EQ(ray.mPlayed.size(), 3u);
    }

    // A one-shot ray is on unless "StartActive" says otherwise; a beam of a
    // ray outside a level runs 500 units.
    RecordingRay oneShot(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    loadObject(oneShot, "/Zorrit/Objects/ray.hs", props({{"RayAngle", "0"}}));
    EXPECT_TRUE(oneShot.mActive);
    EXPECT_TRUE(oneShot.mPlayed.empty());
    oneShot.update(DT);
    ASSERT_EQ(oneShot.mRayPath.size(), 2u);
    EXPECT_NEAR(oneShot.mRayPath[1].x, 500.0f, 1e-3f);
    RecordingRay off(Vector2::Zero, 0.0f, Vector2::One, nullptr);
    loadObject(off, "/Zorrit/Objects/ray.hs", props({{"StartActive", "0"}}));
    EXPECT_FALSE(off.mActive);
}

} // namespace
} // namespace ZorritWorldTest
