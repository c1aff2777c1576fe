/*
 * Checks how ScreenCoord turns a relative part plus an offset into a screen position, and which
 * conversion values setScreen derives from the screen size and the physical size. Those values are
 * static and outlive a test, so the fixture's TearDown puts zero sizes back for the next one.
 */
#include "Graphics/GUI/ScreenCoord.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

class ScreenCoordTest : public ::testing::Test
{
protected:
    void TearDown() override { ScreenCoord::setScreen(Vector2(), Vector2()); }
};

TEST_F(ScreenCoordTest, BeforeSetupOnlyTheOffsetCounts)
{
    ScreenCoord::sScreenSize = Vector2();
    EXPECT_EQ(ScreenCoord(Vector2(0.5f, 0.5f), Vector2(7, -3)).toScreen(), Vector2(7, -3));
}

TEST_F(ScreenCoordTest, RelativePartScalesByTheScreen)
{
    ScreenCoord::setScreen(Vector2(320, 480), Vector2());
    struct
    {
        // Per axis, expected is relative times screen size plus offset: 0.25 * 320 + 1 = 81 and
        // 0.75 * 480 + 1 = 361.
        Vector2 relative, offset, expected;
    } cases[] = {{{0.5f, 0.5f}, {0, 0}, {160, 240}},
                 {{1, 0}, {-10, 20}, {310, 20}},
                 {{0, 1}, {0, 0}, {0, 480}},
                 {{0.25f, 0.75f}, {1, 1}, {81, 361}}};
    for (const auto& c : cases)
    {
        ScreenCoord coord(c.relative, c.offset);
        EXPECT_EQ(coord.toScreen(), c.expected);
        EXPECT_EQ(ScreenCoord::toScreen(coord), c.expected);
    }
}

TEST_F(ScreenCoordTest, SetupFillsDesignAndMillimetreConversions)
{
    ScreenCoord::setScreen(Vector2(640, 960), Vector2(50, 75));
    EXPECT_EQ(ScreenCoord::sDesignRes, Vector2(320, 480));
    EXPECT_EQ(ScreenCoord::sResConvert, Vector2(2, 2));
    EXPECT_EQ(ScreenCoord::sRealScreenSize, Vector2(50, 75));
    // 640 over 50 mm and 960 over 75 mm both give 12.8 per mm, so (10, 5) mm becomes (128, 64).
    EXPECT_FLOAT_EQ(ScreenCoord::sRealScreenConvert.x, 12.8f);
    EXPECT_FLOAT_EQ(ScreenCoord::sRealScreenConvert.y, 12.8f);
    EXPECT_EQ(ScreenCoord::mmToScreen(Vector2(10, 5)), Vector2(128, 64));

    // Without a physical size the conversion stays (0, 0) rather than infinite.
    ScreenCoord::setScreen(Vector2(640, 960), Vector2());
    EXPECT_EQ(ScreenCoord::sRealScreenConvert, Vector2(0, 0));
}

} // namespace
