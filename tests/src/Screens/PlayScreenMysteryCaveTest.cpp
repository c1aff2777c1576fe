// A mystery cave drawn by the play screen (its camera, the fluids' off-screen
// pass, the world's layers): before fluid reaches it, the opened cave must
// look like the rock around it.

#include "PlayScreenFixture.h"

#include "Interactive/MysteryCave.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;
using namespace PlayScreenTesting;
using Testing::PixelImage;
using Testing::Rgba;

namespace
{

// Air over rock; the cave lies in the rock, away from its edges.
std::string rockMap()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        map += std::string(20, y < 12 ? '.' : 'R') + "\n";
    }
    return map;
}

const char* const kCaveObjects = R"(<?xml version="1.0"?>
<Objects>
  <Object name="cave">
    <GridLocation value="10,21"/>
    <Properties>
      <Property name="Type" value="mysterycave"/>
      <Property name="Filename" value="/Objects/mystery_cave_square.hs"/>
    </Properties>
  </Object>
</Objects>
)";

// Pixels that differ clearly between two frames of the same size.
int differing(const PixelImage& a, const PixelImage& b)
{
    return a.countDiffering(b, 40);
}

MysteryCave* caveOf(Screen_WaterTest* screen)
{
    for (InteractiveObject* object : screen->mWorld->mObjects)
    {
        if (auto* cave = dynamic_cast<MysteryCave*>(object))
        {
            return cave;
        }
    }
    return nullptr;
}

} // namespace

// The cave is placed on a cell centre and snaps to a cell corner; its hole,
// painted at the start, and its rock cover must both follow the snap, so the
// frame matches the same level without a cave until the cover fades.
TEST_F(PlayScreenTest, AClosedMysteryCaveLooksLikeTheRockAroundIt)
{
    const auto settled = [&](Screen_WaterTest* screen) {
        EXPECT_NE(screen, nullptr);
        run(0.25f);
        drawFrame();
        return readSurface();
    };
    const PixelImage rock = settled(play(rockMap()));
    clearScreens();
    Screen_WaterTest* screen = play(rockMap(), PropertyList(), kCaveObjects);
    const PixelImage covered = settled(screen);
    ASSERT_NE(screen, nullptr);
    MysteryCave* cave = caveOf(screen);
    ASSERT_NE(cave, nullptr);
    ASSERT_TRUE(MysteryCave::sRockTexInit);

    // The world opened the cave: its own material lies under it now.
    const Grid& grid = *screen->mWorld->mGrid;
    const GridCell middle = grid.getCellForPos(cave->getWorldPosition() + Vector2(0.1f, 0.1f));
    EXPECT_EQ(int(screen->mWorld->mMaterialInfo->at(middle.mX, middle.mY).mMaterial), cave->mMaterialType);

    EXPECT_LT(differing(covered, rock), 30);

    // Without its cover the hole shows.
    cave->mFade = 1.0f;
    drawFrame();
    EXPECT_GT(differing(readSurface(), rock), 400);
}
