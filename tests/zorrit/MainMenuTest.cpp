// The sibling main menu on the shipped layout: its boot chain frame by frame,
// the audio rows, the voice check, the messages it sends once, Play by the
// weekday, where the hero's Play animation leads, and a frame drawn for real.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_MainMenu.h"
#include "World/ZC.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Sound/SoundManager.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/TempDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_MainMenu;
namespace ZC = Zorrit::ZC;

namespace ZorritMainMenuTest
{
namespace
{

// Drives the main menu through its boot, its settings, its start-up messages and its taps, then
// looks at the result from outside. Each test opens the screen through openMenu, advances it with
// frame or run, and reads the menu's getters, its widgets, the messages recorded in mMessages and
// the static settings. GameSettings, TextManager, the sound manager and the menu's clock are
// shared by the whole process. The table tests therefore call restart and set the values they
// depend on before each case, and tests that change the language or the clock set them again at
// the end.
class MainMenu : public ZorritTest::ZorritMenus
{
protected:
    Screen_MainMenu* openMenu(bool firstLoad)
    {
        PropertyList properties;
        // A later entry leaves the key out altogether rather than setting it to 0.
        if (firstLoad)
        {
            properties.setValueForKey("FirstLoad", Property(1));
        }
        return open<Screen_MainMenu>(Zorrit::SID_MainMenu, properties);
    }
};

TEST_F(MainMenu, BootsOneStepPerFrameBehindItsBarThenHandsOverToTheFirstPack)
{
    Screen_MainMenu* menu = openMenu(true);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isFirstLoad());
    EXPECT_EQ(menu->getBoot().stepCount(), 7);
    EXPECT_EQ(menu->getBoot().total(), 13);
    // Opening the menu already does the first unit of work, so the frame counter below starts at 1
    // and not at 0.
    EXPECT_EQ(menu->getBoot().progress(), 1);

    // Entry 0 is taken after opening, which counts as frame 1, so index n holds the step after
    // frame n + 1: index 13 is frame 14.
    std::vector<int> stepAfterFrame{menu->getBoot().stepIndex()};
    int heroFrame = -1;
    int heroStepWhenPlaced = -1;
    float barAtFrame5 = -1.0f;
    auto* bar = dynamic_cast<Widget_ProgressBar*>(widgetOf(Screen_MainMenu::W_PROGRESS));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->mVisible);
    // The bar's alpha after each frame, while the menu is loading.
    std::vector<int> barAlpha;
    int frames = 1;
    // The limit of 60 turns a boot that gets stuck into a failed frame count instead of an endless
    // loop. The expected boot takes 28 frames.
    for (; frames < 60 && !menu->isLoaded(); ++frames)
    {
        frame();
        // The frame that finishes loading is left out, because the bar is hidden by then. With 28
        // frames, 27 of them run in this loop, 26 samples are kept, which is the frames - 2
        // checked below.
        if (!menu->isLoaded())
        {
            EXPECT_TRUE(bar->mVisible) << "frame " << frames + 1;
            barAlpha.push_back(bar->mColor.a);
            // The fade scales all four channels together, so red, green and blue must equal the
            // alpha at every sample.
            EXPECT_EQ(bar->mColor, Color(bar->mColor.a, bar->mColor.a, bar->mColor.a, bar->mColor.a));
        }
        stepAfterFrame.push_back(menu->getBoot().stepIndex());
        // Records the first frame with a hero, together with the step reached in that same frame.
        // The counter has not been raised yet, hence the + 1.
        if (heroFrame < 0 && menu->getHero() != nullptr)
        {
            heroFrame = frames + 1;
            heroStepWhenPlaced = menu->getBoot().stepIndex();
        }
        if (frames + 1 == 5)
        {
            barAtFrame5 = bar->mValue;
        }
    }
    // Atlases: 13 entries + 1 frame; hero, overlay, fonts, fluids, sounds: one
    // frame each; the outro: nine frames from 255.
    ASSERT_EQ(frames, 14 + 5 + 9);
    EXPECT_EQ(stepAfterFrame[12], 0);
    EXPECT_EQ(stepAfterFrame[13], 1) << "the 14th frame ends the atlas step";
    // Frame 15 ends the hero step. The four steps after it end in frames 16 to 19, so index 18
    // shows step 6, the outro, which then runs from frame 20 to frame 28.
    EXPECT_EQ(stepAfterFrame[14], 2);
    EXPECT_EQ(stepAfterFrame[18], 6);
    EXPECT_EQ(stepAfterFrame[26], 6) << "the outro's eighth frame";
    EXPECT_EQ(heroFrame, 15) << "placed in the frame the hero step ends";
    EXPECT_EQ(heroStepWhenPlaced, 2);
    // After five frames five of the 13 units are done, so the bar follows the progress directly,
    // without smoothing.
    EXPECT_NEAR(barAtFrame5, 5.0f / 13.0f, 1e-5f);
    EXPECT_EQ(Screen_MainMenu::mLoadingAlpha, 0);
    // Opaque until the outro, then fading with it; gone once loaded.
    ASSERT_EQ(barAlpha.size(), size_t(frames - 2));
    // The alpha drops by 32 a frame: 255 - 32 = 223, and so on down to 31 in the seventh frame,
    // then 0 in the eighth because it stops there instead of going negative. The ninth outro frame
    // finishes loading and has no sample.
    const std::vector<int> outro(barAlpha.end() - 8, barAlpha.end());
    EXPECT_EQ(outro, (std::vector<int>{223, 191, 159, 127, 95, 63, 31, 0}));
    EXPECT_EQ(barAlpha[0], 255);
    // The sample just before the fade, taken in frame 19, is still fully opaque.
    EXPECT_EQ(barAlpha[barAlpha.size() - 9], 255);
    EXPECT_FALSE(bar->mVisible) << "the bar stays on the loaded menu";
    EXPECT_EQ(Screen_MainMenu::mCurrentAtlas, 14);
    EXPECT_FLOAT_EQ(menu->getBoot().fraction(), 1.0f);

    // Counted over the whole boot, so a step that sent its message again in a later frame would
    // fail here.
    EXPECT_EQ(count(Zorrit::MID_SoundsLoaded), 1);
    EXPECT_EQ(count(Zorrit::MID_SoundConfig), 1);
    ASSERT_EQ(count(Zorrit::MID_GameLoaded), 1);
    EXPECT_EQ(mMessages->withId(Zorrit::MID_SoundConfig)[0].properties["SoundConfigPath"].asString(),
              "/Zorrit/Audio/sounds.xml");
    EXPECT_EQ(GameSettings::currentLevelPackName, "LP_QJX_AMORINE");
    EXPECT_EQ(GameSettings::currentStoryline, 1000);
}

TEST_F(MainMenu, TheBackKeyWaitsForTheBootAndAsksBeforeQuitting)
{
    Screen_MainMenu* menu = openMenu(true);
    ASSERT_NE(menu, nullptr);
    backKey();
    EXPECT_EQ(top(), menu) << "no question while booting";
    // The second half needs a menu that is not booting, so the screens start afresh and the
    // messages of the first half are dropped.
    restart();
    mMessages->sent.clear();

    menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    frame();
    backKey();
    // The press queues the question, and it takes a frame before it is the top screen.
    frame();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, Zorrit::SID_Dialogue);
}

TEST_F(MainMenu, ALaterEntryHasNoLoadingBar)
{
    openMenu(false);
    frame();
    const Widget* bar = widgetOf(Screen_MainMenu::W_PROGRESS);
    // The widget still exists on a later entry and is merely hidden, so a missing widget would be
    // a different failure.
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->mVisible);
}

TEST_F(MainMenu, LoginAndContentCheckAreSentOnceWhenLoaded)
{
    openMenu(false);
    // Several frames pass, so a message sent once per frame would show up more than once.
    run(0.1f);
    const std::vector<int> ids = sentIds();
    std::vector<int> startup;
    // Keeps the two start-up messages in the order they were sent and skips the rest. The
    // comparison then checks their order and their number at once.
    for (int id : ids)
    {
        if (id == Zorrit::MID_AuthenticatePlayer || id == Zorrit::MID_CheckAssetsDue)
        {
            startup.push_back(id);
        }
    }
    EXPECT_EQ(startup, (std::vector<int>{Zorrit::MID_AuthenticatePlayer, Zorrit::MID_CheckAssetsDue}));
}

TEST_F(MainMenu, AudioComesFromTheSharedSettingsRows)
{
    // A missing row and a row of 0 differ. In the last case MusicOn is missing, so the flag reads
    // on while the volume keeps its preset 0.3; VoiceOn is 0, so the voice volume drops to 0.
    const struct
    {
        const char* rows;
        float sound, music, voice;
        bool soundOn, musicOn, voiceOn, subtitlesOn;
    } cases[] = {
        // No rows: music and subtitles read on, the volumes stay as they were.
        {"", 0.7f, 0.3f, 0.6f, false, true, false, true},
        {"('AudioOn',1),('MusicOn',1),('VoiceOn',1),('SubtitlesOn',1)", ZC::SFX_VOL, ZC::MUSIC_VOL, ZC::VOICE_VOL, true,
         true, true, true},
        {"('AudioOn',0),('MusicOn',0),('VoiceOn',0),('SubtitlesOn',0)", 0.0f, 0.0f, 0.0f, false, false, false, false},
        {"('AudioOn',1),('VoiceOn',0)", ZC::SFX_VOL, 0.3f, 0.0f, true, true, false, true},
    };
    SoundManager* sound = SoundManager::getInstancePtr();
    // The sound manager keeps the voice volume within its own range.
    sound->setVoiceVolume(ZC::VOICE_VOL);
    const float voiceOn = sound->getVoiceVolume();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rows);
        restart();
        ASSERT_TRUE(mShared.exec("DELETE FROM Settings"));
        // Without rows the INSERT would end after VALUES, and the statement would fail.
        if (*c.rows != '\0')
        {
            ASSERT_TRUE(mShared.exec(std::string("INSERT INTO Settings (Name, Value) VALUES ") + c.rows));
        }
        // These presets reveal what opening the menu touches: a volume still at its preset was
        // left alone, and a flag that is now true was set by the menu.
        sound->setSoundVolume(0.7f);
        sound->setVoiceVolume(0.6f);
        sound->setMusicVolume(0.3f);
        GameSettings::soundOn = false;
        GameSettings::musicOn = false;
        GameSettings::voiceOn = false;
        GameSettings::subtitlesOn = false;
        openMenu(false);
        EXPECT_FLOAT_EQ(sound->getSoundVolume(), c.sound);
        EXPECT_FLOAT_EQ(sound->getMusicVolume(), c.music);
        // A case that expects the voice to be on is compared with the volume read back above,
        // since the manager may have limited it. The other expected values are compared as they
        // are.
        EXPECT_FLOAT_EQ(sound->getVoiceVolume(), c.voice == ZC::VOICE_VOL ? voiceOn : c.voice);
        EXPECT_EQ(GameSettings::soundOn, c.soundOn);
        EXPECT_EQ(GameSettings::musicOn, c.musicOn);
        EXPECT_EQ(GameSettings::voiceOn, c.voiceOn);
        EXPECT_EQ(GameSettings::subtitlesOn, c.subtitlesOn);
    }
}

TEST_F(MainMenu, TheVoiceCheckFollowsMemoryAndLanguage)
{
    // With 256, English sends the menu message, German asks for the connection and Japanese does
    // neither. With 128 no language sends either message.
    const struct
    {
        int memory;
        Language language;
        bool english, connection;
    } cases[] = {
        {256, ENGLISH_NTSC, true, false},  {256, GERMAN, false, true},  {256, JAPANESE, false, false},
        {128, ENGLISH_NTSC, false, false}, {128, GERMAN, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.memory) + " " + std::to_string(c.language));
        restart();
        mMessages->sent.clear();
        PlatformManager::getInstancePtr()->setMemoryTier(c.memory);
        TextManager::mCurrentLanguage = c.language;
        // Set again for each case, because a check that runs clears it.
        GameSettings::checkForOrvexVO = true;
        openMenu(false);
        EXPECT_EQ(count(Zorrit::MID_MenuEntered), c.english ? 1 : 0);
        EXPECT_EQ(count(Zorrit::MID_QueryReachability), c.connection ? 1 : 0);
        // The flag is cleared above 128 even for Japanese, which sends nothing. At 128 it stays
        // set, so the check is still outstanding.
        EXPECT_EQ(GameSettings::checkForOrvexVO, c.memory <= 128);
    }
    // The language is static and would carry over into the tests that follow.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(MainMenu, AStoredLanguageIsRestoredOnAFirstLoadOnlyWhenItDiffers)
{
    // The texts carry English and German; a stored language they do not
    // carry (Dutch) reads as English.
    const struct
    {
        const char* stored;
        int value;
        Language from;
        Language to;
    } cases[] = {{"english", 1, ENGLISH_NTSC, ENGLISH_NTSC},
                 {"german", 1, ENGLISH_NTSC, GERMAN},
                 {"german", -1, ENGLISH_NTSC, ENGLISH_NTSC},
                 {"dutch", 1, ENGLISH_NTSC, ENGLISH_NTSC},
                 {"dutch", 1, GERMAN, ENGLISH_NTSC}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " from " + TextManager::languageToString(c.from));
        restart();
        mMessages->sent.clear();
        TextManager::mTableLanguages = {ENGLISH_NTSC, GERMAN};
        TextManager::mCurrentLanguage = c.from;
        // Leaves the case's own row as the single stored preference.
        ASSERT_TRUE(mDb.exec("DELETE FROM PlayerData WHERE EventName='PreferredLanguage'"));
        ASSERT_TRUE(mDb.exec("INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES "
                             "('PreferredLanguage', " +
                             std::to_string(c.value) + ", '" + c.stored + "')"));
        openMenu(true);
        // No frame has run since opening, so the language is restored while the menu is being
        // entered.
        EXPECT_EQ(count(Zorrit::MID_ReloadLocalisation), c.from != c.to ? 1 : 0);
        EXPECT_EQ(TextManager::mCurrentLanguage, c.to);
    }
    TextManager::mTableLanguages.clear();
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(MainMenu, PlayPicksTheHeroAnimationByTheLocalWeekdayAndLocksTheMenu)
{
    // Noon UTC keeps the local date the same in every time zone within 11
    // hours: 2026-12-14 is a Monday, 2026-12-15 a Tuesday.
    const std::time_t monday = 1797249600;
    // One day later in seconds, which keeps it at noon UTC.
    const std::time_t tuesday = monday + 86400;
    EXPECT_EQ(Screen_MainMenu::weekdayName(monday), "Mon");
    EXPECT_STREQ(Screen_MainMenu::playAnimationFor(monday), "t");
    EXPECT_STREQ(Screen_MainMenu::playAnimationFor(tuesday), "s");

    // Static, so that the lambda can read it without a capture.
    static std::time_t fixed = tuesday;
    Screen_MainMenu::sClock = [] { return fixed; };
    Screen_MainMenu* menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    frame();
    ASSERT_NE(menu->getHero(), nullptr);
    tap(widgetOf(Screen_MainMenu::W_PLAY));
    EXPECT_TRUE(menu->isInputLocked());
    // The tap starts the slide, whose timer counts down to the 0 checked below.
    EXPECT_GT(menu->getSlideOutTimer(), 0.0f);
    // The buttons ease out and every later press is ignored.
    run(0.6f);
    EXPECT_FLOAT_EQ(menu->getSlideOutTimer(), 0.0f);
    // A negative x means the button has moved out to the left.
    EXPECT_LT(widgetOf(Screen_MainMenu::W_PLAY)->getLocalPosition().x, 0.0f);
    tap(widgetOf(Screen_MainMenu::W_SETTINGS));
    // Had the settings press been accepted, another screen would be on top.
    EXPECT_EQ(top(), menu);
    // The clock is static too, so the real time is put back for later tests.
    Screen_MainMenu::sClock = [] { return std::time(nullptr); };
}

TEST_F(MainMenu, GnomeSpotsNeverRepeatAndTheFaucetJiggleRestarts)
{
    for (int draw = 0; draw < 4; ++draw)
    {
        const Vector2 from0 = Screen_MainMenu::nextGnomeSpot(Screen_MainMenu::gnomeSpot(0), draw);
        const Vector2 from1 = Screen_MainMenu::nextGnomeSpot(Screen_MainMenu::gnomeSpot(1), draw);
        EXPECT_FALSE(from0 == Screen_MainMenu::gnomeSpot(0));
        EXPECT_FALSE(from1 == Screen_MainMenu::gnomeSpot(1));
        // From spot 1 an even draw leads to spot 0 and an odd one to spot 2, so draws 0 to 3 give
        // 0, 2, 0, 2.
        EXPECT_TRUE(from1 == Screen_MainMenu::gnomeSpot(draw % 2 == 1 ? 2 : 0));
    }
    Screen_MainMenu* menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    frame();
    tap(widgetOf(Screen_MainMenu::W_FAUCET));
    run(0.2f);
    // The jiggle value is the time left, so it falls while the faucet shakes and jumps up when a
    // tap restarts it.
    const float after = menu->getJiggle(Screen_MainMenu::W_FAUCET);
    EXPECT_LT(after, ZC::JIGGLE_DURATION);
    tap(widgetOf(Screen_MainMenu::W_FAUCET));
    EXPECT_GT(menu->getJiggle(Screen_MainMenu::W_FAUCET), after) << "a second tap starts the jiggle again";
}

TEST_F(MainMenu, WithoutItsAnchorTheHeroIsParkedOffScreen)
{
    Screen_MainMenu* menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    frame();
    ASSERT_NE(menu->getHero(), nullptr);
    // Takes away the widget the hero is placed by while the hero itself lives on. The next frame
    // has to cope with the missing anchor.
    top()->mWidgetManager->removeAndDestroyWidget(widgetOf(Screen_MainMenu::W_HERO));
    frame();
    // A hero without a skeleton has nothing to show and passes as well. The test also keeps the
    // position from being read through a null pointer.
    EXPECT_TRUE(menu->getHero()->getSkeleton() == nullptr ||
                menu->getHero()->getSkeleton()->getWorldPosition() == Vector2(-8000.0f, -8000.0f));
}

TEST_F(MainMenu, TheMenuIsDrawn)
{
    openMenu(false);
    run(0.2f);
    // On the black background red equals blue, so a button that was not drawn fails the colour
    // check.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenManager::draw(15);
    const Testing::PixelImage image = readSurface();
    // The Play button's middle is orange.
    const Vector2 play = widgetOf(Screen_MainMenu::W_PLAY)->getWorldPosition();
    const Testing::Rgba button = image.atFromTop(static_cast<int>(play.x), static_cast<int>(play.y));
    EXPECT_GT(button.r, button.b) << "orange: more red than blue";
}

} // namespace
} // namespace ZorritMainMenuTest
