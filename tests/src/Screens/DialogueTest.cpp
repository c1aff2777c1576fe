// The modal dialogue: answers and their timing, the back key by type, texts
// and their sizes, button rows, layouts by storyline, and what happens
// without a layout.

#include "support/engine/LabelChecks.h"
#include "support/game/GameScreenFixtures.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "Text/TextManager.h"
#include "World/GameConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Drives the modal dialogue from its property list to the answer it sends. The dialogue function
// builds the properties most tests share, and the fixture's open pushes the screen, lets a frame
// take it from the queue and waits until the opening movement is over. A test then taps a button
// or presses the back key, lets the closing time pass and looks in mLog for the answer and at the
// stack for the screen. Closing takes half a second, so a check right after a press sees the
// dialogue still there. Texts, sizes and pictures are read from the widgets by id.
PropertyList dialogue(int type, const std::string& header, const std::string& body)
{
    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(type));
    properties.setValueForKey("Header", Property(header));
    properties.setValueForKey("Body", Property(body));
    return properties;
}

class DialogueTest : public GameScreenTest
{
protected:
    // Pushes the dialogue and lets it open fully.
    Screen_Dialogue* open(const PropertyList& properties)
    {
        // The push is only queued; the frame puts the screen on the stack, which topAs needs.
        push(ST_Dialogue, properties);
        frame();
        auto* screen = topAs<Screen_Dialogue>();
        EXPECT_NE(screen, nullptr);
        // A little more than the half second the opening takes, so sizes, positions and colours
        // are at rest.
        run(0.55f);
        return screen;
    }

    // Needs a screen on the stack: after a lone dialogue has closed, top() is null and must not be
    // asked for widgets.
    Widget* widgetOf(int id) const { return top()->mWidgetManager->getWidget(id); }
    Widget_Label* labelOf(int id) const { return dynamic_cast<Widget_Label*>(widgetOf(id)); }
    bool shown(int id) const { return widgetOf(id) != nullptr && widgetOf(id)->mVisible; }

    void backKey()
    {
        // The key is a flag that an update picks up, so each press also costs one frame.
        ScreenManager::mBackKeyPressed = true;
        frame();
    }

    float baseScale() const
    {
        // The scale that brings one line of the normal font to the wanted height: line height
        // times this gives DESIRED_TEXT_LINE_HEIGHT.
        return OndrelConstants::DESIRED_TEXT_LINE_HEIGHT /
               FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    }
};

TEST_F(DialogueTest, YesAnswersOnceWithTheCallersIdHalfASecondAfterThePress)
{
    PropertyList properties = dialogue(1, "Sync?", "Keep your progress in the cloud.");
    properties.setValueForKey("ID", Property(16));
    Screen_Dialogue* screen = open(properties);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown(10));
    EXPECT_TRUE(shown(11));
    EXPECT_FALSE(shown(12));

    int answeredAtFrame = -1;
    bool popQueued = false;
    int frameCount = 0;
    // Runs while the answer is being sent, so it can see that the pop is already queued although
    // the dialogue is still on top.
    mLog.respond = [&](const Message& message) {
        if (message.getId() == MID_DialogueButtonA)
        {
            answeredAtFrame = frameCount;
            popQueued = !ScreenManager::mPrepList.empty() && top() == screen;
        }
        return false;
    };
    tap(widgetOf(10));
    EXPECT_TRUE(screen->isClosing());
    // Frames are a sixtieth of a second: half a second is 30 of them, and counted from 0 the last
    // is number 29. One frame either way is allowed for rounding.
    for (; frameCount < 36; ++frameCount) // 0.6 s
    {
        frame();
    }
    ASSERT_EQ(mLog.count(MID_DialogueButtonA), 1);
    EXPECT_EQ(mLog.count(MID_DialogueButtonB) + mLog.count(MID_DialogueButtonC), 0);
    EXPECT_EQ(mLog.last(MID_DialogueButtonA)->properties["ID"].asInt(), 16);
    EXPECT_NEAR(answeredAtFrame, 29, 1) << "0.5 s after the press";
    EXPECT_TRUE(popQueued) << "the answer comes after the dialogue queued its own pop";
    EXPECT_EQ(top(), nullptr);
}

TEST_F(DialogueTest, TheBackKeyAnswersByTypeOnce)
{
    struct Case
    {
        int type;
        int answer; // -1: none, and the dialogue stays
    } cases[] = {
        {0, MID_DialogueButtonA},
        {1, MID_DialogueButtonB},
        {2, MID_DialogueButtonC},
        {3, -1},
        {4, -1},
        // A type without buttons can still be closed.
        {7, MID_DialogueButtonA},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        mLog.clear();
        ASSERT_NE(open(dialogue(c.type, "H", "B")), nullptr);
        // Two presses in a row and a third after the closing time: a dialogue that closes must
        // still send one answer, and one of type 3 or 4 must ignore them all.
        backKey();
        backKey();
        run(0.6f);
        backKey();
        run(0.6f);
        if (c.answer < 0)
        {
            EXPECT_TRUE(mLog.entries.empty()) << "type " << c.type;
            EXPECT_NE(top(), nullptr) << "type " << c.type;
            continue;
        }
        EXPECT_EQ(mLog.ids(), std::vector<int>{c.answer}) << "type " << c.type;
        EXPECT_EQ(mLog.entries[0].properties["ID"].asInt(), -1) << "without an ID the answer carries -1";
        EXPECT_EQ(top(), nullptr) << "type " << c.type;
    }
}

TEST_F(DialogueTest, TheAnswerCarriesTheAskersTokenAndTheMicroBlogText)
{
    PropertyList properties = dialogue(3, "Well done", "Three stars");
    properties.setValueForKey("ID", Property(2));
    // Pushing through the asker ties the question to it; the answer must bring back what claim
    // needs to recognise it.
    RequestTokens asker;
    Screen_Dialogue::push(asker, properties);
    frame();
    run(0.55f);
    ASSERT_TRUE(shown(13)) << "micro-blog is offered";
    tap(widgetOf(13));
    run(0.6f);
    const MessageLog::Entry* answer = mLog.last(MID_MicroBlogPost);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->properties["ID"].asInt(), 2);
    EXPECT_EQ(answer->properties["message"].asString(), "Well done-Three stars #ZQJ");
    // The message is put together again from the logged properties, which shows that they are
    // enough for claim.
    Message message(PLATFORM_MESSAGE_CATEGORY, MID_MicroBlogPost);
    message.mProperties = answer->properties;
    EXPECT_TRUE(asker.claim(message));

    // The further button only closes: no answer at all.
    mLog.clear();
    open(dialogue(3, "Well done", "Three stars"));
    tap(widgetOf(14));
    run(0.6f);
    EXPECT_TRUE(mLog.entries.empty());
    EXPECT_EQ(top(), nullptr);
}

TEST_F(DialogueTest, AButtonPressedWhileClosingReplacesTheAnswer)
{
    open(dialogue(1, "H", "B"));
    tap(widgetOf(10));
    // The closing is 0.2 s along, so the first answer has not gone out; the later button takes its
    // place and the first is never sent.
    run(0.2f);
    tap(widgetOf(11));
    run(0.6f);
    EXPECT_EQ(mLog.ids(), std::vector<int>{MID_DialogueButtonB});
}

TEST_F(DialogueTest, ButtonsByTypeAndTheirTexts)
{
    struct Case
    {
        int type;
        std::vector<int> shown;
    } cases[] = {
        {0, {12}}, {1, {10, 11}}, {2, {10, 11, 12}}, {3, {12, 13, 14}}, {4, {10, 11}}, {9, {}},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        open(dialogue(c.type, "H", "B"));
        std::vector<int> visible;
        for (int id = 10; id <= 14; ++id)
        {
            if (shown(id))
            {
                visible.push_back(id);
            }
        }
        EXPECT_EQ(visible, c.shown) << "type " << c.type;
        EXPECT_TRUE(shown(0) && shown(1) && shown(2) && shown(3)) << "type " << c.type;
    }

    clearScreens();
    PropertyList texts = dialogue(2, "Rate", "Please");
    texts.setValueForKey("YesText", Property("Sure"));
    open(texts);
    auto caption = [&](int id) { return dynamic_cast<Widget_PushButton*>(widgetOf(id))->mText; };
    EXPECT_EQ(caption(10), "Sure");
    EXPECT_EQ(caption(11), TextManager::getString("NO"));
    EXPECT_EQ(caption(12), TextManager::getString("RATE_LATER"));
}

TEST_F(DialogueTest, HeaderAndBodyTexts)
{
    PropertyList bodyOnly;
    bodyOnly.setValueForKey("DialogueType", Property(1));
    bodyOnly.setValueForKey("Body", Property("One line\n"));
    Screen_Dialogue* screen = open(bodyOnly);
    // There are two texts even without a header: index 0 is the empty heading, index 1 the body.
    ASSERT_EQ(screen->getTexts().size(), 2u);
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(labelOf(2)->getText(), "");
    EXPECT_EQ(screen->getTexts()[1], "One line") << "a newline that ends the body is cut";

    clearScreens();
    // Two newlines here, against one above: the last is cut only when it is the sole one in the
    // text.
    screen = open(dialogue(1, "H", "One\nTwo\n"));
    EXPECT_EQ(screen->getTexts()[1], "One\nTwo\n") << "an earlier newline keeps them all";

    clearScreens();
    PropertyList levels = dialogue(0, "What's new", "%d new levels");
    levels.setValueForKey("NumberOfLevels", Property(40));
    open(levels);
    EXPECT_EQ(labelOf(3)->getText(), "40 new levels");
}

TEST_F(DialogueTest, BodySizesInFitAndWrapModes)
{
    // Opens a fresh dialogue for each measurement, since the scale depends on the properties it is
    // opened with, and returns the scale set on the body label.
    auto bodyScale = [&](int type, float textScale, const char* image) {
        clearScreens();
        PropertyList properties = dialogue(type, "H", "A short body");
        properties.setValueForKey("TextScale", Property(textScale));
        if (image != nullptr)
        {
            properties.setValueForKey("Image", Property(image));
        }
        open(properties);
        return labelOf(3)->mTextScale;
    };
    const float s0 = baseScale();

    // Fit mode (type 0 without pictures): the fitted scale, whatever the factor.
    EXPECT_FLOAT_EQ(bodyScale(0, 1.0f, nullptr), bodyScale(0, 2.0f, nullptr));
    EXPECT_LE(bodyScale(0, 1.0f, nullptr), s0 + 1e-6f);
    // Wrap mode: the base scale, times the factor, times 0.7 with a picture.
    EXPECT_FLOAT_EQ(bodyScale(1, 1.0f, nullptr), s0);
    EXPECT_FLOAT_EQ(bodyScale(1, 2.0f, nullptr), 2.0f * s0);
    EXPECT_FLOAT_EQ(bodyScale(1, 1.0f, "MEGA"), 0.7f * s0);
    // Russian shrinks the text beside a picture less, to 0.9 in place of 0.7, and without a
    // picture the base scale stays.
    TextManager::mCurrentLanguage = RUSSIAN;
    EXPECT_FLOAT_EQ(bodyScale(1, 1.0f, "MEGA"), 0.9f * s0);
    EXPECT_FLOAT_EQ(bodyScale(1, 1.0f, nullptr), s0);
}

// The heading is never drawn smaller than the body: it grows with the screen
// from its layout's size as the body does (the quit question on a tablet
// stood at the phone's size under a body twice as large), takes two lines
// where one line would shrink it below the body (a long heading), grows with
// a body drawn larger, and where it cannot, the body comes down to it.
TEST_F(DialogueTest, TheHeadingIsNeverDrawnSmallerThanTheBody)
{
    struct Case
    {
        const char* what;
        float width, height;
        int type;
        const char* header;
        const char* body;
        float textScale;
        int headingLines;
        bool bodyKept; // the body stands at the size its own rules give it
    };
    const char* const quit = "Are you sure?";
    const char* const leave = "Do you want to leave the game?";
    const Case cases[] = {
        {"the quit question on the phone", 320, 480, 1, quit, leave, 1.0f, 1, true},
        {"the quit question on a tablet", 768, 1024, 1, quit, leave, 1.0f, 1, true},
        {"a long heading", 320, 480, 0, "Du hast ein Sammelstück gefunden!", "Schau es dir in der Sammlung an.", 1.0f,
         2, true},
        {"a long heading on a tablet", 768, 1024, 0, "Du hast ein Sammelstück gefunden!",
         "Schau es dir in der Sammlung an.", 1.0f, 2, true},
        {"a body drawn larger", 320, 480, 1, "Well done!", "A short body", 2.0f, 1, true},
        {"a heading of one long word", 320, 480, 1, "Donaudampfschifffahrtsgesellschaftskapitänsmütze", "A short body",
         1.0f, 1, false},
    };
    const float normalLine = FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    std::vector<float> headingLines;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearScreens();
        // Set before the dialogue is opened, because its sizes are worked out from the screen's
        // size.
        ScreenCoord::setScreen(Vector2(c.width, c.height), Vector2(0.0f, 0.0f));
        PropertyList properties = dialogue(c.type, c.header, c.body);
        properties.setValueForKey("TextScale", Property(c.textScale));
        open(properties);
        Widget_Label* heading = labelOf(2);
        Widget_Label* body = labelOf(3);
        ASSERT_TRUE(heading != nullptr && body != nullptr && heading->mFont != nullptr);
        // Scales cannot be compared directly, as the heading may have a font of its own; line
        // height times scale gives sizes in the same unit.
        const float headingLine = heading->mFont->getLineHeight() * heading->mCurrentTextScale;
        const float bodyLine = normalLine * body->mCurrentTextScale;
        headingLines.push_back(headingLine);
        EXPECT_GE(headingLine, bodyLine - 0.01f);
        // Whole within its box, on as many lines as it needs.
        Kestovar::Testing::expectWholeWithinItsBox(*heading, c.headingLines);
        // The body's size by its own rules: on the tablet, 768 wide, the factor is 2, so the line
        // is twice the desired height; a text scale of 2 on the phone gives the same.
        const float ruled =
            OndrelConstants::DESIRED_TEXT_LINE_HEIGHT * Screen_Dialogue::sizeFactor(c.width) * c.textScale;
        // The size the body asks for (its label may fit it smaller still).
        const float bodyAsked = normalLine * body->mTextScale;
        if (c.bodyKept)
        {
            EXPECT_NEAR(bodyAsked, ruled, 0.01f);
        }
        else
        {
            // The one long word has no place to break, so the heading shrinks to fit its width and
            // the body, asking for less than its rules give, comes down to it.
            EXPECT_LT(bodyAsked, ruled);
            EXPECT_NEAR(bodyAsked, headingLine, 0.01f);
        }
    }
    // The tablet's heading grows as its body does, twice the phone's.
    ASSERT_EQ(headingLines.size(), std::size(cases));
    EXPECT_NEAR(headingLines[1], 2.0f * headingLines[0], 0.01f);
}

TEST(DialogueSizeFactorTest, GrowsWithTheScreenUpToTwice)
{
    // Between 320 and 768 the factor rises from 1 to 2; 544 is halfway, (544 - 320) / 448 = 0.5,
    // which gives 1.5. Beyond the two ends it stays put.
    const std::pair<float, float> cases[] = {{200, 1}, {320, 1}, {544, 1.5f}, {768, 2}, {1024, 2}};
    for (const auto& [width, factor] : cases)
    {
        EXPECT_NEAR(Screen_Dialogue::sizeFactor(width), factor, 1e-4f) << width;
    }
}

TEST_F(DialogueTest, PicturesByKeywordShowTheirTemplatesAndTheCentreBadge)
{
    PropertyList properties = dialogue(1, "Mystery", "Three ducks");
    properties.setValueForKey("ImageLeft", Property("DUCKLING"));
    properties.setValueForKey("Image", Property("MYSTERY"));
    properties.setValueForKey("ImageRight", Property("MEGA"));
    open(properties);
    // Each pair is a picture slot and the hidden widget whose texture it shares.
    const std::pair<int, int> slots[] = {{4, 20}, {5, 21}, {6, 22}};
    for (const auto& [slot, source] : slots)
    {
        ASSERT_TRUE(shown(slot)) << slot;
        EXPECT_EQ(labelOf(slot)->mBGTexture.get(), labelOf(source)->mBGTexture.get()) << slot;
        EXPECT_FALSE(shown(source));
    }
    EXPECT_TRUE(shown(7)) << "the mystery badge goes with the centre picture";
    EXPECT_FALSE(shown(8));
    EXPECT_FALSE(shown(9));

    // On a mystery level the badge turns by a degree each update.
    GameSettings::currentLevelIsMyst = true;
    const float before = widgetOf(7)->getWorldAngle();
    frame();
    frame();
    // Two updates of one degree each make 2; the angle is in radians, hence the factor 180 / pi.
    EXPECT_NEAR((widgetOf(7)->getWorldAngle() - before) * 180.0f / static_cast<float>(M_PI), 2.0f, 1e-3f);
}

TEST_F(DialogueTest, TheSharingRowIsCentredWhereTheOkButtonStood)
{
    PropertyList properties = dialogue(3, "Done", "Share it?");
    properties.setValueForKey("NoTwitter", Property(1));
    const float okX = 0.5f * screenSize().x;
    open(properties);
    EXPECT_FALSE(shown(13));
    Widget* ok = widgetOf(12);
    Widget* further = widgetOf(14);
    // Positions are centres, so half a width leads to the outer edges; the middle between them
    // must be the middle of the screen even when the two buttons differ in width.
    const float left = ok->getWorldPosition().x - ok->getSize().x / 2.0f;
    const float right = further->getWorldPosition().x + further->getSize().x / 2.0f;
    EXPECT_NEAR((left + right) / 2.0f, okX, 0.01f);
    EXPECT_NEAR(further->getWorldPosition().y, ok->getWorldPosition().y, 0.01f);
}

TEST_F(DialogueTest, OpensFromHalfSizeWithButtonsSlidingIn)
{
    // The layout's panel is 0.9 of the screen wide; the first button rests at
    // 0.3 of the width, the second at 0.7.
    const float fullWidth = 0.9f * screenSize().x;
    push(ST_Dialogue, dialogue(1, "H", "B"));
    // A frame of no length puts the screen up without moving the opening on, so the starting state
    // can be measured.
    frame(0.0f);
    // On a screen 320 wide the panel grows from 144 to 288.
    EXPECT_NEAR(widgetOf(0)->mBaseSize.x, fullWidth / 2.0f, 0.01f);
    EXPECT_NEAR(widgetOf(10)->getLocalPosition().x, -0.5f * screenSize().x, 0.01f) << "from the left";
    EXPECT_NEAR(widgetOf(11)->getLocalPosition().x, 1.5f * screenSize().x, 0.01f) << "from the right";
    EXPECT_EQ(labelOf(3)->mTextColor, Color(0, 0, 0, 0));
    run(0.5f);
    EXPECT_NEAR(widgetOf(0)->mBaseSize.x, fullWidth, 0.01f);
    EXPECT_NEAR(widgetOf(10)->getLocalPosition().x, 0.3f * screenSize().x, 0.01f);
    EXPECT_NEAR(widgetOf(11)->getLocalPosition().x, 0.7f * screenSize().x, 0.01f);
    EXPECT_EQ(labelOf(3)->mTextColor, Color(255, 255, 255, 255));

    // Closing runs the same way back.
    backKey();
    // Short of the half second, so the dialogue is still there, nearly back at its starting state.
    run(0.45f);
    EXPECT_LT(widgetOf(0)->mBaseSize.x, 0.6f * fullWidth);
    EXPECT_LT(widgetOf(10)->getLocalPosition().x, 0.0f);
}

TEST_F(DialogueTest, LayoutsByStoryline)
{
    // The storyline picks the layout unless a flag in the properties names one: the last case has
    // storyline 3 and still gets the Vexley layout.
    struct Case
    {
        int storyline;
        const char* flag;
        const char* layout;
    } cases[] = {
        {0, nullptr, "/Data/SN_Dialogue.xml"},
        {1, nullptr, "/Data/SN_Dialogue_Vexley.xml"},
        {3, nullptr, "/Data/SN_Dialogue_Mystery.xml"},
        {0, "VexleyUI", "/Data/SN_Dialogue_Vexley.xml"},
        {0, "MysteryUI", "/Data/SN_Dialogue_Mystery.xml"},
        {3, "VexleyUI", "/Data/SN_Dialogue_Vexley.xml"},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        GameSettings::currentStoryline = static_cast<GameSettings::StorylineType>(c.storyline);
        PropertyList properties = dialogue(0, "H", "B");
        if (c.flag != nullptr)
        {
            properties.setValueForKey(c.flag, Property(1));
        }
        Screen_Dialogue* screen = open(properties);
        EXPECT_EQ(screen->getLayoutPath(), c.layout);
        EXPECT_TRUE(shown(12)) << c.layout << " has the dialogue's widgets";
    }
}

TEST_F(DialogueTest, WithoutItsLayoutTheDialogueStillClosesOnTheBackKey)
{
    Kestovar::Testing::MemoryFileHandler broken(5);
    // The file is there but its root is not a widget layout, so the dialogue opens with nothing to
    // show.
    broken.setFile("/Data/SN_Dialogue.xml", "<NotWidgets/>");
    Screen_Dialogue* screen = open(dialogue(1, "H", "B"));
    ASSERT_NE(screen, nullptr);
    // Without its widgets the timer reads -1 and there is no button to tap, so the back key has to
    // do; it still answers as type 1 does, with button B.
    EXPECT_EQ(screen->getTimer(), -1.0f);
    EXPECT_EQ(widgetOf(10), nullptr);
    backKey();
    run(0.6f);
    EXPECT_EQ(mLog.ids(), std::vector<int>{MID_DialogueButtonB});
    EXPECT_EQ(top(), nullptr);
}

} // namespace
