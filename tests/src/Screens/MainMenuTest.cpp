// The main menu: its own boot chain, entering without one, the build
// information behind its tap order, the music note and the water drop, the
// birthday window, the ways out and the back key.

#include "TitleTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_MainMenu.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Sound/SoundManager.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

class MainMenuTest : public TitleScreenTest
{
protected:
    void SetUp() override
    {
        TitleScreenTest::SetUp();
        resetStatics();
        sql("UPDATE PlayerData SET EventValue=20 WHERE EventName='PlayerAge'");
    }

    void TearDown() override
    {
        TitleScreenTest::TearDown();
        resetStatics();
    }

    static void resetStatics()
    {
        Screen_MainMenu::sStatics =
            MenuScreen::BootStatics{Screen_MainMenu::mAtlasesToLoad, Screen_MainMenu::ATLAS_COUNT};
    }

    Screen_MainMenu* pushMenu(bool firstLoad)
    {
        PropertyList properties;
        if (firstLoad)
        {
            properties.setValueForKey("FirstLoad", Property(1));
        }
        push(ST_MainMenu, properties);
        frame(0.0f);
        return menu();
    }

    Screen_MainMenu* menu() const
    {
        return dynamic_cast<Screen_MainMenu*>(ScreenManager::getScreenWithName(ST_MainMenu));
    }

    Widget* menuWidget(int id) const
    {
        Screen_MainMenu* screen = menu();
        return screen != nullptr ? screen->getWidgetManager()->getWidget(id) : nullptr;
    }

    // Sends a widget event straight to the menu, as a tap on it would.
    void event(int id)
    {
        Widget::WidgetActionRet result{};
        menu()->handleEvent(id, result, menuWidget(id));
    }
};

// The boot chain: nine steps, twenty atlases plus the database's update
// steps as its total, the bar built in code while it runs and gone on the
// frame the last step ends; then the menu is entered, the curtain opens and
// the shell hears that the game has loaded.
TEST_F(MainMenuTest, TheBootChainRunsItsNineStepsThenEntersTheMenu)
{
    mShell.updateSteps = 3;
    Screen_MainMenu* screen = pushMenu(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isLoadingDone());
    EXPECT_EQ(screen->getStepCount(), 9);
    auto* bar = dynamic_cast<Widget_ProgressBar*>(menuWidget(Screen_MainMenu::W_PROGRESS));
    ASSERT_NE(bar, nullptr) << "the progress bar is built while booting";
    EXPECT_EQ(menuWidget(Screen_MainMenu::W_PLAY), nullptr) << "no layout before the menu is entered";

    int frames = 0;
    float lastFraction = 0.0f;
    while (!screen->isLoadingDone() && frames < 200)
    {
        frame();
        ++frames;
        if (!screen->isLoadingDone())
        {
            ASSERT_NE(menuWidget(Screen_MainMenu::W_PROGRESS), nullptr) << "frame " << frames;
            EXPECT_GE(screen->getLoadFraction(), lastFraction);
            lastFraction = screen->getLoadFraction();
        }
    }
    ASSERT_TRUE(screen->isLoadingDone());
    EXPECT_EQ(screen->getLoadTotal(), Screen_MainMenu::ATLAS_COUNT + 3);
    EXPECT_EQ(screen->getBootStatics().currentAtlas, Screen_MainMenu::ATLAS_COUNT);
    // One atlas a frame, three update steps, and the outro's eight fades.
    EXPECT_GE(frames, Screen_MainMenu::ATLAS_COUNT + 3 + 8);
    EXPECT_EQ(menuWidget(Screen_MainMenu::W_PROGRESS), nullptr) << "the bar goes with the chain";
    EXPECT_NE(menuWidget(Screen_MainMenu::W_PLAY), nullptr) << "the menu's layout is loaded";
    EXPECT_EQ(screen->getCurtainDirection(), -1);
    EXPECT_EQ(mLog.count(MID_GameLoaded), 1);
    EXPECT_NE(screen->getCharacter(), nullptr);
    EXPECT_EQ(screen->getParticleTextures().size(), 3u);

    run(1.0f);
    EXPECT_FLOAT_EQ(screen->getCurtainProgress(), 0.0f) << "the curtain has opened";
    EXPECT_EQ(mLog.count(MID_ConnectionQuery), 0) << "a booting menu never asks for the connection";
    EXPECT_EQ(mLog.count(MID_AuthenticatePlayer), 1);
    EXPECT_EQ(mLog.count(MID_CheckForDownloads), 1);
}

// How every caller pushes it: the menu at once, music group 1, the lead
// character idling in the scene, no progress bar.
TEST_F(MainMenuTest, WithoutABootTheMenuIsThereAtOnce)
{
    SoundManager::getInstancePtr()->init("/Audio/sounds.xml", 16000);
    Screen_MainMenu* screen = pushMenu(false);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isLoadingDone());
    EXPECT_EQ(screen->getStepCount(), 0);
    EXPECT_EQ(menuWidget(Screen_MainMenu::W_PROGRESS), nullptr);
    EXPECT_NE(menuWidget(Screen_MainMenu::W_PLAY), nullptr);
    EXPECT_EQ(screen->getCharacter(), CharacterManager::getInstancePtr()->getSkeletonActorWithID(0));
    EXPECT_NE(screen->getCharacter(), nullptr);
    EXPECT_EQ(SoundManager::getInstancePtr()->getCurrentMusicGroup(), Screen_MainMenu::MUSIC_MAIN_MENU);
    EXPECT_EQ(GameSettings::currentStoryline, OndrelConstants::ST_TOBBEL);
    run(0.5f);
    EXPECT_EQ(mLog.count(MID_ConnectionQuery), 1);
    auto* version = dynamic_cast<Widget_Label*>(menuWidget(MenuScreen::W_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getText(), mShell.version);
}

// Ten events whose ids less 1000 are the debug order, oldest first, ask the
// shell for the build information once; the tap on 202 checks them. The
// fourth entry is widget 918 (-82).
TEST_F(MainMenuTest, TheDebugOrderShowsTheBuildInformation)
{
    ASSERT_NE(pushMenu(false), nullptr);
    auto enter = [&](const std::vector<int>& ids) {
        for (int id : ids)
        {
            event(id);
        }
    };
    std::vector<int> order;
    for (int entry : Screen_MainMenu::DEBUG_ORDER)
    {
        order.push_back(entry + 1000);
    }
    ASSERT_EQ(order[3], 918);
    ASSERT_EQ(order.back(), Screen_MainMenu::W_DEBUG_ORDER);

    struct Case
    {
        const char* what;
        std::vector<int> before; // events before the order
        bool dropLast;           // the order without its first entry
        int wrongAt;             // entry replaced by a wrong id; -1 none
        int expected;            // messages 19
    } cases[] = {
        {"the order", {}, false, -1, 1},
        {"the order after other taps", {0, 5, 77}, false, -1, 1},
        {"one entry wrong", {}, false, 3, 0},
        {"too few entries", {}, true, -1, 0},
    };
    for (const Case& c : cases)
    {
        clearScreens();
        ASSERT_NE(pushMenu(false), nullptr) << c.what;
        mLog.clear();
        enter(c.before);
        std::vector<int> taps = order;
        if (c.wrongAt >= 0)
        {
            taps[static_cast<size_t>(c.wrongAt)] = 82;
        }
        if (c.dropLast)
        {
            taps.erase(taps.begin());
        }
        enter(taps);
        EXPECT_EQ(mLog.count(MID_BuildInfoQuery), c.expected) << c.what;
        const size_t events = c.before.size() + taps.size();
        EXPECT_EQ(menu()->getTapHistory().mCount, events >= 10 ? 0 : static_cast<int>(events))
            << c.what << ": a check of ten entries empties the history";
    }
    // A mismatch empties the history: the whole order is needed again.
    mLog.clear();
    std::vector<int> wrong = order;
    wrong[0] = 1;
    enter(wrong);
    enter(std::vector<int>(order.begin() + 1, order.end()));
    EXPECT_EQ(mLog.count(MID_BuildInfoQuery), 0);

    // The shell's answer puts up the build information.
    mLog.clear();
    enter(order);
    frame();
    auto* dialogue = topAs<Screen_Dialogue>();
    ASSERT_NE(dialogue, nullptr);
}

// While the music plays the note bobs and sends a note up every half second,
// and a tap bursts ten notes and pops it once; with the music off it stands
// still and a tap does nothing but enter the history. The water drop
// squirts five drops whatever the music does.
TEST_F(MainMenuTest, TheMusicNoteAndTheWaterDrop)
{
    sql("UPDATE Settings SET Value='0' WHERE Name='MusicOn'");
    Screen_MainMenu* screen = pushMenu(false);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(GameSettings::musicOn);
    Widget* note = menuWidget(Screen_MainMenu::W_MUSIC_NOTE);
    ASSERT_NE(note, nullptr);
    const Vector2 base = screen->getMusicNoteBasePos();
    run(1.2f);
    EXPECT_EQ(note->getLocalPosition(), base);
    EXPECT_EQ(screen->liveParticles(), 0);
    event(Screen_MainMenu::W_MUSIC_NOTE);
    EXPECT_EQ(screen->liveParticles(), 0);
    EXPECT_EQ(screen->getMusicNotePopTime(), 0.0f);
    EXPECT_EQ(screen->getTapHistory().mCount, 1);

    GameSettings::musicOn = true;
    run(0.3f);
    EXPECT_NE(note->getLocalPosition(), base) << "the note bobs";
    const float dx = note->getLocalPosition().x - base.x;
    EXPECT_LE(std::fabs(dx), 5.0f + 1e-3f);
    run(0.3f);
    EXPECT_EQ(screen->liveParticles(), 1) << "a note drifts up after half a second";

    event(Screen_MainMenu::W_MUSIC_NOTE);
    EXPECT_EQ(screen->liveParticles(), 11);
    EXPECT_FLOAT_EQ(screen->getMusicNotePopTime(), Screen_MainMenu::POP_TIME);
    event(Screen_MainMenu::W_MUSIC_NOTE);
    EXPECT_EQ(screen->liveParticles(), 11) << "a second tap during the pop is ignored";

    // Two notes of the melody on the badges, then the drop: it breaks the
    // tune and still squirts.
    event(MenuScreen::W_BADGE_FIRST + 3);
    event(MenuScreen::W_BADGE_FIRST + 1);
    ASSERT_EQ(screen->getSequence().matched(), 2);
    event(Screen_MainMenu::W_WATER);
    EXPECT_EQ(screen->getSequence().matched(), 0);
    EXPECT_EQ(screen->liveParticles(), 16);
    event(Screen_MainMenu::W_WATER);
    EXPECT_EQ(screen->liveParticles(), 16);
    run(1.2f);
    EXPECT_LE(screen->liveParticles(), 3) << "bursts and drops live 0.7 s";
    EXPECT_FLOAT_EQ(screen->getWaterPopTime(), 0.0f);
}

// The birthday button shows only while its level's date window is open.
TEST_F(MainMenuTest, TheBirthdayButtonShowsInsideItsWindow)
{
    struct Case
    {
        const char* what;
        const char* start;
        const char* end;
        bool shown;
    } cases[] = {
        {"open", "2000-01-01 00:00:00", "2999-12-31 00:00:00", true},
        {"not begun", "2998-01-01 00:00:00", "2999-12-31 00:00:00", false},
        {"over", "2000-01-01 00:00:00", "2001-01-01 00:00:00", false},
    };
    for (const Case& c : cases)
    {
        sql(std::string("UPDATE LevelInfo SET StartDate='") + c.start + "', EndDate='" + c.end +
            "' WHERE Name='LN_MAKE_A_WISH'");
        clearScreens();
        ASSERT_NE(pushMenu(false), nullptr) << c.what;
        Widget* wish = menuWidget(MenuScreen::W_BIRTHDAY);
        ASSERT_NE(wish, nullptr);
        EXPECT_EQ(wish->mVisible, c.shown) << c.what;
    }
}

// The ways out: play pops the menu for the pack select, 77 for the title
// screen, both with a fade; the back key puts the title screen above the
// menu without one, but not while booting.
TEST_F(MainMenuTest, TheWaysOut)
{
    ASSERT_NE(pushMenu(true), nullptr);
    menu()->backKeyPressed();
    EXPECT_TRUE(ScreenManager::mPrepList.empty()) << "the back key does nothing while booting";
    clearScreens();

    ASSERT_NE(pushMenu(false), nullptr);
    run(1.0f);
    menu()->backKeyPressed();
    ASSERT_EQ(ScreenManager::mPrepList.size(), 1u);
    EXPECT_EQ(ScreenManager::mPrepList[0].operation, SO_Push);
    EXPECT_EQ(ScreenManager::mPrepList[0].name, static_cast<unsigned>(ST_TitleMenu));
    frame();
    EXPECT_NE(menu(), nullptr) << "the main menu stays below";
    EXPECT_EQ(top()->mName, static_cast<unsigned>(ST_TitleMenu));
    EXPECT_FALSE(ScreenManager::isTransitioning());

    for (auto [id, target] : {std::pair{int(Screen_MainMenu::W_PLAY), int(ST_WorldSelect)},
                              std::pair{int(Screen_MainMenu::W_TITLE), int(ST_TitleMenu)}})
    {
        clearScreens();
        ASSERT_NE(pushMenu(false), nullptr);
        event(id);
        ASSERT_EQ(ScreenManager::mPrepList.size(), 2u) << id;
        EXPECT_EQ(ScreenManager::mPrepList[1].name, static_cast<unsigned>(target)) << id;
    }
}

// The main menu's rate prompt counts the finished levels of this game's
// database alone, and its answer's event names no page.
TEST_F(MainMenuTest, TheRatePromptCountsThisGameAlone)
{
    Kestovar::Testing::TempDatabase sibling("CREATE TABLE LevelInfo (Name TEXT, TimesFinished INTEGER);");
    ASSERT_TRUE(DatabaseManager::openDatabase(sibling.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
    sibling.exec("INSERT INTO LevelInfo VALUES ('LN_A', 50)");
    sql("UPDATE PlayerData SET EventValue=1 WHERE EventName='RateMePromptEligible'");
    sql("UPDATE Settings SET Value=1 WHERE Name='RateAppAvailable'");
    sql("DELETE FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'");
    sql("INSERT INTO PlayerData (EventName, EventValue) VALUES ('RateMePromptNumToPrompt', 10)");
    sql("UPDATE LevelInfo SET TimesFinished=0");
    sql("UPDATE LevelInfo SET TimesFinished=9 WHERE ID=100");
    ASSERT_NE(pushMenu(false), nullptr);
    run(0.1f);
    EXPECT_EQ(topAs<Screen_Dialogue>(), nullptr) << "9 finished here; the sibling's 50 do not count";

    sql("UPDATE LevelInfo SET TimesFinished=10 WHERE ID=100");
    clearScreens();
    ASSERT_NE(pushMenu(false), nullptr);
    run(0.1f);
    Screen_Dialogue* prompt = topAs<Screen_Dialogue>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptNumToPrompt'"), "16");

    run(Screen_Dialogue::ANIMATION_LENGTH + 0.05f);
    mLog.clear();
    tap(prompt->getWidgetManager()->getWidget(10));
    for (int i = 0; i < 60 && mLog.count(MID_AnalyticsEvent) == 0; ++i)
    {
        frame();
    }
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    const PropertyList& event = mLog.last(MID_AnalyticsEvent)->properties;
    EXPECT_EQ(event["button_pressed"].asString(), "rate_prompt_yes");
    EXPECT_EQ(event["from_location"].asString(), "screen_main_menu");
    EXPECT_FALSE(event.keyExists("target_url"));
    EXPECT_EQ(mLog.count(MID_OpenLink), 1);
    EXPECT_EQ(scalar("SELECT EventValue FROM PlayerData WHERE EventName='RateMePromptEligible'"), "0");
}

// Drawn for real: while booting the curtain hangs closed with the maker's
// emblem over it; once the menu is entered and the curtain has opened, the
// play button shows where the layout puts it.
TEST_F(MainMenuTest, TheMenuIsDrawnOnceTheCurtainHasOpened)
{
    auto colourAt = [&](Vector2 point) {
        drawFrame();
        const float scale = surfaceWidth() / screenSize().x;
        const int x = static_cast<int>(point.x * scale);
        const int y = static_cast<int>(point.y * scale);
        return Testing::readPixels(x, surfaceHeight() - 1 - y, 1, 1).at(0, 0);
    };
    Screen_MainMenu* screen = pushMenu(true);
    ASSERT_NE(screen, nullptr);
    // The emblem's star stands in the middle of the screen, yellow.
    const Testing::Rgba emblem = colourAt(Vector2(0.5f, 0.46f) * screenSize());
    EXPECT_GT(emblem.r, 200);
    EXPECT_GT(emblem.g, 180);
    EXPECT_LT(emblem.b, 150);

    for (int i = 0; i < 200 && !screen->isLoadingDone(); ++i)
    {
        frame();
    }
    ASSERT_TRUE(screen->isLoadingDone());
    run(1.0f);
    Widget* play = menuWidget(Screen_MainMenu::W_PLAY);
    ASSERT_NE(play, nullptr);
    // Just below the middle of the button, clear of its white triangle.
    const Testing::Rgba button = colourAt(play->getWorldPosition() + Vector2(0.0f, 0.3f * play->getSize().y));
    EXPECT_GT(button.g, button.r + 40);
    EXPECT_GT(button.g, button.b + 40);
}

} // namespace
