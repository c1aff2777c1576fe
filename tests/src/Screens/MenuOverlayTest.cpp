// The pause overlay: its buttons by level kind (which show, where they stand,
// where they lead), the switches stored in Settings, resume, what it asks of
// the play screen, the language change and the decorations.

#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_MenuOverlay.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// One row of level state for play() to copy into GameSettings. The name only labels a trace. A
// challenge of -1 means the level has none, since the tests treat 0 and above as a challenge;
// packIndex is -1 in the rows for a level without a numbered pack.
struct LevelKind
{
    const char* name;
    const char* pack;
    const char* level;
    int packIndex;
    int levelIndex;
    bool bonus;
    bool secret;
    bool mystery;
    int challenge;
};

class MenuOverlayTest : public MenuTest
{
protected:
    // The base runs first because it clears the text dictionary; texts loaded before it would be
    // lost.
    void SetUp() override
    {
        MenuTest::SetUp();
        loadTexts(
            "CHALLENGES\tChallenges\nCOLLECTION\tCollection\nLEVELS\tLevels\nVEXLEY_CHALLENGE\tChallenge\n"
            "MYSTERY_PREVIEW_POPUP_HEADING\tMystery\nCHALLENGE_VEX_SNACK_DESC\tNo mud\n"
            "CHALLENGE_MYSTERY_VOLCANO_DESC\tHot\nMAIN_MENU\tTitle\nLN_FIRST_DIG\tFirst dig\nLN_TWO_WAYS\tTwo ways\n");
    }

    // Writes each current-level field, so a case in a loop inherits nothing from the one before
    // it. Call it before pause(), whose overlay is built from these values. Only the storyline is
    // derived: ST_MYSTERY for a mystery level, ST_TOBBEL for the rest.
    static void play(const LevelKind& kind)
    {
        GameSettings::currentLevelPackName = kind.pack;
        GameSettings::currentLevelName = kind.level;
        GameSettings::currentLevelPackIndex = kind.packIndex;
        GameSettings::currentLevelIndex = kind.levelIndex;
        GameSettings::currentLevelIsBonus = kind.bonus;
        GameSettings::currentLevelIsSecret = kind.secret;
        GameSettings::currentLevelIsMyst = kind.mystery;
        GameSettings::currentLevelChallengeID = kind.challenge;
        GameSettings::currentStoryline = kind.mystery ? OndrelConstants::ST_MYSTERY : OndrelConstants::ST_TOBBEL;
    }

    // The play screen's stand-in with the overlay over it.
    Screen_MenuOverlay* pause(const PropertyList& properties = PropertyList())
    {
        // Emptying the stack lets a test pause several times, each time with a newly built
        // overlay. A push is only queued until a frame applies it, so each of the two gets its own
        // frame and the play screen is in place before the overlay arrives.
        clearScreens();
        push(ST_WaterTest);
        frame();
        push(ST_MenuOverlay, properties);
        frame();
        return topAs<Screen_MenuOverlay>();
    }

    // The buttons' places as the layout has them.
    std::vector<Vector2> layoutPlaces()
    {
        // An ordinary level shows the four buttons unmoved, so their positions here are the
        // reference that the other kinds are measured against. The call leaves this level set and
        // an overlay on the stack.
        play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
        pause();
        std::vector<Vector2> places;
        for (int id = 0; id < 4; ++id)
        {
            places.push_back(widgetOf(id)->getLocalPosition());
        }
        return places;
    }

    // Gives an empty string both for a missing widget and for one that is not a push button, as
    // the cast yields null in either case.
    std::string caption(int id) const
    {
        const auto* button = dynamic_cast<const Widget_PushButton*>(widgetOf(id));
        return button != nullptr ? button->mText : "";
    }
};

TEST_F(MenuOverlayTest, ButtonsPlacesAndTargetsFollowTheLevelKind)
{
    const std::vector<Vector2> p = layoutPlaces();
    ASSERT_EQ(p.size(), 4u);
    // The point halfway between two layout places: buttons at x 100 and 200 give 150. Three
    // visible buttons are expected on such midpoints, which keeps the row centred.
    auto mid = [&](int a, int b) { return (p[a] + p[b]) * 0.5f; };
    // A marker that is copied into the table and never computed, so the exact comparison below is
    // reliable.
    const Vector2 hidden(-1.0f, -1.0f);

    // One level kind with what the overlay should make of it. Places are indexed by button id, 0
    // to 3, and are built from the layout's own positions, so changing the layout file does not
    // invalidate the table.
    struct Case
    {
        LevelKind kind;
        Vector2 places[4]; // `hidden` for a button that does not show
        const char* listCaption;
        const char* titleCaption;
        unsigned int listTarget; // 0: the button does not show
        // Where the skip leads when no level follows. It is separate from listTarget because the
        // secret and mystery rows hide the list button yet still have a screen to fall back to.
        unsigned int failedNextTarget;
    } cases[] = {
        {{"no pack", "", "LN_FIRST_DIG", -1, 0, false, false, false, -1},
         {mid(0, 1), mid(1, 2), mid(2, 3), hidden},
         "Levels",
         "Title",
         ST_LevelSelect,
         ST_LevelSelect},
        {{"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1},
         {p[0], p[1], p[2], p[3]},
         "Levels",
         "Title",
         ST_LevelSelect,
         ST_LevelSelect},
        {{"secret", "LP_SECRET", "LN_SECRET_ONE", -1, -1, false, true, false, -1},
         {mid(1, 2), hidden, mid(2, 3), hidden},
         "Levels",
         "Title",
         0,
         ST_LevelSelect},
        {{"bonus, challenges", "LP_BONUS_VEXLEY", "LN_BONUS_ONE", -1, 0, true, false, false, -1},
         {mid(0, 1), mid(1, 2), mid(2, 3), hidden},
         "Challenges",
         "Title",
         ST_Challenges,
         ST_Challenges},
        {{"bonus, collection", "LP_BONUS", "LN_BONUS_ONE", -1, 0, true, false, false, -1},
         {mid(0, 1), mid(1, 2), mid(2, 3), hidden},
         "Collection",
         "Title",
         ST_Collectibles,
         ST_Collectibles},
        {{"bonus, levels", "LP_ONE", "LN_ONE_BONUS", 0, 3, true, false, false, -1},
         {mid(0, 1), mid(1, 2), mid(2, 3), hidden},
         "Levels",
         "Title",
         ST_LevelSelect,
         ST_LevelSelect},
        {{"challenge", "LP_VEXLEY_ONE", "LN_VEX_SNACK", 0, 0, false, false, false, 1},
         {p[1], p[2], p[3], hidden},
         "Challenges",
         "Levels",
         ST_Challenges,
         ST_LevelSelect},
        {{"mystery challenge", "LP_MYSTERY", "LN_VOLCANO", 0, 1, false, false, true, 1},
         {p[1], hidden, p[2], hidden},
         "Challenges",
         "Levels",
         0,
         ST_LevelSelect},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind.name);
        play(c.kind);
        pause();
        for (int id = 0; id < 4; ++id)
        {
            SCOPED_TRACE(id);
            if (c.places[id] == hidden)
            {
                EXPECT_FALSE(shown(id));
                continue;
            }
            // Fatal on purpose: the next lines dereference the widget.
            ASSERT_TRUE(shown(id));
            EXPECT_NEAR(widgetOf(id)->getLocalPosition().x, c.places[id].x, 0.01f);
            EXPECT_NEAR(widgetOf(id)->getLocalPosition().y, c.places[id].y, 0.01f);
        }
        // Captions are compared even for hidden buttons: the secret row expects "Levels" on button
        // 1, which it does not show.
        EXPECT_EQ(caption(1), c.listCaption);
        EXPECT_EQ(caption(2), c.titleCaption);
        // The challenge text needs a challenge id and a level that is neither bonus nor secret. Of
        // the rows here, the two with challenge 1 qualify.
        const bool challengeShown = c.kind.challenge >= 0 && !c.kind.bonus && !c.kind.secret;
        EXPECT_EQ(shown(5), challengeShown);
        if (challengeShown)
        {
            const std::string text = dynamic_cast<Widget_Label*>(widgetOf(5))->getText();
            // Tells which description was chosen by a word from the texts loaded in SetUp: "Hot"
            // belongs to the volcano challenge, "No mud" to the snack one.
            EXPECT_NE(text.find(c.kind.mystery ? "Hot" : "No mud"), std::string::npos) << text;
        }

        // Rows with target 0 hide button 1, so there is nothing to tap.
        if (c.listTarget != 0)
        {
            tapWidget(1);
            EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push " + std::to_string(c.listTarget)}));
            EXPECT_TRUE(ScreenManager::isTransitioning()) << "behind the standard fade";
        }
        // Without a next level the skip leaves for the list too; on the kinds
        // that hide the button it is reached only through its event.
        play(c.kind);
        GameSettings::currentLevelPackName = c.kind.pack;
        pause();
        // Changed after pause(), so the overlay is laid out for the row's real level and only the
        // skip meets an index with no level after it.
        GameSettings::currentLevelIndex = 99;
        topAs<Screen_MenuOverlay>()->handleEvent(3, Widget::WidgetActionRet(), nullptr);
        EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push " + std::to_string(c.failedNextTarget)}));
    }
}

// The title is built from both zero-based indices plus one: pack 0 and level 1 give "1-2". The
// mystery text is compared with the plain challenge's measured height, so a plain y of 100 would
// require 110, whatever the layout says.
TEST_F(MenuOverlayTest, TheMysteryChallengeMovesDownAndTheTitleCarriesTheShorthand)
{
    play({"challenge", "LP_VEXLEY_ONE", "LN_FIRST_DIG", 0, 1, false, false, false, 1});
    pause();
    const float plainY = widgetOf(5)->getLocalPosition().y;
    EXPECT_EQ(dynamic_cast<Widget_Label*>(widgetOf(4))->getText(), "1-2: First dig");

    play({"mystery", "LP_MYSTERY", "LN_FIRST_DIG", 0, 1, false, false, true, 1});
    pause();
    EXPECT_NEAR(widgetOf(5)->getLocalPosition().y, 1.1f * plainY, 0.01f);
}

// With no level name or pack, the title comes from the level list: the folder and the last
// extension are dropped, so "/Levels/editor/first.try.png" becomes "first.try" and keeps its inner
// dot. Indices 2 and -1 lie just past either end of the two entries and must give an empty title.
TEST_F(MenuOverlayTest, ALevelOutsideAPackIsTitledByItsFileAndAnIndexOutsideTheListByNothing)
{
    GameSettings::currentLevelName = "NULL";
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::mLevelList = {"/Levels/editor/first.try.png", "/Levels/editor/canal.png"};
    struct Case
    {
        int index;
        const char* title;
    } cases[] = {{1, "canal"}, {0, "first.try"}, {2, ""}, {-1, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        GameSettings::currentLevelIndex = c.index;
        pause();
        ASSERT_NE(widgetOf(4), nullptr);
        EXPECT_EQ(dynamic_cast<Widget_Label*>(widgetOf(4))->getText(), c.title);
    }
}

TEST_F(MenuOverlayTest, ResumePopsTheOverlayOnceWithoutATransition)
{
    play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
    pause();
    // Drops what opening the overlay logged, so the counts below belong to the resume alone.
    mLog.clear();
    tapWidget(0);
    EXPECT_EQ(mLog.count(MID_HideAd), 1);
    // The tap has only queued the pop, so the back key reaches an overlay that is already leaving.
    // The frame inside backKey() then commits that pop.
    backKey();
    EXPECT_EQ(mLog.count(MID_HideAd), 1) << "the second resume is ignored";
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_EQ(top()->mName, ST_WaterTest);
    // A second pop would have taken the play screen off as well.
    EXPECT_EQ(stackSize(), 1);
    EXPECT_TRUE(mPlayCalls.preloads.empty()) << "resuming records nothing";
}

// Each exit must call preloadLevel(true) exactly once and queue its screen change after emptying
// the stack. The expected queues spell the screen ids as numbers.
TEST_F(MenuOverlayTest, EveryWayOutOfTheLevelRecordsThePlayFirst)
{
    struct Case
    {
        const char* name;
        int widget;
        std::vector<std::string> queue;
    } cases[] = {
        {"level list", 1, {"popAll", "push 2"}},
        {"title screen", 2, {"popAll", "push 3"}},
        {"language", 30, {"popAll", "push 6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
        pause();
        // The recorder belongs to the fixture and outlives pause(), so without this reset the
        // second case would also see the first one's call.
        mPlayCalls = PlayScreenCalls();
        tapWidget(c.widget);
        EXPECT_EQ(mPlayCalls.preloads, std::vector<bool>{true});
        EXPECT_EQ(queueSummary(), c.queue);
    }
    // MenuTest::TearDown clears the text tables and the fallback language but not this static, so
    // it is put back for the tests that follow.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(MenuOverlayTest, SkippingHandsTheMoveToThePlayScreenAndFadesTheOverlayAway)
{
    play({"ordinary", "LP_ONE", "LN_FIRST_DIG", 0, 0, false, false, false, -1});
    // Unlocks the following level straight in the database copy. The next assertion checks that
    // this is enough for a skip; otherwise the tap would go down the path for a missing next
    // level.
    mDb->exec("UPDATE LevelInfo SET Unlocked=1 WHERE Name='LN_TWO_WAYS'");
    ASSERT_TRUE(GameSettings::nextLevelUnlockable());
    pause();
    tapWidget(3);
    EXPECT_EQ(mPlayCalls.nextLevels, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(mPlayCalls.preloads.empty()) << "the play screen records the level itself";
    EXPECT_EQ(mLog.count(MID_HideAd), 1);
    // The next update commits the pop behind the fade.
    EXPECT_EQ(queueSummary(), std::vector<std::string>{"pop"});
    EXPECT_TRUE(ScreenManager::isTransitioning());
    // The overlay is still on the stack during the fade and can receive a tap, which must not move
    // the player two levels on.
    tapWidget(3);
    EXPECT_EQ(mPlayCalls.nextLevels.size(), 1u) << "a second skip is ignored";
    // Long enough for the fade to end and uncover the play screen.
    run(1.0f);
    EXPECT_EQ(top()->mName, ST_WaterTest);
}

// With "ReloadFonts" set, the overlay no longer resumes by popping itself. It empties the stack
// and pushes the play screen anew, with the level's file found from its name: LN_TWO_WAYS gives
// "/Levels/one_02.png". A name with no file behind it leads to screen 4 instead.
TEST_F(MenuOverlayTest, AfterALanguageChangeResumeStartsTheLevelAgainOrGoesToTheMainMenu)
{
    play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
    PropertyList reload;
    reload.setValueForKey("ReloadFonts", Property(1));
    Screen_MenuOverlay* overlay = pause(reload);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->reloadsFonts());
    tapWidget(0);
    ASSERT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 1"}));
    EXPECT_EQ(ScreenManager::mPrepList.back().properties["Level"].asString(), "/Levels/one_02.png");
    EXPECT_TRUE(mPlayCalls.preloads.empty()) << "the play screen below is not the level's any more";

    // Only the name changes; pack and indices stay valid, so it is the lookup by name that fails.
    GameSettings::currentLevelName = "LN_NO_SUCH_LEVEL";
    pause(reload);
    tapWidget(0);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 4"}));
}

// A missing next level sends the normal overlay to the list, but after a language change it queues
// nothing. The guard against a second exit must then stay open, or the player would be stuck in
// the overlay; the resume tap proves it does.
TEST_F(MenuOverlayTest, ASkipThatStartsNothingAfterALanguageChangeLeavesTheOverlayUsable)
{
    // The last level of its pack: nothing follows it.
    play({"ordinary", "LP_ONE", "LN_LONG_WAY", 0, 9, false, false, false, -1});
    PropertyList reload;
    reload.setValueForKey("ReloadFonts", Property(1));
    pause(reload);
    tapWidget(3);
    EXPECT_TRUE(queueSummary().empty());
    tapWidget(0);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 1"})) << "resume still works";
}

TEST_F(MenuOverlayTest, TheSwitchesAreStoredInSettings)
{
    play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
    pause();
    SoundManager* sound = SoundManager::getInstancePtr();
    ASSERT_EQ(sound->getCurrentMusicGroup(), Screen_MenuOverlay::MUSIC_GROUP) << "the pause music plays";
    // Drains whatever opening the overlay started, so that the later readings hold the switches'
    // own sounds.
    mSounds->heard();

    tapWidget(40);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='MusicOn'"), "0");
    EXPECT_FALSE(GameSettings::musicOn);
    EXPECT_FALSE(sound->isMusicPlaying());
    // An update could restart the music of a screen that keeps it alive, so the silence is checked
    // again after one.
    frame();
    EXPECT_FALSE(sound->isMusicPlaying()) << "no keep-alive while the music is off";
    tapWidget(40);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='MusicOn'"), "1");
    EXPECT_TRUE(GameSettings::musicOn);
    EXPECT_EQ(sound->getCurrentMusicGroup(), Screen_MenuOverlay::MUSIC_GROUP);

    tapWidget(41);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AudioOn'"), "0");
    EXPECT_FALSE(GameSettings::soundOn);
    EXPECT_EQ(mSounds->heard(), 0) << "switching off plays nothing";
    tapWidget(41);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AudioOn'"), "1");
    EXPECT_TRUE(GameSettings::soundOn);
    // The sum identifies the sound: the tap is 4 units, while the two of group 11 would read 2 or
    // 1.
    EXPECT_EQ(mSounds->heard(), 4) << "switching on plays the tap of group 10";

    // The buttons show the switches; a themed pack has its own pictures.
    auto picture = [&](int id) {
        return dynamic_cast<Widget_PushButton*>(widgetOf(id))->mNormalTexture->getFileName();
    };
    // Leaves the sound off and the music on, so one look covers both an "off" and an "on" picture.
    tapWidget(41);
    EXPECT_EQ(picture(41), "/Textures/button_sfxoff.png");
    EXPECT_EQ(picture(40), "/Textures/button_music_on.png");
    // The pictures are read again from a new overlay, which also shows that the switches outlive
    // the one that set them.
    GameSettings::currentLevelPackName = "LP_BOLTWICK";
    pause();
    EXPECT_EQ(picture(41), "/Textures/Boltwick_UI_button_sfx_off.png");
    EXPECT_EQ(picture(40), "/Textures/Boltwick_UI_button_music_on.png");
}

TEST_F(MenuOverlayTest, LeavingStopsTheMusic)
{
    play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
    pause();
    SoundManager* sound = SoundManager::getInstancePtr();
    ASSERT_TRUE(sound->isMusicPlaying());
    tapWidget(0);
    // The tap only queues the pop; this frame carries it out, and the music must end with it.
    frame();
    EXPECT_EQ(top()->mName, ST_WaterTest);
    EXPECT_FALSE(sound->isMusicPlaying());
}

TEST_F(MenuOverlayTest, DecorationsReplaceTheirPlaceholders)
{
    play({"ordinary", "LP_ONE", "LN_TWO_WAYS", 0, 1, false, false, false, -1});
    Screen_MenuOverlay* overlay = pause();
    ASSERT_NE(overlay, nullptr);
    // Slot n takes the place of widget 70 + n: the widget is hidden, and a sprite chosen by the
    // widget's picture is drawn in its layer, scaled to its width. A sprite 50 wide over a
    // placeholder 100 wide needs a scale of 2.
    for (int slot = 0; slot < Screen_MenuOverlay::DECORATION_COUNT; ++slot)
    {
        SCOPED_TRACE(slot);
        const Widget* placeholder = widgetOf(70 + slot);
        const Sprite* sprite = overlay->decoration(slot);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(placeholder->mVisible);
        const std::string picture = dynamic_cast<const Widget_Label*>(placeholder)->mBGTexture->getFileName();
        // "starfish.png" stands for the sprite "Starfish".
        const std::string name = picture.find("starfish") != std::string::npos ? "Starfish" : "bubble";
        ASSERT_FALSE(sprite->getCurrentAnimation().isNull());
        EXPECT_EQ(sprite->getCurrentAnimation()->getName(), name + " Idle");
        EXPECT_EQ(sprite->getLayer(), placeholder->getLayer());
        EXPECT_NEAR(sprite->getCurrentSize().x * sprite->getLocalScale().x, placeholder->getSize().x, 0.01f);
    }
}

TEST_F(MenuOverlayTest, APlaceholderWithoutASpriteKeepsItsPicture)
{
    // A layout of just two placeholders: 70 has a picture that no sprite matches, 71 has no
    // picture at all. Neither may produce a decoration, and 70 must stay visible because nothing
    // replaces it.
    Kestovar::Testing::MemoryFileHandler layout(1);
    layout.setFile("/Data/SN_PauseMenu.xml",
                   "<Widgets texturePath=\"/Textures/\">"
                   "<Widget type=\"WT_LABEL\" id=\"70\" size=\"0.1 0.1\" pos=\"0.5 0.5\" texBGName=\"button.png\"/>"
                   "<Widget type=\"WT_LABEL\" id=\"71\" size=\"0.1 0.1\" pos=\"0.5 0.5\"/>"
                   "</Widgets>");
    ScopedQuietLogs quiet;
    Screen_MenuOverlay* overlay = pause();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->decoration(0), nullptr);
    EXPECT_TRUE(shown(70));
    EXPECT_EQ(overlay->decoration(1), nullptr);
    // Updating and drawing must cope with empty decoration slots and with a layout that lacks the
    // usual buttons and labels.
    frame();
    drawFrame();
}

} // namespace
