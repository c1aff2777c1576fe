#pragma once

#include "Screens/OndrelScreen.h"

#include "Containers/SharedPtr.h"
#include "Drawing/ShowerCurtain.h"
#include "GameKit/ResultPopupKit.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Messages/MessageReceiver.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class ParticleSet;
class SkeletonActor;
class Widget_Label;
} // namespace Kestovar

namespace Ondrel
{

class PlayScreenControls;

// The level-result popup (screen 8), pushed over the play screen when a level
// is won. A curtain falls over the frozen level; the popup then reveals the
// stars, the score rows with the total counting up, the buttons, and the
// collectible found; replay and next hand the popup back to the play screen,
// which loads the level underneath while the curtain is closed, and the
// curtain opens again over it.
//
// Three kinds: 0 a storyline level, 1 a level of the second character
// (sliding panels instead of a cloth, a spotlight), 2 a mystery level (two
// cloths, the mystery stage and its counters).
//
// The behaviour is spread over files by concern:
//   Screen_Popup.cpp          construction, properties, entry, music, exit
//   Screen_PopupSequence.cpp  the frame: curtains, result states, leaving, particles
//   Screen_PopupDrawing.cpp   drawing
//   Screen_PopupLayout.cpp    filling the layout's widgets, the curve loads
//   Screen_PopupEvents.cpp    buttons, the back key, platform replies
//   Screen_PopupSocial.cpp    achievements, social posts and the like label
class Screen_Popup : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    enum Kind : int
    {
        KIND_ORDINARY = 0,
        KIND_VEXLEY = 1,
        KIND_MYSTERY = 2,
    };

    // Result sequence states; 2 is never entered.
    enum State : int
    {
        STATE_WAITING = 0,
        STATE_CURTAIN_IN = 1,
        STATE_STARS = 3,
        STATE_SCORE = 4,
        STATE_BUTTONS = 5,
        STATE_COLLECTIBLE = 6,
        STATE_SHOWN = 7,
        STATE_LEAVING = 8,
    };

    // Layout widget ids.
    enum WidgetId : int
    {
        W_REPLAY = 0,
        W_NEXT = 1,
        W_LEVEL_SELECT = 2,
        W_COLLECTIBLE_BUTTON = 3,
        W_TITLE = 5,
        W_STARS_TEXT = 7,
        W_CAPTION_FIRST = 8, // 8-11: time, stars, fluid, total
        W_VALUE_FIRST = 12,  // 12-15
        W_TOTAL_VALUE = 15,
        W_SCORE_HEADING = 16,
        W_STAR_SLOT_FIRST = 17, // 17-19
        W_STAR_FIRST = 20,      // 20-22
        W_BACKDROP = 23,
        W_STAGE = 24,
        W_COLLECTIBLE_PICTURE = 27,
        W_COLLECTIBLE_NAME = 28,
        W_COLLECTIBLE_GLOW = 29,
        W_BACKDROP_SECOND = 33,
        W_CHALLENGE_TEXT = 40,
        W_CHALLENGE_RESULT = 41,
        W_VEXLEY_BACKDROP_FIRST = 50, // 50-58
        W_VEXLEY_PANEL_FIRST = 70,    // 70-73
        W_MYSTERY_STAGE = 200,
        W_MYSTERY_STAGE_FRONT = 201,
        W_MYSTERY_SLOT_TEMPLATE_1 = 210,
        W_MYSTERY_STAR_TEMPLATE_1 = 211,
        W_MYSTERY_SLOT_TEMPLATE_2 = 220,
        W_MYSTERY_STAR_TEMPLATE_2 = 221,
        W_MYSTERY_SLOT_FIRST = 230, // 230-239
        W_MYSTERY_STAR_FIRST = 250, // 250-259, made at load
        W_MYSTERY_COUNT_BACK = 270,
        W_MYSTERY_COUNT = 271,
        W_MYSTERY_PLUS_ONE = 272,
        W_STAR_SWAP = 280,
        W_CHALLENGE_PANEL = 290,
        W_CHALLENGE_LEVEL_SELECT = 291,
        W_LIKE = 500,
        W_LIKE_LABEL = 501,
    };

    static constexpr float POLE_IN_DURATION = 0.3f;
    // The curtain moves in fixed steps of this length, however long a frame is.
    static constexpr float CURTAIN_STEP = 1.0f / 30.0f;
    static constexpr int PARTICLE_TEXTURE_COUNT = 21;

    // Where a curtain hangs and how it moves: t 0 drawn back, 1 closed.
    struct CurtainTrack
    {
        Kestovar::Vector2 mOpenPos;
        Kestovar::Vector2 mClosedPos;
        int mPhase = 0; // 1 closing, -1 opening, 0 at rest
        float mTime = 0.0f;
        float mOpenSpacing = 0.0f;
        float mClosedSpacing = 0.0f;
    };

    Screen_Popup();
    ~Screen_Popup() override;

    // --- Entry and exit (Screen_Popup.cpp) ----------------------------------

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void _setupRenderTextureBuffer();
    void _buildUI();
    void _chooseResultMusic(const Kestovar::PropertyList& properties);
    void _gotSE(void* data);
    void _setUpCurtains();
    void _loadCurtainTextures();

    // --- Frame (Screen_PopupSequence.cpp) -----------------------------------

    void update(float dt, bool isTop) override;
    void _startCurtains(float duration, int phase, bool setOrdinaryTrack, float vexleyClosedX, int vexleySound);
    void _transitionEnter(float duration);
    void _transitionExit(float duration);
    void _transitionExitLeft(float duration);
    void _transitionUpdate(float step);
    void _updateState(float dt);
    void _enterStars();
    void _enterShown();
    void _updateMysteryEffects(float dt);
    void _updateLeaving(float dt);
    void _handBack(float dt);
    void _addSteamPuff();
    void _addDustPuffs(int count);
    void _addStageSparkle();
    void _addMysteryParticles(const Kestovar::Vector2& position, int count);
    void _particleFadeOut();
    Kestovar::Vector2 getStageTranslation() const;
    void startExiting();
    // Whether the mystery reveal (screen 30) is on top: the popup under it
    // keeps updating, as the reveal works through it, where another screen
    // over it stops its updates. (It stays in view under the reveal, as
    // under a question.)
    static bool underMysteryReveal();
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void accelerometerChanged(float x, float y, float z) override;
    void beingStacked() override;
    void regainedTop() override;

    // --- Drawing (Screen_PopupDrawing.cpp) ------------------------------------

    void draw(int layer) override;

    // --- Layout (Screen_PopupLayout.cpp) --------------------------------------

    void _finishedLoadingWidgets(void* data);
    void _curveLoadCallback(void* data);
    void _setNextCaption();
    void _setUpMysteryStars();
    void _arrangeBonusRows();
    void _arrangeWideLikeTexts();
    void _fillScores();
    void _fillCollectible();
    void _fillChallengeText();
    void _alertNextPack();
    static void _ensureLabelsDontOverlap(Kestovar::Widget_Label* caption, Kestovar::Widget_Label* value, float gap);

    // --- Events and messages (Screen_PopupEvents.cpp) -------------------------

    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& action, Kestovar::Widget* widget) override;
    void backKeyPressed() override;
    void goLevelSelect();
    bool messageRx(const Kestovar::Message& message) override;
    void _startLeaving(bool replay);
    void _pushNotice(const char* header, const char* body, int id, bool withSound);

    // --- Achievements and social posts (Screen_PopupSocial.cpp) ---------------

    int _checkLevelPackCompletionAchievement();
    int _check3StarPackAchievement();
    int _checkCollectibleFoundAchievements();
    void _publishLevelResultsToFacebook();
    void _publishNextFacebookAction();
    void _updateFacebookLikeLabel(const std::string& format);
    void _wrapLikeText();
    void _hideLikeAndEnlargenLikeLabel();

    // --- Helpers ------------------------------------------------------------

    Kestovar::Widget_Label* label(int id) const;
    void slide(int id, const Kestovar::Vector2& from, const Kestovar::Vector2& to, float x);
    void show(int id, bool visible = true);
    void fadeBackground(int id, float x);
    void fadeText(int id, float x);
    void inverseFadeBackground(int id, float x);
    void inverseFadeText(int id, const Kestovar::Color& from, float x);
    float ease(float x) const;
    float bounce(float x) const;
    bool isBonus() const { return mIsBonusLevel; }
    bool hasCharacter() const { return mCharacter != nullptr; }
    PlayScreenControls* playScreen() const;

    // --- Data -------------------------------------------------------------------

    // Results passed in.
    int mPopupKind = KIND_ORDINARY;
    float mPlayTime = -1.0f;
    float mParTime = -1.0f;
    int mStars = -1;
    int mNewStars = 0;
    bool mHasNewStars = false;
    int mDrops = -1;
    bool mIsHiScore = false;
    bool mIsBonusLevel = false;
    bool mIsMysteryLevel = false;
    int mStarType = 0;
    int mMysteryStars = -1;
    int mTotalMysteryStars = 0;
    int mCollectibleID = -1;
    bool mIsNewCollectible = false;
    std::string mCollectibleName;
    bool mIsVexleyCollectible = false;
    bool mCollectibleAlert = false;
    int mChallengeID = -1;
    bool mAttemptPackUnlock = true;
    bool mCurtainOnly = false;
    int mMusicGroup = -1;
    int mMusicIndex = 0;

    // Curtains and spotlight.
    std::array<ShowerCurtain, 2> mCurtains;
    std::array<CurtainTrack, 2> mCurtainTracks;
    int mCurtainCount = 1;
    float mCurtainDuration = 0.15f;
    float mCurtainRate = 0.0f;
    float mCurtainClock = 0.0f;
    Kestovar::SharedPtr<Kestovar::Texture> mSpotlightTexture;
    Kestovar::Vector2 mSpotlightPos;
    Kestovar::Vector2 mSpotlightSize;
    Kestovar::Vector2 mSpotlightBasePos;
    Kestovar::Vector2 mSpotlightBaseSize;
    float mSpotlightTime = 0.0f;
    std::string mTileTextureName;
    Kestovar::SharedPtr<Kestovar::Texture> mLightingTexture;
    Kestovar::Color mLightingColor = Kestovar::Color::Black;
    Kestovar::Color mLightingTint = Kestovar::Color::Black;

    // Sequence.
    int mState = STATE_WAITING;
    float mStateTime = 0.0f;
    float mTotalTime = 0.0f;
    bool mUpdateEnabled = true;
    bool mDrawEnabled = true;
    bool mExiting = false;
    bool mExitLeft = false;
    bool mCurtainOpening = false;
    bool mLevelReady = false;
    bool mReplay = false;
    bool mLevelChangeRequested = false;
    bool mPreloadStarted = false;
    GameKit::OnceFlag mBackKey;
    bool mStateFirstFrame = false;
    bool mSpotlightSoundPlayed = false;
    float mCloseTime = 0.0f;
    int mShownScore = -1;
    int mTotalScore = 0;
    Kestovar::Color mCollectibleTextColor = Kestovar::Color::Black;
    float mGlowAngle = 0.0f;
    Kestovar::Color mCharacterColor = Kestovar::Color::Black;
    float mShadowAlpha = 0.0f;
    Kestovar::Vector2 mStarIconSize;
    Kestovar::Vector2 mMysteryCountHome;
    Kestovar::Color mMysteryCountColor = Kestovar::Color::Black;
    float mMysteryCountScale = 1.0f;
    Kestovar::Vector2 mStageHome;
    Kestovar::Vector2 mMysteryStageHome;
    bool mHasMysteryStage = false;
    Kestovar::Vector2 mButtonHome[4];
    Kestovar::Vector2 mChallengePanelHome;
    Kestovar::Vector2 mChallengeButtonHome;
    Kestovar::Vector2 mLikeHome;
    Kestovar::Vector2 mLikeLabelHome;
    Kestovar::Vector2 mButtonTarget;
    int mCurvesLoaded = 0;
    bool mPlayChallengeLevelRequested = false;

    // Owned resources.
    Kestovar::SharedPtr<Kestovar::Texture> mRenderTexture;
    std::unique_ptr<Kestovar::ParticleSet> mDustParticles;
    std::unique_ptr<Kestovar::ParticleSet> mSparkleParticles;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mParticleTextures;
    Kestovar::SharedPtr<Kestovar::Curve> mEaseInOutCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mEaseOutCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceFadeCurve;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mResultMusic;
    int mDustOneIn = 3;
    int mSparkleOneIn = 8;
    bool mAchievementShown = false;

    // Not owned: an actor of the character manager.
    Kestovar::SkeletonActor* mCharacter = nullptr;

    // Social.
    GameKit::SocialQueue mSocialActions;
    bool mShowLike = true;
    bool mUserLikes = false;
    bool mLikeEnabled = true;
    bool mLikeRequested = false;
    bool mLikeSucceeded = false;
    int mLikeCount = 0;
    bool mPublishRequested = false;
    bool mCentreLikeLabel = true;
};

} // namespace Ondrel
