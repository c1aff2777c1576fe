// A mystery cave drawn in a headless GL context: the rock picture taken from
// the terrain into a render texture at the first update (read back), the
// cover that hides the opened cave behind that picture, and its fade after
// fluid reaches the cave.

#include "../DrawTestSupport.h"
#include "../WorldLevelSupport.h"

#include "Interactive/MysteryCave.h"

#include "Graphics/Textures/RenderTexture2D.h"
#include "IO/FileManager.h"

#include <gtest/gtest.h>

namespace
{

using namespace DrawTest;
using WorldTest::addParticle;

const Rgba kRock{120, 120, 130, 255};
const Rgba kDirt{150, 90, 30, 255};

class MysteryCaveDrawingTest : public DrawTest::WorldDrawFixture
{
protected:
    void SetUp() override
    {
        WorldDrawFixture::SetUp();
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        Kestovar::FileManager::getInstancePtr()->addFileHandler(60, &mContent);
    }
    void TearDown() override
    {
        WorldDrawFixture::TearDown();
        Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mContent);
    }

    // Air above, soil over rock below, a cover cave straddling the two.
    void loadCave()
    {
        std::vector<std::string> rows(30, std::string(20, '.'));
        for (size_t row = 10; row < 30; ++row)
        {
            rows[row] = std::string(20, row < 20 ? '#' : 'R');
        }
        std::string map;
        for (const std::string& row : rows)
        {
            map += row + "\n";
        }
        loadLevel(map,
                  WorldTest::objectsFile(
                      {{"cave", "10,20", {{"Type", "mysterycave"}, {"Filename", "/Objects/mystery_cave_square.hs"}}}}));
        ASSERT_FALSE(HasFatalFailure());
        mWorld->mMaterialTextures = {mTextures.solid(kDirt), mTextures.solid(kRock), mTextures.solid(kRock),
                                     mTextures.solid(kRock)};
        for (InteractiveObject* object : mWorld->mObjects)
        {
            mCave = mCave != nullptr ? mCave : dynamic_cast<MysteryCave*>(object);
        }
        ASSERT_NE(mCave, nullptr);
        mPlaced = mWorld->mGrid->getCellPos(GridCell{10, 20});
        mAbove = mPlaced + Vector2(0.0f, 1.2f); // in the soil
        mBelow = mPlaced - Vector2(0.0f, 1.2f); // in the rock
    }

    void step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mWorld->update(PhysicsUpdateRate);
            mWorld->postUpdate(PhysicsUpdateRate);
        }
    }

    Kestovar::FileManager::FH_StandardFileSystem mContent;
    MysteryCave* mCave = nullptr;
    Vector2 mPlaced;
    Vector2 mAbove;
    Vector2 mBelow;
};

TEST_F(MysteryCaveDrawingTest, TheRockPictureHidesTheOpenedCaveUntilFluidReachesIt)
{
    loadCave();
    ASSERT_FALSE(HasFatalFailure());
    const int terrain = World::DRAW_TERRAIN;
    // Object bodies are drawn with the background group.
    const int covered = World::DRAW_TERRAIN | World::DRAW_BACKGROUND | World::DRAW_OBJECTS;
    PixelImage image = frame(terrain);
    ASSERT_TRUE(near(at(image, mAbove), kDirt, 2)) << at(image, mAbove);
    ASSERT_TRUE(near(at(image, mBelow), kRock, 2)) << at(image, mBelow);

    // The first update takes the picture, then the world opens the cave.
    step(1);
    ASSERT_TRUE(MysteryCave::sRockTexInit);
    ASSERT_TRUE(MysteryCave::sRockTex);
    const Kestovar::Rect& uvs = MysteryCave::sRockTexUVs;
    const int w = int(std::lround(uvs.size.x * float(MysteryCave::sRockTex->width_)));
    const int h = int(std::lround(uvs.size.y * float(MysteryCave::sRockTex->height_)));
    // The picture's resolution follows the screen's: the rectangle is a
    // fifth of the level's width and height (32 of the screen's 160 x 240
    // pixels; the float product may truncate to 31).
    EXPECT_NEAR(w, 32, 1);
    EXPECT_NEAR(h, 32, 1);
    MysteryCave::sRockTex->bind();
    const PixelImage picture = Kestovar::Testing::readPixels(0, 0, w, h);
    MysteryCave::sRockTex->unbind();
    // Rows from the bottom: rock in the lower part, soil in the upper.
    EXPECT_TRUE(near(picture.at(w / 2, 2), kRock, 2)) << picture.at(w / 2, 2);
    EXPECT_TRUE(near(picture.at(w / 2, h - 3), kDirt, 2)) << picture.at(w / 2, h - 3);

    // The terrain alone now shows the hole; the cover shows the picture over it.
    image = frame(terrain);
    EXPECT_FALSE(near(at(image, mBelow), kRock, 20)) << at(image, mBelow);
    image = frame(covered);
    EXPECT_TRUE(near(at(image, mAbove), kDirt, 4)) << at(image, mAbove);
    EXPECT_TRUE(near(at(image, mBelow), kRock, 4)) << at(image, mBelow);
    const Rgba hole = at(frame(terrain), mBelow);

    // Water reaches the cave: the cover fades, at half strength after half a
    // second and gone after one.
    addParticle(*mWorld, FT_WATER, mCave->getWorldPosition());
    step(1);
    ASSERT_TRUE(mCave->mRevealed);
    step(29);
    image = frame(covered);
    const Rgba half = at(image, mBelow);
    for (int c = 0; c < 3; ++c)
    {
        const int channels[3][3] = {{half.r, kRock.r, hole.r}, {half.g, kRock.g, hole.g}, {half.b, kRock.b, hole.b}};
        const int between = (channels[c][1] + channels[c][2]) / 2;
        EXPECT_NEAR(channels[c][0], between, 12) << c << " " << half;
    }
    step(31);
    image = frame(covered);
    EXPECT_TRUE(near(at(image, mBelow), hole, 2)) << at(image, mBelow) << " " << hole;
}

} // namespace
