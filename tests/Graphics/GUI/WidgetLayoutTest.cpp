/*
 * Feeds small XML layouts from memory to WidgetHelper and checks which widgets result, with what
 * values, and how often and with what flag the callback is answered. Most tests are tables of
 * cases, where each pass serves a file, loads it into a new WidgetManager and compares the widget
 * found by id. The expected positions and sizes follow from the 320 x 480 point screen that the
 * LayoutTest fixture sets. The last two tests use no XML: they add widgets to a manager by hand,
 * send touches and updates, and destroy widgets that others still refer to.
 */
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_MovingTextBox.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GUI/Widget_TimedButton.h"
#include "IO/FileManager.h"
#include "support/MemoryFileHandler.h"
#include "support/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

std::string layout(const std::string& body, const std::string& rootAttributes = "")
{
    return "<?xml version=\"1.0\"?>\n<Widgets " + rootAttributes + ">\n" + body + "\n</Widgets>\n";
}

class LayoutTest : public ::testing::Test
{
protected:
    LayoutTest() : mManager(&mHandler, Vector2(320, 480))
    {
        // 320 x 480 points on a screen of 6.25 points per millimetre.
        ScreenCoord::setScreen(Vector2(320, 480), Vector2(51.2f, 76.8f));
    }

    // Loads `name` (after serving `files`) and returns the callback's flags.
    std::vector<bool> load(const std::string& name)
    {
        // The callback fills this local vector, so load() suits only files that are answered at
        // once. A deferred load needs vectors that outlive the request, as in the test of a
        // pending path.
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML(name, &mManager, SharedPtr<Callback>(new FlagCallback(flags)));
        return flags;
    }

    // Every call overwrites the same path and loads into the fixture's shared manager. The flag
    // check is not fatal and the widget may be null, so a caller that needs it should assert on
    // the result.
    Widget* only(const std::string& xml, int id = 1)
    {
        mFiles.setFile("/Data/test.xml", layout(xml));
        EXPECT_EQ(load("/Data/test.xml"), std::vector<bool>{true});
        return mManager.getWidget(id);
    }

    KestovarTest::MemoryFileHandler mFiles{5};
    NullWidgetHandler mHandler;
    WidgetManager mManager;
};

TEST_F(LayoutTest, BaseLayoutIsAppliedFirstAndOverriddenById)
{
    mFiles.setFile("/Data/base.xml",
                   layout("<Widget type=\"WT_LABEL\" id=\"5\" size=\"0 0 100 30\" pos=\"0 0 40 50\" textNT=\"Old\"/>"));
    // The first element names only a new text, so size and position must survive from the base.
    // The second reuses id 5 with another type and must not replace the label.
    mFiles.setFile("/Data/top.xml", layout("<Widget type=\"WT_LABEL\" id=\"5\" textNT=\"New\"/>\n"
                                           "<Widget type=\"WT_PUSH_BUTTON\" id=\"5\" textNT=\"Refused\"/>",
                                           "baseLayoutFile=\"/Data/base.xml\""));
    EXPECT_EQ(load("/Data/top.xml"), std::vector<bool>{true});
    auto* label = dynamic_cast<Widget_Label*>(mManager.getWidget(5));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "New");
    EXPECT_EQ(label->getLocalPosition(), Vector2(40, 50));
    EXPECT_EQ(label->mBaseSize, Vector2(100, 30));
    // Nodes are named after their id. Counting the root's children named "5" shows that the
    // override changed the existing label and did not add a second node beside it.
    int count = 0;
    for (PCSNode* n = mManager.mGraph.getRoot()->getFirstChild(); n != nullptr; n = n->getNextSibling())
    {
        count += std::string(n->getName()) == "5" ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(LayoutTest, ChainRunsFromTheDeepestBaseUpAndPrototypesCarryOver)
{
    // The files are applied in the order c, b, a. Widget 1 is set in all three and ends as "A",
    // widget 3 exists only in the deepest file, and widget 2 in a.xml takes its size from a
    // prototype declared two files below.
    mFiles.setFile("/Data/c.xml", layout("<WidgetPrototype name=\"wide\" type=\"WT_LABEL\" size=\"0 0 200 10\"/>\n"
                                         "<Widget type=\"WT_LABEL\" id=\"1\" textNT=\"C\"/>\n"
                                         "<Widget type=\"WT_LABEL\" id=\"3\" textNT=\"only C\"/>"));
    mFiles.setFile("/Data/b.xml",
                   layout("<Widget type=\"WT_LABEL\" id=\"1\" textNT=\"B\"/>", "baseLayoutFile=\"/Data/c.xml\""));
    mFiles.setFile("/Data/a.xml", layout("<Widget type=\"WT_LABEL\" id=\"1\" textNT=\"A\"/>\n"
                                         "<Widget type=\"WT_LABEL\" id=\"2\" prototype=\"wide\"/>",
                                         "baseLayoutFile=\"/Data/b.xml\""));
    EXPECT_EQ(load("/Data/a.xml"), std::vector<bool>{true});
    EXPECT_EQ(static_cast<Widget_Label*>(mManager.getWidget(1))->getText(), "A");
    EXPECT_EQ(static_cast<Widget_Label*>(mManager.getWidget(3))->getText(), "only C");
    ASSERT_NE(mManager.getWidget(2), nullptr);
    EXPECT_EQ(mManager.getWidget(2)->mBaseSize, Vector2(200, 10));
    // The prototypes are shared through WidgetHelper and not tied to a manager, so they must be
    // gone once the load ends, or they would reach into the next layout.
    EXPECT_TRUE(WidgetHelper::mPrototypes.empty());
}

TEST_F(LayoutTest, BrokenChainsAndFilesEndTheLoadOnceWithTheRightFlag)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<int> ids; // widgets that must exist afterwards
        // The flag speaks for the requested file alone. It is false when chain0.xml is missing or
        // is no layout, but a missing, wrong or circular base still gives true, with the widgets
        // that could be read.
        bool success;
    };
    // Forty files, each naming the next as its base. The last names chain40.xml, which is not
    // served. Widget MAX_LAYOUT_CHAIN - 1 can only exist while that limit is at most 40, so
    // raising it further means making this chain longer.
    std::vector<std::pair<std::string, std::string>> longChain;
    for (int i = 0; i < 40; ++i)
    {
        longChain.push_back({"/Data/chain" + std::to_string(i) + ".xml",
                             layout("<Widget type=\"WT_GROUP\" id=\"" + std::to_string(i) + "\"/>",
                                    "baseLayoutFile=\"/Data/chain" + std::to_string(i + 1) + ".xml\"")});
    }
    const Case cases[] = {
        {"missing file", {}, {}, false},
        {"not a layout", {{"/Data/chain0.xml", "<Other/>"}}, {}, false},
        {"not XML", {{"/Data/chain0.xml", "\x01\x02 not xml"}}, {}, false},
        {"missing base",
         {{"/Data/chain0.xml", layout("<Widget type=\"WT_GROUP\" id=\"0\"/>", "baseLayoutFile=\"/Data/nowhere.xml\"")}},
         {0},
         true},
        {"base that is not a layout",
         {{"/Data/chain0.xml", layout("<Widget type=\"WT_GROUP\" id=\"0\"/>", "baseLayoutFile=\"/Data/chain1.xml\"")},
          {"/Data/chain1.xml", "<Other/>"}},
         {0},
         true},
        {"loop of two",
         {{"/Data/chain0.xml", layout("<Widget type=\"WT_GROUP\" id=\"0\"/>", "baseLayoutFile=\"/Data/chain1.xml\"")},
          {"/Data/chain1.xml", layout("<Widget type=\"WT_GROUP\" id=\"1\"/>", "baseLayoutFile=\"/Data/chain0.xml\"")}},
         {0, 1},
         true},
        {"names itself",
         {{"/Data/chain0.xml", layout("<Widget type=\"WT_GROUP\" id=\"0\"/>", "baseLayoutFile=\"/Data/chain0.xml\"")}},
         {0},
         true},
        {"chain too long", longChain, {0, WidgetHelper::MAX_LAYOUT_CHAIN - 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both the handler and the manager are new for each case, because the cases reuse the same
        // paths and ids. A file or widget left from an earlier case could hide a failure.
        KestovarTest::MemoryFileHandler files(4);
        for (const auto& [name, contents] : c.files)
        {
            files.setFile(name, contents);
        }
        WidgetManager manager(&mHandler, Vector2(320, 480));
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML("/Data/chain0.xml", &manager, SharedPtr<Callback>(new FlagCallback(flags)));
        // Comparing the whole vector also checks the number of answers: a chain of several files
        // must still call back once, not once per file.
        EXPECT_EQ(flags, std::vector<bool>{c.success});
        for (int id : c.ids)
        {
            EXPECT_NE(manager.getWidget(id), nullptr) << id;
        }
        // The path must be released after failures too. While a path counts as pending, another
        // request for it is answered with false.
        EXPECT_FALSE(WidgetHelper::isLoading("/Data/chain0.xml"));
    }
}

TEST_F(LayoutTest, SecondRequestForAPendingPathIsAnsweredAtOnce)
{
    mFiles.setFile("/Data/slow.xml", layout("<Widget type=\"WT_GROUP\" id=\"1\"/>"));
    // Deferred answers keep the first load open, which is the only way to have the second request
    // arrive while the path is still pending.
    mFiles.setDeferred(true);
    std::vector<bool> first;
    std::vector<bool> second;
    WidgetHelper::loadWidgetsXML("/Data/slow.xml", &mManager, SharedPtr<Callback>(new FlagCallback(first)));
    WidgetHelper::loadWidgetsXML("/Data/slow.xml", &mManager, SharedPtr<Callback>(new FlagCallback(second)));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{false});
    // The queue is drained in a loop, so requests that are added while others are being answered
    // get served as well.
    while (mFiles.pendingCount() > 0)
    {
        mFiles.answerPending();
    }
    EXPECT_EQ(first, std::vector<bool>{true});
    // Still a single false: finishing the first load must not call the second callback again.
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_NE(mManager.getWidget(1), nullptr);
}

TEST_F(LayoutTest, SizeRules)
{
    struct Case
    {
        const char* attributes;
        Vector2 size;
    };
    // Two numbers are fractions of the screen: 0.5 * 320 = 160 and 0.25 * 480 = 120. With four,
    // the last two are points. Millimetres count 6.25 points each, so 10 gives 62.5, and they win
    // over size unless they are zero. An aspect of 2:1 derives the height from the width, 160 to
    // 80, or with the height as basis 0.1 * 480 = 48 and the width 96. An aspect containing 0 is
    // ignored, and a missing last number reads as 0.
    const Case cases[] = {
        {"size=\"0.5 0.25\"", {160, 120}},
        {"size=\"0 0 40 20\"", {40, 20}},
        {"sizeMM=\"10 10\" size=\"0.5 0.5\"", {62.5f, 62.5f}},
        {"sizeMM=\"0 0\" size=\"0 0 40 20\"", {40, 20}},
        {"size=\"0.5 0\" forceAspect=\"2:1\"", {160, 80}},
        {"size=\"0 0.1\" forceAspect=\"2:1\" aspectBasis=\"height\"", {96, 48}},
        {"size=\"0 0 30 99\" keepAspect=\"true\"", {30, 30}},
        {"size=\"0 0 30 99\" forceAspect=\"0:1\"", {30, 99}},
        {"size=\"0 0 7\"", {7, 0}},
        {"size=\"nonsense\"", {0, 0}},
        {"", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        WidgetManager manager(&mHandler, Vector2(320, 480));
        mFiles.setFile("/Data/size.xml",
                       layout(std::string("<Widget type=\"WT_GROUP\" id=\"1\" ") + c.attributes + "/>"));
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML("/Data/size.xml", &manager, SharedPtr<Callback>(new FlagCallback(flags)));
        // This has to be fatal, since the next lines dereference the widget. It ends the whole
        // test, so the remaining rows are then not run.
        ASSERT_NE(manager.getWidget(1), nullptr);
        EXPECT_FLOAT_EQ(manager.getWidget(1)->mBaseSize.x, c.size.x);
        EXPECT_FLOAT_EQ(manager.getWidget(1)->mBaseSize.y, c.size.y);
    }
}

TEST_F(LayoutTest, PositionRules)
{
    // The parent (id 1) is 100 x 50 centred at (100, 100).
    const std::string parent = "<Widget type=\"WT_GROUP\" id=\"1\" size=\"0 0 100 50\" pos=\"0 0 100 100\"/>\n";
    struct Case
    {
        const char* attributes;
        Vector2 centre;
    };
    // Positions are centres. Justifying 100 x 50 at (1, 1) gives 320 - 50 = 270 and 480 - 25 =
    // 455. Lining up in x puts the widget beside its parent: 100 + 50 + 10 = 160, while
    // parentSizeOffsetX adds the parent's full width, 100 + 100 = 200. posByParentSize counts from
    // the parent's top left corner (50, 75), so (0.5, 1) gives (100, 125). When both justify
    // attributes are present, the screen one wins.
    const Case cases[] = {
        {"size=\"0 0 100 50\" justifyWidget=\"0 0\"", {50, 25}},
        {"size=\"0 0 100 50\" justifyWidget=\"1 1\"", {270, 455}},
        {"size=\"0 0 100 50\" justifyWidget=\"0 0\" pos=\"0 0 10 0\"", {60, 25}},
        {"size=\"0 0 20 10\" pos=\"0.5 0.5\"", {160, 240}},
        {"size=\"0 0 20 10\" parent=\"1\"", {100, 100}},
        {"size=\"0 0 20 10\" parent=\"1\" parentLineUpX=\"true\"", {160, 100}},
        {"size=\"0 0 20 10\" parent=\"1\" parentLineUpY=\"true\" pos=\"0 0 0 5\"", {100, 135}},
        {"size=\"0 0 20 10\" parent=\"1\" parentSizeOffsetX=\"true\"", {200, 100}},
        {"size=\"0 0 20 10\" parent=\"1\" posByParentSize=\"0.5 1\"", {100, 125}},
        {"size=\"0 0 20 10\" parent=\"1\" justifyWidgetByParent=\"1 0\"", {140, 80}},
        {"size=\"0 0 20 10\" parent=\"1\" justifyWidgetByParent=\"1 0\" justifyWidget=\"0 0\"", {10, 5}},
        {"size=\"0 0 20 10\" parent=\"-1\" parentLineUpX=\"true\"", {0, 0}},
        {"size=\"0 0 20 10\" parent=\"7\" parentLineUpX=\"true\"", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        WidgetManager manager(&mHandler, Vector2(320, 480));
        // Widget 7 is written after widget 2 on purpose: the last row names it as parent, and a
        // parent that is declared later must have no effect on the position.
        mFiles.setFile("/Data/pos.xml",
                       layout(parent + "<Widget type=\"WT_GROUP\" id=\"2\" " + c.attributes + "/>\n" +
                              "<Widget type=\"WT_GROUP\" id=\"7\" size=\"0 0 300 300\" pos=\"0 0 150 150\"/>"));
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML("/Data/pos.xml", &manager, SharedPtr<Callback>(new FlagCallback(flags)));
        ASSERT_NE(manager.getWidget(2), nullptr);
        EXPECT_FLOAT_EQ(manager.getWidget(2)->getLocalPosition().x, c.centre.x);
        EXPECT_FLOAT_EQ(manager.getWidget(2)->getLocalPosition().y, c.centre.y);
    }
}

TEST_F(LayoutTest, PrototypesGiveSettingsThatTheElementCanOverride)
{
    // The order of these three matters. "q" copies "p" while its colour is still 1 2 3 and keeps
    // that. The second "p" changes only the colour to 9 9 9, and its size, position and text stay
    // from the first.
    const std::string prototypes =
        "<WidgetPrototype name=\"p\" type=\"WT_LABEL\" size=\"0 0 50 20\" pos=\"0 0 30 40\" textNT=\"proto\" "
        "textColorRGB=\"1 2 3\" layer=\"4\" prototype=\"NONE\"/>\n"
        "<WidgetPrototype name=\"q\" type=\"WT_LABEL\" prototype=\"p\" textNT=\"derived\"/>\n"
        "<WidgetPrototype name=\"p\" type=\"WT_LABEL\" textColorRGB=\"9 9 9\"/>\n";
    struct Case
    {
        const char* element;
        Vector2 position;
        Vector2 size;
        const char* text;
        Color colour;
    };
    // In the second row the element's justifyWidget and sizeMM do not displace the prototype's pos
    // and size: 4 mm would be 25 points, yet the size stays 50 x 20. The third row shows that pos
    // and size themselves do override. An unknown prototype name leaves the defaults.
    const Case cases[] = {
        {"prototype=\"p\"", {30, 40}, {50, 20}, "proto", {9, 9, 9, 255}},
        {"prototype=\"p\" justifyWidget=\"0 0\" sizeMM=\"4 4\"", {30, 40}, {50, 20}, "proto", {9, 9, 9, 255}},
        {"prototype=\"p\" pos=\"0 0 7 8\" size=\"0 0 10 10\" textNT=\"mine\"",
         {7, 8},
         {10, 10},
         "mine",
         {9, 9, 9, 255}},
        {"prototype=\"q\"", {30, 40}, {50, 20}, "derived", {1, 2, 3, 255}},
        {"prototype=\"unknown\" size=\"0 0 10 10\"", {0, 0}, {10, 10}, "", {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        WidgetManager manager(&mHandler, Vector2(320, 480));
        // The label stands above the prototypes it uses, so the load must collect the prototypes
        // of a file before it builds the widgets.
        mFiles.setFile("/Data/proto.xml",
                       layout("<Widget type=\"WT_LABEL\" id=\"12\" " + std::string(c.element) + "/>\n" + prototypes +
                              "<Widget type=\"WT_PUSH_BUTTON\" id=\"13\" prototype=\"p\"/>"));
        std::vector<bool> flags;
        WidgetHelper::loadWidgetsXML("/Data/proto.xml", &manager, SharedPtr<Callback>(new FlagCallback(flags)));
        auto* label = dynamic_cast<Widget_Label*>(manager.getWidget(12));
        ASSERT_NE(label, nullptr);
        // The name must come from the widget's own id and not from the prototype that supplied its
        // settings.
        EXPECT_EQ(std::string(label->getName()), "12");
        EXPECT_EQ(label->getLocalPosition(), c.position);
        EXPECT_EQ(label->mBaseSize, c.size);
        EXPECT_EQ(label->getText(), c.text);
        EXPECT_EQ(label->mTextColor, c.colour);
        // A prototype of another kind gives the button nothing.
        auto* button = dynamic_cast<Widget_PushButton*>(manager.getWidget(13));
        ASSERT_NE(button, nullptr);
        // Layer 1 is the value without any attribute. If the label prototype had been applied,
        // this would be 4.
        EXPECT_EQ(button->getLayer(), 1);
    }
}

TEST_F(LayoutTest, CommonAttributesAndTheirDefaults)
{
    // A negative priority ends as 0 and a negative layer as 1. Booleans are read without regard to
    // letter case, and an unknown orientation falls back to portrait.
    Widget* widget = only("<Widget type=\"WT_TOGGLE\" id=\"1\" priority=\"-5\" layer=\"-2\" visible=\"no\" "
                          "enabled=\"False\" orientation=\"Landscape_Up\"/>\n"
                          "<Widget type=\"WT_TOGGLE\" id=\"2\" priority=\"3\" layer=\"6\" orientation=\"sideways\"/>\n"
                          "<Widget type=\"WT_TIMED_BUTTON\" id=\"3\" enabled=\"YES\"/>\n"
                          "<Widget type=\"WT_TIMED_BUTTON\" id=\"4\"/>\n"
                          "<Widget type=\"WT_GROUP\" id=\"010\"/>\n"
                          "<Widget type=\"WT_GROUP\" id=\"oops\"/>\n"
                          "<Widget type=\"WT_NUMBER_SPINNER\" id=\"20\"/>\n"
                          "<Widget type=\"WT_MANIPULATOR\" id=\"21\"/>\n"
                          "<Widget type=\"wt_group\" id=\"22\"/>\n"
                          "<Widget id=\"23\"/>\n"
                          "<Other type=\"WT_GROUP\" id=\"24\"/>");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getTag(), 0);
    EXPECT_EQ(widget->getLayer(), 1);
    EXPECT_FALSE(widget->mVisible);
    EXPECT_FALSE(widget->mEnabled);
    EXPECT_EQ(widget->mOrientation, WO_LandscapeOther);

    Widget* second = mManager.getWidget(2);
    EXPECT_EQ(second->getTag(), 3);
    EXPECT_EQ(second->getLayer(), 6);
    EXPECT_TRUE(second->mVisible);
    EXPECT_EQ(second->mOrientation, WO_Portrait);

    // For a timed button the enabled attribute decides mActive, which stays false when the
    // attribute is absent.
    EXPECT_TRUE(static_cast<Widget_TimedButton*>(mManager.getWidget(3))->mActive);
    EXPECT_FALSE(static_cast<Widget_TimedButton*>(mManager.getWidget(4))->mActive);
    EXPECT_NE(mManager.getWidget(10), nullptr); // "010" is decimal
    EXPECT_EQ(mManager.getWidget(8), nullptr);
    EXPECT_NE(mManager.getWidget(0), nullptr); // an unreadable id reads as 0
    // None of these may build a widget: 20 and 21 name types that the loader does not build, 22
    // has its type in lower case, 23 has no type and 24 is not a Widget element.
    for (int id : {20, 21, 22, 23, 24})
    {
        EXPECT_EQ(mManager.getWidget(id), nullptr) << id;
    }
}

TEST_F(LayoutTest, KindAttributes)
{
    only("<Widget type=\"WT_PUSH_BUTTON\" id=\"1\" text=\"GREETING\" textNT=\"Literal\" reactOnDown=\"true\" "
         "edgePaddingRelative=\"0.1\" edgePaddingV=\"3\" size=\"0 0 200 40\" textOffsetRelative=\"0.5 0.5\"/>\n"
         "<Widget type=\"WT_PROGRESS_BAR\" id=\"2\" fillMode=\"Repeat\"/>\n"
         "<Widget type=\"WT_PROGRESS_BAR\" id=\"3\" fillMode=\"stretch\" fillPaddingL=\"0.1\" fillPaddingR=\"0.1\"/>\n"
         "<Widget type=\"WT_MOVING_TEXT_BOX\" id=\"4\" speed=\"0.5\" textMoveDirection=\"DOWN\"/>\n"
         "<Widget type=\"WT_MOVING_TEXT_BOX\" id=\"5\" speed=\"-3\" textPaddingL=\"1\" textPaddingR=\"2\" "
         "textPaddingT=\"3\" textPaddingB=\"4\"/>\n"
         "<Widget type=\"WT_LABEL\" id=\"6\" size=\"0 0 100 50\" textPadding=\"0.1\" paddingL=\"0.2\" paddingV=\"0.3\" "
         "valign=\"TOP\" halign=\"right\" textScale=\"0\"/>");
    auto* button = static_cast<Widget_PushButton*>(mManager.getWidget(1));
    EXPECT_EQ(button->mText, "Literal");
    EXPECT_TRUE(button->mReactOnDown);
    // The relative padding is a share of the button's size, 0.1 * 200 = 20. Vertically it would
    // give 0.1 * 40 = 4, but the explicit edgePaddingV of 3 points replaces it. The text offset
    // scales the same way: half of 200 x 40 is (100, 20).
    EXPECT_FLOAT_EQ(button->mEdgePaddingH, 20.0f);
    EXPECT_FLOAT_EQ(button->mEdgePaddingV, 3.0f);
    EXPECT_EQ(button->mTextOffset, Vector2(100, 20));

    // The value "Repeat" is not recognised in this spelling, so the bar gets FM_CUT.
    EXPECT_EQ(static_cast<Widget_ProgressBar*>(mManager.getWidget(2))->mFillMode, Widget_ProgressBar::FM_CUT);
    auto* partial = static_cast<Widget_ProgressBar*>(mManager.getWidget(3));
    EXPECT_EQ(partial->mFillMode, Widget_ProgressBar::FM_STRETCH);
    EXPECT_EQ(partial->mFillFactor, Vector2(1, 1)); // incomplete sides: no padding at all
    EXPECT_FLOAT_EQ(partial->mRepeatStep, 0.1f);

    auto* slow = static_cast<Widget_MovingTextBox*>(mManager.getWidget(4));
    // A speed of 0.5 is replaced by the default, while -3 below is kept with its sign.
    EXPECT_FLOAT_EQ(slow->mSpeed, Widget_MovingTextBox::DEFAULT_SPEED);
    EXPECT_EQ(slow->mDirection, Widget_MovingTextBox::TMD_DOWN);
    auto* back = static_cast<Widget_MovingTextBox*>(mManager.getWidget(5));
    EXPECT_FLOAT_EQ(back->mSpeed, -3.0f);
    EXPECT_FLOAT_EQ(back->mPaddingBottom, 4.0f);

    auto* label = static_cast<Widget_Label*>(mManager.getWidget(6));
    // The more specific attribute wins: paddingL gives 0.2 * 100 = 20 on the left, and the right
    // side falls back to textPadding with 0.1 * 100 = 10. paddingV sets top and bottom to 0.3 * 50
    // = 15. A textScale of 0 ends as 1.
    EXPECT_FLOAT_EQ(label->mPaddingLeft, 20.0f);
    EXPECT_FLOAT_EQ(label->mPaddingRight, 10.0f);
    EXPECT_FLOAT_EQ(label->mPaddingTop, 15.0f);
    EXPECT_FLOAT_EQ(label->mPaddingBottom, 15.0f);
    EXPECT_EQ(label->mVAlign, Widget_Label::VA_TOP);
    EXPECT_EQ(label->mHAlign, Widget_Label::HA_RIGHT);
    EXPECT_FLOAT_EQ(label->mTextScale, 1.0f);
}

// A present value that cannot be read whole reads as 0 (numbers, integers,
// pairs; black for colours) and is logged with the file, line and attribute:
// a number followed by a word is not its number.
TEST_F(LayoutTest, RefusedValuesReadAsZeroAndAreLogged)
{
    ::testing::internal::CaptureStderr();
    auto* label = dynamic_cast<Widget_Label*>(only("<Widget type=\"WT_LABEL\" id=\"1\" size=\"0 0 100 50\"\n"
                                                   "        layer=\"4x\" textColorRGB=\"10 20\" "
                                                   "justifyWidget=\"1\" angleDegrees=\"nan\"/>"));
    // Capturing ends here, ahead of the fatal check, so that a failure does not leave stderr
    // redirected for later tests.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(label, nullptr);
    // An unreadable layer gives 0, which differs from the 1 that a missing or negative one gives.
    EXPECT_EQ(label->getLayer(), 0);
    EXPECT_EQ(label->mTextColor, Color(0, 0, 0, 255));
    // A single number does not count as half a pair: both parts read as 0, so the centre is half
    // of 100 x 50.
    EXPECT_EQ(label->getLocalPosition(), Vector2(50, 25)) << "justified at (0, 0)";
    EXPECT_EQ(label->getLocalAngle(), 0.0f);
    EXPECT_NE(log.find("/Data/test.xml, line 4: attribute \"layer\" of <Widget> is not a whole number: \"4x\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("attribute \"justifyWidget\" of <Widget> must hold 2 numbers"), std::string::npos) << log;
}

TEST_F(LayoutTest, ParentDeclaredBelowItsChildIsIgnored)
{
    only("<Widget type=\"WT_GROUP\" id=\"1\" parent=\"2\" parentLineUpX=\"true\" size=\"0 0 10 10\"/>\n"
         "<Widget type=\"WT_GROUP\" id=\"2\" size=\"0 0 100 100\" pos=\"0 0 50 50\"/>");
    // Lined up with widget 2, the x would have been 50 + 50 + 5 = 105. Both widgets must also
    // share one parent node, so the child was not attached either.
    EXPECT_EQ(mManager.getWidget(1)->getLocalPosition(), Vector2(0, 0));
    EXPECT_EQ(mManager.getWidget(1)->getParent(), mManager.getWidget(2)->getParent());
}

} // namespace

namespace
{

// Keeps the widget id and first integer of each reported event in order of arrival, so a test can
// also assert that nothing was reported.
class RecordingHandler : public WidgetManagerEventHandler
{
public:
    void handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget) override
    {
        (void)widget;
        events.push_back({widgetId, result.valInt1});
    }
    std::vector<std::pair<int, int>> events;
};

TEST(WidgetRouting, DisabledButtonTakesTheFingerFromTheWidgetBelow)
{
    RecordingHandler handler;
    WidgetManager manager(&handler, Vector2(320, 480));
    // The canvas fills the screen and shares layer 0 with the button, so it would receive the
    // finger if the disabled button let it through.
    manager.addWidget(new Widget_Canvas(6, Vector2(160, 240), Vector2(320, 480)), 0);
    auto* button = new Widget_PushButton(1, Vector2(100, 100), Vector2(100, 40));
    button->setEnabled(false);
    manager.addWidget(button, 0);

    manager.touchDown(0, Vector2(100, 100));
    manager.update(1.0f / 60.0f);
    EXPECT_TRUE(button->mPressed);
    // The finger is lifted 2 points from where it went down, still inside the button, which spans
    // x from 50 to 150. An enabled button could take this as a press, so the empty event list
    // depends on the disabled state.
    manager.touchUp(0, Vector2(102, 100));
    manager.update(1.0f / 60.0f);
    EXPECT_TRUE(handler.events.empty()) << "neither the button nor the canvas below reports";
    EXPECT_FALSE(button->mPressed);
}

TEST(WidgetRouting, DestroyedContentLeavesNoDanglingPointers)
{
    RecordingHandler handler;
    WidgetManager manager(&handler, Vector2(320, 480));
    auto* group = new Widget_Group(16, Vector2(160, 240), Vector2(320, 900));
    auto* page = new Widget_Group(17, Vector2(0, 0), Vector2(100, 100));
    auto* label = new Widget_Label(10, Vector2(160, 240), Vector2(50, 20));
    auto* button = new Widget_PushButton(11, Vector2(160, 100), Vector2(100, 40));
    auto* scroller = new Widget_ScrollableGroup(15, Vector2(160, 240), Vector2(320, 300));
    auto* set = new Widget_ScrollableSet(14, Vector2(160, 240), Vector2(320, 300));
    auto* slider = new Widget_Slider(9, Vector2(160, 400), Vector2(200, 20));
    // The element type is spelled out because the pointers have different types, and a plain
    // braced list of them could not be deduced.
    for (Widget* w : std::initializer_list<Widget*>{group, page, label, button, scroller, set, slider})
    {
        manager.addWidget(w, 1);
    }
    group->addWidget(label);
    button->addLabel(label);
    scroller->setGroup(group);
    set->addGroup(page);
    set->linkSlider(slider);

    // Each widget destroyed here is still referred to by another: the label by group and button,
    // the group by the scroller, the page and the slider by the set. The holders stay alive, so
    // they can be asked afterwards whether they dropped the pointer.
    manager.removeAndDestroyWidget(label);
    manager.removeAndDestroyWidget(group);
    manager.removeAndDestroyWidget(page);
    manager.removeAndDestroyWidget(slider);
    EXPECT_EQ(scroller->getGroup(), nullptr);
    EXPECT_EQ(set->getCount(), 0);
    EXPECT_EQ(set->mLinkedSlider, nullptr);
    EXPECT_TRUE(button->mLabels.empty());

    // A widget that holds a finger is destroyed while the finger is down.
    auto* canvas = new Widget_Canvas(6, Vector2(160, 240), Vector2(320, 480));
    manager.addWidget(canvas, 5);
    // Finger 3 goes down on the canvas, which is then destroyed. The later move, lift and updates
    // carry the same finger number and must not reach the widget that held it.
    manager.touchDown(3, Vector2(20, 20));
    manager.update(0.1f);
    manager.removeAndDestroyWidget(canvas);
    manager.touchMoved(3, Vector2(30, 30), Vector2(20, 20));
    manager.update(0.1f);
    manager.touchUp(3, Vector2(30, 30));
    manager.update(0.1f);
    // No expectation follows. The move is there to run the button's code after its label is gone,
    // and a stale pointer would show up only as a crash or a memory checker's report.
    button->setLocalPosition(Vector2(10, 10));
}

} // namespace
