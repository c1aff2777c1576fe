// The label and widget utilities of the sibling screens.

#include "Screens/ScreenSettings.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestovar;
using Zorrit::ScreenSettings;

namespace ZorritLabelTest
{
namespace
{

// Each test gets a fresh 320 x 480 widget manager. The add helpers create a widget, hand it to
// that manager and return a plain pointer for the checks. The pointer is good until
// clearAndDestroyAllWidgets(), which runs in TearDown and also between the cases of the first
// test, so it must not be deleted or kept beyond that.
class LabelUtilities : public ::testing::Test
{
protected:
    void SetUp() override { mManager = std::make_unique<WidgetManager>(nullptr, Vector2(320.0f, 480.0f)); }
    void TearDown() override { mManager->clearAndDestroyAllWidgets(); }

    Widget_Label* addLabel(int id, const std::string& text, float scale)
    {
        auto* label = new Widget_Label(id, Vector2(100.0f, 50.0f), Vector2(80.0f, 20.0f));
        label->setText(text);
        // A label carries two scales. Both start equal, so a check on either one shows whether the
        // utility wrote to it.
        label->mTextScale = scale;
        label->mCurrentTextScale = scale;
        mManager->addWidget(label, 0);
        return label;
    }
    Widget_PushButton* addButton(int id, const std::string& text, float scale)
    {
        auto* button =
            new Widget_PushButton(id, Vector2(100.0f, 50.0f), Vector2(80.0f, 20.0f), SharedPtr<Texture>(), false);
        button->mText = text;
        button->mTextScale = scale;
        mManager->addWidget(button, 0);
        return button;
    }

    std::unique_ptr<WidgetManager> mManager;
};

TEST_F(LabelUtilities, SmallestScaleOverARange)
{
    // The kind chooses which widgets are both measured and changed. With 10 the labels 0.9, 0.7
    // and 0.5 give 0.5, and the button keeps 0.4. With -1 the button at 104, the last ID of the
    // range, sets the result, so the upper end is inclusive. Label 105 has 0.1 and would win in
    // the label cases if the range ran one too far.
    const struct
    {
        int kind;
        float label100, label102, button104;
    } cases[] = {
        // Labels only: 0.5 (label 103) over 100 to 104, the empty 102 included.
        {10, 0.5f, 0.5f, 0.4f},
        // Push buttons only: the labels keep their scales.
        {1, 0.9f, 2.0f, 0.4f},
        // Both kinds: the button's 0.4 is the smallest.
        {-1, 0.4f, 0.4f, 0.4f},
        // Any other kind changes nothing.
        {5, 0.9f, 2.0f, 0.4f},
    };
    for (const auto& c : cases)
    {
        // The call under test overwrites scales, so each case builds its widgets anew under the
        // same IDs.
        mManager->clearAndDestroyAllWidgets();
        Widget_Label* label100 = addLabel(100, "One", 0.9f);
        addLabel(101, "Two", 0.7f);
        Widget_Label* label102 = addLabel(102, "", 2.0f);
        addLabel(103, "Four", 0.5f);
        Widget_PushButton* button104 = addButton(104, "Go", 0.4f);
        addLabel(105, "Outside", 0.1f);
        ScreenSettings::setTextToSmallestScale(mManager.get(), 100, 104, c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_FLOAT_EQ(label100->mCurrentTextScale, c.label100);
        EXPECT_FLOAT_EQ(label100->mTextScale, c.label100);
        EXPECT_FLOAT_EQ(label102->mCurrentTextScale, c.label102);
        EXPECT_FLOAT_EQ(button104->mTextScale, c.button104);
    }
}

// An empty label receives the smallest scale in the test above but does not supply one. With no
// text in the range there is no smallest scale, and the label must keep 1.5. Most IDs from 100 to
// 110 have no widget here, which must do no harm either.
TEST_F(LabelUtilities, ARangeWithoutTextChangesNothing)
{
    Widget_Label* empty = addLabel(100, "", 1.5f);
    ScreenSettings::setTextToSmallestScale(mManager.get(), 100, 110, 10);
    EXPECT_FLOAT_EQ(empty->mCurrentTextScale, 1.5f);
}

// The offset is index times step: index 0 lies on the template itself, and index 3 with a step of
// 40 lies 120 further down. A copy comes back without a parent and belongs to the caller, hence
// the unique pointers.
TEST_F(LabelUtilities, CopiesArePlacedIndexTimesStepFromTheTemplate)
{
    Widget_Label* templ = addLabel(7, "", 1.0f);
    const Vector2 origin = templ->getLocalPosition();
    std::unique_ptr<Widget_Label> first(
        ScreenSettings::copyAndFormatLabel(templ, 70, 0, Vector2(0.0f, 40.0f), "Hello", "", false, false, false));
    std::unique_ptr<Widget_Label> fourth(
        ScreenSettings::copyAndFormatLabel(templ, 73, 3, Vector2(0.0f, 40.0f), "Hello", "", false, false, false));
    ASSERT_TRUE(first && fourth);
    EXPECT_EQ(first->getLocalPosition(), origin);
    EXPECT_EQ(fourth->getLocalPosition(), Vector2(origin.x, origin.y + 120.0f));
    EXPECT_EQ(fourth->getWidgetNameAsInt(), 73);
    EXPECT_EQ(fourth->getText(), "Hello");
    EXPECT_EQ(fourth->getParent(), nullptr);
    // The copy can join a widget manager as any new widget.
    mManager->addWidget(fourth.release(), 0);
    EXPECT_NE(mManager->getWidget(73), nullptr);
}

TEST_F(LabelUtilities, CopiesNeedTheirTextAndTexture)
{
    // The dictionary is static and outlives the test, so it is emptied before use and again at the
    // end.
    TextManager::mDictionary.clear();
    const std::string table = "TEXT_ID\tENGLISH\nGREETING\tHi there\n";
    TextManager::parseScriptTable(table.data(), table.size());
    Widget_Label* templ = addLabel(7, "", 1.0f);
    // The first flag makes an empty text a reason to return null, the second does the same for a
    // missing texture, and the third looks the text up in the dictionary, so GREETING becomes "Hi
    // there".
    EXPECT_EQ(ScreenSettings::copyAndFormatLabel(templ, 70, 1, Vector2(), "", "", true, false, false), nullptr);
    EXPECT_EQ(ScreenSettings::copyAndFormatLabel(templ, 70, 1, Vector2(), "x", "", false, true, false), nullptr);
    std::unique_ptr<Widget_Label> localised(
        ScreenSettings::copyAndFormatLabel(templ, 71, 1, Vector2(), "GREETING", "", true, false, true));
    ASSERT_TRUE(localised);
    EXPECT_EQ(localised->getText(), "Hi there");

    Widget_PushButton* button = addButton(8, "", 1.0f);
    EXPECT_EQ(ScreenSettings::copyAndFormatButton(button, 80, 0, Vector2(), "", "", "", true, false), nullptr);
    // Index 2 with a step of 10 puts the copy 20 to the right of its template.
    std::unique_ptr<Widget_PushButton> copy(
        ScreenSettings::copyAndFormatButton(button, 81, 2, Vector2(10.0f, 0.0f), "Go", "", "", true, false));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mText, "Go");
    EXPECT_EQ(copy->getLocalPosition(), Vector2(button->getLocalPosition().x + 20.0f, button->getLocalPosition().y));
    TextManager::mDictionary.clear();
}

TEST_F(LabelUtilities, TheDeviceFactorGrowsFrom320To768Points)
{
    const Vector2 saved = ScreenCoord::sScreenSize;
    const struct
    {
        // The factor is 1 + (width - 320) / 448, held between 1 and 2. At 544 that is 1 + 224 /
        // 448 = 1.5, while 240 and 1024 stay at the ends.
        float width, factor;
    } cases[] = {{240.0f, 1.0f}, {320.0f, 1.0f}, {544.0f, 1.5f}, {768.0f, 2.0f}, {1024.0f, 2.0f}};
    for (const auto& c : cases)
    {
        ScreenCoord::sScreenSize = Vector2(c.width, 480.0f);
        EXPECT_NEAR(ScreenSettings::deviceFactor(), c.factor, 1e-5f) << c.width;
    }
    // The screen size is static, so it is put back for later tests. The loop uses EXPECT, which
    // lets a failing case still reach this line.
    ScreenCoord::sScreenSize = saved;
}

} // namespace
} // namespace ZorritLabelTest
