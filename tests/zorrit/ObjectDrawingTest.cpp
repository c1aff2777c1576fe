// Drawing read back from a headless context: each sprite in its own layer
// and pass, a running cone's wind with its alpha, fade and scroll, and a star
// seed's fill and vortex.

#include "ObjectTestSupport.h"

#include "Interactive/StarSeed.h"

#include "Graphics/Sprite.h"

#include <algorithm>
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
    object->mVacuumTime = 2.0f;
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
    object->mVacuumTime = 0.6f;
    EXPECT_EQ(litPixels(frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); })), 0);
    object->mVacuumTime = 0.25f;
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
        object->mVacuumTime = 2.0f;
        object->mElapsedTime = 1.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
        const float first = object->mVacuumDrawUVs[2].y;
        object->mElapsedTime = 2.0f;
        frame([&](Kestovar::SpriteBatch* b) { object->drawBackground(b, 0, false, 0.2f); });
        EXPECT_NEAR(object->mVacuumDrawUVs[2].y - first, perSecond, 1e-4f);
    }
}

// --- Star seed ---------------------------------------------------------------------

// The shipped seed seen through a camera on (-4, -4) to (4, 4) (8 pixels a
// unit): its body (2 x 2 units, yellow) and the water of its fill.
class SeedDrawingTest : public ZorritObjectDrawingTest
{
protected:
    void SetUp() override
    {
        ZorritObjectDrawingTest::SetUp();
        Kestovar::SpriteBatch::setCameraProjectionMatrix(Vector2::Zero, Vector2(8.0f, 8.0f));
    }

    // The seed's pictures belong to this test's context: the next test
    // loads them again.
    void TearDown() override
    {
        mObjects.clear();
        Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
        for (const char* atlas : {"/Zorrit/Sprites/seed_back.imagelist", "/Zorrit/Sprites/seed_body.imagelist",
                                  "/Zorrit/Sprites/seed_front.imagelist", "/Zorrit/Sprites/seed_vortex.imagelist"})
        {
            textures->unloadTextureAtlas(atlas);
        }
        textures->clearTexture("/Zorrit/Textures/rarer_water_tile.png");
        ZorritObjectDrawingTest::TearDown();
    }

    StarSeed* seed(const PropertyList& level = PropertyList())
    {
        auto* seed = make<StarSeed>();
        LoadProbe probe;
        seed->init("/Zorrit/Objects/star_seed.hs", level, probe.callback());
        EXPECT_TRUE(probe.success) << probe.error;
        return seed;
    }

    static bool water(const Rgba& p) { return p.b > 150 && p.r < 120; }
    static bool body(const Rgba& p) { return p.r > 200 && p.g > 150 && p.b < 120; }

    // The rows of the image, from the bottom, that show the seed: for each,
    // whether its middle shows water rather than the body.
    static std::vector<bool> bodyRows(const PixelImage& image)
    {
        std::vector<bool> rows;
        const int x = image.width() / 2;
        for (int y = 0; y < image.height(); ++y)
        {
            const Rgba p = image.at(x, y);
            if (water(p) || body(p))
            {
                rows.push_back(water(p));
            }
        }
        return rows;
    }
};

// The front layer draws the fill inside the body, a band from one edge as
// deep as the share of particles taken (less the fill picture's clear
// sixteenth), from the other edge for a "down" seed; the level settles over a
// few draws. The sprite over the body is hidden to see the fill.
TEST_F(SeedDrawingTest, AHalfFilledSeedShowsWaterUpToItsFillLevel)
{
    struct Case
    {
        const char* direction;
        int absorbed;
        int waterRows; // of the body's 16, at the filling end
    };
    // Up, the picture's v runs from L = f - 1 to L + 1 across the body,
    // clamped: water where v is in [1/16, 15/16], so 2 of 4 particles give
    // 16 x (0.5 - 1/16) = 7 rows.
    const Case cases[] = {{"up", 0, 0}, {"up", 2, 7}, {"up", 3, 11}, {"down", 2, 7}, {"down", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.absorbed));
        StarSeed* s = seed(props({{"NumParticlesToHatch", "4"}, {"FillDirection", c.direction}}));
        s->mForegroundSprites[3].mSprite->setVisible(false);
        s->mParticleCount = c.absorbed;
        PixelImage image(0, 0, {});
        for (int i = 0; i < 16; ++i)
        {
            image = frame([&](Kestovar::SpriteBatch* b) { s->draw(b, 2, false, 0.2f); });
        }
        EXPECT_NEAR(s->mFillLevel, s->targetFillLevel(), 1e-3f);
        const std::vector<bool> rows = bodyRows(image);
        ASSERT_EQ(rows.size(), 16u);
        const int water = int(std::count(rows.begin(), rows.end(), true));
        EXPECT_NEAR(water, c.waterRows, 1);
        // The water is one band at the filling end: the edge where the fill
        // picture's top lies for "up" (the top of the screen here, as in the
        // main game's goal item), the other one for "down".
        const bool up = std::string(c.direction) == "up";
        for (int i = 0; i < water; ++i)
        {
            EXPECT_TRUE(rows[size_t(up ? 15 - i : i)]) << i;
        }
        // Other layers draw none of it.
        const PixelImage back = frame([&](Kestovar::SpriteBatch* b) { s->draw(b, 1, false, 0.2f); });
        EXPECT_EQ(back.count(kBlack), 64 * 64);
    }
}

// A teleport seed shows its vortex behind the body over the last 2.5 s
// before a hop, shrinking as the hop nears; earlier, and for a seed without
// a waypoint, there is none.
TEST_F(SeedDrawingTest, TheVortexGrowsInBeforeAHop)
{
    const auto vortexPixels = [](const PixelImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                const Rgba p = image.at(x, y);
                n += p.b > 100 && p.b > p.g ? 1 : 0;
            }
        }
        return n;
    };
    StarSeed* hopper = seed(props({{"StarType", "teleport"}, {"TeleportWaitTime", "4"}}));
    ASSERT_EQ(hopper->mWaypoints.size(), 1u);
    const auto at = [&](float countdown) {
        hopper->mTeleportTimer = countdown;
        return vortexPixels(frame([&](Kestovar::SpriteBatch* b) { hopper->draw(b, 0, false, 0.2f); }));
    };
    EXPECT_EQ(at(3.0f), 0);
    // f = 0.5: half of 3 units, 12 x 12 pixels; f = 0.25: 18 x 18.
    EXPECT_NEAR(at(1.25f), 144, 30);
    EXPECT_NEAR(at(0.625f), 324, 50);

    StarSeed* plain = seed();
    plain->mTeleportTimer = 1.0f;
    EXPECT_EQ(vortexPixels(frame([&](Kestovar::SpriteBatch* b) { plain->draw(b, 0, false, 0.2f); })), 0);
}

} // namespace ZorritObjectDrawing
