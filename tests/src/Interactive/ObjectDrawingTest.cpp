// Drawing: the three passes read back from a headless context, the wind
// zone over a vacuum, and the outlines of the editors and the debug view.

#include "ObjectTestSupport.h"

#include "World/World.h"

#include <cmath>

namespace
{

using namespace ObjectTest;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;

const Rgba kBlack{0, 0, 0, 0};
const Rgba kMain{230, 60, 40, 255}; // tests/fixtures/Sprites/object_main
const Rgba kBack{40, 80, 220, 255}; // tests/fixtures/Sprites/object_back

class ObjectDrawingTest : public ObjectGLTest
{
};

TEST_F(ObjectDrawingTest, ThreePassesReadBack)
{
    InteractiveObject* object = loaded("/Objects/box.hs");
    const Vector2 centre(0.25f, 0.25f);
    const Vector2 ring(2.25f, 0.25f); // inside the 6 x 6 background, outside the 4 x 4 main sprite

    const PixelImage background = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
    EXPECT_EQ(at(background, centre), kBack);
    EXPECT_EQ(at(background, ring), kBack);
    EXPECT_EQ(at(background, Vector2(3.5f, 0.25f)), kBlack);

    const PixelImage main = frame([&](Kestovar::SpriteBatch* b) { object->draw(b); });
    EXPECT_EQ(at(main, centre), kMain);
    EXPECT_EQ(at(main, ring), kBlack);

    const PixelImage foreground = frame([&](Kestovar::SpriteBatch* b) { object->drawForeground(b, false, 0.2f); });
    EXPECT_EQ(litPixels(foreground), 0);

    const PixelImage all = frame([&](Kestovar::SpriteBatch* b) {
        object->drawBackground(b, false, 0.2f);
        b->flush();
        b->start();
        object->draw(b);
        b->flush();
        b->start();
        object->drawForeground(b, false, 0.2f);
    });
    EXPECT_EQ(at(all, centre), kMain);
    EXPECT_EQ(at(all, ring), kBack);

    // The sprites follow the object.
    object->setLocalPosition(Vector2(8, 0));
    const PixelImage moved = frame([&](Kestovar::SpriteBatch* b) { object->draw(b); });
    EXPECT_EQ(at(moved, centre), kBlack);
    EXPECT_EQ(at(moved, centre + Vector2(8, 0)), kMain);
}

TEST_F(ObjectDrawingTest, TheWindZoneFillsTheConeWhileTheVacuumRuns)
{
    // fan.hs: a cone of reach 8 pointing up from the object.
    InteractiveObject* object = loaded("/Objects/fan.hs");
    object->mVacuumTime = 2.0f;
    const PixelImage on = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < on.height(); ++y)
    {
        for (int x = 0; x < on.width(); ++x)
        {
            const Vector2 world(float(x) / 2.0f - 16.0f + 0.25f, float(y) / 2.0f - 16.0f + 0.25f);
            if (on.at(x, y) == kBlack || (world - Vector2(0, 0)).length() < 1.5f)
            {
                continue;
            }
            // Within 45 degrees of straight up and the reach, give or take a pixel.
            const bool inCone = world.y > 0.0f && world.length() < 8.5f && std::fabs(world.x) <= world.y + 0.75f;
            (inCone ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Never more than the fan's opacity (85, brightened by half in the
    // middle of a fan from one point).
    for (int y = 0; y < on.height(); ++y)
    {
        for (int x = 0; x < on.width(); ++x)
        {
            EXPECT_LE(on.at(x, y).a, 127);
        }
    }

    // Switched off, it fades out over half a second and stops after one.
    object->setMotorOn(false);
    object->mVacuumTime = 0.6f;
    const PixelImage faded = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
    EXPECT_EQ(litPixels(faded), 0);
    EXPECT_EQ(object->mVacuumDrawColors[2 * 10].a, 0);
    object->mVacuumTime = 0.25f;
    const PixelImage fading = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
    EXPECT_GT(litPixels(fading), 0);
}

TEST_F(ObjectDrawingTest, WindScrollsWithTheForceAndTheDirection)
{
    struct Case
    {
        const char* force;
        const char* blows;
        float perSecond; // scroll of the pattern's v per second of life
    };
    const Case cases[] = {{"5", "0", -0.8f},   {"10", "0", -0.8f},  {"55", "0", -1.4f},
                          {"100", "0", -2.0f}, {"400", "0", -2.0f}, {"10", "1", 0.8f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.force) + (*c.blows == '1' ? " blowing" : " pulling"));
        InteractiveObject* object =
            loaded("/Objects/fan.hs", props({{"VacuumForce", c.force}, {"VacuumBlows", c.blows}}));
        object->mVacuumTime = 2.0f;
        object->mLifeTime = 0.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
        const Vector2 still = object->mVacuumDrawUVs[2];
        object->mLifeTime = 1.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
        EXPECT_NEAR(object->mVacuumDrawUVs[2].y - still.y, c.perSecond, 1e-5f);
        EXPECT_EQ(object->mVacuumDrawUVs[2].x, still.x);
    }
}

TEST_F(ObjectDrawingTest, WindColoursByRay)
{
    InteractiveObject* object = loaded("/Objects/fan.hs");
    object->mVacuumTime = 0.25f; // half faded in: alpha 42
    frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 0.2f); });
    const int rays = object->mVacuumRayCount;
    ASSERT_EQ(rays, 20);
    for (int i = 0; i < rays; ++i)
    {
        const float t = float(i) / float(rays - 1);
        const int v = int(float(int(42 * 1.5f)) * std::clamp(std::sin(3.14159265f * t), 0.0f, 1.0f));
        EXPECT_EQ(object->mVacuumDrawColors[size_t(2 * i)].a, v) << i;
        EXPECT_EQ(object->mVacuumDrawColors[size_t(2 * i + 1)].a, 0) << i;
    }
    // The positions: the centre and the arc point of each ray.
    EXPECT_EQ(object->mVacuumDrawPositions[0], object->mWorldShapes[1][0]);
    EXPECT_EQ(object->mVacuumDrawPositions[1], object->mWorldShapes[1][1]);

    // With a centre segment of 2 or more the first and last rays are clear
    // and the others even.
    InteractiveObject* wide =
        loaded("/Objects/fan.hs",
               props({{"VacuumCenterOffsetA", "-1.5 0"}, {"VacuumCenterOffsetB", "1.5 0"}, {"VacuumOn", "1"}}));
    wide->mVacuumTime = 2.0f;
    frame([&](Kestovar::SpriteBatch* b) { wide->drawBackground(b, false, 0.2f); });
    const int n = wide->mVacuumRayCount;
    EXPECT_EQ(wide->mVacuumDrawColors[0].a, 0);
    EXPECT_EQ(wide->mVacuumDrawColors[size_t(2 * (n - 1))].a, 0);
    EXPECT_EQ(wide->mVacuumDrawColors[2].a, 85);
}

TEST_F(ObjectDrawingTest, OutlinesForTheEditorAndTheDebugView)
{
    InteractiveObject* object = loaded("/Objects/fan.hs");
    object->setMotorOn(false);
    object->mVacuumTime = 5.0f; // no wind zone
    const PixelImage plain = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 1.0f); });
    EXPECT_EQ(litPixels(plain), 0);

    // In the editor the cone's outline shows in red.
    World world(0.8f, 90);
    world.mEditorMode = true;
    object->mWorld = &world;
    const PixelImage editor = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, false, 1.0f); });
    const Vector2 tip(0.0f, 8.0f); // the middle of the arc
    EXPECT_EQ(at(editor, tip - Vector2(0.25f, 0.25f)), (Rgba{255, 0, 0, 255}));
    object->mWorld = nullptr;

    // The debug view draws every polygon; the object's own square's left
    // edge lies at x = -1.
    const PixelImage debug = frame([&](Kestovar::SpriteBatch* b) { object->draw(b, true, 1.0f); });
    EXPECT_EQ(at(debug, Vector2(-1.25f, 0.25f)), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(debug, tip - Vector2(0.25f, 0.25f)), (Rgba{255, 0, 0, 255}));
}

TEST_F(ObjectDrawingTest, ConstraintAndBoundsBars)
{
    InteractiveObject* object = make(Vector2(0, 0));
    object->setProperties(props({{"PinOffset", "0 4"}, {"PinMinAngle", "-90"}, {"PinMaxAngle", "90"}}));
    const PixelImage pin = frame([&](Kestovar::SpriteBatch* b) { object->debugDrawConstraints(b, 1.0f); });
    // From the pin at (0, 4): limits to the left and right in yellow, the
    // current offset straight down in green.
    EXPECT_EQ(at(pin, Vector2(-2.0f, 3.75f)), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(at(pin, Vector2(2.0f, 3.75f)), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(at(pin, Vector2(-0.25f, 2.0f)), (Rgba{0, 255, 0, 255}));

    object->mBounds = Kestovar::AABB(Vector2(-4, -2), Vector2(4, 2));
    const PixelImage box =
        frame([&](Kestovar::SpriteBatch* b) { object->debugDrawAABB(b, Kestovar::Color::Red, 1.0f); });
    // Bars at 0.625 of the size from the middle, 1.25 of it long.
    EXPECT_EQ(at(box, Vector2(0.25f, 2.5f - 0.25f)), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(box, Vector2(-5.0f - 0.25f, 0.25f)), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(box, Vector2(3.75f, 0.25f)), kBlack);
}

} // namespace
