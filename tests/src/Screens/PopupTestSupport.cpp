/*
 * Sets up a won level and drives the result popup over it frame by frame. SetUp() fills the texts,
 * settings, achievements and random seed; a test may then change the level with playing(), build
 * keys with win() and hand them to open(). The settings are static and shared with the popup, so
 * playing() has to come before open() to count on entry. The run functions then advance frames
 * until a condition holds.
 */
#include "PopupTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Random.h"

namespace Kestovar::Testing
{

using Ondrel::GameSettings;

void PopupTest::SetUp()
{
    MenuTest::SetUp();
    // A fatal failure in the base class only returns from its own SetUp(), so it has to be checked
    // before the steps below build on it.
    if (HasFatalFailure())
    {
        return;
    }
    loadTexts("ZERO_STAR_WIN\tNo stars\nONE_STAR_WIN\tOne star\nTWO_STAR_WIN\tTwo stars\nTHREE_STAR_WIN\tThree "
              "stars\nTRY_AGAIN\tTry again\nCHALLENGES\tChallenges\nCOLLECTION\tCollection\nLEVELS\tLevels\n"
              "CREDITS\tCredits\nMAIN_MENU\tMain menu\nFACEBOOK_PRE_LIKE\t%s players like this\n"
              "FACEBOOK_POST_LIKE\tYou and %s others like this\nWHOOPS\tWhoops\nERROR_NETWORK\tNo network\n"
              "ERROR_OCCURED\tNot logged in\nFB_POST_PROMPT_TITLE\tShare?\nFB_POST_PROMPT_BODY\tPost results?\n"
              "LN_VOLCANO\tVolcano\nACH_AMO_TWO_FB\tFinished a pack\n");
    // Static settings outlive a test, so each one is put back here.
    GameSettings::currentStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    GameSettings::currentLevelIsMyst = false;
    GameSettings::themeSuffix.clear();
    playing("LP_ONE", "LN_VOLCANO", 2);
    GameSettings::currentLevelPackFacebookName = "Pack One";
    AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    AchievementManager::getInstancePtr()->clearCompletedAchievementsToPublishToFacebook();
    // A fixed seed makes the random choices repeat from run to run.
    Random::global().setSeed(7);
    mPlayCalls = PlayScreenCalls();
}

void PopupTest::TearDown()
{
    // The screens go first, while what the base class set up still exists.
    clearScreens();
    MenuTest::TearDown();
}

void PopupTest::playing(const std::string& pack, const std::string& level, int index, bool bonus, bool secret)
{
    GameSettings::currentLevelPackName = pack;
    GameSettings::currentLevelName = level;
    GameSettings::currentLevelPackIndex = pack.empty() ? -1 : 0;
    GameSettings::currentLevelIndex = index;
    GameSettings::currentLevelIsBonus = bonus;
    GameSettings::currentLevelIsSecret = secret;
    GameSettings::currentLevelChallengeID = -1;
}

PropertyList PopupTest::win(int stars, float playTime, float parTime, int drops)
{
    PropertyList keys;
    keys.setValueForKey("Stars", Property(stars));
    keys.setValueForKey("PlayTime", Property(playTime));
    keys.setValueForKey("ParTime", Property(parTime));
    keys.setValueForKey("Drops", Property(drops));
    keys.setValueForKey("NewStars", Property(stars));
    keys.setValueForKey("SoundIndex", Property(0));
    return keys;
}

Ondrel::Screen_Popup* PopupTest::open(const PropertyList& properties)
{
    clearScreens();
    push(Ondrel::ST_WaterTest);
    // The play screen gets a frame of its own before the popup covers it. The popup then runs one
    // too, so callers receive it 1/30 s into its sequence.
    frame(FRAME_30);
    push(Ondrel::ST_Popup, properties);
    frame(FRAME_30);
    return popup();
}

bool PopupTest::runUntil(const std::function<bool()>& condition, float seconds, float dt)
{
    for (float t = 0.0f; t < seconds; t += dt)
    {
        if (condition())
        {
            return true;
        }
        frame(dt);
    }
    // Checked once more because the last frame may have fulfilled the condition.
    return condition();
}

bool PopupTest::runToResults(float dt)
{
    return runUntil([this] { return popup() != nullptr && popup()->mState == Ondrel::Screen_Popup::STATE_SHOWN; },
                    10.0f, dt);
}

void PopupTest::resultMusic(int count)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    for (int i = 0; i < count; ++i)
    {
        sound->addSound(121, "/Audio/tap.wav", false, 1.0f, false, false, false);
    }
}

int PopupTest::achievementPercent(const std::string& id) const
{
    const std::string value = mDb->scalar("SELECT PercentComplete FROM Achievements WHERE ID='" + id + "'");
    // No stored value gives -1, distinct from a stored 0. Fractions are cut off, so 66.7 becomes
    // 66.
    return value.empty() ? -1 : static_cast<int>(std::stof(value));
}

} // namespace Kestovar::Testing
