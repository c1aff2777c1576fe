// The title screen's boot: the chain's steps in order and their pace, the
// progress bar read back from the screen, the wait for the database count,
// the atlases, the file redirects, the language, the identifier and entering
// without a boot.

#include "TitleTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/RedirectTable.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "support/engine/MemoryFileHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

class TitleBootTest : public TitleScreenTest
{
protected:
    void SetUp() override
    {
        TitleScreenTest::SetUp();
        sql("UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
    }

    // Frames spent on each of the chain's steps, and the messages sent.
    struct Pace
    {
        std::vector<int> framesPerStep;
        std::vector<int> sent;
        int frames = 0;
    };

    // Pushes the title with "FirstLoad" and runs the boot; the step of each
    // frame is read before the frame.
    Pace bootAndWatch()
    {
        Pace pace;
        push(ST_TitleMenu, bootProperties());
        mLog.clear();
        int step = 0;
        while (pace.frames < 400)
        {
            Screen_TitleMenu* screen = title();
            if (screen != nullptr && screen->isLoadingDone())
            {
                break;
            }
            step = screen != nullptr ? screen->getCurrentStep() : 0;
            if (pace.framesPerStep.size() <= static_cast<size_t>(step))
            {
                pace.framesPerStep.resize(static_cast<size_t>(step) + 1, 0);
            }
            ++pace.framesPerStep[static_cast<size_t>(step)];
            frame();
            ++pace.frames;
        }
        pace.sent = sentIds();
        return pace;
    }

    static PropertyList bootProperties()
    {
        PropertyList properties;
        properties.setValueForKey("FirstLoad", Property(1));
        return properties;
    }

    // How far the loading bar's fill reaches across the inside of the bar
    // (0 to 1), read from the pixels of its middle row: the fill is green,
    // the empty bar grey-blue.
    float barFillOnScreen()
    {
        drawFrame();
        auto* bar = dynamic_cast<Widget_ProgressBar*>(titleWidget(Screen_TitleMenu::W_PROGRESS));
        if (bar == nullptr)
        {
            ADD_FAILURE() << "no loading bar";
            return -1.0f;
        }
        const float scale = surfaceWidth() / screenSize().x;
        const Vector2 centre = bar->getWorldPosition() * scale;
        const float width = bar->getSize().x * scale;
        const float inside = width * bar->mFillFactor.x;
        const float insideLeft = centre.x - inside / 2.0f;
        const int row = static_cast<int>(centre.y);
        const Testing::PixelImage pixels = Testing::readPixels(0, surfaceHeight() - 1 - row, surfaceWidth(), 1);
        int right = -1;
        for (int x = static_cast<int>(centre.x - width / 2.0f); x < static_cast<int>(centre.x + width / 2.0f); ++x)
        {
            const Testing::Rgba c = pixels.at(x, 0);
            if (c.g > c.r + 20 && c.g > c.b + 20)
            {
                right = x;
            }
        }
        return right < 0 ? 0.0f : (static_cast<float>(right + 1) - insideLeft) / inside;
    }
};

TEST_F(TitleBootTest, TheChainRunsItsStepsInOrderOneStepAndOneAtlasAFrame)
{
    mShell.updateSteps = 2;
    const Pace pace = bootAndWatch();
    Screen_TitleMenu* screen = title();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getStepCount(), 14);
    // Redirects; the database (the count, two updates, reopening); the 18
    // atlases, one a frame; the characters, achievements, notifications,
    // fonts, fluid textures and sounds; the age (stored already); the
    // interstitial; the loading art fading out in eight frames and one more.
    EXPECT_EQ(pace.framesPerStep, (std::vector<int>{1, 4, 18, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9}));
    // Entering sends the page view and the version query.
    EXPECT_EQ(pace.sent, (std::vector<int>{MID_AnalyticsEvent, MID_VersionQuery, MID_DatabaseStepsQuery,
                                           MID_UpdateDatabases, MID_UpdateDatabases, MID_OpenDatabases,
                                           MID_SetUpDownloads, MID_ShowInterstitial1, MID_ShowAd, MID_GameLoaded}));
    EXPECT_EQ(screen->getLoadTotal(), Screen_TitleMenu::ATLAS_COUNT + 2) << "the update steps join the total";
    EXPECT_GE(screen->getLoadProgress(), screen->getLoadTotal()) << "the bar is full before the chain ends";
    EXPECT_EQ(screen->getBootStatics().loadingAlpha, 0);
    EXPECT_NE(CharacterManager::getInstancePtr()->getSkeletonActorWithID(Screen_TitleMenu::TOBBEL_ACTOR), nullptr);
    EXPECT_NE(CharacterManager::getInstancePtr()->getSkeletonActorWithID(Screen_TitleMenu::ZORRIT_ACTOR), nullptr);
    EXPECT_TRUE(screen->isEntered());
    EXPECT_EQ(screen->getCurtainDirection(), -1) << "the curtain starts opening";
    EXPECT_FLOAT_EQ(screen->getMusicDelay(), 2.0f);
    EXPECT_EQ(SoundManager::getInstancePtr()->getCurrentMusicGroup(), -1) << "the music waits two seconds";

    // The curtain is open 16 frames later; the music starts after 2 s.
    for (int i = 0; i < 16; ++i)
    {
        frame();
    }
    EXPECT_EQ(screen->getCurtainDirection(), 0);
    EXPECT_FLOAT_EQ(screen->getCurtainProgress(), 0.0f);
    run(2.0f);
    EXPECT_EQ(SoundManager::getInstancePtr()->getCurrentMusicGroup(), MenuScreen::MUSIC_TITLE);
}

TEST_F(TitleBootTest, TheLoadingBarShowsTheChainsProgressOnScreen)
{
    mShell.updateSteps = 2;
    Screen_TitleMenu* screen = pushTitle(true);
    ASSERT_NE(screen, nullptr);
    // Total 20 once the count has come: check the bar at 4 and at 12.
    for (int expected : {4, 12})
    {
        while (screen->getLoadProgress() < expected && !screen->isLoadingDone())
        {
            frame();
        }
        ASSERT_EQ(screen->getLoadProgress(), expected);
        ASSERT_EQ(screen->getLoadTotal(), 20);
        EXPECT_NEAR(screen->getLoadFraction(), expected / 20.0f, 1e-6f);
        EXPECT_NEAR(barFillOnScreen(), expected / 20.0f, 0.02f) << "progress " << expected;
    }
    ASSERT_TRUE(runBoot());
    EXPECT_FLOAT_EQ(screen->getLoadFraction(), 1.0f) << "full, never beyond";
    auto* bar = dynamic_cast<Widget_ProgressBar*>(titleWidget(Screen_TitleMenu::W_PROGRESS));
    ASSERT_NE(bar, nullptr);
    frame();
    EXPECT_EQ(bar->mColor, Color(0, 0, 0, 0)) << "faded out with the loading art";
}

// A shell that never answers 26 must not hold the boot for ever: after the
// time-out the chain goes on as if no update were needed.
TEST_F(TitleBootTest, TheDatabaseStepGivesUpWaitingForItsCount)
{
    ScopedQuietLogs quiet;
    mShell.updateSteps = -1;
    Screen_TitleMenu* screen = pushTitle(true);
    ASSERT_NE(screen, nullptr);
    mLog.clear();
    run(MenuScreen::DATABASE_STEPS_TIMEOUT - 0.5f);
    EXPECT_EQ(screen->getCurrentStep(), 1) << "still waiting";
    const int asked = mLog.count(MID_DatabaseStepsQuery);
    EXPECT_GE(asked, 500) << "26 again every frame";
    EXPECT_EQ(mLog.count(MID_OpenDatabases), 0);
    ASSERT_TRUE(runBoot());
    EXPECT_EQ(mLog.count(MID_UpdateDatabases), 0);
    EXPECT_EQ(mLog.count(MID_OpenDatabases), 1);
    EXPECT_EQ(screen->getLoadTotal(), Screen_TitleMenu::ATLAS_COUNT);
}

TEST_F(TitleBootTest, TheAtlasStepTakesOneMoreFrameForAPromotion)
{
    for (const char* suffix : {"", "XMAS"})
    {
        clearScreens();
        Screen_TitleMenu::sStatics.gotNumUpdateSteps = false;
        sql(std::string("UPDATE PlayerData SET EventStringValue='") + suffix + "' WHERE EventName='PromotionSuffix'");
        GameSettings::promotionSuffix.clear();
        const Pace pace = bootAndWatch();
        Screen_TitleMenu* screen = title();
        ASSERT_NE(screen, nullptr);
        const bool promotion = *suffix != '\0';
        EXPECT_EQ(GameSettings::promotionSuffix, suffix);
        EXPECT_EQ(pace.framesPerStep[2], promotion ? 19 : 18) << suffix;
        EXPECT_EQ(screen->getBootStatics().currentAtlas, promotion ? 19 : 18) << suffix;
    }
}

TEST(RedirectTableTest, EachRedirectFileReplacesTheOrigFileBeforeIt)
{
    Kestovar::Testing::MemoryFileHandler files;
    files.setFile("/Data/a.txt", "A");
    files.setFile("/Data/b.txt", "B");
    files.setFile("/Data/c.txt", "C");
    files.setFile("/Data/d.txt", "D");
    const std::string table = R"(<RedirectData>
      <RedirectEntry id="1">
        <OrigFile name="/Data/a.txt"/><RedirectFile name="/Data/b.txt"/>
        <Note/>
        <OrigFile name="/Data/c.txt"/><RedirectFile name="/Data/d.txt"/>
      </RedirectEntry>
      <RedirectEntry id="2"><RedirectFile name="/Data/d.txt"/></RedirectEntry>
      <Other><OrigFile name="/Data/d.txt"/><RedirectFile name="/Data/a.txt"/></Other>
    </RedirectData>)";
    EXPECT_EQ(RedirectTable::load(table.data(), table.size(), "table.xml"), 3) << "an entry may hold several pairs";

    auto read = readThroughFileManager;
    EXPECT_EQ(read("/Data/a.txt"), "B");
    EXPECT_EQ(read("/Data/c.txt"), "D");
    EXPECT_EQ(read("/Data/d.txt"), "D") << "a Redirect in another element is not read";

    ScopedQuietLogs quiet;
    const std::string wrong = "<Redirects><RedirectEntry><OrigFile name=\"/Data/d.txt\"/>"
                              "<RedirectFile name=\"/Data/a.txt\"/></RedirectEntry></Redirects>";
    EXPECT_EQ(RedirectTable::load(wrong.data(), wrong.size(), "wrong.xml"), 0);
    EXPECT_EQ(RedirectTable::load("not xml", 7, "bad.xml"), 0);
    EXPECT_EQ(read("/Data/d.txt"), "D");
    for (const char* path : {"/Data/a.txt", "/Data/c.txt", ""})
    {
        FileManager::getInstancePtr()->addRedirectEntry(path, path);
    }
}

TEST_F(TitleBootTest, TheFirstStepAppliesTheRedirectTable)
{
    Kestovar::Testing::MemoryFileHandler files(5);
    files.setFile("/Data/RedirectData.xml", R"(<RedirectData><RedirectEntry id="1">
        <OrigFile name="/Data/SN_TitleMenu_Test.txt"/><RedirectFile name="/Data/SN_TitleMenu_Other.txt"/>
        </RedirectEntry></RedirectData>)");
    files.setFile("/Data/SN_TitleMenu_Test.txt", "original");
    files.setFile("/Data/SN_TitleMenu_Other.txt", "replacement");
    ASSERT_NE(pushTitle(true), nullptr);
    frame();
    const std::string text = readThroughFileManager("/Data/SN_TitleMenu_Test.txt");
    EXPECT_EQ(text, "replacement");
    FileManager::getInstancePtr()->addRedirectEntry("/Data/SN_TitleMenu_Test.txt", "/Data/SN_TitleMenu_Test.txt");
}

// The old language setting (an index into the old list) moves into the
// player data and is deleted, even when it held -1; the stored language
// becomes current, with message 78 only when it changes.
TEST_F(TitleBootTest, TheStoredLanguageIsRestoredOnBoot)
{
    struct Case
    {
        const char* setup;
        const char* stored; // PlayerData's EventStringValue afterwards
        Language current;
        int reloads; // messages 78
    } cases[] = {
        {"INSERT INTO Settings (Name, Value) VALUES ('PreferredLanguage', 1)", "FRENCH_NTSC", FRENCH_NTSC, 1},
        {"INSERT INTO Settings (Name, Value) VALUES ('PreferredLanguage', -1)", "", ENGLISH_NTSC, 0},
        {"UPDATE PlayerData SET EventValue=0, EventStringValue='ENGLISH_NTSC' WHERE EventName='PreferredLanguage'",
         "ENGLISH_NTSC", ENGLISH_NTSC, 0},
        {"UPDATE PlayerData SET EventValue=0, EventStringValue='GERMAN' WHERE EventName='PreferredLanguage'", "GERMAN",
         GERMAN, 1},
        {"UPDATE PlayerData SET EventValue=-1, EventStringValue='GERMAN' WHERE EventName='PreferredLanguage'", "GERMAN",
         ENGLISH_NTSC, 0},
        {"UPDATE PlayerData SET EventValue=0, EventStringValue='KLINGON' WHERE EventName='PreferredLanguage'",
         "KLINGON", ENGLISH_NTSC, 0},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        sql("DELETE FROM Settings WHERE Name='PreferredLanguage'");
        sql("UPDATE PlayerData SET EventValue=0, EventStringValue='' WHERE EventName='PreferredLanguage'");
        ASSERT_TRUE(sql(c.setup)) << c.setup;
        mLog.clear();
        ASSERT_NE(pushTitle(true), nullptr);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Settings WHERE Name='PreferredLanguage'"), "0") << c.setup;
        EXPECT_EQ(scalar("SELECT EventStringValue FROM PlayerData WHERE EventName='PreferredLanguage'"), c.stored)
            << c.setup;
        EXPECT_EQ(TextManager::mCurrentLanguage, c.current) << c.setup;
        EXPECT_EQ(mLog.count(MID_ReloadLocalisation), c.reloads) << c.setup;
    }

    // With texts loaded, a stored language they have no column for is left
    // aside: its texts would all be English under its own fonts.
    const std::string table = "TEXT_ID\tENGLISH\tFRENCH\nPLAY\tPlay\tJouer\t\n";
    TextManager::parseScriptTable(table.data(), table.size());
    for (const auto& [stored, current] : {std::pair{"GERMAN", ENGLISH_NTSC}, std::pair{"FRENCH_NTSC", FRENCH_NTSC}})
    {
        clearScreens();
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        sql(std::string("UPDATE PlayerData SET EventValue=0, EventStringValue='") + stored +
            "' WHERE EventName='PreferredLanguage'");
        mLog.clear();
        ASSERT_NE(pushTitle(true), nullptr);
        EXPECT_EQ(TextManager::mCurrentLanguage, current) << stored;
        EXPECT_EQ(mLog.count(MID_ReloadLocalisation), current == ENGLISH_NTSC ? 0 : 1) << stored;
    }
    TextManager::mTableLanguages.clear();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(TitleBootTest, TheInstallationGetsItsIdentifierOnce)
{
    ASSERT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='GUID'"), "-1");
    ASSERT_NE(pushTitle(true), nullptr);
    ASSERT_TRUE(runBoot());
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='GUID'"), "1");
    const std::string guid = scalar("SELECT EventStringValue FROM PlayerData WHERE EventName='GUID'");
    EXPECT_EQ(guid.size(), 36u);

    clearScreens();
    ASSERT_NE(pushTitle(true), nullptr);
    ASSERT_TRUE(runBoot());
    EXPECT_EQ(scalar("SELECT EventStringValue FROM PlayerData WHERE EventName='GUID'"), guid);
}

// Without "FirstLoad" (the return from the sibling game, the main menu's
// back key) the menu is there at once: no chain, no age gate, open curtain,
// the music at once.
TEST_F(TitleBootTest, EnteringWithoutBootShowsTheMenuAtOnce)
{
    sql("UPDATE PlayerData SET EventValue=-1 WHERE EventName='PlayerAge'");
    SoundManager::getInstancePtr()->init("/Audio/sounds.xml", 16000);
    Screen_TitleMenu* screen = pushTitle(false);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isLoadingDone());
    EXPECT_TRUE(screen->isEntered());
    EXPECT_EQ(screen->getStepCount(), 0);
    EXPECT_NE(screen->getTobbelActor(), nullptr);
    EXPECT_NE(screen->getZorritActor(), nullptr);
    EXPECT_EQ(SoundManager::getInstancePtr()->getCurrentMusicGroup(), MenuScreen::MUSIC_TITLE);
    EXPECT_FLOAT_EQ(screen->getCurtainProgress(), 0.0f);
    const Vector2 base = screen->getWidgetBasePosition(Screen_TitleMenu::W_SETTINGS);
    EXPECT_EQ(titleWidget(Screen_TitleMenu::W_SETTINGS)->getLocalPosition(),
              base + Vector2(0.0f, screen->getMenuOffsetY()));
    run(1.0f);
    EXPECT_EQ(top(), screen) << "no age gate outside the boot";
    EXPECT_EQ(mLog.count(MID_ConnectionQuery), 1) << "the connection is asked once the curtain stands still";
}

} // namespace
