// A temperature beam drawn into a headless context and read back: its
// width along the path, the swell and shrink of the fade, nothing once it
// has faded or when the ray is off.

#include "ObjectTestSupport.h"

#include "Interactive/Mirror.h"
#include "Interactive/TemperatureRay.h"

#include "Graphics/Sprite.h"

#include <cmath>
#include <memory>

namespace ZorritRayDrawing
{

using namespace ZorritObjectTest;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;

class ZorritRayDrawingTest : public ObjectGLTest
{
protected:
    // A cold ray with the shipped freeze texture whose path runs from
    // (-10, 0) to (0, 0) and on to (0, 10): two segments meeting at a right
    // angle.
    TemperatureRay* ray(const char* temperature = "cold")
    {
        auto* r = new TemperatureRay(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        mObjects.emplace_back(r);
        PropertyList properties;
        if (temperature != nullptr)
        {
            properties.setValueForKey("TemperatureType", std::string(temperature));
        }
        r->setProperties(properties);
        r->_initFinished();
        r->mRayPath = {Vector2(-10.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(0.0f, 10.0f)};
        return r;
    }

    PixelImage frame(TemperatureRay* r)
    {
        return ObjectGLTest::frame([&](Kestovar::SpriteBatch* batch) { r->draw(batch, 0, false, 0.2f); });
    }
};

// The beam is 2 x 0.8 wide; at the middle of the fade it is twice as wide;
// then it shrinks to nothing. Its middle shows the texture's light core
// (blue-white, the freeze texture) tinted by the vertex grey.
TEST_F(ZorritRayDrawingTest, TheBeamIsDrawnAlongItsPathAndSwellsAsItFades)
{
    TemperatureRay* r = ray();
    ASSERT_TRUE(r->mBeamTexture);
    const Rgba none{0, 0, 0, 0};
    struct Case
    {
        bool active;
        float fadeTimer;
        bool onAxis, offAxis; // lit at 0.25 and at 1.25 units beside the beam
    };
    const Case cases[] = {
        {true, 0.0f, true, false},    // the plain beam
        {false, 0.25f, true, true},   // halfway through the fade: 1.6 wide on each side
        {false, 0.0f, false, false},  // off and faded
        {false, 0.499f, true, false}, // the fade just started: barely wider
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.fadeTimer));
        r->mActive = c.active;
        r->mFadeTimer = c.fadeTimer;
        const PixelImage image = frame(r);
        // Along the first segment (horizontal) and the second (vertical).
        EXPECT_EQ(at(image, Vector2(-5.0f, 0.25f)) != none, c.onAxis);
        EXPECT_EQ(at(image, Vector2(-5.0f, 1.25f)) != none, c.offAxis);
        EXPECT_EQ(at(image, Vector2(-0.25f, 5.0f)) != none, c.onAxis);
        EXPECT_EQ(at(image, Vector2(-1.25f, 5.0f)) != none, c.offAxis);
        // Nothing beyond the path's ends (the caps reach 0.8 past them).
        EXPECT_EQ(at(image, Vector2(-12.5f, 0.25f)), none);
        EXPECT_EQ(at(image, Vector2(-5.0f, -5.0f)), none);
        if (c.onAxis)
        {
            const Rgba middle = at(image, Vector2(-5.0f, 0.25f));
            EXPECT_GT(middle.b, middle.r);
            EXPECT_LE(middle.b, 217);
            EXPECT_GT(middle.a, 200);
        }
    }

    // A ray without a temperature has no beam texture and draws nothing.
    TemperatureRay* plain = ray(nullptr);
    EXPECT_FALSE(plain->mBeamTexture);
    EXPECT_EQ(frame(plain).count(none), 64 * 64);
}

// The shipped rays and mirror: the touch ray with its button, its beam
// texture and both impact sprites; the mirror reflecting on its top edge.
TEST_F(ZorritRayDrawingTest, TheShippedRaysAndMirrorLoad)
{
    struct Case
    {
        const char* file;
        int type, beam, button;
    };
    const Case cases[] = {{"/Zorrit/Objects/temperature_ray_hot.hs", 1, 0, -1},
                          {"/Zorrit/Objects/temperature_ray_cold.hs", 0, 0, -1},
                          {"/Zorrit/Objects/temperature_ray_hot_touch.hs", 1, 1, 1},
                          {"/Zorrit/Objects/temperature_ray_cold_touch.hs", 0, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto* r = new TemperatureRay(Vector2::Zero, 0.0f, Vector2::One, nullptr);
        mObjects.emplace_back(r);
        LoadProbe probe;
        r->init(c.file, PropertyList(), probe.callback());
        ASSERT_TRUE(probe.success) << probe.error;
        EXPECT_EQ(r->mTemperatureType, c.type);
        EXPECT_EQ(r->mBeamType, c.beam);
        EXPECT_EQ(r->mActive, c.beam == 0);
        EXPECT_EQ(r->mButtonSpriteIndex, c.button);
        EXPECT_TRUE(r->mBeamTexture);
        ASSERT_NE(r->mImpactSprites[0], nullptr);
        ASSERT_NE(r->mImpactSprites[1], nullptr);
        EXPECT_TRUE(r->mImpactSprites[0]->getAnimation("FULL"));
        EXPECT_TRUE(r->mImpactSprites[1]->getAnimation("HALF"));
        EXPECT_FALSE(r->mForegroundSprites.empty());
    }
    auto* mirror = make<Mirror>();
    LoadProbe probe;
    mirror->init("/Zorrit/Objects/mirror.hs", PropertyList(), probe.callback());
    ASSERT_TRUE(probe.success) << probe.error;
    mirror->update(0.0f);
    EXPECT_TRUE(mirror->pointIsOnMirror(Vector2(1.0f, 0.4f)));
    EXPECT_FALSE(mirror->pointIsOnMirror(Vector2(1.0f, 0.5f)));
}

} // namespace ZorritRayDrawing
