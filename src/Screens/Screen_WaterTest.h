#pragma once

#include "Screens/OndrelScreen.h"
#include "Screens/PlayScreenControls.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Messages/MessageReceiver.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Camera;
class CameraController;
class SkeletonActor;
class Sprite;
class Transition;
class Widget_FingerCatcher;
class Widget_Slider;
} // namespace Kestovar

namespace Ondrel
{

class World;

// The play screen (screen 1): one level in play, its camera, its HUD and the
// bookkeeping of one visit to the level (plays, finishes, retries, stars,
// best score and play time, written to the player database when the visit
// is committed).
//
// A push names the level ("Level", "MetaFile") and the camera ("CameraSize",
// "CameraPos"). The level loads in stages that may finish in either order:
// the world (loadLevel, answered by _loadLevelPart2) and the HUD layout
// (_buildUI, answered by _finishedLoadingWidgets); whichever answers second
// runs _finalLoadStep. Every frame then steps the world in fixed steps of
// 1/60 s of game time, with real time scaled by 1.5.
//
// All members are listed here; the behaviour is spread over files by concern:
//   Screen_WaterTest.cpp         construction, entry and exit, the progress commit
//   Screen_WaterTestLoading.cpp  the world and HUD layout load stages
//   Screen_WaterTestFinalStep.cpp the final load step: title, goal icons, view, hints
//   Screen_WaterTestGoals.cpp    what the stages read of the level's goals and objects
//   Screen_WaterTestLoop.cpp     the frame update
//   Screen_WaterTestCamera.cpp   the camera: slider, pull-back, focus, tilt
//   Screen_WaterTestDrawing.cpp  the two layers, the end caps and the special glow
//   Screen_WaterTestEvents.cpp   widgets, touches, the back key and messages
//   Screen_WaterTestCallbacks.cpp the world's explosion and found-item callbacks
//   Screen_WaterTestLevelChange.cpp replay, next level, being covered and uncovered
//   Screen_WaterTestLevelEnd.cpp the frame's loss, win and result
//   Screen_WaterTestHud.cpp      title card, goal icons, found item, hints, challenge button
//   Screen_WaterTestBonus.cpp    the bonus level's countdown, clock and way out
//   Screen_WaterTestPlatinum.cpp the special goal-item sequence and its sounds
class Screen_WaterTest : public OndrelScreen, public Kestovar::MessageReceiver, public PlayScreenControls
{
public:
    // HUD widget ids of the play layouts.
    enum HudWidget : int
    {
        HUD_PAUSE = 0,
        HUD_RESTART = 1,
        HUD_PLAY_FIELD = 5, // finger catcher over the level
        HUD_CAMERA_SLIDER = 6,
        HUD_TITLE = 7,
        HUD_LEVEL_NUMBER = 8,
        HUD_CHARACTER_BUTTON = 10,
        HUD_BONUS_COUNTER = 11,
        HUD_FOUND_COLLECTIBLE = 12,
        HUD_TILT_PROMPT_PLACE = 14,
        HUD_TILT_TEXT = 15,
        HUD_COLLECTIBLE_TARGET = 16,
        HUD_TITLE_PANEL_LEFT = 17,
        HUD_TITLE_PANEL_RIGHT = 18,
        HUD_PROMOTION_PANEL = 30,
        HUD_CHALLENGE_BUTTON = 40,
        HUD_CHALLENGE_TEXT = 41,
        HUD_CHALLENGE_LOOK_MYSTERY = 42,
        HUD_CHALLENGE_LOOK_ORDINARY = 43,
        HUD_RESTART_SECOND = 100,
        HUD_HAND_HINT = 500,
        HUD_CUT_HINT = 501,
        HUD_GOAL_ICON_FIRST = 600,
        HUD_THEMED_PANEL = 700,
    };
    static constexpr int GOAL_ICON_COUNT = 10;
    static constexpr int GOAL_KIND_COUNT = 8;

    Screen_WaterTest();
    ~Screen_WaterTest() override;

    // --- Entry and exit (Screen_WaterTest.cpp) ------------------------------

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    // false: one more pending play. true: writes the visit's pending
    // progress (plays, finishes, retries, stars, best score, play time) to
    // the player database and starts counting afresh.
    void preloadLevel(bool commit) override;

    // --- Frame (Screen_WaterTestLoop.cpp) and drawing ------------------------

    void update(float dt, bool isTop) override;
    void draw(int layer) override;
    void setIsDrawPause(bool pause) override { mIsDrawPause = pause; }

    // --- Input and messages (Screen_WaterTestEvents.cpp) ---------------------

    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& action, Kestovar::Widget* widget) override;
    void accelerometerChanged(float x, float y, float z) override;
    bool messageRx(const Kestovar::Message& message) override;
    void backKeyPressed() override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;
    // The character button over Tobbel's room.
    void _characterPressed();
    // The restart buttons: once per level fade, counted as a retry.
    void _restartPressed();
    // Pushes the offer of the level's challenge.
    void _showChallengeDialog();
    // The world's callbacks: an explosion (World::BombNotificationParameters)
    // and a found item (World::CollectibleNotificationParameters).
    void _bombCallback(void* params);
    void _collectibleCallback(void* params);

    // --- Level changes (Screen_WaterTestLevelChange.cpp) --------------------

    // Plays the level again behind a level fade (0.25 s, or 0.01 s).
    void replayLevel(bool fade) override;
    // Moves on to the next level of the pack behind a level fade.
    void nextLevel(bool fade, bool skip) override;
    void beingStacked() override;
    void regainedTop() override;
    // The screen that follows the last level of a pack, once the result
    // popup asked for the next level there.
    void _leaveFinishedPack(float dt);
    // A level fade of `duration` seconds in mLevelTransition.
    void _startLevelFade(float duration);
    // The level's challenge offer after a move to another level.
    void _armChallengeButton(const std::string& levelFile);
    // The play field's fingers, queued on the world in world units; held
    // fingers are skipped while the camera moves or the tilt prompt waits.
    void _touchesToWorld(Kestovar::Widget_FingerCatcher& field);
    // The slider scrolled: the camera follows.
    void _sliderMoved();
    // The level is loaded, its last load step ran and no level change runs.
    bool finishedLoading() const override { return mLevelLoaded && mLoadFinished && mLevelReady; }
    // Whether a finger put on the play field now reaches the level: the
    // camera is at rest, or moving in a way that the finger hurries along.
    bool fingerReachesLevel() const;

    // --- Load stages (Screen_WaterTestLoading.cpp, Screen_WaterTestFinalStep.cpp) ---

    void loadLevel(const std::string& levelPath, const std::string& metaPath);
    void _loadLevelPart2(void* params);
    void _buildUI();
    void _finishedLoadingWidgets(void* params);
    void _finalLoadStep();
    // The first-cut hint's two widgets (500 and 501), and the hand alone.
    void _buildFirstCutHint();
    void _buildHandHint();
    // Reads the texture settings of the grey texture table against the pack's
    // greyscale mode.
    void _reconcileGreyscaleTextures();
    // The curves' load answer; nothing waits for it.
    void _curveLoaded(void* params);

    // What the load stages read of the level's goals and objects
    // (Screen_WaterTestGoals.cpp): the number
    // of goal items of a kind (0-7), whether the level has star seeds, the
    // first seed's kind (0 without seeds), the level's seed kind (the first
    // seed's, 2 when any seed is a duckling) and whether the first collectible
    // has an id.
    int _goalCountOfKind(int kind) const;
    bool _hasStarSeeds() const;
    int _firstStarSeedKind() const;
    int _starSeedKindOfLevel() const;
    bool _levelHasCollectible() const;
    // The star seeds' world positions, in level order.
    std::vector<Kestovar::Vector2> _starSeedPositions() const;
    // The rules object's won verdict; false without a level.
    bool _isLevelWon() const;
    // Where an actor stands: its skeleton's world position; false while it
    // has no skeleton.
    static bool _actorPosition(const Kestovar::SkeletonActor* actor, Kestovar::Vector2& position);
    // Shows or hides a widget; nothing for a widget the layout lacks.
    static void setVisible(Kestovar::Widget* widget, bool visible);

    // --- Camera (Screen_WaterTestCamera.cpp) ----------------------------------

    void _focusOnPosition(const Kestovar::Vector2& target, float zoom, float duration, float hold, bool glideOnly,
                          bool linear);
    void _focusOnTobbel(bool glideOnly);
    void _setCameraFromSlider();
    void _setSliderFromCamera();
    void _clipCameraToWorld();
    void _updateTobbelButtonPlacement();
    // The top escape line from the view: particles leaving the level's top
    // go only above max(view top, level top).
    void _updateTopEscapeLine();
    // Screen points (origin top left, y down) and world units, through the
    // camera as it stands.
    Kestovar::Vector2 worldToScreen(const Kestovar::Vector2& world) const;
    Kestovar::Vector2 screenToWorld(const Kestovar::Vector2& screen) const;

    // --- Frame parts (Screen_WaterTestLoop.cpp) ------------------------------

    // The restart and next-level fades; true when the frame ends there.
    bool _updateLevelFades(float dt);
    void _reloadCurrentLevel();
    void _stepWorld(float dt);
    void _updateIdleAnimation(float dt);
    void _updateVexleyReaction(float dt);
    void _updateCameraSlider(float dt);
    void _updateChallengeStart();
    void _updateMusic(bool isTop);
    // 4 s with a promotion bonus or on the first attempt of a challenge,
    // else 2 s.
    float _titleDuration() const;

    // --- Frame steps of the level's end, the HUD and the special goal items
    //     (Screen_WaterTestSteps.cpp) ---------------------------------------

    void _updateTitleCard(float dt);
    // The bonus level's leave request, countdown and timer; true when the
    // frame ends there.
    bool _updateBonusLevel(float dt);
    void _leaveBonusLevel();
    void _updateLevelEnd(float dt);
    // A verdict of the rules object: the reason the level was lost.
    void _levelLost(int reason);
    void _updateWin(float dt);
    // Builds the result of a finished level and hands it on (the result
    // popup, the bonus-failure question, or the editor's line).
    void _showResult();
    // Analytics: a "game_action" of the current level; `message` is left
    // out when it is empty.
    static void _sendGameAction(const std::string& action, const std::string& type, const Kestovar::Property* message);
    static void _reportAchievement(const std::string& name);
    void _updateGoalIcons(float dt);
    void _updateCollectibleFlyIn(float dt);
    void _updateHints(float dt);
    void _updateHandHint(float dt);
    void _updateChallengeButton(float dt);
    // The start of the special goal-item sequence (or its quiet start) and
    // its step in every unpaused frame.
    void _updatePlatinumDuck(float dt);
    void _goNextPlatinumDuckPS();
    void _updatePlatinumDuckPS(float dt);
    // One step's action for the level's kind of special goal item.
    void _platinumStepAction(int step);
    void _grabAndPlayMysteryDuckSound(int group, int index);
    void _gotMysterySE(void* params);

    // --- Drawing (Screen_WaterTestDrawing.cpp) --------------------------------

    void _drawWorldLayer();
    void _drawInterfaceLayer();
    void _drawEndcaps(Kestovar::SpriteBatch* batch);
    void _drawPlatinumDuck(Kestovar::SpriteBatch* batch);

    // --- Data -------------------------------------------------------------------

    // World, camera and timing.
    std::unique_ptr<World> mWorld;
    std::unique_ptr<Kestovar::Camera> mCamera;
    std::unique_ptr<Kestovar::CameraController> mCameraController;
    Kestovar::Vector2 mCameraPos{32.0f, 48.0f};
    Kestovar::Vector2 mCameraSize{16.0f, 24.0f};
    Kestovar::Vector2 mCameraAllowance{0.0f, 0.0f};
    Kestovar::Vector2 mViewMin;
    Kestovar::Vector2 mViewMax;
    float mAccumulator = 0.0f;
    float mGameSpeed = 1.0f;
    float mTimeOnScreen = 0.0f;
    float mLevelTime = 0.0f;
    float mParTime = -1.0f;
    bool mIsPaused = false;
    bool mIsDrawPause = false;
    int mIsPlayable = 1;

    // Level identity and level properties.
    std::string mLevelPath;
    std::string mLevelRequirements;
    int mChallengeAvailable = -1;
    int mMysteryChallengeAvailable = -1;
    bool mCameFromEditor = false;
    bool mPlatinumRun = false;
    bool mSkipIntro = false;
    bool mPerformanceTest = false;
    bool mIsBonusLevel = false;
    bool mIsMysteryLevel = false;
    int mBonusTimer = 0;
    bool mHeavyIntro = false;
    float mHeavyIntroGameSpeed = 1.0f;
    bool mShowTopEdge = false;
    bool mShowBottomEdge = true;
    bool mPromotionBonus = false;
    int mMysteryDuckKind = 0;
    int mStarSeedKind = 0;

    // Load stages.
    bool mLevelLoaded = false;
    bool mWidgetsLoaded = false;
    bool mLoadFinished = false;
    bool mLevelReady = true;

    // Pending progress, committed by preloadLevel(true).
    int mPendingTimesPlayed = 0;
    int mPendingTimesFinished = 0;
    // The retry streak (restarts since the last win or loss); it decides the
    // retry achievement.
    int mPendingTimesRetried = 0;
    // Retries not yet added to the stored retry count.
    int mRetriesToStore = 0;
    float mPendingPlayTime = 0.0f;
    int mStarsEarned = 0;
    int mScore = 0;
    int mGoalsFilled = 0;
    int mGoalsFailed = 0;
    int mCollectibleID = -1;
    bool mCollectibleFirstFind = false;
    bool mNewCollectibleFound = false;
    bool mNewCollectibleReported = false;
    bool mCollectibleIsFood = false;
    // The collectible the current play of the level found, or -1. Unlike
    // mCollectibleID it outlives the level's end, for whoever reports the
    // play (the shell's outcome line).
    int mFoundCollectibleID = -1;

    // HUD resources and widgets.
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mGoalIconEmptyTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mGoalIconFilledTextures;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mGoalIconFailedTextures;
    std::vector<Kestovar::Vector2> mGoalIconPositions;
    std::vector<Kestovar::Vector2> mGoalIconScales;
    Kestovar::SharedPtr<Kestovar::Texture> mEndcapTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mLevelEndCapTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mEndcapGradientTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mTeleportGlowTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mTeleportBurstTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mMagicStarGreenTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mMagicStarYellowTexture;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceFadeCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mBrickBounceCurve;
    Kestovar::Widget_Slider* mCameraSlider = nullptr;
    bool mSliderActive = false;
    Kestovar::Vector2 mSliderHomePos{0.0f, 0.0f};
    int mTitleWidgetID = HUD_TITLE_PANEL_LEFT;
    float mTitleTimer = 0.0f;
    std::unique_ptr<Kestovar::Sprite> mTiltPrompt;
    bool mWaitingForTilt = false;
    float mBonusTime = 0.0f;
    float mBonusPulseTime = 0.0f;
    Kestovar::Vector2 mBonusCounterSize{0.0f, 0.0f};
    float mBonusCounterTextScale = 0.0f;
    Kestovar::Vector2 mChallengeButtonPos{0.0f, 0.0f};
    Kestovar::Vector2 mChallengeButtonStart{0.0f, 0.0f};
    float mChallengeButtonAnim = 0.0f;
    int mChallengeDialogDelay = 0;
    float mCollectibleFlyTimer = 0.0f;
    float mCollectibleShowTimer = -1.0f;
    Kestovar::Vector2 mCollectibleScreenPos{0.0f, 0.0f};
    Kestovar::Vector2 mCollectibleScreenSize{0.0f, 0.0f};
    Kestovar::Vector2 mCollectibleTargetPos{0.0f, 0.0f};
    Kestovar::Vector2 mCollectibleTargetSize{0.0f, 0.0f};
    bool mFirstCutTutorial = false;
    bool mHintShown = false;
    bool mHintWaiting = false;
    float mHintTimer = 0.0f;
    float mHintTime = 0.0f;
    bool mHandHintActive = false;
    bool mHandHintDone = false;
    float mHandHintTime = 0.0f;

    // Characters (not owned: the world's and the character manager's).
    Kestovar::SkeletonActor* mTobbel = nullptr;
    Kestovar::SkeletonActor* mVexley = nullptr;
    bool mVexleyVisible = false;
    bool mVexleyReacted = false;
    float mIdleAnimTimer = 0.0f;
    float mTouchAnimCooldown = 0.0f;

    // End of level and level change.
    bool mLosing = false;
    bool mLevelOver = false;
    bool mShowResult = false;
    float mEndTimer = 0.0f;
    bool mEndFocusDone = false;
    bool mLevelFailed = false;
    bool mAllGoalsFilled = false;
    bool mLevelCompleted = false;
    bool mLeaveLevel = false;
    bool mIntroPanStarted = false;
    float mFocusHoldTimer = 0.0f;
    bool mFocusQueued = false;
    bool mCameraSkippable = true;
    bool mCameraSkipForced = false;
    bool mChangingLevel = false;
    std::unique_ptr<Kestovar::Transition> mLevelTransition;
    bool mTransitionCovered = false;
    bool mNextLevelPending = false;
    std::string mNextLevelPath;
    std::string mNextMetaPath;
    bool mNextPackPending = false;
    float mNextPackTimer = 0.0f;
    bool mMusicFading = false;
    float mMusicFadeTime = 0.0f;
    // A fade of the music set its volume in this frame; the frame's last
    // step leaves that volume standing.
    bool mMusicVolumeSetThisFrame = false;
    // Set when the back key was acted on; cleared when the screen is on top
    // again and when a level fade ends.
    bool mBackPressed = false;
    // The visit was just committed and no play has begun since: a move to
    // the next level right after (the result popup's, the pause overlay's)
    // does not count the finished level's play a second time.
    bool mVisitCommitted = false;
    // The result was written whole at the verdict: the one commit the
    // screens over the result ask for next is already done.
    bool mResultCommitted = false;
    // The part of mLevelTime already added to mPendingPlayTime.
    float mLevelTimeStored = 0.0f;

    // The special goal-item sequence and the mystery sound.
    int mPlatinumDuckState = 0;
    float mPlatinumStateTime = 0.0f;
    float mPlatinumStateDuration = 0.0f;
    float mPlatinumClock = 0.0f;
    float mPlatinumTimer = 0.0f;
    Kestovar::Vector2 mPlatinumDuckPos;
    bool mMegaDuckIntroDone = false;
    bool mBabyDuckIntroStarted = false;
    bool mBabyDuckHeavyIntro = false;
    bool mTeleportDuckIntroDone = false;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mMysterySound;
    // The bonus-failure question's request token.
    int mBonusFailToken = 0;
    // The challenge offer's request token.
    int mChallengeToken = 0;
};

} // namespace Ondrel
