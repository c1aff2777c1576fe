// The sibling-content download screen (31) over the shipped layout: the
// download button's question and start, the error without a connection,
// progress, failure, the hand-over at exactly 1, closing, the spinner and
// the localised logo.

#include "SelectTestSupport.h"

#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_ZorritDemo.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/Textures/Texture.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

PropertyList one(const char* key, const Property& value)
{
    PropertyList p;
    p.setValueForKey(key, value);
    return p;
}

class ZorritDemoScreenTest : public SelectTest
{
protected:
    void SetUp() override
    {
        SelectTest::SetUp();
        downloading = false;
        loadTexts("WHOOPS\tWhoops\nERROR_NETWORK\tNo network\nZORRIT_DEMO_DOWNLOAD_TEXT\tGet the second game\n");
    }
    void TearDown() override
    {
        downloading = false;
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        SelectTest::TearDown();
    }

    Screen_ZorritDemo* openScreen()
    {
        open(ST_ZorritDemo);
        mLog.clear();
        return topAs<Screen_ZorritDemo>();
    }

    float bar() const
    {
        const auto* progress = dynamic_cast<const Widget_ProgressBar*>(widgetOf(Screen_ZorritDemo::W_PROGRESS));
        return progress != nullptr ? progress->mValue : -1.0f;
    }

    // The shell's answer to the screen's last connection question, with
    // the question's token.
    void answerConnection(int connected)
    {
        const auto* query = mLog.last(MID_ConnectionQuery);
        ASSERT_NE(query, nullptr);
        PropertyList answer = one("IsConnected", Property(connected));
        answer.setValueForKey(RequestTokens::KEY, query->properties[RequestTokens::KEY]);
        broadcast(MID_ConnectionStatus, answer);
    }

    std::string logo() const
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(Screen_ZorritDemo::W_LOGO));
        return label != nullptr && label->mBGTexture.get() != nullptr ? label->mBGTexture->getFileName() : "";
    }
};

// The download's path through its states, a step a row.
TEST_F(ZorritDemoScreenTest, DownloadButtonAsksStartsAndFollowsTheDownload)
{
    auto* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown(Screen_ZorritDemo::W_DOWNLOAD));
    EXPECT_FALSE(shown(Screen_ZorritDemo::W_PROGRESS));
    EXPECT_FALSE(shown(Screen_ZorritDemo::W_SPINNER));

    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    EXPECT_EQ(mLog.ids(), (std::vector<int>{MID_AnalyticsEvent, MID_ConnectionQuery}));
    const PropertyList& event = mLog.last(MID_AnalyticsEvent)->properties;
    EXPECT_EQ(event["Event"].asString(), "game_action");
    EXPECT_EQ(event["context"].asString(), "zorrit_demo");
    EXPECT_EQ(event["action"].asString(), "download_assets");
    // A second tap before the answer does nothing.
    const size_t sent = mLog.ids().size();
    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    EXPECT_EQ(mLog.ids().size(), sent);

    // No connection: the error dialogue with its sound; the button works again.
    mSounds->heard();
    answerConnection(0);
    const PropertyList* dialogue = queuedPush(ST_Dialogue);
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ((*dialogue)["DialogueType"].asInt(), 0);
    EXPECT_EQ((*dialogue)["Header"].asString(), "Whoops");
    EXPECT_EQ((*dialogue)["Body"].asString(), "No network");
    EXPECT_GT(mSounds->heard(), 0);
    EXPECT_FALSE(downloading);
    ScreenManager::mPrepList.clear();
    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    EXPECT_EQ(mLog.count(MID_ConnectionQuery), 2) << "asked again";

    // Connected: the bar and spinner replace the button and the download starts.
    answerConnection(1);
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStart), 1);
    EXPECT_TRUE(downloading);
    EXPECT_FALSE(shown(Screen_ZorritDemo::W_DOWNLOAD));
    EXPECT_TRUE(shown(Screen_ZorritDemo::W_PROGRESS));
    EXPECT_TRUE(shown(Screen_ZorritDemo::W_SPINNER));

    // Progress short of exactly 1 moves the bar only.
    for (float value : {0.25f, 0.9999f})
    {
        broadcast(MID_ZorritDownloadProgress, one("downloadProgress", Property(value)));
        EXPECT_FLOAT_EQ(bar(), value);
        EXPECT_TRUE(ScreenManager::mPrepList.empty());
    }

    // A failure puts the button back.
    broadcast(MID_ZorritDownloadFailed);
    EXPECT_TRUE(shown(Screen_ZorritDemo::W_DOWNLOAD));
    EXPECT_FALSE(shown(Screen_ZorritDemo::W_PROGRESS));
    EXPECT_FALSE(shown(Screen_ZorritDemo::W_SPINNER));
    EXPECT_FLOAT_EQ(bar(), 0.0f);
    EXPECT_FALSE(downloading);
    EXPECT_FALSE(screen->downloadPressed());

    // Again, to the end: exactly 1 hands over to the sibling game.
    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    answerConnection(1);
    broadcast(MID_ZorritDownloadProgress, one("downloadProgress", Property(1.0f)));
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 32"}));
    const PropertyList* handOver = queuedPush(ST_GameTransition);
    ASSERT_NE(handOver, nullptr);
    EXPECT_EQ((*handOver)["UnloadCharacters"].asInt(), 1);
    // After it, close and back do nothing.
    ScreenManager::mPrepList.clear();
    mLog.clear();
    tapWidget(Screen_ZorritDemo::W_CLOSE);
    backKey();
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStop), 0);
}

// Only the answer to the screen's own question starts the download: another
// screen's answer (a token of its own, or none) leaves it waiting, unhandled
// so that its asker still hears it, and an answer counts once.
TEST_F(ZorritDemoScreenTest, OnlyTheAnswerToItsOwnQuestionStartsTheDownload)
{
    ASSERT_NE(openScreen(), nullptr);
    // Asked by no one here: a connection answer before the button.
    broadcast(MID_ConnectionStatus, one("IsConnected", Property(1)));
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStart), 0);

    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    PropertyList foreign = one("IsConnected", Property(1));
    foreign.setValueForKey(RequestTokens::KEY, Property(RequestTokens().issue()));
    for (const PropertyList& answer : {one("IsConnected", Property(1)), foreign})
    {
        Message message(PLATFORM_MESSAGE_CATEGORY, MID_ConnectionStatus);
        message.mProperties = answer;
        EXPECT_FALSE(topAs<Screen_ZorritDemo>()->messageRx(message));
    }
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStart), 0);
    EXPECT_TRUE(shown(Screen_ZorritDemo::W_DOWNLOAD));

    answerConnection(1);
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStart), 1);
    answerConnection(1);
    EXPECT_EQ(mLog.count(MID_ZorritDownloadStart), 1) << "the answer was spent";
}

TEST_F(ZorritDemoScreenTest, CloseWhileDownloadingStopsAndReturnsToThePacks)
{
    ASSERT_NE(openScreen(), nullptr);
    tapWidget(Screen_ZorritDemo::W_DOWNLOAD);
    answerConnection(1);
    mLog.clear();
    tapWidget(Screen_ZorritDemo::W_CLOSE);
    EXPECT_EQ(mLog.ids(), std::vector<int>{MID_ZorritDownloadStop});
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 5"}));
    EXPECT_TRUE(downloading) << "leaving keeps the download running";
    // Once only.
    ScreenManager::mPrepList.clear();
    backKey();
    EXPECT_TRUE(ScreenManager::mPrepList.empty());
}

// The spinner turns 2 degrees an update while a download runs and the
// screen is on top; covered, nothing moves.
TEST_F(ZorritDemoScreenTest, SpinnerTurnsOnlyOnTopWhileDownloading)
{
    auto* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    Widget* spinner = widgetOf(Screen_ZorritDemo::W_SPINNER);
    ASSERT_NE(spinner, nullptr);
    const float start = spinner->getLocalAngle();
    screen->update(0.016f, true);
    EXPECT_FLOAT_EQ(spinner->getLocalAngle(), start);
    downloading = true;
    screen->update(0.016f, true);
    screen->update(0.016f, true);
    EXPECT_NEAR(spinner->getLocalAngle() - start, 2 * Screen_ZorritDemo::SPINNER_STEP, 1e-5);
    screen->update(0.016f, false);
    EXPECT_NEAR(spinner->getLocalAngle() - start, 2 * Screen_ZorritDemo::SPINNER_STEP, 1e-5);
}

// The logo: the layout's for language 0; a language's own file replaces it
// only when it exists.
TEST_F(ZorritDemoScreenTest, LocalisedLogoOnlyWhenItsFileExists)
{
    struct Case
    {
        Language language;
        const char* logo;
    } cases[] = {
        {ENGLISH_NTSC, "zorrit_demo_logo.png"},
        {GERMAN, "qjx_ui_logo_de.png"},
        {JAPANESE, "zorrit_demo_logo.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        clearScreens();
        TextManager::mCurrentLanguage = c.language;
        ASSERT_NE(openScreen(), nullptr);
        run(0.1f);
        EXPECT_NE(logo().find(c.logo), std::string::npos) << logo();
    }
}

} // namespace
