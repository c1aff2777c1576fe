// The sibling game's modal dialogue and full-screen alert on the shipped
// layouts: answers with their id and request token, the back key by type,
// texts and buttons, the alert's close, and what a failed layout leaves.

#include "ZorritScreenFixture.h"

#include "Containers/MemberCallback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/OndrelScreen.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenManager.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_FullScreenAlert.h"
#include "Text/TextManager.h"
#include "support/engine/LabelChecks.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Zorrit;

namespace
{

// Puts the dialogue and the alert on the screen stack, answers them by button or back key, and
// checks the messages that go out and what is left on the stack. A press starts a closing time of
// half a second; when it is over the screen queues its own removal and then sends the answer. An
// answer carries the ID it was opened with and, if a screen asked for it, that screen's token, by
// which the asker tells its own answers from others. Tests that run several cases reset the screen
// manager between them.
void sendAnswer(int id, const PropertyList& properties)
{
    // The channel, 16, has to match the one AskingScreen listens on, otherwise the forged answers
    // would never reach it and the test would prove nothing.
    Message message(16, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

// Leaves out "ID" on purpose: tests that need one add it, and the others see the -1 that stands in
// for it.
PropertyList dialogue(int type, const std::string& header, const std::string& body)
{
    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(type));
    properties.setValueForKey("Header", Property(header));
    properties.setValueForKey("Body", Property(body));
    return properties;
}

// A screen that asks a question and counts the answers it accepts.
class AskingScreen : public OndrelScreen, public MessageReceiver
{
public:
    AskingScreen() : OndrelScreen(SID_Hub), MessageReceiver(16) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void handleEvent(int, const Widget::WidgetActionRet&, Widget*) override {}
    bool messageRx(const Message& message) override
    {
        // The order matters: claimAnswer is asked about left answers alone, and it uses up the
        // token when it accepts one. The "ID" is looked at afterwards, so reading it below is
        // certain to find the key.
        if (message.getId() == Screen_Dialogue::ANSWER_LEFT && claimAnswer(message) &&
            message.mProperties.keyExists("ID"))
        {
            accepted.push_back(message.mProperties["ID"].asInt());
        }
        return false;
    }
    // Returns the token given to this question, which the test later finds again in the answer.
    int ask(PropertyList properties) { return pushDialogue(std::move(properties)); }

    std::vector<int> accepted;
};

class ModalScreens : public ZorritTest::ZorritScreens
{
protected:
    Screen_Dialogue* open(const PropertyList& properties)
    {
        // One frame brings the pushed screen to the top, and the 0.55 s after it let the opening
        // finish so that the widgets are at rest before a test taps them.
        push(SID_Dialogue, properties);
        frame();
        auto* screen = dynamic_cast<Screen_Dialogue*>(top());
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers check the returned pointer for null themselves.
        EXPECT_NE(screen, nullptr);
        run(0.55f);
        return screen;
    }
};

TEST_F(ModalScreens, YesAnswersOnceWithItsIdAndTokenAndOnlyTheAskerActsOnIt)
{
    auto* asker = new AskingScreen();
    // Placed on the stack directly, so the asker is already there when it pushes its question.
    ScreenManager::mScreenStack.push_back(asker);
    PropertyList properties = dialogue(1, "Reset?", "Every level starts again.");
    properties.setValueForKey("ID", Property(5));
    const int token = asker->ask(properties);
    frame();
    auto* screen = dynamic_cast<Screen_Dialogue*>(top());
    ASSERT_NE(screen, nullptr);
    run(0.55f);
    EXPECT_TRUE(shown(300));
    EXPECT_TRUE(shown(310));
    EXPECT_FALSE(shown(320));
    // No "YesText" was given, so the button shows its default.
    EXPECT_EQ(dynamic_cast<Widget_PushButton*>(widgetOf(300))->mText, "Sure");

    // Answers the asker did not ask for: another token, no token, no "ID".
    PropertyList foreign;
    foreign.setValueForKey("ID", Property(5));
    foreign.setValueForKey("Token", Property(token + 1000));
    sendAnswer(Screen_Dialogue::ANSWER_LEFT, foreign);
    PropertyList untokened;
    untokened.setValueForKey("ID", Property(5));
    sendAnswer(Screen_Dialogue::ANSWER_LEFT, untokened);
    // The refused answers must not use up the token either, as the real answer is still accepted
    // further down.
    EXPECT_TRUE(asker->accepted.empty());

    mMessages->sent.clear();
    bool popQueuedFirst = false;
    int answeredAt = -1;
    tap(widgetOf(300));
    EXPECT_TRUE(screen->isClosing());
    // The answer is due after 0.5 s, about 30 frames. The limit of 36 leaves some slack and ends
    // the loop if no answer comes.
    for (int f = 0; f < 36 && answeredAt < 0; ++f)
    {
        frame();
        if (!mMessages->withId(Screen_Dialogue::ANSWER_LEFT).empty())
        {
            answeredAt = f;
            // Read in the very frame the answer appears: the prep list still holds the queued pop,
            // so a receiver of the answer can push a new screen without that pop removing it.
            popQueuedFirst = !ScreenManager::mPrepList.empty();
        }
    }
    // Gives the pop time to take effect and a mistaken second answer time to show up.
    run(0.2f);
    const auto answers = mMessages->withId(Screen_Dialogue::ANSWER_LEFT);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(sentIds(), std::vector<int>{Screen_Dialogue::ANSWER_LEFT});
    EXPECT_EQ(answers[0].properties["ID"].asInt(), 5);
    EXPECT_EQ(answers[0].properties["Token"].asInt(), token);
    // Frames are counted from 0, so index 29 is the 30th frame: 30 / 60 = 0.5 s.
    EXPECT_NEAR(answeredAt, 29, 1) << "0.5 s after the press";
    EXPECT_TRUE(popQueuedFirst) << "the pop is queued before the answer goes out";
    EXPECT_EQ(asker->accepted, std::vector<int>{5});
    EXPECT_EQ(top(), asker);

    // The same answer again is spent.
    sendAnswer(Screen_Dialogue::ANSWER_LEFT, answers[0].properties);
    // The token was used up by the first acceptance, so an identical message is refused and the
    // count stays at 1.
    EXPECT_EQ(asker->accepted.size(), 1u);
}

TEST_F(ModalScreens, ButtonsAnswerByWidget)
{
    // The answer depends on the button and not on the type: 310 gives 515 for types 1 and 4, and
    // 320 gives 516 for types 0 and 2.
    const struct
    {
        int type;
        int button;
        int answer;
    } cases[] = {
        {1, 300, 514}, {1, 310, 515}, {0, 320, 516}, {2, 320, 516}, {3, 410, 559}, {4, 310, 515},
    };
    for (const auto& c : cases)
    {
        // Each case starts with an empty stack. The reset also drops the layer count and the
        // loader, so both are set again before the next push.
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
        mMessages->sent.clear();
        PropertyList properties = dialogue(c.type, "Head", "Body");
        properties.setValueForKey("ID", Property(9));
        ASSERT_NE(open(properties), nullptr);
        ASSERT_TRUE(shown(c.button)) << c.type << " " << c.button;
        tap(widgetOf(c.button));
        run(0.6f);
        ASSERT_EQ(sentIds(), std::vector<int>{c.answer}) << c.type << " " << c.button;
        EXPECT_EQ(mMessages->sent[0].properties["ID"].asInt(), 9);
        if (c.answer == 559)
        {
            // This answer alone brings a text along, built from the header and the body with a
            // dash between them.
            EXPECT_EQ(mMessages->sent[0].properties["message"].asString(), "Head-Body #ZQJ");
        }
        // The dialogue was the only screen, so the stack is empty once it has closed.
        EXPECT_EQ(top(), nullptr);
    }
}

TEST_F(ModalScreens, TheBackKeyAnswersTypesZeroToTwoOnceAfterHalfASecond)
{
    const struct
    {
        int type;
        int answer; // -1: none, and the dialogue stays
    } cases[] = {{0, 516}, {1, 515}, {2, 516}, {3, -1}, {4, -1}};
    for (const auto& c : cases)
    {
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
        mMessages->sent.clear();
        ASSERT_NE(open(dialogue(c.type, "H", "B")), nullptr);
        backKey();
        // Stops just short of the half second, so an answer sent at the press would be noticed.
        run(0.45f);
        EXPECT_TRUE(mMessages->sent.empty()) << "type " << c.type << ": not before 0.5 s";
        // A press while the dialogue is closing must not start the time again or cause a second
        // answer. The third press comes when the dialogue is already gone.
        backKey();
        run(0.6f);
        backKey();
        run(0.6f);
        // For types 3 and 4 all three presses have to be without effect, and the dialogue stays
        // open.
        if (c.answer < 0)
        {
            EXPECT_TRUE(mMessages->sent.empty()) << "type " << c.type;
            EXPECT_NE(top(), nullptr) << "type " << c.type;
            continue;
        }
        EXPECT_EQ(sentIds(), std::vector<int>{c.answer}) << "type " << c.type;
        EXPECT_EQ(mMessages->sent[0].properties["ID"].asInt(), -1) << "without an ID the answer carries -1";
        // Pushed without an asking screen, the dialogue has no token, and the answer leaves the
        // key out instead of sending an empty one.
        EXPECT_FALSE(mMessages->sent[0].properties.keyExists("Token"));
        EXPECT_EQ(top(), nullptr) << "type " << c.type;
    }
}

TEST_F(ModalScreens, MissingTextsFallBackAndAnEmptyHeaderIsStillShown)
{
    PropertyList properties;
    properties.setValueForKey("DialogueType", Property(1));
    // "Header" and "NoText" are not given: the header becomes an empty text in a label that stays
    // visible, and the no button falls back to its default.
    properties.setValueForKey("Body", Property("Only a body."));
    properties.setValueForKey("YesText", Property("Go"));
    ASSERT_NE(open(properties), nullptr);
    EXPECT_EQ(dynamic_cast<Widget_PushButton*>(widgetOf(300))->mText, "Go");
    EXPECT_EQ(dynamic_cast<Widget_PushButton*>(widgetOf(310))->mText, "Nope");
    ASSERT_NE(labelOf(100), nullptr);
    EXPECT_TRUE(labelOf(100)->mVisible);
    EXPECT_EQ(labelOf(100)->getText(), "");
    EXPECT_TRUE(shown(110));
    EXPECT_GT(labelOf(110)->mTextScale, 0.0f);
    // Fully open: the header has its layout colour, the buttons are at rest.
    EXPECT_EQ(labelOf(100)->mTextColor.a, 255);
}

// The heading is never drawn smaller than the body, measured in the font it
// is drawn with: a heading too long for one line takes two (it stood smaller
// than the body, two lines squeezed into a box of one and running out of
// it), and one that cannot stand as large brings the body down to it.
TEST_F(ModalScreens, TheHeadingIsNeverDrawnSmallerThanTheBody)
{
    struct Case
    {
        const char* what;
        float width, height;
        const char* header;
        const char* body;
        int headingLines;
        bool bodyKept; // the body stands at the size its own rules give it
    };
    const char* const quit = "Are you sure?";
    const char* const leave = "Do you want to leave the game?";
    const char* const found = "Du hast ein Sammelstück gefunden!";
    const char* const look = "Schau es dir in der Sammlung an.";
    const Case cases[] = {
        {"the quit question on the phone", 320, 480, quit, leave, 1, true},
        {"the quit question on a tablet", 768, 1024, quit, leave, 1, true},
        {"a long heading", 320, 480, found, look, 2, true},
        {"a long heading on a tablet", 768, 1024, found, look, 2, true},
        {"a heading of one long word", 320, 480, "Donaudampfschifffahrtsgesellschaftskapitänsmütze", "A short body", 1,
         false},
    };
    const float normalLine = FontManager::getInstancePtr()->getFont("normal")->getLineHeight();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScreenManager::reset();
        ScreenManager::mLayerCount = 2;
        // The size is set before the dialogue is opened, so that its layout is built for it.
        ScreenCoord::setScreen(Vector2(c.width, c.height), Vector2(0.0f, 0.0f));
        ASSERT_NE(open(dialogue(0, c.header, c.body)), nullptr);
        Widget_Label* heading = labelOf(100);
        Widget_Label* body = labelOf(110);
        ASSERT_TRUE(heading != nullptr && body != nullptr && heading->mFont != nullptr && body->mFont != nullptr);
        const float headingLine = heading->mFont->getLineHeight() * heading->mCurrentTextScale;
        // Compares the height of a line as drawn, font height times current scale, since the two
        // labels may use different fonts. The 0.01 absorbs rounding.
        EXPECT_GE(headingLine, body->mFont->getLineHeight() * body->mCurrentTextScale - 0.01f);
        // Whole within its box, on as many lines as it needs.
        Kestovar::Testing::expectWholeWithinItsBox(*heading, c.headingLines);
        // The body's own size is 21 on the phone and twice that, 42, on any wider screen.
        const float ruled = 21.0f * (c.width > 320.0f ? 2.0f : 1.0f);
        // Uses the scale the body is asked to have, whereas the check above uses the scale it is
        // drawn at.
        const float bodyAsked = body->mFont->getLineHeight() * body->mTextScale;
        ASSERT_FLOAT_EQ(body->mFont->getLineHeight(), normalLine);
        if (c.bodyKept)
        {
            EXPECT_NEAR(bodyAsked, ruled, 0.01f);
        }
        else
        {
            // One long word cannot be broken over two lines, so the heading shrinks below the
            // body's usual size and the body is brought down to the same line height.
            EXPECT_LT(bodyAsked, ruled);
            EXPECT_NEAR(bodyAsked, headingLine, 0.01f);
        }
    }
}

TEST_F(ModalScreens, ADialogueUnderAnotherScreenWaitsAndAFailedLayoutStillClosesOnTheBackKey)
{
    // Not on top: the clock does not run.
    ASSERT_NE(open(dialogue(0, "H", "B")), nullptr);
    auto* dialogueScreen = dynamic_cast<Screen_Dialogue*>(top());
    auto* cover = new AskingScreen();
    ScreenManager::mScreenStack.push_back(cover);
    // Called on the dialogue itself, since the cover is now the top screen.
    dialogueScreen->backKeyPressed();
    run(1.0f);
    // The press set the timer to 0.5, and a whole second later it has not moved, so nothing was
    // sent.
    EXPECT_NEAR(dialogueScreen->getTimer(), 0.5f, 1e-6f);
    EXPECT_TRUE(mMessages->sent.empty());

    // A layout that never loads: the dialogue shows nothing, yet the back key
    // closes it with its answer.
    Testing::resetScreenManager();
    ScreenManager::mLayerCount = 2;
    ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
    mMessages->sent.clear();
    // Without the content folder the layout file cannot be found.
    FileManager::getInstancePtr()->removeFileHandler(&mContent);
    push(SID_Dialogue, dialogue(1, "H", "B"));
    run(0.6f);
    ASSERT_NE(dynamic_cast<Screen_Dialogue*>(top()), nullptr);
    // Proves that the layout is really missing, so the answer below comes from a dialogue without
    // any widgets.
    EXPECT_EQ(widgetOf(300), nullptr);
    backKey();
    run(0.6f);
    // The back key gives the same 515 for type 1 as it does with a layout.
    EXPECT_EQ(sentIds(), std::vector<int>{515});
    EXPECT_EQ(top(), nullptr);
    // Puts the content back as it was before the test took it away.
    FileManager::getInstancePtr()->addFileHandler(40, &mContent);
}

TEST_F(ModalScreens, TheAlertWrapsItsTextClosesOnceAndStartsClosingFromTheOpenPose)
{
    PropertyList properties;
    properties.setValueForKey("Text", Property("The bonus level opens when every pack is done."));
    push(SID_FullScreenAlert, properties);
    frame();
    auto* alert = dynamic_cast<Screen_FullScreenAlert*>(top());
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->getLabel(), nullptr);
    // Searches for a single word, because wrapping may put line breaks between the words.
    EXPECT_NE(alert->getLabel()->getText().find("bonus"), std::string::npos);
    run(0.2f); // still opening
    // With a text of its own the alert picks a scale to fit it, so it differs from the 1 of a
    // layout left as it is.
    const float rest = alert->getTextScale();
    EXPECT_GT(rest, 0.0f);
    EXPECT_NE(rest, 1.0f);

    // Pressed after 0.2 s, in the middle of the opening, to show that the close does not go on
    // from a half-open size.
    alert->backKeyPressed();
    frame();
    // The close starts from the fully open pose.
    EXPECT_NEAR(alert->getLabel()->getLocalScale().x, 1.0f, 0.02f);
    EXPECT_NEAR(alert->getLabel()->mTextScale, rest, 0.02f * rest);
    const float timer = alert->getTimer();
    tap(widgetOf(200)); // a second close does nothing
    // The timer has gone down by the two frames that the tap itself takes. A second close would
    // have set it back to its start.
    EXPECT_NEAR(alert->getTimer(), timer - 2 * STEP, 1e-4f);
    run(0.5f);
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(mMessages->sent.empty()) << "the alert sends no answer";

    // Without a text the layout's own text stays, unwrapped, at scale 1.
    push(SID_FullScreenAlert, PropertyList());
    frame();
    alert = dynamic_cast<Screen_FullScreenAlert*>(top());
    ASSERT_NE(alert, nullptr);
    // Waits for the end of the opening, so that the label's scale is the final one.
    run(0.6f);
    EXPECT_EQ(alert->getTextScale(), 1.0f);
    EXPECT_EQ(alert->getLabel()->getText(), "");
    EXPECT_NEAR(alert->getLabel()->mTextScale, 1.0f, 1e-6f);
}

} // namespace
