// A goal item drawn headless and read back: the water fill inside its body
// rises with the particles it has taken, and the teleporting item's intros
// draw its spiral of stars and its empty outline.

#include "ObjectTestSupport.h"

#include "Interactive/StarSeed.h"

#include "Graphics/Sprite.h"
#include "Graphics/Textures/Texture.h"

#include <cmath>

namespace
{

using namespace ObjectTest;
using Kestovar::Testing::PixelImage;
using Kestovar::Testing::Rgba;

class GoalItemDrawingTest : public ObjectGLTest
{
protected:
    // Earlier tests without a context may have left the textures behind.
    void SetUp() override
    {
        ObjectGLTest::SetUp();
        clearTextures();
    }

    void TearDown() override
    {
        mSeed.reset();
        clearTextures();
        ObjectGLTest::TearDown();
    }

    static void clearTextures()
    {
        for (const char* name : {"/Textures/rarer_water_tile.png", "/Textures/rarer_teleport_empty_hud.png",
                                 "/Textures/magic_star_green.png", "/Textures/magic_star_yellow.png"})
        {
            Kestovar::TextureManager::getManager()->clearTexture(name);
        }
    }

    PixelImage frame()
    {
        return ObjectGLTest::frame([&](Kestovar::SpriteBatch* batch) { mSeed->draw(batch, false, 0.2f); });
    }

    // The rows of the surface, from the bottom, that show the body: for
    // each, whether it shows the water (blue) rather than the body (yellow).
    static std::vector<bool> bodyRows(const PixelImage& image)
    {
        std::vector<bool> rows;
        for (int y = 0; y < image.height(); ++y)
        {
            bool body = false;
            bool water = false;
            for (int x = 0; x < image.width(); ++x)
            {
                const Rgba p = image.at(x, y);
                body = body || p.a > 0;
                water = water || (p.b > 150 && p.r < 120);
            }
            if (body)
            {
                rows.push_back(water);
            }
        }
        return rows;
    }

    // The item's draw and its foreground pass, as the world calls them.
    PixelImage foreground()
    {
        return ObjectGLTest::frame([&](Kestovar::SpriteBatch* batch) {
            mSeed->draw(batch, false, 0.2f);
            mSeed->drawForeground(batch, false, 0.2f);
        });
    }

    // Pixels of the image, with their distance in pixels from its centre,
    // that pass the test.
    template <class Test>
    static int countPixels(const PixelImage& image, float nearest, float farthest, Test test)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                const float d = std::hypot(float(x) + 0.5f - 0.5f * float(image.width()),
                                           float(y) + 0.5f - 0.5f * float(image.height()));
                count += d >= nearest && d <= farthest && test(image.at(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    static bool lit(const Rgba& p) { return p.r > 40 || p.g > 40 || p.b > 40; }
    static bool covered(const Rgba& p) { return p.a > 10; }

    void teleportingItem()
    {
        mSeed.reset(new StarSeed(Vector2::Zero, 0.0f, Vector2::One));
        LoadProbe probe;
        mSeed->init("/Objects/star.hs", PropertyList(), probe.callback());
        ASSERT_TRUE(probe.success) << probe.error;
        ASSERT_EQ(mSeed->mSprites.size(), 4u);
        ASSERT_TRUE(mSeed->mEmptyHudTexture && mSeed->mEmptyHudTexture->hasGLTexture());
        ASSERT_TRUE(mSeed->mStarTextureYellow && mSeed->mStarTextureYellow->hasGLTexture());
        mSeed->mStarType = StarSeed::STAR_TELEPORT;
        mSeed->mVisible = true;
        for (int i : {0, 1, 3})
        {
            mSeed->mSprites[size_t(i)].mSprite->setVisible(false);
        }
    }

    std::unique_ptr<StarSeed> mSeed;
};

// Four seconds into the spiral the innermost ring turns about 4.8 units
// (9.6 pixels) from the spawn point: sixteen stars on it, nothing of the
// item's own body.
TEST_F(GoalItemDrawingTest, TheSpiralIntroDrawsItsRingsOfStarsAroundTheSpawnPoint)
{
    teleportingItem();
    mSeed->mState = StarSeed::SEED_TELEPORT_SPIRAL;
    mSeed->mIntroStep = false;
    mSeed->mIntroTime = 4.0f;
    mSeed->mSpawnPosition = Vector2::Zero;
    const PixelImage image = foreground();
    // The ring of 2.25-unit stars around 9.6 pixels out.
    const int ring = countPixels(image, 6.0f, 13.5f, lit);
    EXPECT_GT(ring, 60);
    EXPECT_GT(countPixels(image, 6.0f, 13.5f, [](const Rgba& p) { return p.r > 150 && p.g > 120; }), 10);
    // Between the spawn point and the ring only the small outline.
    EXPECT_LT(countPixels(image, 0.0f, 4.0f, lit), ring / 4);
}

// The arrival's outline swells to one and a half times the body at a
// quarter of a second, around the body drawn again over it; by half a
// second it is gone.
TEST_F(GoalItemDrawingTest, TheArrivalDrawsTheEmptyOutlineAroundTheBody)
{
    teleportingItem();
    mSeed->mState = StarSeed::SEED_IDLE;
    // The ring of the arrival is drawn far from the item.
    mSeed->mSpawnPosition = Vector2(14.0f, 14.0f);
    // The body is 2.5 units (5 pixels) across, the swollen outline 7.5:
    // the pixels between them, at a quarter of a second and once it is gone.
    const auto outline = [this](float time) {
        mSeed->mIntroTime = time;
        return countPixels(foreground(), 3.2f, 4.5f, covered);
    };
    const int swollen = outline(0.25f);
    const int gone = outline(0.6f);
    EXPECT_GT(swollen, gone + 8);
    EXPECT_LE(gone, 2);
}

TEST_F(GoalItemDrawingTest, TheWaterFillRisesWithTheParticlesTaken)
{
    mSeed.reset(new StarSeed(Vector2::Zero, 0.0f, Vector2::One));
    LoadProbe probe;
    mSeed->init("/Objects/star.hs", PropertyList(), probe.callback());
    ASSERT_EQ(probe.calls, 1);
    ASSERT_TRUE(probe.success) << probe.error;
    ASSERT_EQ(mSeed->mSprites.size(), 4u);
    ASSERT_TRUE(mSeed->mFillTexture && mSeed->mFillTexture->hasGLTexture());
    // Only the body and its fill: the halo, ring and front would cover it.
    for (int i : {0, 1, 3})
    {
        mSeed->mSprites[size_t(i)].mSprite->setVisible(false);
    }
    struct Case
    {
        int taken;
        int wetRowsAtLeast;
        int wetRowsAtMost;
    };
    int previous = -1;
    for (const Case& c : {Case{0, 0, 0}, Case{2, 1, 3}, Case{4, 3, 5}})
    {
        SCOPED_TRACE(c.taken);
        mSeed->mParticleCount = c.taken;
        PixelImage image = frame();
        // The level moves half way to its mark at every draw.
        for (int i = 0; i < 20; ++i)
        {
            image = frame();
        }
        const std::vector<bool> rows = bodyRows(image);
        ASSERT_EQ(rows.size(), 5u); // 2.5 units at 2 pixels each
        const int wet = int(std::count(rows.begin(), rows.end(), true));
        EXPECT_GE(wet, c.wetRowsAtLeast);
        EXPECT_LE(wet, c.wetRowsAtMost);
        // The water is one band from an edge of the body (the top, as the
        // fill rectangle lies over the frame).
        for (size_t i = 1; i < rows.size(); ++i)
        {
            EXPECT_TRUE(!rows[i - 1] || rows[i]) << i;
        }
        EXPECT_GT(wet, previous);
        previous = wet;
    }
}

} // namespace
