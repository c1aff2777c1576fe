// Drawing read back from a headless context: each sprite in its own layer
// and pass, and a running cone's wind with its alpha, fade and scroll.

#include "ObjectTestSupport.h"

#include <cmath>

namespace ZorritObjectDrawing
{

using namespace ZorritObjectTest;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;

const Rgba kBlack{0, 0, 0, 0};
const Rgba kBack{40, 80, 220, 255};  // tests/fixtures/Zorrit/Sprites/obj_back
const Rgba kMid{60, 200, 80, 255};   // obj_mid
const Rgba kFront{230, 60, 40, 255}; // obj_front

class ZorritObjectDrawingTest : public ObjectGLTest
{
protected:
    InteractiveObject* loaded(const std::string& file, const PropertyList& level = PropertyList())
    {
        InteractiveObject* object = make();
        LoadProbe probe;
        object->init(file, level, probe.callback());
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.success) << probe.error;
        return object;
    }

    template <class Pass>
    PixelImage frame(Pass pass)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        mBatch.start();
        pass(&mBatch);
        mBatch.flush();
        return readSurface();
    }

    // The pixel at a world point (2 pixels per unit, the origin in the middle).
    static Rgba at(const PixelImage& image, const Vector2& world)
    {
        return image.at(int(std::floor((world.x + 16.0f) * 2.0f)), int(std::floor((world.y + 16.0f) * 2.0f)));
    }

    static int litPixels(const PixelImage& image) { return image.width() * image.height() - image.count(kBlack); }

    Kestovar::SpriteBatch mBatch;
};

// box.hs: a 6 x 6 background sprite in layer 0, a 4 x 4 foreground sprite
// in "mid" and a 2 x 2 one in "front". Each pass draws only its sprites of
// the layer asked for.
TEST_F(ZorritObjectDrawingTest, SpritesDrawInTheirPassAndLayer)
{
    InteractiveObject* object = loaded("/Zorrit/Objects/box.hs");
    const Vector2 centre(0.25f, 0.25f);
    const Vector2 middleRing(1.25f, 0.25f); // inside the mid sprite, outside the front one
    const Vector2 outerRing(2.25f, 0.25f);  // only the background sprite

    struct Case
    {
        bool background;
        int layer;
        Rgba centre, middle, outer;
    };
    const Case cases[] = {
        {true, 0, kBack, kBack, kBack},     {true, 1, kBlack, kBlack, kBlack}, {true, 2, kBlack, kBlack, kBlack},
        {false, 0, kBlack, kBlack, kBlack}, {false, 1, kMid, kMid, kBlack},    {false, 2, kFront, kBlack, kBlack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.background ? "drawBackground" : "draw") + " layer " + std::to_string(c.layer));
        const PixelImage image = frame([&](Kestovar::SpriteBatch* b) {
            if (c.background)
            {
                object->drawBackground(b, c.layer, false, 0.2f);
            }
            else
            {
                object->draw(b, c.layer, false, 0.2f);
            }
        });
        EXPECT_EQ(at(image, centre), c.centre);
        EXPECT_EQ(at(image, middleRing), c.middle);
        EXPECT_EQ(at(image, outerRing), c.outer);
        EXPECT_EQ(at(image, Vector2(3.5f, 0.25f)), kBlack);
    }

    // The world's order: backgrounds of every layer, then the foregrounds.
    const PixelImage all = frame([&](Kestovar::SpriteBatch* b) {
        for (int layer = 0; layer < 3; ++layer)
        {
            object->drawBackground(b, layer, false, 0.2f);
            b->flush();
            b->start();
        }
        for (int layer = 0; layer < 3; ++layer)
        {
            object->draw(b, layer, false, 0.2f);
            b->flush();
            b->start();
        }
    });
    EXPECT_EQ(at(all, centre), kFront);
    EXPECT_EQ(at(all, middleRing), kMid);
    EXPECT_EQ(at(all, outerRing), kBack);
}

// A running cone (reach 8, pointing up) fills itself with the wind pattern
// in layer 0 at alpha 85 x fade; the fade takes half a second each way and
// the pattern scrolls at 0.8 to 2.0 per second by the force.
TEST_F(ZorritObjectDrawingTest, ARunningConeDrawsItsWind)
{
    InteractiveObject* object =
        loaded("/Zorrit/Objects/plain.hs", props({{"VacuumOn", "1"}, {"VacuumBaseAngle", "90"}}));
    ASSERT_TRUE(object->hasVacuum());
    object->mVacuumFadeTime = 2.0f;
    const PixelImage on = frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < on.height(); ++y)
    {
        for (int x = 0; x < on.width(); ++x)
        {
            const Vector2 world(float(x) / 2.0f - 16.0f + 0.25f, float(y) / 2.0f - 16.0f + 0.25f);
            if (on.at(x, y) == kBlack || world.length() < 1.5f)
            {
                continue;
            }
            const bool inCone = world.y > 0.0f && world.length() < 8.5f && std::fabs(world.x) <= world.y + 0.75f;
            (inCone ? inside : outside) += 1;
            // At most the fan's opacity, brightened by half along the middle.
            EXPECT_LE(on.at(x, y).a, 127);
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Not in the other layers.
    EXPECT_EQ(litPixels(frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 1, false, 0.2f); })), 0);

    // Colours by ray: the middle ray of a fan from one point is the
    // brightest, 1.5 x 85 at full strength; tips are clear.
    const int rays = object->mVacuumRayCount;
    ASSERT_EQ(rays, 20);
    EXPECT_EQ(object->mVacuumDrawColors[0].a, 0);
    EXPECT_EQ(object->mVacuumDrawColors[1].a, 0);
    const float t = 10.0f / 19.0f;
    const float middle = std::sin(3.14159265f * t);
    EXPECT_EQ(object->mVacuumDrawColors[20].a, int(127.0f * middle));

    // Half a second after it was switched off, nothing is drawn; halfway
    // through the fade the alpha is halved.
    object->setMotorOn(false);
    object->mVacuumFadeTime = 0.6f;
    EXPECT_EQ(litPixels(frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); })), 0);
    object->mVacuumFadeTime = 0.25f;
    frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
    EXPECT_EQ(object->mVacuumDrawColors[20].a, int(float(int(1.5f * 42.0f)) * middle));

    // Scroll speed by force, against the flow when blowing.
    const std::pair<PropertyList, float> scrolls[] = {
        {props({{"VacuumForce", "10"}}), 0.8f},
        {props({{"VacuumForce", "100"}}), 2.0f},
        {props({{"VacuumForce", "55"}}), 1.4f},
        {props({{"VacuumForce", "100"}, {"VacuumBlows", "1"}}), -2.0f},
    };
    for (const auto& [keys, perSecond] : scrolls)
    {
        object->setMotorOn(true);
        object->setProperties(keys);
        object->mVacuumFadeTime = 2.0f;
        object->mElapsedTime = 1.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
        const float first = object->mVacuumDrawUVs[2].y;
        object->mElapsedTime = 2.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
        EXPECT_NEAR(object->mVacuumDrawUVs[2].y - first, perSecond, 1e-4f);
    }
}

} // namespace ZorritObjectDrawing
