// The game screen base: push-button sounds, fingers released under a screen
// pushed on top, request tokens, and layout answers that come after the
// screen has gone.

#include "support/game/GameScreenFixtures.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Messages/BroadcastManager.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr unsigned int kTestScreen = 400;

// A screen with widgets made in code: an ordinary button (1), one that acts
// on the finger down (2), a disabled one (3), a label (4) and a toggle (5).
// It keeps the ids of the widget events it hears and the answers it accepts.
class ButtonScreen : public OndrelScreen, public MessageReceiver
{
public:
    ButtonScreen() : OndrelScreen(kTestScreen), MessageReceiver(PLATFORM_MESSAGE_CATEGORY) {}

    void enter() override
    {
        add(new Widget_PushButton(1, Vector2(80, 100), Vector2(100, 40)));
        add(new Widget_PushButton(2, Vector2(240, 100), Vector2(100, 40), SharedPtr<Texture>(), true));
        auto* disabled = new Widget_PushButton(3, Vector2(80, 200), Vector2(100, 40));
        disabled->setEnabled(false);
        add(disabled);
        add(new Widget_Label(4, Vector2(240, 200), Vector2(100, 40)));
        add(new Widget_Toggle(5, Vector2(80, 300), Vector2(100, 40)));
    }
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override
    {
        if (isTopScreen)
        {
            mWidgetMgr->update(elapsedSeconds);
        }
    }
    void draw(int layer) override { drawWidgets(layer); }
    void handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget) override
    {
        (void)widget;
        if (result.valBool)
        {
            mEvents.push_back(widgetId);
        }
    }
    bool messageRx(const Message& message) override
    {
        if (!claimAnswer(message))
        {
            return false;
        }
        mAnswers.push_back(message.getId());
        return true;
    }

    int ask(const std::string& header) { return pushDialogue(question(header)); }
    using OndrelScreen::mRequests;

    static PropertyList question(const std::string& header)
    {
        PropertyList properties;
        properties.setValueForKey("DialogueType", Property(1));
        properties.setValueForKey("Header", Property(header));
        properties.setValueForKey("ID", Property(6));
        return properties;
    }

    std::vector<int> mEvents;
    std::vector<int> mAnswers;

private:
    void add(Widget* widget) { mWidgetMgr->addWidget(widget, 0); }
};

class ButtonScreenLoader : public Callback
{
public:
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        if (request->name == kTestScreen)
        {
            request->screen = new ButtonScreen();
        }
    }
};

class OndrelScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        ScreenManager::addScreenLoader(SharedPtr<Callback>(new ButtonScreenLoader()), 10);
        push(kTestScreen);
        frame();
        mScreen = topAs<ButtonScreen>();
        ASSERT_NE(mScreen, nullptr);
    }

    Widget* widgetOf(int id) const { return mScreen->getWidgetManager()->getWidget(id); }

    ButtonScreen* mScreen = nullptr;
};

TEST_F(OndrelScreenTest, PushButtonsSoundOnTakingAndLettingGoOfAFinger)
{
    ButtonSounds sounds;
    using Heard = ButtonSounds::Heard;
    const Vector2 button = widgetOf(1)->getWorldPosition();
    const Vector2 outside(160, 440);

    // Each row: what the finger does, then what is heard by the next update's end.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        Heard heard;
    } steps[] = {
        {"down on the button", [&] { touchDown(button); }, {1, 0}},
        {"lifted on it", [&] { touchUp(button); }, {0, 1}},
        {"down again", [&] { touchDown(button); }, {1, 0}},
        {"dragged off", [&] { touchMove(outside, button); }, {0, 1}},
        {"lifted outside", [&] { touchUp(outside); }, {0, 0}},
    };
    for (const Step& step : steps)
    {
        step.act();
        frame();
        EXPECT_EQ(sounds.heard(), step.heard) << step.what;
    }
    EXPECT_EQ(mScreen->mEvents, std::vector<int>{1}) << "only the lift on the button fires it";

    // A button acting on the finger down, a disabled one, a label and a
    // toggle sound nothing.
    for (int id : {2, 3, 4, 5})
    {
        const Vector2 centre = widgetOf(id)->getWorldPosition();
        touchDown(centre);
        frame();
        touchUp(centre);
        frame();
        EXPECT_EQ(sounds.heard(), Heard{}) << "widget " << id;
    }
}

TEST_F(OndrelScreenTest, AScreenPushedOnTopReleasesTheFingersBelow)
{
    const Vector2 button = widgetOf(1)->getWorldPosition();
    touchDown(button);
    frame();
    mScreen->ask("Sure?");
    frame();
    ASSERT_EQ(top()->mName, ST_Dialogue);
    EXPECT_EQ(mScreen->getWidgetManager()->getFingerCount(), 0);

    // The dialogue leaves; the old finger's lift reaches the screen again,
    // which no longer tracks it: nothing fires.
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
    frame();
    ASSERT_EQ(top(), mScreen);
    touchUp(button);
    frame();
    frame();
    EXPECT_TRUE(mScreen->mEvents.empty());
}

TEST_F(OndrelScreenTest, AScreenActsOnlyOnAnswersToItsOwnQuestions)
{
    const int token = mScreen->ask("Sure?");
    EXPECT_GT(token, 0);
    EXPECT_TRUE(mScreen->mRequests.awaits(token));

    PropertyList foreign;
    foreign.setValueForKey("ID", Property(6));
    broadcast(MID_DialogueButtonA, foreign); // the right ID, no token
    foreign.setValueForKey(RequestTokens::KEY, Property(token + 1000));
    broadcast(MID_DialogueButtonA, foreign); // another asker's token
    EXPECT_TRUE(mScreen->mAnswers.empty());
    EXPECT_EQ(mLog.count(MID_DialogueButtonA), 2) << "unclaimed answers go on to other receivers";

    PropertyList own;
    own.setValueForKey("ID", Property(6));
    own.setValueForKey(RequestTokens::KEY, Property(token));
    broadcast(MID_DialogueButtonB, own);
    broadcast(MID_DialogueButtonA, own); // a second answer to the same question
    EXPECT_EQ(mScreen->mAnswers, std::vector<int>{MID_DialogueButtonB});
}

TEST(RequestTokensTest, TokensAreUniqueAcrossAskersAndSpentOnce)
{
    RequestTokens a;
    RequestTokens b;
    PropertyList request;
    const int first = a.stamp(request);
    const int second = b.issue();
    EXPECT_NE(first, second);
    EXPECT_EQ(RequestTokens::tokenOf(request), first);
    EXPECT_EQ(RequestTokens::tokenOf(PropertyList()), 0);

    Message answer(PLATFORM_MESSAGE_CATEGORY, MID_DialogueButtonA);
    answer.mProperties.setValueForKey(RequestTokens::KEY, Property(first));
    EXPECT_FALSE(b.claim(answer));
    EXPECT_TRUE(a.awaits(answer));
    EXPECT_TRUE(a.claim(answer));
    EXPECT_FALSE(a.claim(answer));

    // A token in text form, as a message from the shell may carry it, counts too.
    answer.mProperties.setValueForKey(RequestTokens::KEY, Property(std::to_string(second)));
    EXPECT_TRUE(b.claim(answer));
}

// A layout that answers after its screen was popped builds nothing and calls
// nothing of the screen.
class LateLayoutScreen : public OndrelScreen
{
public:
    explicit LateLayoutScreen(int& built) : OndrelScreen(kTestScreen + 1), mBuilt(built) {}
    void enter() override { loadLayout("/Data/SN_Late.xml", &LateLayoutScreen::loaded); }
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void loaded(void*) { ++mBuilt; }
    int& mBuilt;
};

TEST_F(OndrelScreenTest, ALayoutAnsweringAfterTheScreenLeftIsDropped)
{
    Kestovar::Testing::MemoryFileHandler slow(5);
    slow.setFile("/Data/SN_Late.xml", "<Widgets><Widget type=\"WT_LABEL\" id=\"1\" size=\"0 0 10 10\"/></Widgets>");
    slow.setDeferred(true);
    int built = 0;
    class Loader : public Callback
    {
    public:
        explicit Loader(int& built) : mBuilt(built) {}
        void invoke(void* data) override
        {
            auto* request = static_cast<ScreenLoadRequest*>(data);
            if (request->name == kTestScreen + 1)
            {
                request->screen = new LateLayoutScreen(mBuilt);
            }
        }
        int& mBuilt;
    };
    ScreenManager::addScreenLoader(SharedPtr<Callback>(new Loader(built)), 10);
    push(kTestScreen + 1);
    frame();
    ASSERT_EQ(top()->mName, kTestScreen + 1);
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
    frame();
    ASSERT_EQ(top(), mScreen);

    slow.answerPending();
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(WidgetHelper::isLoading("/Data/SN_Late.xml"));
}

} // namespace
