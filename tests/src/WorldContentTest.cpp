// The world's shipped textures (tools/worldgen) and the drawing benchmark's
// busy level load through the texture manager and the file manager.

#include "DrawTestSupport.h"

#include "support/WorldScenes.h"

#include "Graphics/Textures/TextureManager.h"

#include <gtest/gtest.h>

using namespace DrawTest;

namespace
{

using WorldContentTest = WorldDrawFixture;

TEST_F(WorldContentTest, TheBusyLevelLoadsWithTheShippedTextures)
{
    KestovarTest::useContentTextures();
    for (const FluidDescription& fluid : FluidDescriptions)
    {
        // An assertion that ends the test, because the next lines follow the colour texture's
        // pointer.
        ASSERT_TRUE(fluid.mColorTexture && fluid.mMurkTexture && fluid.mAlphaTexture);
        EXPECT_TRUE(fluid.mColorTexture->hasGLTexture());
        EXPECT_TRUE(fluid.mColorTexture->settings_.premultiplyAlpha);
        EXPECT_EQ(fluid.mColorTexture->width_, 64u);
    }
    std::unique_ptr<World> world = KestovarTest::makeBusyWorld(mLevels);
    ASSERT_TRUE(world);
    for (const Fluid& fluid : world->mFluids->mFluids)
    {
        // Checked for each fluid separately, so one crowded fluid cannot make up for a sparse one.
        // The upper bound is the particle limit per fluid.
        EXPECT_GT(fluid.mParticles->mLiveCount, 350);
        EXPECT_LE(fluid.mParticles->mLiveCount, NUM_PARTICLES);
    }
    ASSERT_EQ(world->mMaterialTextures.size(), 4u);
    for (const SharedPtr<Texture>& texture : world->mMaterialTextures)
    {
        // The file name is printed with a failure because all the materials go through the same
        // two checks.
        EXPECT_EQ(texture->width_, 256u) << texture->getFileName();
        EXPECT_EQ(texture->settings_.wrapU, GLenum(GL_REPEAT)) << texture->getFileName();
    }
    EXPECT_EQ(world->mBackgroundTile->width_, 256u);
    EXPECT_EQ(world->mBackgroundTileBright->settings_.wrapV, GLenum(GL_REPEAT));
    for (const char* name : {"/Textures/room.png", "/Textures/room_overlay.png", "/Textures/coal_haze.png",
                             "/Textures/shower_curtain_01.png", "/Textures/seaweed_strand.png",
                             "/Textures/MD_stars_level_tile.jpg", "/Textures/Vexley_Room.png"})
    {
        // These textures are fetched by path, since no field of the world is checked for them
        // here.
        const SharedPtr<Texture> texture = Kestovar::TextureManager::getManager()->getTexture(
            name, SharedPtr<Kestovar::Callback>(), Kestovar::FileManager::PLATFORM_TAGGED, false);
        EXPECT_TRUE(texture->hasGLTexture()) << name;
        EXPECT_GE(texture->width_, 32u) << name;
    }
    // The world holds shared pointers to textures, so it goes before the cache is told to let go
    // of its own.
    world.reset();
    // The cache's textures belong to this test's context.
    Kestovar::TextureManager::getManager()->memoryWarning(true);
    // The descriptions are global and outlive the test. Pointers left here would carry textures of
    // this context into the next test, so all three are emptied for each fluid.
    for (FluidDescription& fluid : FluidDescriptions)
    {
        fluid.mColorTexture = fluid.mMurkTexture = fluid.mAlphaTexture = SharedPtr<Texture>();
    }
}

} // namespace
