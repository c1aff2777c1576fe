// The credits: the version from the shell's answer, the outside pages through
// the shell, the achievement on entry, the way back, the secret level's
// question, and the page as drawn.

#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Credits.h"
#include "Screens/Screen_Dialogue.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_Label.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Opens the credits screen on a fake shell and checks what reaches the message log, the screen
// queue, the database and the drawn picture. SetUp must run the base set-up first, then supply the
// version text and a responder, because the screen asks for the version while it opens. The query
// lands in mLog, the responder broadcasts the answer back at once, and the label that versionText
// reads is filled from it. The tests then tap widgets or press the back key, let frames run, and
// compare the recorded messages and queue entries.
class CreditsTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The layout's version line, in the player's language.
        loadTexts("VERSION_LINE\tVersion %s\n");
        // The shell answers the version question at once.
        mLog.respond = [](const Message& message) {
            if (message.getId() == MID_VersionQuery)
            {
                PropertyList version;
                version.setValueForKey("version", Property("1.4.2"));
                broadcast(MID_Version, version);
            }
            return false;
        };
    }

    // Gives an empty string both when widget 4 is missing and when it is no label, as dynamic_cast
    // yields null for either, so a broken layout fails the comparison instead of crashing the
    // test.
    std::string versionText() const
    {
        const auto* label = dynamic_cast<const Widget_Label*>(widgetOf(4));
        return label != nullptr ? label->getText() : "";
    }
};

TEST_F(CreditsTest, TheVersionLabelShowsTheShellsVersion)
{
    open(ST_Credits);
    ASSERT_NE(topAs<Screen_Credits>(), nullptr);
    EXPECT_EQ(versionText(), "Version 1.4.2");
    EXPECT_EQ(mLog.count(MID_VersionQuery), 1);
    EXPECT_EQ(mLog.count(MID_OtherAppInstalledQuery), 1);
    EXPECT_EQ(mLog.count(MID_HideAd), 1);
}

TEST_F(CreditsTest, TheVersionGoesIntoTheLayoutsTextAndNothingElseIsInterpreted)
{
    const std::string longVersion(140, 'v');
    // Each accented letter takes two bytes, so this is 140 bytes long. Behind the x of the last
    // case, 63 of them fill 1 + 126 = 127 bytes, and the cut falls between two characters.
    std::string e70;
    for (int i = 0; i < 70; ++i)
    {
        e70 += "\xC3\xA9";
    }
    // Only the first %s takes the version and %% becomes a single percent sign; other specifiers
    // stay as written, and so do those inside the version itself. The result is held to 127 bytes:
    // 140 v's come out as 127.
    struct Case
    {
        std::string layout;
        std::string version;
        std::string shown;
    } cases[] = {
        {"Version %s", "2.0", "Version 2.0"},
        {"v%s (100%%)", "2.0", "v2.0 (100%)"},
        {"%d %n %x %s %s", "2.0", "%d %n %x 2.0 %s"},
        {"No version here", "2.0", "No version here"},
        {"%s", "%s%n", "%s%n"},
        {"%s", longVersion, std::string(127, 'v')},
        // Cut on a character boundary.
        {"x%s", e70, "x" + e70.substr(0, 126)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(Screen_Credits::formatVersion(c.layout, c.version), c.shown);
    }
}

TEST_F(CreditsTest, ThePageButtonsOpenTheirPagesThroughTheShell)
{
    open(ST_Credits);
    struct Case
    {
        int widget;
        int page;
    } cases[] = {{2, 7}, {3, 5}, {5, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.widget);
        mLog.clear();
        tapWidget(c.widget);
        ASSERT_EQ(mLog.count(MID_OpenLink), 1);
        EXPECT_EQ(mLog.last(MID_OpenLink)->properties["URLName"].asInt(), c.page);
    }
}

TEST_F(CreditsTest, EnteringCompletesTheAchievementOnce)
{
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    achievements->loadAchievements("Achievements");
    achievements->resetAchievementProgress();
    open(ST_Credits);
    frame();
    auto percent = [&] {
        return std::stod(mDb->scalar("SELECT PercentComplete FROM Achievements WHERE ID='ACH_WHO'"));
    };
    EXPECT_EQ(percent(), 100.0);
    // Entering writes 100, so a 50 put in by hand shows whether a later update writes the row
    // again.
    mDb->exec("UPDATE Achievements SET PercentComplete=50 WHERE ID='ACH_WHO'");
    run(0.5f);
    EXPECT_EQ(percent(), 50.0) << "reported on the first update only";
    achievements->resetAchievementProgress();
}

TEST_F(CreditsTest, BackGoesToTheSettingsPageWhenAloneElseToTheScreenBelow)
{
    open(ST_Credits);
    backKey();
    backKey();
    // With no screen below, the pop alone would leave the stack empty, so a push follows it. The
    // second key press must add nothing.
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"pop", "push 7"})) << "once";
    EXPECT_TRUE(ScreenManager::isTransitioning());

    clearScreens();
    push(ST_Settings);
    frame();
    push(ST_Credits);
    frame();
    backKey();
    EXPECT_EQ(queueSummary(), std::vector<std::string>{"pop"});
}

TEST_F(CreditsTest, YesToTheSecretLevelsQuestionStartsItOnTheThirdUpdate)
{
    mDb->exec("INSERT OR REPLACE INTO LevelInfo (ID, Name, Filename, PackName) VALUES (1001, 'LN_PR3', '/Levels/pr3', "
              "'LP_SECRET')");
    open(ST_Credits);
    Widget* secret = widgetOf(99);
    ASSERT_NE(secret, nullptr);
    secret->mVisible = true;
    tap(secret);
    frame();
    auto* question = topAs<Screen_Dialogue>();
    ASSERT_NE(question, nullptr);
    question->handleEvent(10, Widget::WidgetActionRet(), nullptr);
    // The answer comes inside an update; that update counts as the first.
    int answered = -1;
    int started = -1;
    for (int i = 0; i < 60 && started < 0; ++i)
    {
        frame();
        if (answered < 0 && mLog.count(MID_DialogueButtonA) == 1)
        {
            answered = i;
        }
        // The answer's frame is update one, so the start is due two frames on: an answer in frame
        // 30 means a push in frame 32.
        if (!queueSummary().empty() && queueSummary().back() == "push 1")
        {
            started = i;
        }
    }
    ASSERT_GE(answered, 0);
    EXPECT_EQ(started - answered, 2);
    EXPECT_EQ(ScreenManager::mPrepList.back().properties["Level"].asString(), "/Levels/pr3.png");
}

TEST_F(CreditsTest, ThePageShowsTheSeaFloorUnderItsLighting)
{
    open(ST_Credits);
    frame();
    drawFrame();
    const Testing::PixelImage image = readSurface();
    dumpIfAsked(image, "credits");
    const int w = image.width();
    const int h = image.height();
    // The end cap's sand along the bottom, the tiled water in the middle.
    const Testing::Rgba sand = image.atFromTop(w / 2 + 7, h - 3);
    EXPECT_GT(sand.r, sand.b + 20) << int(sand.r) << " " << int(sand.g) << " " << int(sand.b);
    EXPECT_GT(sand.g, sand.b);
    const Testing::Rgba water = image.atFromTop(w / 2, h / 2);
    EXPECT_GT(water.b, water.r + 40);
    // The lighting is brighter in the middle than in a corner.
    const Testing::Rgba corner = image.atFromTop(2, h / 2);
    // Both samples lie at half the height, so only their distance from the middle column tells
    // them apart.
    EXPECT_GT(water.b, corner.b);
}

} // namespace
