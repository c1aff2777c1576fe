// The play screen's construction, entry and exit, and the commit of a
// visit's progress to the player database.

#include "Screens/Screen_WaterTest.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/World.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/ValueTweaker.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// A number of the grey texture table; text that does not hold one reads 0.
float greyValue(const char* text)
{
    // The null test has to come before sscanf. Only the leading number counts: "0.3x" gives 0.3,
    // while an empty text converts nothing and fails the test.
    float value = 0.0f;
    if (text == nullptr || std::sscanf(text, "%f", &value) != 1)
    {
        return 0.0f;
    }
    return value;
}

// Tells enter to use the themed duck icons; the regular pack and its bonus pack both count.
bool isBoltwickPack()
{
    return GameSettings::currentLevelPackName == "LP_BOLTWICK" ||
           GameSettings::currentLevelPackName == "LP_BONUS_BOLTWICK";
}

} // namespace

Screen_WaterTest::Screen_WaterTest()
    : OndrelScreen(ST_WaterTest), MessageReceiver(PLATFORM_MESSAGE_CATEGORY),
      mCamera(std::make_unique<Camera>(Vector2(32.0f, 48.0f), Vector2(16.0f, 24.0f))),
      mCameraController(std::make_unique<CameraController>())
{
    // The controller gets a plain pointer to the camera this screen owns, so the camera must live
    // as long as the controller uses it.
    mCameraController->initCamera(mCamera.get());
    requestCurve(&mBounceFadeCurve, "/Curves/one_to_one_bounce_fade.xml", &Screen_WaterTest::_curveLoaded);
    requestCurve(&mBrickBounceCurve, "/Curves/brick_bounce.xml", &Screen_WaterTest::_curveLoaded);
    mWidgetMgr->mMultiTouch = true;
    // Done during construction, so the grey settings are in place before loadPropertyList loads
    // the level.
    _reconcileGreyscaleTextures();
}

Screen_WaterTest::~Screen_WaterTest()
{
    // The mappings are registered under this object's pointer and would otherwise outlive it.
    ValueTweaker::removeMappingsForOwner(this);
    // The world's terrain buffers belong to the graphics context that is
    // current now.
    mWorld.reset();
    mLevelTransition.reset();
    mTiltPrompt.reset();
}

void Screen_WaterTest::_curveLoaded(void* params)
{
    (void)params;
}

// Brings the listed textures in line with the current pack's grey mode. Each table row holds a
// texture path followed by five numbers as text.
void Screen_WaterTest::_reconcileGreyscaleTextures()
{
    auto pack = PlayerDatabase::rows("SELECT GrayType FROM LevelPackInfo WHERE PackName = ?",
                                     {GameSettings::currentLevelPackName});
    // A pack without a row leaves the mode as the previous level set it.
    if (pack.next())
    {
        GameSettings::greyscaleMode = pack.getBoolAtIndex(0);
    }
    TextureManager* textures = TextureManager::getManager();
    for (const auto& row : GREY_TEXTURE_SETTINGS)
    {
        TextureSettings settings = textures->getTextureSettings(row[0]);
        // A reload is asked for only when the mode changes, for instance from off to on. The
        // numbers below are written in either case but do not cause one by themselves.
        if (settings.customGrey != GameSettings::greyscaleMode)
        {
            settings.customGrey = GameSettings::greyscaleMode;
            settings.reloadNeeded = true;
        }
        settings.customGreyRed = greyValue(row[1]);
        settings.customGreyGreen = greyValue(row[2]);
        settings.customGreyBlue = greyValue(row[3]);
        settings.customGreyUnused = greyValue(row[4]);
        settings.customGreyFactor = greyValue(row[5]);
        textures->setTextureSettings(row[0], settings);
    }
}

// Applies the launch options and then loads the level. An option that is missing leaves its member
// unchanged, except for the level and meta file, which fall back to a test level and an empty
// name.
void Screen_WaterTest::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("CameraSize"))
    {
        const float height = properties["CameraSize"].asVector2().y;
        const Vector2 screen = ScreenCoord::sScreenSize;
        // Only the height of the requested size is used; the width follows the screen's shape so
        // the picture is not stretched. A height of 96 on a screen of 640 by 960 gives a width of
        // 64. A screen height of zero would divide by zero, so the view becomes square.
        const Vector2 size(screen.y != 0.0f ? height * screen.x / screen.y : height, height);
        mCamera->setSize(size);
        mCameraSize = size;
    }
    if (properties.keyExists("CameraPos"))
    {
        mCameraPos = properties["CameraPos"].asVector2();
        mCamera->setPosition(mCameraPos);
    }
    // Repeated after the size and position are set, so the controller starts from the new view and
    // not from the one the constructor gave.
    mCameraController->initCamera(mCamera.get());

    mLevelPath = properties.keyExists("Level") ? properties["Level"].asString() : std::string("/Levels/test.png");
    const std::string metaFile = properties.keyExists("MetaFile") ? properties["MetaFile"].asString() : std::string();
    // The key's presence is enough here; its value is not read.
    if (properties.keyExists("CameFromEditor"))
    {
        mCameFromEditor = true;
    }
    if (properties.keyExists("PlatinumRun"))
    {
        mPlatinumRun = properties["PlatinumRun"].asInt() != 0;
    }
    if (properties.keyExists("JustWatching"))
    {
        // The option is the reverse of the member: 1 makes the level not playable, any other
        // number makes it playable.
        mIsPlayable = properties["JustWatching"].asInt() == 1 ? 0 : 1;
    }
    if (properties.keyExists("SkipIntro"))
    {
        mSkipIntro = properties["SkipIntro"].asInt() == 1;
    }
    if (properties.keyExists("PerformanceTest"))
    {
        mPerformanceTest = properties["PerformanceTest"].asInt() == 1;
    }
    if (properties.keyExists("LevelRequirements"))
    {
        mLevelRequirements = properties["LevelRequirements"].asString();
    }
    if (properties.keyExists("ChallengeAvailable"))
    {
        mChallengeAvailable = properties["ChallengeAvailable"].asInt();
    }
    if (properties.keyExists("ChallengeMsytAvailable"))
    {
        mMysteryChallengeAvailable = properties["ChallengeMsytAvailable"].asInt();
    }

    // Resets the commit flags for the new attempt before the level is loaded.
    preloadLevel(false);
    loadLevel(mLevelPath, metaFile);
}

void Screen_WaterTest::enter()
{
    PropertyList pageView;
    pageView.setValueForKey("Event", Property("page_view"));
    pageView.setValueForKey("location", Property("screen_water_test"));
    sendMessage(MID_AnalyticsEvent, pageView);
    mTimeOnScreen = 0.0f;

    auto suffix = PlayerDatabase::rows("SELECT DuckTextureSuffix FROM LevelPackInfo WHERE PackName = ?",
                                       {GameSettings::currentLevelPackName});
    // Without a row for the pack the suffix of the previous one stays in use.
    if (suffix.next())
    {
        GameSettings::duckSuffix = suffix.getStringAtIndex(0);
    }

    // The HUD's goal icons by goal kind: unfilled, filled, failed.
    static const char* const kIcons[GOAL_KIND_COUNT][3] = {
        {"/Textures/rarer_steam_empty_hud.png", "/Textures/rarer_steam_filled.png", "/Textures/hud_skull.png"},
        {"/Textures/rarer_duck_empty_hud.png", "/Textures/rarer_duck_filled.png", "/Textures/hud_skull.png"},
        {"/Textures/NO_TEX.png", "/Textures/NO_TEX.png", "/Textures/NO_TEX.png"},
        {"/Textures/rarer_vexley_empty_hud.png", "/Textures/rarer_vexley_filled.png", "/Textures/hud_skull.png"},
        {"/Textures/NO_TEX.png", "/Textures/NO_TEX.png", "/Textures/NO_TEX.png"},
        {"/Textures/rarer_mega_hud_empty.png", "/Textures/rarer_mega_hud_filled.png", "/Textures/hud_skull.png"},
        {"/Textures/rarer_baby_hud_empty.png", "/Textures/rarer_baby_hud_filled.png", "/Textures/hud_skull.png"},
        {"/Textures/rarer_teleport_hud_empty.png", "/Textures/rarer_teleport_hud_filled.png",
         "/Textures/rarer_hud_skull.png"},
    };
    // The lists are filled by appending and read by goal kind, so they must be empty first. A
    // second entry would otherwise add another set behind the old one.
    mGoalIconEmptyTextures.clear();
    mGoalIconFilledTextures.clear();
    mGoalIconFailedTextures.clear();
    for (int kind = 0; kind < GOAL_KIND_COUNT; ++kind)
    {
        // Kind 1 is the duck goal. In the Boltwick packs its unfilled and filled icons are
        // replaced, while the failed icon still comes from the table.
        const bool themedDuck = kind == 1 && isBoltwickPack();
        mGoalIconEmptyTextures.push_back(
            texture(themedDuck ? "/Textures/Ducks2_boltwick__empty_hud.png" : kIcons[kind][0]));
        mGoalIconFilledTextures.push_back(
            texture(themedDuck ? "/Textures/Ducks2_boltwick__filled_hud.png" : kIcons[kind][1]));
        mGoalIconFailedTextures.push_back(texture(kIcons[kind][2]));
    }

    mEndcapTexture = texture("/Textures/Endcap-01.jpg");
    mLevelEndCapTexture = texture("/Textures/level_end_cap.jpg");
    mEndcapGradientTexture = texture("/Textures/level_endcap_gradient.png");
    mTeleportGlowTexture = texture("/Textures/rarer_teleport_glow.png");
    mTeleportBurstTexture = texture("/Textures/rarer_teleport_burst.png");
    mMagicStarGreenTexture = texture("/Textures/magic_star_green.png");
    mMagicStarYellowTexture = texture("/Textures/magic_star_yellow.png");

    mCameraSlider = nullptr;
    _buildUI();

    mAccumulator = 0.0f;
    mIsPaused = false;
    mShowResult = false;
    mEndTimer = 0.0f;
    // Overrides whatever preloadLevel counted before the screen was entered, so a visit starts
    // with exactly one pending play.
    mPendingTimesPlayed = 1;

    auto par = PlayerDatabase::rows("SELECT ParTime FROM LevelInfo WHERE Name = ?", {GameSettings::currentLevelName});
    if (par.next())
    {
        mParTime = par.getFloatAtIndex(0);
    }
    mMusicFading = false;
    sendMessage(MID_HideAd);
}

// Gives back what the visit changed outside this screen: the music, the device rotation and the
// idle timer.
void Screen_WaterTest::exit()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound->isMusicPlaying())
    {
        sound->stopMusic();
    }
    // Restores full volume for the next screen's music, but only when the player has music on.
    if (GameSettings::musicOn)
    {
        sound->setMusicVolume(1.0f);
    }
    sound->debugLogMemory();
    if (mIsBonusLevel && !mIsMysteryLevel)
    {
        GameSettings::AllowDeviceRotation = 1;
    }
    PropertyList idle;
    // Zero lets the device's idle timer run again after play.
    idle.setValueForKey("isDisabled", Property(0));
    sendMessage(MID_SetIdleTimer, idle);
}

void Screen_WaterTest::recreateGraphicsContext()
{
    // Before a level is loaded there is no world, and nothing needs rebuilding.
    if (mWorld)
    {
        mWorld->recreateGraphicsContext();
    }
}

// Has two uses. Without commit it prepares the counters for a new attempt; with commit it writes
// the pending counts to the database and resets them. The flags tell the next call what has
// already been counted.
void Screen_WaterTest::preloadLevel(bool commit)
{
    if (!commit)
    {
        // A commit leaves one pending play standing for the next attempt: the
        // reload that starts that attempt counts nothing more.
        if (!mVisitCommitted)
        {
            // A restart without a commit adds a play. Starting from 1, two such restarts leave 3
            // plays pending, and the next commit stores them together.
            ++mPendingTimesPlayed;
        }
        mVisitCommitted = false;
        mResultCommitted = false;
        return;
    }
    if (mResultCommitted)
    {
        // The verdict wrote this play's whole result and nothing has been
        // played since: the screens over the result have nothing to add.
        mResultCommitted = false;
        return;
    }
    // A commit stores at least one play, even if the counter was left at zero.
    if (mPendingTimesPlayed == 0)
    {
        mPendingTimesPlayed = 1;
    }
    // The attempt's time not stored yet; the reload that follows adds only
    // what is played after this.
    if (mLevelTime > mLevelTimeStored)
    {
        // Only the part since the last commit is added. With 30 stored and the level at 45 it adds
        // 15, and a second commit at 45 adds nothing.
        mPendingPlayTime += mLevelTime - mLevelTimeStored;
    }
    mLevelTimeStored = mLevelTime;

    // The stored counts grow by the pending ones; stars and best score are
    // only ever raised. Each statement reads the row's old values.
    if (GameSettings::currentLevelChallengeID >= 0 && !GameSettings::currentLevelIsMyst)
    {
        // The finished count is bound twice because the CASE sees the old TimesCompleted. An old
        // value of 0 with one pending finish gives 1, which sets Completed; with none pending the
        // stored mark stays.
        PlayerDatabase::execute(
            "UPDATE VexleyChallengeInfo SET TimesPlayed = TimesPlayed + ?,"
            " TimesCompleted = TimesCompleted + ?,"
            " Completed = CASE WHEN TimesCompleted + ? > 0 THEN 1 ELSE Completed END"
            " WHERE ID = ?",
            {mPendingTimesPlayed, mPendingTimesFinished, mPendingTimesFinished, GameSettings::currentLevelChallengeID});
        mPendingTimesPlayed = 1;
        mPendingTimesFinished = 0;
        mVisitCommitted = true;
        // Ends here for a challenge, so its plays do not count towards the level's own row.
        return;
    }

    const std::string& pack = GameSettings::currentLevelPackName;
    // A level needs a pack and an index in it to be stored, unless it is a bonus or secret level.
    // Otherwise the counts stay pending and mVisitCommitted stays unset.
    if ((pack.empty() || GameSettings::currentLevelPackIndex < 0) && !GameSettings::currentLevelIsBonus &&
        !GameSettings::currentLevelIsSecret)
    {
        return;
    }

    {
        // Covers both the counts and the unlocking, so the two belong to one unit of work. It ends
        // with this block.
        PlayerDatabase::Transaction transaction;
        // The row is found by pack and level name together. Play time goes in as a whole number,
        // so 12.7 adds 12.
        PlayerDatabase::execute(
            "UPDATE LevelInfo SET TimesPlayed = TimesPlayed + ?, TimesFinished = TimesFinished + ?,"
            " TimesRetried = TimesRetried + ?, Stars = MAX(Stars, ?),"
            " BestScore = MAX(BestScore, ?), PlayTime = PlayTime + ? WHERE PackName = ? AND Name = ?",
            {mPendingTimesPlayed, mPendingTimesFinished, mRetriesToStore, mStarsEarned, mScore,
             static_cast<int>(mPendingPlayTime), pack, GameSettings::currentLevelName});
        mPendingPlayTime = 0.0f;
        // The stored count keeps every retry; the streak itself goes on.
        mRetriesToStore = 0;

        // Reads the pending finishes, so this must stay above the lines that reset them. An
        // attempt that was not finished unlocks nothing.
        if (mPendingTimesFinished > 0)
        {
            if (GameSettings::currentStoryline != OndrelConstants::ST_MYSTERY)
            {
                GameSettings::unlockNextLevel();
            }
            else
            {
                // Kind 2 passes only with exactly 10 goals filled, the other kinds with at least
                // one. Nine goals of kind 2 thus unlock nothing.
                const bool passed = mMysteryDuckKind == 2 ? mGoalsFilled == 10 : mGoalsFilled > 0;
                // The count is reduced to passed or not passed, so the number of goals is gone
                // after this line.
                mGoalsFilled = passed ? 1 : 0;
                if (passed)
                {
                    GameSettings::unlockNextLevel();
                }
            }
        }
    }

    // Clears what was just written, so another commit cannot add it twice. Zero stars and a zero
    // score do no harm, since the update keeps the higher value.
    mPendingTimesPlayed = 1;
    mVisitCommitted = true;
    mPendingTimesFinished = 0;
    mStarsEarned = 0;
    mScore = 0;
    mNewCollectibleFound = false;
    mNewCollectibleReported = false;
    mCollectibleID = -1;
}

} // namespace Ondrel
