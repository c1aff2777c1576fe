// The play screen's construction, the keys of its push and the loading chain:
// the level and the layout load in two halves, in either order, and the
// final step runs when the second one finishes (and again after every reload
// of the level).

#include "Screens/Screen_Game.h"

#include "Drawing/PlatformTexture.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/GameState.h"
#include "World/World.h"

#include "GameKit/PlayView.h"

#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/GuardedMemberCallback.h"
#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <filesystem>

namespace Zorrit
{

using namespace Kestovar;

// Static, so the value is shared by all play screens and outlasts each of them.
bool Screen_Game::mStarseedDead = false;

namespace
{

// Empty, full, skull: enter picks them by index, so the order matters.
const char* const kHeadTextures[3] = {"/Zorrit/Textures/gnome_hud_head_empty.png",
                                      "/Zorrit/Textures/gnome_hud_head.png", "/Zorrit/Textures/gnome_hud_skull.png"};

} // namespace

// The camera size of 64 by 96 holds until loadPropertyList brings another. mScreenAlive is handed
// to the guarded callbacks for the world, the level load and the hero's animations, and the
// destructor clears it, so that one arriving late can tell that the screen is gone.
Screen_Game::Screen_Game()
    : OndrelScreen(SID_Game), MessageReceiver(GameSettings::MESSAGE_CATEGORY),
      mCamera(std::make_unique<Camera>(Vector2(0.0f, 0.0f), Vector2(64.0f, 96.0f))),
      mCameraController(std::make_unique<CameraController>()), mScreenAlive(new bool(true))
{
    mWidgetMgr->mMultiTouch = true;
}

// The alive flag goes down first, before anything is taken apart, so callbacks set off by the
// teardown already see it cleared.
Screen_Game::~Screen_Game()
{
    *mScreenAlive = false;
    // The hero outlives the screen: take this screen's callback off it.
    SkeletonActor* hero = CharacterManager::getInstancePtr()->getSkeletonActorWithID(World::HERO_ACTOR);
    if (hero != nullptr && hero->getSkeletonAnimationManager() != nullptr)
    {
        // The key is the same `this` that _loadLevelPart2 stores the callback under, so other
        // listeners stay in place.
        hero->getSkeletonAnimationManager()->mListeners.erase(this);
    }
    if (mWorld)
    {
        // Cleared before the reset, so that the world's teardown finds no hero to act on.
        mWorld->mHero = nullptr;
    }
    mWorld.reset();
}

bool Screen_Game::messageRx(const Message&)
{
    return false;
}

bool Screen_Game::finishedLoading() const
{
    return mLevelLoaded && mWidgetsLoaded && mFinishedLoading;
}

// The level is compared by file name without folder and extension: a path ending in "cave_01.hs"
// matches the stem "cave_01". A finger is refused during a transition or while the camera is being
// moved by its controller.
bool Screen_Game::levelOnTopTakesFinger(const std::string& stem)
{
    auto* play = dynamic_cast<Screen_Game*>(Kestovar::ScreenManager::peekTop());
    return play && play->finishedLoading() && !play->mTransition && !Kestovar::ScreenManager::isTransitioning() &&
           !play->mCameraController->isAnimating() && std::filesystem::path(play->mLevelPath).stem() == stem;
}

// Reports the ground textures of the play screen on top with the size of one copy on the screen.
// The result is empty when the top screen is not a loaded play screen or its view has no area. The
// textures are handed out as raw pointers taken from the world's shared ones.
std::vector<Screen_Game::DrawnGround> Screen_Game::groundOnTop()
{
    auto* play = dynamic_cast<Screen_Game*>(Kestovar::ScreenManager::peekTop());
    if (play == nullptr || !play->finishedLoading() || !play->mWorld || !play->mCamera)
    {
        return {};
    }
    const World& world = *play->mWorld;
    const Vector2 view = play->mCamera->getSize();
    if (view.x <= 0.0f || view.y <= 0.0f)
    {
        return {};
    }
    // At f texture spans a world unit the view shows f times its size of a
    // copy: one copy covers the screen over that.
    const Vector2 screen = ScreenCoord::sScreenSize;
    // With a screen of 640 by 960, a view of 64 by 96 and f = 0.1, a copy measures 640 / 6.4 = 100
    // by 960 / 9.6 = 100.
    const auto copy = [&](float f) { return Vector2(screen.x / (f * view.x), screen.y / (f * view.y)); };
    std::vector<DrawnGround> ground;
    // A scale of zero would divide by zero in `copy`, so such textures are left out.
    if (world.mTextureScale.x > 0.0f)
    {
        for (const SharedPtr<Texture>& fill : world.mMaterialTextures)
        {
            ground.push_back({"fill", fill.get(), copy(world.mTextureScale.x)});
        }
    }
    if (world.mBackgroundScale > 0.0f)
    {
        for (const SharedPtr<Texture>* backdrop : {&world.mBackgroundTexture, &world.mWaterBackgroundTexture})
        {
            ground.push_back({"backdrop", backdrop->get(), copy(world.mBackgroundScale)});
        }
    }
    return ground;
}

int Screen_Game::worldColumns()
{
    return GameKit::playColumns(ScreenCoord::sScreenSize);
}

// Missing keys leave the defaults alone. "CameFromEditor" counts by its presence whatever its
// value, while "JustWatching" and "PerformanceTest" must be 1 to take effect. The level load is
// started last, after all the keys have been read.
void Screen_Game::loadPropertyList(const PropertyList& list)
{
    if (list.keyExists("CameraPos"))
    {
        mStartCameraPos = list["CameraPos"].asVector2();
        mCamera->setPosition(mStartCameraPos);
    }
    if (list.keyExists("CameraSize"))
    {
        const Vector2 screen = ScreenCoord::sScreenSize;
        const float y = list["CameraSize"].asVector2().y;
        // Only the height is taken from the list; the width follows the screen's shape so that
        // nothing is stretched. A height of 96 on a screen of 640 by 960 gives a width of 64, and
        // a screen without height gives a square view.
        mLevelCameraSize = Vector2(screen.y > 0.0f ? y * screen.x / screen.y : y, y);
        mCamera->setSize(mLevelCameraSize);
    }
    // The controller is given the camera after its position and size have been set, so it starts
    // from the values of this push.
    mCameraController->initCamera(mCamera.get());
    std::string level = DEFAULT_LEVEL;
    if (list.keyExists("Level"))
    {
        level = list["Level"].asString();
    }
    std::string meta;
    if (list.keyExists("MetaFile"))
    {
        meta = list["MetaFile"].asString();
    }
    if (list.keyExists("CameFromEditor"))
    {
        mCameFromEditor = true;
    }
    if (list.keyExists("JustWatching"))
    {
        mPlaying = list["JustWatching"].asInt() != 1;
    }
    if (list.keyExists("PerformanceTest"))
    {
        mPerformanceTest = list["PerformanceTest"].asInt() == 1;
    }
    loadLevel(level, meta);
}

void Screen_Game::enter()
{
    requestCurve(&mBounceCurve, "/Zorrit/Curves/one_to_one_bounce_fade.xml", &Screen_Game::_curveLoaded);
    for (int t = 0; t < 3; ++t)
    {
        mHeadEmpty.push_back(platformTexture(kHeadTextures[0]));
        mHeadFull.push_back(platformTexture(kHeadTextures[1]));
        mHeadSkull.push_back(platformTexture(kHeadTextures[2]));
    }
    mEndcapTexture = platformTexture("/Zorrit/Textures/obj_endcap.jpg");
    // Starts the layout half of the loading; _finishedLoadingWidgets may run before or after the
    // level's callback.
    loadLayout(LAYOUT, &Screen_Game::_finishedLoadingWidgets);
    _sendMessage(MESSAGE_HIDE_BANNER);
}

void Screen_Game::_curveLoaded(void*)
{
    // finishedLoading does not ask for this flag, so a missing curve does not hold up the level.
    mBounceCurveLoaded = mBounceCurve.get() != nullptr;
}

void Screen_Game::exit()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    if (sound->isMusicPlaying())
    {
        sound->stopMusic();
    }
    if (GameSettings::musicOn)
    {
        sound->setMusicVolume(ZC::MUSIC_VOL);
    }
    // Hands over the running attempt's counters, as loadLevel does before each new attempt, so the
    // last one is not lost.
    _updateDatabase(false);
}

void Screen_Game::recreateGraphicsContext()
{
    if (mWorld)
    {
        mWorld->recreateGraphicsContext();
    }
}

void Screen_Game::recreateFluidRTTs()
{
    if (mWorld && mWorld->mFluids)
    {
        // A fluid target is rebuilt through the world's full rebuild; a world without fluids has
        // nothing to redo.
        mWorld->recreateGraphicsContext();
    }
}

// --- The loading chain -----------------------------------------------------------

void Screen_Game::loadLevel(const std::string& levelPath, const std::string& metaFile)
{
    // The previous attempt's counters go to its row first; this attempt then
    // counts its play (counted before the flush, the first play of a screen
    // would be cleared unwritten, its level path being still empty).
    _updateDatabase(false);
    ++mPlays;

    mLevelPath = levelPath;
    // A level starts its fixed steps afresh, so a retry steps in time with
    // the first attempt.
    mAccumulator = 0.0f;
    // A retry runs on the same screen object, so whatever belongs to one attempt has to be reset
    // here. A new field of that kind that is left out would carry its value into the next attempt.
    mWon = false;
    mLost = false;
    mStars = 0;
    mFailures = 0;
    mSuccessesShown = 0;
    mFailuresShown = 0;
    mOutcomeTimer = 0.0f;
    mAutoReplay = false;
    mTitleTimer = 0.0f;
    mDelayedTitleTimer = 0.0f;
    mHoldFocus = false;
    mFocusedAfterWin = false;
    mWinAnimationStarted = false;
    mHeroWinPath = false;
    mHeroRiding = false;
    mRidePipe = nullptr;
    mRockTubeUsedIn = false;
    mRockTubeUsedOut = false;
    mLandingAnimation.clear();
    mFailAnimation.clear();
    mExitRockAnimation.clear();
    mEnterRockAnimation.clear();
    mTapPlaying = false;
    mIntroVoiceRequested = false;
    mFoundCollectible.clear();
    mWinPlayTime = 0.0f;
    mNewBest = false;
    mLoadProblem.clear();
    mLoadProblemShown = false;
    mLeftAfterProblem = false;
    mResultsPushed = false;
    mHero = nullptr;
    mHeroPlaced = false;

    // The new world is built before the assignment destroys the old one, so both exist for a
    // moment. mHero was cleared above and stays null until _loadLevelPart2 sets it.
    mWorld = std::make_unique<World>(0.8f, worldColumns());
    World& world = *mWorld;
    world.mExplosionCallback =
        SharedPtr<Callback>(new GuardedMemberCallback<Screen_Game>(this, &Screen_Game::_bombCallback, mScreenAlive));
    world.mCollectibleCallback = SharedPtr<Callback>(
        new GuardedMemberCallback<Screen_Game>(this, &Screen_Game::_collectibleCallback, mScreenAlive));
    for (const char* name : {"/Zorrit/Textures/materials_dirt.pvr", "/Zorrit/Textures/materials_stone_small.pvr",
                             "/Zorrit/Textures/materials_ice.pvr"})
    {
        world.mMaterialTextures.push_back(platformTexture(name));
    }
    world.mBackgroundTexture = platformTexture("/Zorrit/Textures/materials_rock_backdrop.pvr");
    world.mWaterBackgroundTexture = platformTexture("/Zorrit/Textures/materials_rock_backdrop-bright.pvr");

    const SharedPtr<Callback> done(
        new GuardedMemberCallback<Screen_Game>(this, &Screen_Game::_loadLevelPart2, mScreenAlive));
    // A meta file name that is empty or a single character counts as none.
    if (metaFile.size() > 1)
    {
        world.loadLevel(levelPath, metaFile, done);
    }
    else
    {
        world.loadLevel(levelPath, done);
    }
}

void Screen_Game::_loadLevelPart2(void* params)
{
    const auto* loaded = static_cast<World::LevelLoadedParameters*>(params);
    // After a retry, the callback of a replaced world may still arrive; comparing the world
    // pointer keeps it from marking the new level as loaded.
    if (loaded == nullptr || !mWorld || loaded->mWorld != mWorld.get())
    {
        return;
    }
    if (!loaded->mSuccess || !loaded->mError.empty())
    {
        // A level that did not load, or whose objects did not, cannot be
        // played (without its objects it would count as won at once): the
        // screen stays not ready, shows the problem and goes back.
        Logger::printf("QJX", Logger::Error, "Level %s cannot be played: %s\n", mLevelPath.c_str(),
                       loaded->mError.c_str());
        mLoadProblem = loaded->mError.empty() ? std::string("the level did not load") : loaded->mError;
        return;
    }
    mPlayTime = 0.0f;
    mHero = mWorld->mHero;
    if (mHero != nullptr && mHero->getSkeletonAnimationManager() != nullptr)
    {
        // Stored under `this`, so a reload replaces the earlier callback instead of adding a
        // second one that would report each event twice.
        mHero->getSkeletonAnimationManager()->mListeners[this] = SharedPtr<Callback>(
            new GuardedMemberCallback<Screen_Game>(this, &Screen_Game::_animationEventCallback, mScreenAlive));
    }
    // The defaults are set again on each load, so a level without these keys does not inherit the
    // edges of the one before.
    mShowTopEdge = false;
    mShowBottomEdge = true;
    const PropertyList& level = mWorld->mLevelProperties;
    if (level.keyExists("ShowTopEdge"))
    {
        mShowTopEdge = level["ShowTopEdge"].asInt() == 1;
    }
    if (level.keyExists("ShowBottomEdge"))
    {
        mShowBottomEdge = level["ShowBottomEdge"].asInt() == 1;
    }
    mLevelLoaded = true;
    // On the first load this is true only if the layout was quicker. On a reload the flag is still
    // set, so the final step follows at once.
    if (mWidgetsLoaded)
    {
        _finalLoadStep();
    }
}

void Screen_Game::_finishedLoadingWidgets(void* params)
{
    const bool* success = static_cast<const bool*>(params);
    if (success != nullptr && *success)
    {
        _captureHud();
    }
    // Set even when the layout failed, so that the level can still start; only the HUD capture is
    // skipped.
    mWidgetsLoaded = true;
    if (mLevelLoaded)
    {
        _finalLoadStep();
    }
}

// Needs a loaded world, which both callers make sure of by testing mLevelLoaded or having just set
// it. It runs again after each reload, so its steps have to bear repeating.
void Screen_Game::_finalLoadStep()
{
    mFinishedLoading = true;
    mReady = true;
    mWorld->mHeroDrawPass = 1;
    GameSettings::AllowDeviceRotation = true;

    _setUpHud();

    if (mHero != nullptr)
    {
        mHero->playAnimationFromGroup("TubeLandHeadUp", AnimationPlaybackMode(0), -1, false);
        // The call above names a group, so the animation that was really started is read back and
        // remembered.
        mLandingAnimation = mHero->getCurrentAnimationName();
    }
    if (mPerformanceTest)
    {
        ScreenSettings::goPerformanceTest();
    }
    if (Widget* pause = widget(HUD_PAUSE))
    {
        pause->mEnabled = true;
    }
    // Sent last, so that whoever hears it finds the screen ready and the HUD set up.
    _sendMessage(MESSAGE_LEVEL_READY);
}

void Screen_Game::_sendMessage(int id) const
{
    BroadcastManager::getInstancePtr()->messageTx(Message(GameSettings::MESSAGE_CATEGORY, id));
}

} // namespace Zorrit
