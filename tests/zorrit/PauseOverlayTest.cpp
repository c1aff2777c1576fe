// The sibling pause overlay over a stand-in play screen: its title, the
// decoration names, its buttons (a double "next" goes on once) and the audio
// switches it shares with the settings page.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritMenuFixture.h"

#include "Screens/PlayScreenActions.h"
#include "Screens/Screen_MenuOverlay.h"
#include "Screens/Screen_Settings.h"

#include "GameKit/PauseDecorations.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_MenuOverlay;

namespace ZorritPauseOverlayTest
{
namespace
{

// Stands in for the play screen: counts what the overlay asks of it.
class PlayScreen : public Zorrit::OndrelScreen, public Zorrit::PlayScreenActions
{
public:
    PlayScreen() : OndrelScreen(Zorrit::SID_Game) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void handleEvent(int, const Widget::WidgetActionRet&, Widget*) override {}
    // Both flags have to arrive as true: the overlay's "next" counts as a play and comes from the
    // menu.
    void nextLevel(bool countPlay, bool fromMenu) override
    {
        ++nextLevels;
        EXPECT_TRUE(countPlay);
        EXPECT_TRUE(fromMenu);
    }
    void _stopTalkAnimation(bool) override { ++talkStops; }

    int nextLevels = 0;
    int talkStops = 0;
};

class PauseOverlay : public ZorritTest::ZorritMenus
{
protected:
    PlayScreen* overPlayScreen(const PropertyList& properties = PropertyList())
    {
        auto* game = new PlayScreen();
        // Goes straight onto the stack, before the overlay opens, so that the overlay finds a play
        // screen beneath it.
        ScreenManager::mScreenStack.push_back(game);
        open<Screen_MenuOverlay>(Zorrit::SID_MenuOverlay, properties);
        return game;
    }
};

TEST_F(PauseOverlay, TheTitleIsTheShorthandAndTheLevelsName)
{
    // The index counts from 0, so 1 picks the second path in the list, z1_two_doors.
    GameSettings::currentLevelPackIndex = 1;
    GameSettings::currentLevelIndex = 1;
    GameSettings::currentLevelIsBonus = false;
    GameSettings::mLevelList = {"/Zorrit/Levels/z1_first_drops.png", "/Zorrit/Levels/z1_two_doors.png"};
    addTexts("LEVEL_TITLE\tTwo Doors\n");
    const std::string shorthand = GameSettings::levelShorthand(1, 1, GameSettings::currentStoryline, false, false);
    ASSERT_FALSE(shorthand.empty());
    // A name with a text shows that text. "NULL" falls back to the level's file name without
    // folder and extension. French puts a space before the colon.
    const struct
    {
        const char* name;
        Language language;
        std::string separatorAndName;
    } cases[] = {
        {"LEVEL_TITLE", ENGLISH_NTSC, ": Two Doors"},
        {"NULL", ENGLISH_NTSC, ": z1_two_doors"},
        {"NULL", FRENCH_PAL, " : z1_two_doors"},
    };
    for (const auto& c : cases)
    {
        GameSettings::currentLevelName = c.name;
        TextManager::mCurrentLanguage = c.language;
        // Worked out again after the language is set, so that any effect of the language on the
        // shorthand is in the expected title too.
        const std::string prefix = GameSettings::levelShorthand(1, 1, GameSettings::currentStoryline, false, false);
        EXPECT_EQ(Screen_MenuOverlay::levelTitle(false), prefix + c.separatorAndName) << c.name << " " << c.language;
    }
    // The loop leaves French set; without this the label would get the French separator and fail
    // the check below.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    GameSettings::currentLevelName = "NULL";
    overPlayScreen();
    ASSERT_NE(labelOf(Screen_MenuOverlay::W_TITLE), nullptr);
    EXPECT_EQ(labelOf(Screen_MenuOverlay::W_TITLE)->getText(), shorthand + ": z1_two_doors");
}

TEST_F(PauseOverlay, DecorationPicturesNameTheirSprites)
{
    // The name is the file name up to its first dot ("sea.star.png" gives "Sea") with a capital
    // first letter. "bubble" is the exception and stays in lower case. A path without a folder
    // works too.
    const struct
    {
        const char* texture;
        const char* sprite;
    } cases[] = {
        {"/Zorrit/Textures/starfish.png", "Starfish"},
        {"/Zorrit/Textures/bubble.png", "bubble"},
        {"/Textures/sea.star.png", "Sea"},
        {"shell.png", "Shell"},
        {"/a/Snail.png", "Snail"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameKit::decorationName(c.texture), c.sprite) << c.texture;
    }
}

TEST_F(PauseOverlay, NextLevelGoesOnOnceAndResumeLeavesOnce)
{
    PlayScreen* game = overPlayScreen();
    // Drops what opening the overlay sent, so the counts below belong to the taps alone.
    mMessages->sent.clear();
    tap(widgetOf(Screen_MenuOverlay::W_NEXT_LEVEL));
    tap(widgetOf(Screen_MenuOverlay::W_NEXT_LEVEL));
    EXPECT_EQ(game->nextLevels, 1);
    EXPECT_EQ(count(Zorrit::MID_HideAds), 1);

    // The restart makes the old pointer useless, so `game` is taken anew on the next line.
    restart();
    game = overPlayScreen();
    mMessages->sent.clear();
    // Two presses come before the next frame. The second must not take the level off as well,
    // which the check on the top screen would reveal.
    backKey();
    backKey();
    frame();
    EXPECT_EQ(top(), game) << "the level is back on top";
    EXPECT_EQ(count(Zorrit::MID_HideAds), 1);
}

TEST_F(PauseOverlay, TheVoiceSwitchStopsTheHerosTalkAndMusicIsSetWithoutATrack)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->stopMusic();
    // The starting values are the opposite of what the taps should bring, so each change is
    // visible. The sound manager is shared, so a test cannot rely on what an earlier one left.
    sound->setVoiceVolume(1.0f);
    sound->setMusicVolume(0.0f);
    GameSettings::musicOn = false;
    PlayScreen* game = overPlayScreen();
    // The overlay's switches carry the settings page's widget ids.
    tap(widgetOf(Zorrit::Screen_Settings::W_VOICE));
    EXPECT_EQ(game->talkStops, 1);
    EXPECT_FLOAT_EQ(sound->getVoiceVolume(), 0.0f);
    tap(widgetOf(Zorrit::Screen_Settings::W_MUSIC));
    EXPECT_TRUE(GameSettings::musicOn);
    // Both choices are also saved, as the texts "1" and "0", not only applied to the sound.
    EXPECT_EQ(setting("MusicOn"), "1");
    EXPECT_EQ(setting("VoiceOn"), "0");
    // With music on the overlay switches to the menu music at full volume.
    frame();
    EXPECT_FLOAT_EQ(sound->getMusicVolume(), 1.0f);
}

} // namespace
} // namespace ZorritPauseOverlayTest
