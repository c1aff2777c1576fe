/*
 * Checks how a label fits, places and tiles its content, and how a moving text box scrolls its
 * lines and answers to fingers. The label tests write text size and alignment straight into the
 * widget and then trigger the recalculation through _setTextScale or setPadding, so no font is
 * needed. The moving text box is driven by FingerScript, which plays a list of steps and gives
 * back one report per tick. Expected positions follow from box size, line size and speed.
 */
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_MovingTextBox.h"
#include "Graphics/Textures/Texture2D.h"
#include "WidgetFingerScript.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

struct FitCase
{
    const char* name;
    Vector2 box;
    Vector2 textSize;
    float requested;
    float expected;
};

// The scale is the smallest of the requested scale, box width / text width and box height / text
// height. For the box 100 x 5 and text 200 x 20 the ratios are 0.5 and 0.25, so 0.25 wins.
TEST(LabelFit, ShrinksToTheBoxAndNeverAboveTheRequestedScale)
{
    const FitCase cases[] = {
        {"too wide", {100, 20}, {200, 20}, 1.0f, 0.5f},
        {"too wide and too low", {100, 5}, {200, 20}, 1.0f, 0.25f},
        {"fits", {100, 40}, {80, 20}, 1.0f, 1.0f},
        {"wider than the box at a small requested scale", {100, 40}, {150, 20}, 0.5f, 0.5f},
        {"narrow at a small requested scale", {100, 40}, {80, 20}, 0.5f, 0.5f},
        {"wide at a small requested scale", {100, 40}, {400, 20}, 0.5f, 0.25f},
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_Label label(1, {0, 0}, c.box);
        label.mTextSize = c.textSize;
        label.mTextScale = c.requested;
        label.mCurrentTextScale = c.requested;
        // The fields above are written directly, so the scale has to be recalculated by hand
        // before it is read.
        label._setTextScale();
        EXPECT_FLOAT_EQ(label.mCurrentTextScale, c.expected);
    }
}

TEST(LabelFit, PaddingsWiderThanTheBoxGiveNoNegativeScale)
{
    Widget_Label label(1, {0, 0}, {100, 40});
    label.mTextSize = {0, 20};
    // Paddings of 0.8 on both sides leave 1 - 1.6 = -0.6 of the width, and the text width of 0
    // would be a zero divisor. The scale must come out finite and not negative all the same.
    label.setPadding(0.8f, 0.8f, 0.0f, 0.0f);
    EXPECT_GE(label.mCurrentTextScale, 0.0f);
    EXPECT_TRUE(std::isfinite(label.mCurrentTextScale));
}

struct PlaceCase
{
    const char* name;
    Widget_Label::VAlign v;
    Widget_Label::HAlign h;
    float left, right, top, bottom; // fractions of the 100 x 100 box
    Vector2 anchorFromCentre;       // world position - mTextTopLeft - centre
};

TEST(LabelPlacement, AnchorFollowsAlignmentAndPaddings)
{
    // Text 60 x 20 at scale 1 in a 100 x 100 label.
    const PlaceCase cases[] = {
        {"centred, left padding 10", Widget_Label::VA_CENTER, Widget_Label::HA_CENTER, 0.1f, 0, 0, 0, {5, -10}},
        {"bottom, bottom padding 10", Widget_Label::VA_BOTTOM, Widget_Label::HA_CENTER, 0, 0, 0, 0.1f, {0, 20}},
        {"top, top padding 10", Widget_Label::VA_TOP, Widget_Label::HA_CENTER, 0, 0, 0.1f, 0, {0, -40}},
        {"left, left padding 10", Widget_Label::VA_CENTER, Widget_Label::HA_LEFT, 0.1f, 0, 0, 0, {-40, -10}},
        {"right, right padding 20", Widget_Label::VA_CENTER, Widget_Label::HA_RIGHT, 0, 0.2f, 0, 0, {30, -10}},
    };
    for (const PlaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_Label label(1, {200, 300}, {100, 100});
        label.mTextSize = {60, 20};
        label.mVAlign = c.v;
        label.mHAlign = c.h;
        label.setPadding(c.left, c.right, c.top, c.bottom);
        // Taking away the text offset and the centre leaves the anchor: x is the aligned edge or
        // middle of the padded area, y the top of the text, growing downward. Bottom with padding
        // 10 gives 50 - 10 - 20 = 20. Centred with left padding 10 moves the middle by half the
        // padding, 5.
        const Vector2 anchor = label.getWorldPosition() - label.mTextTopLeft - Vector2(200, 300);
        EXPECT_FLOAT_EQ(anchor.x, c.anchorFromCentre.x);
        EXPECT_FLOAT_EQ(anchor.y, c.anchorFromCentre.y);
    }
}

SharedPtr<Texture> fakeTexture()
{
    // The image fills only half the texture's width and a quarter of its height, so the tests can
    // tell tile counts from texture coordinates.
    auto* texture = new Texture2D("fake.png", TextureSettings());
    texture->minU_ = 0.0f;
    texture->minV_ = 0.0f;
    texture->maxU_ = 0.5f;
    texture->maxV_ = 0.25f;
    return SharedPtr<Texture>(texture);
}

TEST(LabelBackground, TilesKeepTheAspectAndAnimatePerUpdate)
{
    Widget_Label label(1, {0, 0}, {300, 100}, fakeTexture());
    // A y of 0 asks for the row count that keeps the aspect: three tiles across 300 are 100 wide,
    // so one row fills the height of 100. The texture rectangle is then 3 x 0.5 = 1.5 by 1 x 0.25
    // = 0.25.
    label.setTile({3, 0}, 1.0f);
    EXPECT_FLOAT_EQ(label.mTile.x, 3.0f);
    EXPECT_FLOAT_EQ(label.mTile.y, 1.0f);
    EXPECT_FLOAT_EQ(label.mBGTexRect.size.x, 1.5f);
    EXPECT_FLOAT_EQ(label.mBGTexRect.size.y, 0.25f);

    label.setTileAnimation({0.01f, 0});
    Widget::WidgetActionRet result;
    EXPECT_FALSE(label.update(0.1f, result));
    // The offset moves by a fixed amount per update, whatever the time passed: 0.1 and 5.0 seconds
    // together give 2 x 0.01 = 0.02.
    EXPECT_FALSE(label.update(5.0f, result));
    EXPECT_FLOAT_EQ(label.mBGTexRect.position.x, 0.02f);
}

TEST(MovingTextBox, LinesEnterAtTheEdgeAndFollowOnceThePreviousHasPassed)
{
    Widget_MovingTextBox box(3, {100, 50}, {200, 40});
    box.mSpeed = 50.0f;
    box.mLines = {{"first", {40, 10}}, {"second", {40, 10}}};
    box.mCurrentLine = 0;
    // The start lies half the box plus half the line from the centre, 100 + 20 = 120, so the line
    // is just outside the right edge.
    box._setTextStartingPos();
    EXPECT_FLOAT_EQ(box.mTextPos.x, 120.0f);

    FingerScript script(box);
    // Four ticks at speed 50 move the line from 120 to -80. The fifth brings it to -130, where its
    // right end, -110, is beyond the edge at -100, and the second line starts at 120.
    auto reports = script.run({tick(1), tick(1), tick(1), tick(1)});
    EXPECT_EQ(box.mCurrentLine, 0u);
    EXPECT_FLOAT_EQ(box.mTextPos.x, -80.0f);
    script.run({tick(1)}); // the right end passes the clip rectangle's left edge
    EXPECT_EQ(box.mCurrentLine, 1u);
    EXPECT_FLOAT_EQ(box.mTextPos.x, 120.0f);
    for (const Report& r : reports)
    {
        EXPECT_FALSE(r.fired);
    }
}

TEST(MovingTextBox, AddedLinesStartAtTheirPlaceAndCycle)
{
    Widget_MovingTextBox box(3, {100, 50}, {200, 40});
    box.mDirection = Widget_MovingTextBox::TMD_UP;
    box.addLine("one");
    // Adding to an empty box must make the new line current, as the position checked next depends
    // on it.
    ASSERT_NE(box.getCurrentLine(), nullptr);
    EXPECT_FLOAT_EQ(box.mTextPos.y, 20.0f); // no font: a 0 x 0 line
    box.advanceToNextString();
    EXPECT_EQ(box.mCurrentLine, 0u); // one line comes round again
}

TEST(MovingTextBox, TapReportsOnceAndDragOffReportsNothing)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Holds one entry per tick, not per step.
        std::vector<bool> fired;
    };
    const Case cases[] = {
        {"tap", {down({100, 50}), up({100, 50}), tick(), tick()}, {true, false}},
        {"drag off and lift outside", {down({100, 50}), leave({400, 50}), up({400, 50}), tick()}, {false}},
        {"lost finger", {down({100, 50}), lost(), tick()}, {false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Widget_MovingTextBox box(3, {100, 50}, {200, 40});
        FingerScript script(box);
        const auto reports = script.run(c.steps);
        // The loop indexes both lists together, so a difference in length has to stop the test
        // here.
        ASSERT_EQ(reports.size(), c.fired.size());
        for (std::size_t i = 0; i < reports.size(); ++i)
        {
            EXPECT_EQ(reports[i].fired, c.fired[i]) << "update " << i;
            if (reports[i].fired)
            {
                EXPECT_TRUE(reports[i].result.valBool);
            }
        }
        // However the touch ended, the box must let go of the finger, or it could not tell a later
        // touch from the old one.
        EXPECT_EQ(box.mFingerId, -1);
    }
}

} // namespace
