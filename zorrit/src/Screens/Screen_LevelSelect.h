#pragma once

#include "Screens/Screen_TubeScreen.h"

#include "Graphics/Particles/ParticleSet.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Color.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Curve;
class Widget_PushButton;
} // namespace Kestovar

namespace Zorrit
{

// The level select (screen 517): the current pack's levels
// (GameSettings::currentLevelPackName) as up to twenty buttons in the tube.
// An open level shows its number and stars; a tap opens the door and then
// plays it. A locked level is greyed and squashes when tapped. Dated levels
// (type 2) wait as wrapped gifts until their start; on the first visit after
// it the gift opens and the button pops in, one gift after another. A fully
// starred pack offers to share a screenshot.
//
// Layout "/Zorrit/Data/SN_LevelSelect.xml" (with the tube's ids): 100 star
// counter, 200 back, 202 achievements, 210 social-network share, 211
// micro-blog share, 300-319 the level buttons, 390 + k the icon of
// collectible k, 399 the collectible mark's template, 604 the locked look.
class Screen_LevelSelect : public Screen_TubeScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_LevelSelect.xml";
    static constexpr int W_STARS = 100;
    static constexpr int W_BACK = 200;
    static constexpr int W_ACHIEVEMENTS = 202;
    static constexpr int W_SHARE_SOCIAL = 210;
    static constexpr int W_SHARE_BLOG = 211;
    static constexpr int W_FIRST_LEVEL = 300;
    static constexpr int W_COLLECTIBLE_ICONS = 390;
    static constexpr int W_COLLECTIBLE_MARK = 399;
    static constexpr int W_FIRST_MARK = 400;
    static constexpr int W_LOCKED_LOOK = 604;
    static constexpr int TYPE_DATED = 2;
    static constexpr int SOUND_GIFTS_OPENED = 211;
    static constexpr int SOUND_ERROR = 12;
    static constexpr float GIFT_TICK = 0.6f;
    static constexpr float UNLOCK_DELAY = 0.25f;
    static constexpr float SHARE_FADE = 1.0f;
    static constexpr int DATE_ALERT_BYTES = 511;
    static constexpr unsigned PARTICLE_COUNT = 50;
    static constexpr float BURST_FALL = 32.0f;
    static constexpr float BURST_LIFE = 1.5f;
    static const char* const CALENDAR_TEXTURES[3];
    static const char* const CALENDAR_SPRITES[3];

    struct ButtonInfo
    {
        std::string fileName;
        bool unlocked = false;
    };

    // A gift over a dated level's button: still wrapped (idle delay) or
    // opening on this visit (progress, fading).
    struct Gift
    {
        std::unique_ptr<Kestovar::Sprite> sprite;
        Kestovar::Widget_PushButton* button = nullptr;
        float idleDelay = 0.0f;
        float progress = 0.0f;
        bool fading = false;
    };

    Screen_LevelSelect();
    ~Screen_LevelSelect() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // The snowflakes, behind every widget.
    void preBackgroundDraw(int layer) override;
    void backKeyPressed() override;
    void notifyTransitionPhaseChange(unsigned int phase) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The clock dated levels are measured by (local Unix seconds); tests
    // fix it.
    static long long (*sClock)();

    const std::map<int, ButtonInfo>& getButtonInfos() const { return mButtonInfo; }
    const std::vector<Gift>& getGifts() const { return mGifts; }
    const std::vector<Gift>& getUnlockingGifts() const { return mUnlockingGifts; }
    int getUnlockIndex() const { return mUnlockIndex; }
    bool isSharing() const { return mSharing; }
    int getShareState() const { return mShareState; }
    bool isBlogPending() const { return mBlogPending; }
    bool isSocialPending() const { return mSocialPending; }
    const std::string& getChosenFile() const { return mChosenFile; }
    float getJiggle(const Kestovar::Widget* button) const;
    int liveBursts() const { return mBursts ? mBursts->mLiveCount : 0; }
    int liveSnowflakes() const { return mSnow ? mSnow->mLiveCount : 0; }

    // The gift's opening animation has ended (or any other sprite event).
    void _spriteAnimationEventCallback(void* data);

protected:
    void _nextScreen() override;

private:
    void _curveLoaded(void*) {}
    void _finishedLoadingWidgets(void* data);
    void _loadLevelList();
    void _addGift(Kestovar::Widget_PushButton* button, int row, bool opening);
    Kestovar::Vector2 _fittedScale(const Gift& gift) const;
    void _playUnlockAnimationForSprite(std::size_t index);
    void _tapLevel(int row);
    void _updateGifts(float dt);
    void _updateUnlocking(float dt);
    void _updateShare(float dt);
    void _updateJiggles(float dt);
    void _showShareFade(float f);
    void _updateParticles(float dt);
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());
    void _sendConnectionQuery();

    std::map<int, ButtonInfo> mButtonInfo;
    std::vector<std::string> mLevelNames;
    std::string mChosenFile;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mPopCurve;
    std::map<Kestovar::Widget*, float> mJiggles;
    std::map<Kestovar::Sprite*, float> mGiftJiggles;
    std::vector<Gift> mGifts;
    float mGiftTick = GIFT_TICK;
    std::vector<Gift> mUnlockingGifts;
    float mUnlockDelay = 0.0f;
    int mUnlockIndex = -1;
    bool mUnlockScalesSet = false;
    Kestovar::Vector2 mOpeningScale{1.0f, 1.0f};
    Kestovar::Vector2 mFinalScale{1.0f, 1.0f};
    Kestovar::Vector2 mReferenceSize;
    float mReferenceTextScale = 1.0f;
    std::unique_ptr<Kestovar::ParticleSet> mBursts;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mBurstTextures;
    std::unique_ptr<Kestovar::ParticleSet> mSnow;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mSnowTextures;
    float mNextSnowflake = 0.0f;
    bool mBlogPending = false;
    bool mSocialPending = false;
    bool mSharing = false;
    int mShareState = 0;
    float mShareTimer = 0.0f;
    Kestovar::Color mShareColor{0, 0, 0, 255};
    // The connection check this screen asked, answered once.
    int mConnectionToken = 0;
    bool mAwaitingLogin = false;
};

} // namespace Zorrit
