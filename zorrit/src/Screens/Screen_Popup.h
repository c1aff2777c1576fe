#pragma once

#include "Screens/OndrelScreen.h"

#include "Containers/SharedPtr.h"
#include "GameKit/ResultPopupKit.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/RibbonParticleSet.h"
#include "Graphics/Textures/Texture.h"
#include "Messages/MessageReceiver.h"
#include "Sound/SoundEffectInstance.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Bone;
class SkeletonActor;
class Widget_Label;
} // namespace Kestovar

namespace Zorrit
{

class LevelResultHost;
class SeaweedStrand;

// The sibling game's level-result popup (522), pushed over the play screen
// when a level is won. The result panel drops in, the stars grow, the score
// parts and their total count up, a line of messages fades through, and the
// hero hangs in a tube beside the panel (on bonus levels two characters with
// a balloon instead) over a scrolling tube background, with wind ribbons and
// flakes rising. Replay and next slide everything out, have the play screen
// restart or advance under the popup, and reveal it once it has loaded; the
// other buttons leave at once. Social posts of the result go to the shell one
// at a time.
//
// Screen_Popup.cpp          properties, entry, layout, widget animations,
//                           messages, the frame, buttons, social posts
// Screen_PopupEffects.cpp   the characters, tube tiles, ribbons, flakes and
//                           their drawing
class Screen_Popup : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    enum AnimationType : int
    {
        AT_SLIDE = 0,
        AT_SCALE = 1,
        AT_FADE = 2,
        AT_COUNT = 3,
        AT_BOB = 4,
    };

    struct AnimationInformation
    {
        float mTimer = 0.0f;
        float mDelay = 0.0f;
        float mDuration = 0.0f;
        bool mAnimateIn = true;
        Kestovar::Vector2 mBasePosition;
        Kestovar::Vector2 mSlideDirection;
        float mScaleTarget = 1.0f;
        float mBobRampTime = 0.0f;
        float mBobFrequency = 0.0f;
        Kestovar::Vector2 mBobAmplitude;
        int mCountTarget = 0;
        int mCountRate = 0;
        Kestovar::Color mBaseColor = Kestovar::Color(0, 0, 0, 255);
        std::vector<AnimationType> mTypes;
    };

    // Layout widget ids.
    enum WidgetId : int
    {
        W_TUBE_BACKGROUND = 10,
        W_TUBE_TILE_A = 21,
        W_TUBE_TILE_B = 26,
        W_HERO_TUBE = 30,
        W_PANEL_FIRST = 100,
        W_STAR_CAPTION = 110,
        W_STAR_SIZE = 120,
        W_STAR_FIRST = 130,
        W_CAPTION_FIRST = 140,
        W_NUMBER_FIRST = 150,
        W_TOTAL = 153,
        W_MESSAGE = 170,
        W_HIDDEN_A = 180,
        W_HIDDEN_B = 181,
        W_BONUS_AREA = 190,
        W_PANEL_LAST = 190,
        W_REPLAY = 300,
        W_NEXT = 301,
        W_BACK = 302,
        W_COLLECTIBLES = 303,
        W_MAIN_MENU = 304,
        W_COLLECTIBLE_ICON = 310,
        W_COLLECTIBLE_ICON_SOURCE = 311,
    };

    static constexpr int NOTICE_ID = 17;

    static const float INTRO_DURATION;
    static const Kestovar::Vector2 TUBE_TILE_SPEED;
    static constexpr float EXIT_DURATION = 1.5f;
    static constexpr float ENTRY_DURATION = 1.25f;
    static constexpr int TIME_COUNT_RATE = 1000;
    static constexpr int TOTAL_COUNT_RATE = 1750;
    static constexpr int RIBBON_COUNT = 50;
    static constexpr int FLAKE_COUNT = 150;
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Popup.xml";
    static constexpr const char* LAYOUT_BONUS = "/Zorrit/Data/SN_Popup_Bonus.xml";
    static constexpr const char* LAYOUT_SECRET = "/Zorrit/Data/SN_Popup_Secret.xml";
    static constexpr const char* IK_BONE = "ikBoneName123";

    Screen_Popup();
    ~Screen_Popup() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void beingStacked() override;
    void regainedTop() override;
    void update(float dt, bool isTop) override;
    void draw(int layer) override;
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void backKeyPressed() override;
    void accelerometerChanged(float, float, float) override {}
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;
    bool messageRx(const Kestovar::Message& message) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& action, Kestovar::Widget* widget) override;

    // The scroll group clears these while its own screen covers the popup.
    void setDrawEnabled(bool enabled) { mDrawEnabled = enabled; }
    void setUpdateEnabled(bool enabled) { mUpdateEnabled = enabled; }

    // Read access for the tests.
    const std::vector<std::string>& getMessages() const { return mMessages; }
    unsigned getMessageIndex() const { return mMessageIndex; }
    float getMessageTimer() const { return mMessageTimer; }
    bool isLeaving() const { return mExiting; }
    const AnimationInformation* animationOf(int widgetId) const;
    const GameKit::SocialQueue& getSocialQueue() const { return mSocial; }
    bool isHeadUp() const { return mHeadUp; }
    bool isTapBusy() const { return mTapBusy; }
    Kestovar::SkeletonActor* getHero() const { return mHero; }
    Kestovar::SkeletonActor* getPuffkin() const { return mPuffkin.get(); }
    const SeaweedStrand* getStrand() const { return mStrand.get(); }
    int liveRibbons() const;
    int liveFlakes() const;
    const Kestovar::SharedPtr<Kestovar::Texture>& getRenderTarget() const { return mRenderTarget; }

    // The bonus-time message: "BONUS_TIME", a blank and m:ss; empty for no
    // bonus time.
    static std::string bonusTimeText(int seconds);

private:
    // --- Screen_Popup.cpp ---------------------------------------------------
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _gotSE(void* data);
    void _addEntry(Kestovar::Widget* widget, const AnimationInformation& entry);
    void _updateAnimations(float dt);
    void _applyAnimation(Kestovar::Widget* widget, AnimationInformation& info, float dt);
    void _updateMessages(float dt);
    void _animateWidgetsOut(const Kestovar::Vector2& direction);
    void _ensureLabelsDontOverlap(Kestovar::Widget_Label* left, Kestovar::Widget_Label* right, float padding);
    void _publishLevelResultsToFacebook();
    void _publishNextFacebookAction();
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());
    LevelResultHost* _host() const;

    // --- Screen_PopupEffects.cpp --------------------------------------------
    void _createCharacters();
    void _createEffectSets();
    void _setUpBonusArea();
    void _createRenderTarget();
    void _setUpTubeAndHero();
    void _tapTube();
    void _updateEffects(float dt);
    void _updateTubeTiles(float dt);
    void _addWindParticles();
    void _updateFlakes(float dt);
    void _updateRibbons(float dt);
    void _updateCharacters(float dt);
    void _drawHeroAndParticles();
    void _drawBonusArea();
    void _removeCallbacks();
    void _animationEventCallback(void* data);
    void _animationEventCallbackMarbo(void* data);
    void _animationEventCallbackPuffkin(void* data);

    // Result.
    int mStars = 0;
    int mBonusTime = -1;
    int mScoreStars = 0;
    int mScoreTime = 0;
    int mScoreOverflow = 0;
    bool mIsHighScore = false;
    std::string mCollectibleId;
    bool mIsBonus = false;
    bool mIsSecret = false;

    // Widget animations, one entry per animated widget.
    std::map<Kestovar::Widget*, AnimationInformation> mAnimations;
    bool mLoaded = false;

    // Message line.
    std::vector<std::string> mMessages;
    unsigned mMessageIndex = 0;
    float mMessageTimer = 0.0f;
    Kestovar::Color mMessageBaseColor;
    bool mKeepLastMessage = false;

    // Leaving.
    bool mExiting = false;
    bool mSlidingOut = false;
    bool mReplay = false;
    float mExitCountdown = 0.0f;
    float mDrawPauseCountdown;
    bool mDrawEnabled = true;
    bool mUpdateEnabled = true;
    GameKit::OnceFlag mBackKey;

    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mVoiceLine;

    // Social posts, and whether a reply of the shell is awaited.
    GameKit::SocialQueue mSocial;
    bool mAwaitingConnection = false;
    bool mAwaitingLogin = false;

    // Characters and effects.
    Kestovar::SkeletonActor* mHero = nullptr; // the character manager's
    bool mFollow = true;
    bool mHeadUp = false;
    bool mTapBusy = false;
    std::unique_ptr<Kestovar::SkeletonActor> mMarbo;
    std::unique_ptr<Kestovar::SkeletonActor> mPuffkin;
    std::unique_ptr<SeaweedStrand> mStrand;
    Kestovar::Bone* mBalloonBone = nullptr;
    float mBalloonTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::Texture> mRenderTarget;
    Kestovar::Vector2 mRenderSize;
    Kestovar::Widget* mTubeTiles[2] = {nullptr, nullptr};
    Kestovar::Vector2 mTubeTileStart;
    std::unique_ptr<Kestovar::RibbonParticleSet<10>> mRibbons;
    Kestovar::SharedPtr<Kestovar::Texture> mRibbonTexture;
    float mLastDt = 0.0f;
    std::unique_ptr<Kestovar::ParticleSet> mFlakes;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mFlakeTextures;
    float mFlakeTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::Texture> mStrandTexture;
};

} // namespace Zorrit
