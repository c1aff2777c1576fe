#pragma once

#include "Screens/LevelResultHost.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlayScreenActions.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Camera;
class CameraController;
class SkeletonActor;
class Transition;
class Widget_FingerCatcher;
class Widget_Label;
class Widget_Slider;
} // namespace Kestovar

namespace Zorrit
{

class InteractiveObject;
class World;

// The sibling game's play screen (513): it loads a level and its layout in
// two halves, steps the world in fixed 1/60 s steps, turns fingers on the
// play area into world touches, frames the level with its camera and HUD,
// and ends the level: a loss restarts it, a win celebrates, rides the hero
// out and hands the score to the result popup (522).
//
// The behaviour is spread over files by concern:
//   Screen_Game.cpp         construction, the push's keys, the loading chain
//   Screen_GameLoop.cpp     the frame, drawing, input, pause and music
//   Screen_GameCamera.cpp   the camera fit, slider, clip, title, heads,
//                           collectible fly-in, hint, hero button, end caps
//   Screen_GameOutcome.cpp  winning and losing, tube rides, restarts, the
//                           next level, counters, scores and achievements
class Screen_Game : public OndrelScreen,
                    public Kestovar::MessageReceiver,
                    public LevelResultHost,
                    public PlayScreenActions
{
public:
    // HUD widget ids of "/Zorrit/Data/SN_Game.xml".
    enum HudWidget
    {
        HUD_HEAD_FIRST = 100, // 100..102
        HUD_COLLECTIBLE_SLOT = 105,
        HUD_COLLECTIBLE_ICON = 106,
        HUD_TITLE = 110,
        HUD_SHORTHAND = 120,
        HUD_SIDE_TITLE_RIGHT = 130,
        HUD_SIDE_TITLE_LEFT = 131,
        HUD_PAUSE = 200,
        HUD_RESTART = 210,
        HUD_RESTART_ALT = 211,
        HUD_PLAY_AREA = 220,
        HUD_SLIDER = 230,
        HUD_HERO = 240,
        HUD_HINT_TEXT = 290,
        HUD_HINT_HAND = 291,
        HUD_HINT_TARGET = 292,
        HUD_COLLECTIBLE_TEMPLATE = 300,
    };
    // The hero's head on a tube ride: 0 at random, 1 up, 2 down.
    enum AnimateZorritHeadPreference
    {
        HEAD_RANDOM = 0,
        HEAD_UP = 1,
        HEAD_DOWN = 2,
    };

    static constexpr const char* DEFAULT_LEVEL = "/Zorrit/Levels/test.png";
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Game.xml";
    static constexpr int MESSAGE_HIDE_BANNER = 534;
    static constexpr int MESSAGE_LEVEL_READY = 538;

    // Set by the world when a goal seed dies; read and cleared every frame.
    static bool mStarseedDead;

    Screen_Game();
    ~Screen_Game() override;

    // --- Screen (Screen_Game.cpp, Screen_GameLoop.cpp) ---------------------
    void loadPropertyList(const Kestovar::PropertyList& list) override;
    void enter() override;
    void exit() override;
    void update(float dt, bool isTop) override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* source) override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;
    void backKeyPressed() override;
    void beingStacked() override;
    void regainedTop() override;
    void recreateGraphicsContext() override;
    void recreateFluidRTTs();
    void accelerometerChanged(float, float, float) override {}
    bool messageRx(const Kestovar::Message& message) override;

    // What the result popup asks.
    bool finishedLoading() const override;
    // Whether the screen on top plays the level whose file name (without
    // folder and extension) is `stem`, and takes a finger: loaded, no
    // transition, the camera at rest. Input scripts wait for it.
    static bool levelOnTopTakesFinger(const std::string& stem);
    // The ground the play screen on top draws: the terrain's fills ("fill",
    // dirt, stone and ice) and the backdrops behind it ("backdrop", the rock
    // and the brighter rock the fluids show), each with the screen points one
    // copy of it covers at the camera's present size (input scripts'
    // pictures lines read them). None while the top screen plays no loaded
    // level.
    struct DrawnGround
    {
        const char* kind = "";
        const Kestovar::Texture* texture = nullptr;
        Kestovar::Vector2 points;
    };
    static std::vector<DrawnGround> groundOnTop();
    void setIsDrawPause(bool pause) override { mDrawPaused = pause; }

    // --- Loading (Screen_Game.cpp) -----------------------------------------
    void loadLevel(const std::string& levelPath, const std::string& metaFile);
    void _loadLevelPart2(void* params);
    void _finishedLoadingWidgets(void* params);
    void _finalLoadStep();
    void _curveLoaded(void* params);
    static int worldColumns();

    // --- Camera and interface (Screen_GameCamera.cpp) -----------------------
    void _captureHud();
    void _setUpHud();
    void _updateCameras(float dt);
    void _updateTitleWidgets(float dt);
    void _updateStarCounter();
    void _updateCollectibleAnimation(float dt);
    void _updateTobbelButtonPlacement();
    void _updateSpecialAnimations(float dt);
    // The first level's hint teaches the first stroke: once the player has
    // dug it goes and does not come back while this screen lives.
    void _dismissHintOnceDug();
    void _clipCameraToWorld();
    void _setSliderFromCamera();
    void _setCameraFromSlider();
    void _updateTopLimit();
    void _focusOnTobbel(bool hold);
    void _focusOnPosition(Kestovar::Vector2 p, float zoom, float moveDuration, float wait, bool hold);
    void _drawEndcaps();
    void _bombCallback(void* params);
    void _collectibleCallback(void* params);
    void _showLevelTitleTexts();
    // Where the hero stands: where the screen last placed it, else at the
    // first portal where it lands.
    Kestovar::Vector2 heroPosition() const;
    void placeHero(const Kestovar::Vector2& at);
    Kestovar::Vector2 worldToScreen(const Kestovar::Vector2& world) const;
    Kestovar::Vector2 screenToWorld(const Kestovar::Vector2& point) const;

    // --- Frame pieces (Screen_GameLoop.cpp) ---------------------------------
    void _touchesToWorld(Kestovar::Widget_FingerCatcher& area);
    void _heroReaction();
    void _updateMusic(float dt);
    void _stepWorld(float dt);
    void _sendMessage(int id) const;

    // --- Outcomes (Screen_GameOutcome.cpp) -----------------------------------
    void _checkOutcome(float dt);
    void _gameWon();
    void _gameLost();
    void replayLevel(bool slow) override;
    void nextLevel(bool slow, bool unused) override;
    void _stopTalkAnimation(bool) override {}
    void _pushLevelResultsScreen();
    void _updateDatabase(bool won);
    // Writes a win's whole result (the level's counters, stars, best score,
    // collectible and the next level's unlock) in one transaction, the
    // moment the rules report it.
    void _recordWin();
    // Raises the row `key`'s stars and best score to this win's (scored with
    // `playTime`) and records its collectible; nothing for a level without
    // a row.
    void _storeWinResult(const std::string& key, float playTime);
    // Back to where the player came from: the editor, the pack's level
    // select, or the main menu for a level outside every pack.
    void _leaveLevel();
    // Shows why the level cannot be played, once, when nothing else moves.
    void _showLoadProblem();
    void _animateZorrit(bool ridingIn, int preference);
    // Whether the hero has a way out: a tube pipe with an end below it, or a
    // rock tube's bottom below it.
    bool hasExitTube() const;
    void _updateAnimatingZorrit(float dt);
    void _animationEventCallback(void* params);
    void _checkProgressAchievements();
    void _checkOneTimeAchievements(float playTime);
    void _startFade(float seconds);
    void _sendAnalytics(const std::string& action, const std::string& type, const Kestovar::Property* message) const;
    // The failure word of the lose reason, from the first generator.
    std::string failureWord(int reason) const;

    // --- Owned objects --------------------------------------------------------
    std::unique_ptr<World> mWorld;
    std::unique_ptr<Kestovar::Camera> mCamera;
    std::unique_ptr<Kestovar::CameraController> mCameraController;
    std::unique_ptr<Kestovar::Transition> mTransition;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mHeadEmpty;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mHeadFull;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mHeadSkull;
    Kestovar::SharedPtr<Kestovar::Texture> mEndcapTexture;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    bool mBounceCurveLoaded = false;
    // Not owned: the world's hero.
    Kestovar::SkeletonActor* mHero = nullptr;
    Kestovar::Vector2 mHeroPosition;
    bool mHeroPlaced = false;

    // --- Level view -------------------------------------------------------------
    Kestovar::Vector2 mStartCameraPos{0.0f, 0.0f};
    Kestovar::Vector2 mLevelCameraSize{64.0f, 96.0f};
    float mTopAllowance = 0.0f;
    Kestovar::Vector2 mViewMin;
    Kestovar::Vector2 mViewMax;

    // --- State ------------------------------------------------------------------
    bool mPlaying = true;
    bool mCameFromEditor = false;
    bool mPerformanceTest = false;
    std::string mLevelPath;
    bool mLevelLoaded = false;
    bool mWidgetsLoaded = false;
    bool mReady = false;
    bool mFinishedLoading = false;
    bool mFrozen = false;
    bool mDrawPaused = false;
    bool mPausePending = false;
    bool mReloadPending = false;
    float mAccumulator = 0.0f;
    float mPlayTime = 0.0f;
    bool mShowTopEdge = false;
    bool mShowBottomEdge = true;
    bool mMusicFadeIn = true;
    float mMusicFadeTimer = 0.0f;
    // World steps run in the last frame.
    int mLastSteps = 0;

    // Outcomes.
    bool mWon = false;
    bool mLost = false;
    float mOutcomeTimer = 0.0f;
    bool mAutoReplay = false;
    int mStars = 0;
    int mFailures = 0;
    int mPlays = 0;
    int mFinishes = 0;
    int mRetries = 0;
    int mRestartPresses = 0;
    int mParTime = 0;
    bool mNewBest = false;
    std::string mFoundCollectible;
    bool mFirstAttempt = true;
    bool mFocusedAfterWin = false;
    bool mWinAnimationStarted = false;
    // The win goes through the hero's steps (else the popup comes 2.75 s after it).
    bool mHeroWinPath = false;
    // The play time of the win, which stops there.
    float mWinPlayTime = 0.0f;
    // What went wrong loading the level, empty when nothing did: the screen
    // shows it and leaves instead of playing.
    std::string mLoadProblem;
    bool mLoadProblemShown = false;
    bool mLeftAfterProblem = false;
    // The last property list handed to the result popup.
    Kestovar::PropertyList mResultKeys;
    bool mResultsPushed = false;

    // Tube rides.
    bool mHeroRiding = false;
    InteractiveObject* mRidePipe = nullptr;
    bool mRideForward = true;
    float mRideProgress = 0.0f;
    float mRideSpeed = 0.0f;
    bool mRidingIn = false;
    bool mHeadUp = true;
    // A rock-tube ride was started in this level: the one in, the one out.
    bool mRockTubeUsedIn = false;
    bool mRockTubeUsedOut = false;
    std::string mLandingAnimation;
    std::string mFailAnimation;
    std::string mExitRockAnimation;
    std::string mEnterRockAnimation;
    bool mIntroVoiceRequested = false;
    bool mTapPlaying = false;

    // Interface.
    Kestovar::Widget_Slider* mSlider = nullptr;
    Kestovar::Vector2 mSliderRest;
    bool mSlideIn = false;
    float mTitleTimer = 0.0f;
    float mDelayedTitleTimer = 0.0f;
    bool mHoldFocus = false;
    int mSideTitle = HUD_SIDE_TITLE_RIGHT;
    float mHintTimer = 0.0f;
    float mHintFadeTimer = 0.0f;
    bool mHintDismissed = false;
    Kestovar::Vector2 mHintHandRest;
    Kestovar::Vector2 mHintTargetRest;
    float mCollectibleTimer = 0.0f;
    Kestovar::Vector2 mCollectibleStartPos;
    Kestovar::Vector2 mCollectibleStartSize;
    Kestovar::Vector2 mCollectibleBaseSize;
    int mSuccessesShown = 0;
    int mFailuresShown = 0;

private:
    Kestovar::SharedPtr<bool> mScreenAlive;
};

} // namespace Zorrit
