// A goal item drawn headless and read back: the water fill inside its body
// rises with the particles it has taken.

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
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        mBatch.start();
        mSeed->draw(&mBatch, false, 0.2f);
        mBatch.flush();
        return readSurface();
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

    std::unique_ptr<StarSeed> mSeed;
    Kestovar::SpriteBatch mBatch;
};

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
