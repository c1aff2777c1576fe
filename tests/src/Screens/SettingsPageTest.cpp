// The settings page: the memory tier's cycle and its messages, the switches,
// the slide to the profile page and back, the language button, and the ways
// out.

#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Settings.h"
#include "Screens/Screen_SettingsProfile.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

#include <gtest/gtest.h>

#include <map>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Opens the settings page, taps its buttons by widget id and checks the results in the places they
// reach: captions, the Settings table, the platform flags, the message log and the manager's queue
// of screens. The queue is read between the tap that fills it and the next frame, which carries it
// out. Page changes are followed by comparing widget positions before and after the slide. Several
// tests change static or singleton state, such as the language or the memory tier, and put it back
// at the end.
class SettingsPageTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        loadTexts("GFX_1\tLow\nGFX_2\tMedium\nGFX_3\tGood\nGFX_4\tHigh\nGFX_5\tBest\nLANGUAGE_NAME\tEnglish\n");
    }

    // Empty for a missing widget too, since a dynamic_cast of null gives null.
    std::string caption(int id) const
    {
        const auto* button = dynamic_cast<const Widget_PushButton*>(widgetOf(id));
        return button != nullptr ? button->mText : "";
    }

    // Local positions of the widgets of a range.
    std::map<int, Vector2> places(int first, int last) const
    {
        std::map<int, Vector2> out;
        for (int id = first; id <= last; ++id)
        {
            // Ids without a widget are left out, so the map may hold fewer entries than the range.
            if (const Widget* w = widgetOf(id))
            {
                out[id] = w->getLocalPosition();
            }
        }
        return out;
    }
};

TEST_F(SettingsPageTest, TheMemoryTierCyclesWithItsMessages)
{
    struct Step
    {
        int tier;
        bool message;
        // Looked at only when a message is expected; the 0 beside false is a filler.
        float percent;
        const char* caption;
    };
    // Tapping goes round 64, 128, 512 and back to 64. The tiers 256 and 1024 are not stops on that
    // round, but a page that starts on one of them moves to 64. Reaching 128 sends 1.0 and
    // reaching 64 sends 0.75, while 512 sends nothing.
    struct Case
    {
        int start;
        std::vector<Step> taps;
    } cases[] = {
        {64,
         {{128, true, 1.0f, "Medium"},
          {512, false, 0.0f, "High"},
          {64, true, 0.75f, "Low"},
          {128, true, 1.0f, "Medium"}}},
        {256, {{64, true, 0.75f, "Low"}}},
        {1024, {{64, true, 0.75f, "Low"}}},
    };
    PlatformManager* platform = PlatformManager::getInstancePtr();
    // Resolution, device and performance are fixed, so that only the tier changes in the flags
    // worked out below.
    platform->setResolutionClass(PlatformManager::ResolutionHigh);
    platform->setDeviceClass(PlatformManager::DevicePhone);
    platform->setPerformanceTier(PlatformManager::Performance8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        platform->setMemoryTier(c.start);
        clearScreens();
        open(ST_Settings);
        EXPECT_EQ(caption(26), "GRAPHICS*S*") << "the layout's caption until the first tap";
        for (const Step& step : c.taps)
        {
            SCOPED_TRACE(step.tier);
            // Messages are counted for each tap alone.
            mLog.clear();
            tapWidget(26);
            EXPECT_EQ(platform->getMemoryTier(), step.tier);
            // The flags are the four settings joined by OR. The test does not refresh them itself,
            // so the tap must have done so along with the tier.
            const int expected = static_cast<int>(PlatformManager::ResolutionHigh) |
                                 static_cast<int>(PlatformManager::DevicePhone) |
                                 static_cast<int>(PlatformManager::Performance8) | step.tier;
            EXPECT_EQ(platform->getPlatformFlags(), expected);
            ASSERT_EQ(mLog.count(77), step.message ? 1 : 0);
            if (step.message)
            {
                EXPECT_FLOAT_EQ(mLog.last(77)->properties["percent"].asFloat(), step.percent);
            }
            EXPECT_EQ(caption(26), step.caption);
        }
    }
    // The platform manager is shared by the whole program, so the tier and its flags are put back
    // for later tests.
    platform->setMemoryTier(PlatformManager::Memory128);
    platform->updatePlatformFlags();
}

TEST_F(SettingsPageTest, TheSwitchesAreStoredInSettingsAndPlayTheMenuMusic)
{
    open(ST_Settings);
    SoundManager* sound = SoundManager::getInstancePtr();
    EXPECT_EQ(sound->getCurrentMusicGroup(), Screen_Settings::MUSIC_GROUP) << "the menu music starts";
    mSounds->heard();
    tapWidget(20);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='MusicOn'"), "0");
    EXPECT_FALSE(sound->isMusicPlaying());
    tapWidget(20);
    // The second tap must both store the value and start the same music group again.
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='MusicOn'"), "1");
    EXPECT_EQ(sound->getCurrentMusicGroup(), Screen_Settings::MUSIC_GROUP);
    EXPECT_TRUE(sound->isMusicPlaying());
    tapWidget(21);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AudioOn'"), "0");
    // The switch works before the tap's own sound: turning sound off is already silent, and
    // turning it on again is heard as 4.
    EXPECT_EQ(mSounds->heard(), 0);
    tapWidget(21);
    EXPECT_EQ(mDb->scalar("SELECT Value FROM Settings WHERE Name='AudioOn'"), "1");
    EXPECT_EQ(mSounds->heard(), 4);
}

TEST_F(SettingsPageTest, TheDebugSwitchesAreHiddenAndTheLanguageButtonShowsTheGlobe)
{
    open(ST_Settings);
    EXPECT_FALSE(shown(27));
    EXPECT_FALSE(shown(28));
    // The three bytes are U+2708 in UTF-8, followed by a space and the text of LANGUAGE_NAME.
    EXPECT_EQ(caption(22), "\xE2\x9C\x88 English");
    EXPECT_EQ(mLog.count(MID_DevLoginStatusQuery), 1);
    EXPECT_EQ(mLog.count(MID_DownloadAvailableQuery), 1);
    EXPECT_EQ(mLog.last(MID_ShowAd)->properties["ScreenName"].asInt(), static_cast<int>(ST_Settings));
}

TEST_F(SettingsPageTest, TheProfileButtonSlidesThePageOutThenReplacesIt)
{
    open(ST_Settings);
    const std::map<int, Vector2> before = places(20, 28);
    const Vector2 backdrop = widgetOf(0)->getLocalPosition();
    const float w = ScreenCoord::sScreenSize.x;
    tapWidget(23);
    // Stops two and a half steps before the end of the slide; the half keeps rounding from tipping
    // the check over a frame's edge.
    run(OndrelConstants::SETTINGS_INTRO_DURATION - 2.5f * STEP);
    ASSERT_EQ(topAs<Screen_Settings>() != nullptr, true);
    EXPECT_TRUE(queueSummary().empty()) << "still sliding";
    // Goes on one frame at a time and stops as soon as the change is queued, because another frame
    // would replace the page before its final positions are read.
    for (int i = 0; i < 3 && queueSummary().empty(); ++i)
    {
        frame();
    }
    ASSERT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 26"}));
    const PropertyList& handed = ScreenManager::mPrepList.back().properties;
    EXPECT_TRUE(handed.keyExists("TileOffset"));
    // The profile page comes in the forward way; the flag is handed over only on the way back.
    EXPECT_FALSE(handed.keyExists("ReverseIntro"));
    for (const auto& [id, place] : places(20, 28))
    {
        SCOPED_TRACE(id);
        // On a screen 1000 wide, a widget that rested at x 300 ends at -700.
        EXPECT_NEAR(place.x, before.at(id).x - w, 0.5f) << "one screen width to the left";
        EXPECT_NEAR(place.y, before.at(id).y, 0.01f);
    }
    EXPECT_EQ(widgetOf(0)->getLocalPosition(), backdrop) << "the backdrop does not slide";
    frame();
    EXPECT_NE(topAs<Screen_SettingsProfile>(), nullptr);
}

TEST_F(SettingsPageTest, FromTheProfilePageThePageSlidesInFromTheLeft)
{
    open(ST_Settings);
    // The resting places come from a plain opening of the page and serve as the target for the
    // slide below.
    const std::map<int, Vector2> rest = places(20, 28);
    clearScreens();
    PropertyList handed;
    handed.setValueForKey("TileOffset", Property(Vector2(0.25f, 0.5f)));
    handed.setValueForKey("SkipIntro", Property(0));
    handed.setValueForKey("ReverseIntro", Property(1));
    open(ST_Settings, handed);
    const float w = ScreenCoord::sScreenSize.x;
    // Just after opening the widgets must still be over half a screen away, which shows that the
    // slide starts on the left and has barely begun.
    EXPECT_LT(widgetOf(22)->getLocalPosition().x, rest.at(22).x - 0.5f * w) << "starts off to the left";
    run(OndrelConstants::SETTINGS_INTRO_DURATION + 2 * STEP);
    for (const auto& [id, place] : places(20, 28))
    {
        SCOPED_TRACE(id);
        EXPECT_NEAR(place.x, rest.at(id).x, 0.5f);
    }
    // The backdrop goes on from where the profile page left it.
    const Vector2 offset = dynamic_cast<Widget_Label*>(widgetOf(0))->mBGTexRect.position;
    // The page starts from the handed 0.25 and 0.5 and both values grow as the backdrop moves, so
    // a restart from zero would show.
    EXPECT_GT(offset.x, 0.25f);
    EXPECT_GT(offset.y, 0.5f);
}

TEST_F(SettingsPageTest, TheLanguageButtonRebuildsThePageAtOnce)
{
    // The texts carry French next to English, so the button moves on to it.
    const std::string table = "TEXT_ID\tENGLISH\tFRENCH\nLANGUAGE_NAME\tEnglish\tFran\xC3\xA7"
                              "ais\t\n";
    TextManager::parseScriptTable(table.data(), table.size());
    open(ST_Settings);
    tapWidget(22);
    EXPECT_EQ(TextManager::mCurrentLanguage, FRENCH_NTSC);
    EXPECT_EQ(mLog.count(MID_ReloadLocalisation), 1);
    // The page replaces itself: 7 is pushed again so that its widgets are built anew in the new
    // language.
    ASSERT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 7"}));
    const PropertyList& handed = ScreenManager::mPrepList.back().properties;
    EXPECT_EQ(handed["ReloadFonts"].asInt(), 1);
    EXPECT_TRUE(handed.keyExists("TileOffset"));
    // Unlike the home button's way out, this change runs without a transition.
    EXPECT_FALSE(ScreenManager::isTransitioning());
    frame();
    ASSERT_NE(topAs<Screen_Settings>(), nullptr);
    EXPECT_LE(topAs<Screen_Settings>()->getSlideTimer(), 0.0f) << "no slide";
    // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" is one.
    EXPECT_EQ(caption(22), "\xE2\x9C\x88 Fran\xC3\xA7"
                           "ais");
    // The current language is static and would carry French into the next test.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
}

TEST_F(SettingsPageTest, TheWaysOutAndTheCloudRequestOnLeaving)
{
    open(ST_Settings);
    tapWidget(24);
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 16"}));
    EXPECT_TRUE(ScreenManager::isTransitioning());

    clearScreens();
    open(ST_Settings);
    backKey();
    // The second press comes while the first is still queued and must not add another pop and
    // push.
    backKey();
    EXPECT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 3"})) << "once";

    // Leaving asks for the cloud's records only with cloud sync on.
    for (bool sync : {false, true})
    {
        SCOPED_TRACE(sync);
        // Set before the page is opened, so the page has the value for its whole life.
        GameSettings::setCloudSyncSetting(sync);
        clearScreens();
        open(ST_Settings);
        // Drops what opening the page sent; clearing the screens is the leaving that is measured.
        mLog.clear();
        clearScreens();
        EXPECT_EQ(mLog.count(MID_CloudFetch), sync ? 1 : 0);
    }
}

} // namespace
