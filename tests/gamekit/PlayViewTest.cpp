// The play screens' shared view arithmetic: the fixed step, the grid width
// for the screen's aspect, the screen-to-world mapping, the camera widened to
// a wide level, the focus box kept in the level and the pull-back.

#include "GameKit/PlayView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Kestovar::AABB;
using Kestovar::Vector2;

TEST(PlayView, StepsPerFrameAtOneAndAHalfTimesRealTime)
{
    struct Case
    {
        float dt;
        std::vector<int> steps;
    };
    const Case cases[] = {
        // 0.025 a frame: once, twice, once, twice...
        {1.0f / 60.0f, {1, 2, 1, 2, 1, 2}},
        // 0.05 a frame: three steps each.
        {1.0f / 30.0f, {3, 3, 3, 3}},
        // The frame loop's longest frame: six steps.
        {1.0f / 15.0f, {6, 6}},
        {0.0f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        float accumulator = 0.0f;
        std::vector<int> got;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            got.push_back(GameKit::runFixedSteps(accumulator, c.dt, [] {}));
            EXPECT_GE(accumulator, 0.0f);
            EXPECT_LT(accumulator, GameKit::PLAY_STEP);
        }
        EXPECT_EQ(got, c.steps);
    }
}

TEST(PlayView, ColumnsFollowTheAspectWithinEightyToNinety)
{
    struct Case
    {
        Vector2 screen;
        int columns;
    };
    const Case cases[] = {
        {{320.0f, 480.0f}, 80}, {{640.0f, 960.0f}, 80}, {{768.0f, 1024.0f}, 90}, {{480.0f, 320.0f}, 90},
        {{320.0f, 568.0f}, 80}, {{336.0f, 480.0f}, 84}, {{0.0f, 0.0f}, 80},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameKit::playColumns(c.screen), c.columns) << c.screen.x << " x " << c.screen.y;
    }
}

TEST(PlayView, ScreenPointsMapToTheWorldUnderTheCameraAndBack)
{
    const Vector2 camera(10.0f, 20.0f);
    const Vector2 size(64.0f, 96.0f);
    const Vector2 screen(320.0f, 480.0f);
    // Top-left, centre and bottom-right of the screen.
    EXPECT_EQ(GameKit::screenToWorld(Vector2(0.0f, 0.0f), camera, size, screen), Vector2(-22.0f, 68.0f));
    EXPECT_EQ(GameKit::screenToWorld(Vector2(160.0f, 240.0f), camera, size, screen), Vector2(10.0f, 20.0f));
    EXPECT_EQ(GameKit::screenToWorld(Vector2(320.0f, 480.0f), camera, size, screen), Vector2(42.0f, -28.0f));
    const Vector2 p(3.5f, -7.25f);
    const Vector2 back = GameKit::screenToWorld(GameKit::worldToScreen(p, camera, size, screen), camera, size, screen);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
}

TEST(PlayView, TheCameraWidensToAWiderLevelOnBothAxes)
{
    const Vector2 size(64.0f, 96.0f);
    EXPECT_EQ(GameKit::widenToLevel(size, 64.0f), size);
    EXPECT_EQ(GameKit::widenToLevel(size, 40.0f), size);
    const Vector2 wide = GameKit::widenToLevel(size, 64.0f * 1.2f);
    EXPECT_FLOAT_EQ(wide.x, 64.0f * 1.2f);
    EXPECT_FLOAT_EQ(wide.y, 96.0f * 1.2f);
}

TEST(PlayView, AFocusBoxIsMovedInsideTheLevelOneSidePerAxis)
{
    const AABB level(Vector2(0.0f, 0.0f), Vector2(40.0f, 60.0f));
    const Vector2 size(20.0f, 30.0f);
    EXPECT_EQ(GameKit::keepViewInLevel(Vector2(20.0f, 30.0f), size, level), Vector2(20.0f, 30.0f));
    EXPECT_EQ(GameKit::keepViewInLevel(Vector2(2.0f, 2.0f), size, level), Vector2(10.0f, 15.0f));
    EXPECT_EQ(GameKit::keepViewInLevel(Vector2(39.0f, 59.0f), size, level), Vector2(30.0f, 45.0f));
    // Larger than the level: the left and bottom edges win.
    EXPECT_EQ(GameKit::keepViewInLevel(Vector2(20.0f, 30.0f), Vector2(50.0f, 70.0f), level), Vector2(25.0f, 35.0f));
}

TEST(PlayView, AStrayCameraComesBackByHalfTheGapOrAllOfASmallOne)
{
    struct Case
    {
        float gap;
        float move;
        bool halfway;
    };
    for (const Case& c : {Case{0.4f, 0.4f, false}, Case{-0.4f, -0.4f, false}, Case{10.0f, 5.0f, true},
                          Case{-10.0f, -5.0f, true}, Case{0.5f, 0.25f, true}})
    {
        bool halfway = !c.halfway;
        EXPECT_FLOAT_EQ(GameKit::pullBackMove(c.gap, halfway), c.move) << c.gap;
        EXPECT_EQ(halfway, c.halfway) << c.gap;
    }
}

} // namespace
