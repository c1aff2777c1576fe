#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

#include "GameKit/SelectRules.h"

#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Sprite.h"
#include "Utilities/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class DatabaseIterator;
class SkeletonActor;
class Texture;
class Widget_PushButton;
} // namespace Kestovar

namespace Ondrel
{

class SeaweedStrand;

// The level select (screen 2): the levels of the current pack
// (GameSettings::currentLevelPackName) as twenty numbered buttons with their
// stars, collectible and lock. A tap on an open level starts it; a tap on a
// locked one squashes it, and a locked dated level also shows the day it
// opens. Every visit applies the unlock rules: the bonus level opens once
// every star of the pack's ordinary levels is earned, a dated level on its
// start date. What opened on this visit is celebrated: each dated level
// unwraps out of a gift, one after another, and in the lost-levels storyline
// the bonus level rises out of a treasure chest.
//
// The layout's ids: 1 back, 2 star counter, 10-29 level buttons (10 is the
// template the others copy), 30 the bonus level's place, 100 backdrop, 102
// and 103 swaying backdrops, 200 and 201 share buttons, 202 achievements, 500
// the collectible icon's template, 1100-1104 the decorations' places, 3021-
// 3024 the chest and the bonus button's rise, 3030-3049 seaweed strands, 4000
// lighting, 6000 the themed pack's video, 99999 and 999999 test buttons.
class Screen_LevelSelect : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    // Level buttons: row i uses button FIRST_LEVEL_BUTTON + i.
    static constexpr int FIRST_LEVEL_BUTTON = 10;
    static constexpr int MAX_ROWS = GameKit::SelectRules::MAX_LEVEL_BUTTONS;
    static constexpr int BONUS_ANCHOR = 30;
    static constexpr int PARTICLE_COUNT = 50;

    Screen_LevelSelect();
    ~Screen_LevelSelect() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void backKeyPressed() override;
    void notifyTransitionPhaseChange(unsigned int phase) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // Read access for tests.
    const std::vector<std::string>& getLevelNames() const { return mLevelNames; }
    const std::vector<std::string>& getLevelFilenames() const { return mLevelFilenames; }
    const std::vector<bool>& getLevelOpen() const { return mLevelOpen; }
    Kestovar::SkeletonActor* getCharacter() const { return mCharacter.get(); }
    std::size_t getGiftCount() const { return mUnlockSprites.size(); }
    int getUnlockIndex() const { return mUnlockIndex; }
    int getBonusButtonId() const { return mBonusButtonId; }
    float getPressTimer() const { return mPressTimer; }
    bool isShareActive() const { return mShareActive; }
    const std::vector<int>& getStarburstIds() const { return mStarburstIds; }
    int liveParticles() const;
    const std::vector<std::string>& getFolderPath() const { return mFolderPath; }
    const std::vector<std::string>& getSubFolders() const { return mSubFolders; }

    // The file browser (no pack chosen): the first list button's id, the
    // last id handled, and so the most rows a listing shows.
    static constexpr int FIRST_BROWSER_BUTTON = 703;
    static constexpr int LAST_BROWSER_BUTTON = 1703;
    static constexpr int MAX_BROWSER_ROWS = LAST_BROWSER_BUTTON - FIRST_BROWSER_BUTTON + 1;
    // Whether a name from a listing may become part of a level path: one
    // path component of letters, digits, space, '_', '.' and '-', and
    // neither "." nor "..".
    static bool isListableName(const std::string& name);

private:
    void _buildUI();
    void _curveLoaded(void*) {}
    void _finishedLoadingWidgets(void* data);
    // The storyline's character, placed and idling.
    void _loadCharacter();
    void _loadLevelList();
    // The file browser (Screen_LevelSelectBrowser.cpp): asks the shell for
    // the listed folder, builds the rows from its answer, opens a row.
    void _requestFileList();
    bool _gotFileList(const Kestovar::Message& message);
    void _openBrowserRow(int index);
    void _listRow(int row, const Kestovar::DatabaseIterator& it, bool& unlockSoundDue);
    void _giveOpenLook(Kestovar::Widget_PushButton* button, int row, int stars, int collectible);
    void _giveLockedLook(Kestovar::Widget_PushButton* button, int row, int type);
    void _addGift(Kestovar::Widget_PushButton* button, int row, bool fitToTexture);
    void _copyTemplateButtons();
    void _buildChest();
    void _buildStrands();
    void _showPackArt();
    void _fillStarCounter();
    void _tapLevel(int row);
    void _openDatedLevelsNow(bool all);
    void _noConnection();
    void _startLevelIfRequested();
    void _updatePressPulse(float dt);
    void _updateShare(float dt);
    void _updateBonusFade(float dt);

    // Effects of what opened on this visit.
    void _playUnlockAnimationForSprite(int index);
    void _spriteAnimationEventCallback(void* data);
    void _treasureSpriteAnimationEventCallback(void* data);
    void _updateUnlockChain(float dt);
    void _updateChestRise(float dt);
    void _chestBurst();
    void _updateParticles(float dt);
    void _addAmbientBubble();
    void _addParticle(const Kestovar::Vector2& position, const Kestovar::Vector2& previous, float angle, float size,
                      float life, int texture, bool falls);

    bool mPlayRequested = false;
    bool mStartUnlocks = false;
    std::vector<std::string> mLevelNames;
    std::vector<std::string> mLevelFilenames;
    std::vector<bool> mLevelOpen;
    std::vector<int> mStarburstIds;
    Kestovar::Color mLightingColor = Kestovar::Color::White;
    float mPressTimer = 0.0f;
    float mButtonTextScale = 1.0f;
    Kestovar::Vector2 mButtonWorldSize;
    Kestovar::SharedPtr<Kestovar::Curve> mPressCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mGrowCurve;
    int mPressedButtonId = FIRST_LEVEL_BUTTON;
    std::vector<std::string> mFolderPath;
    std::vector<std::string> mSubFolders;
    // The token of the listing asked for; 0 when none is awaited.
    int mFileListToken = 0;
    // The browser's list has been built.
    bool mListingShown = false;
    bool mFacebookSharePending = false;
    bool mTweetSharePending = false;
    bool mShareActive = false;
    int mShareStep = 0;
    float mShareTimer = 0.0f;
    Kestovar::Color mShareTextColor{0, 0, 0, 255};
    // The storyline's character standing over the list (none in the others).
    std::unique_ptr<Kestovar::SkeletonActor> mCharacter;
    std::unique_ptr<Kestovar::ParticleSet> mParticles;
    // Per particle slot: a constant downward force acts on it.
    std::vector<bool> mParticleFalls;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mParticleTextures;
    float mMusicFadeTimer = 0.0f;
    float mElapsed = 0.0f;
    // The gifts of the dated levels opened on this visit, in row order, and
    // per gift its fade time, whether its unwrap has ended and its button.
    std::vector<std::unique_ptr<Kestovar::Sprite>> mUnlockSprites;
    std::vector<std::unique_ptr<Kestovar::Sprite>> mDecorations;
    std::vector<float> mUnlockTimers;
    std::vector<bool> mUnlockPlayed;
    std::vector<Kestovar::Widget*> mUnlockButtons;
    float mUnlockDelay = 0.0f;
    int mUnlockIndex = -1;
    Kestovar::Vector2 mUnlockStartScale{1.0f, 1.0f};
    Kestovar::Vector2 mUnlockEndScale{1.0f, 1.0f};
    bool mUnlockScalesSet = false;
    std::unique_ptr<Kestovar::Sprite> mChestBody;
    std::unique_ptr<Kestovar::Sprite> mChestLid;
    Kestovar::Widget* mRevealedButton = nullptr;
    Kestovar::Vector2 mRevealStart;
    Kestovar::Vector2 mRevealEnd;
    float mRevealTime = 0.0f;
    int mBonusButtonId = -1;
    int mParticleLayer = 1;
    float mBonusFadeTimer = 0.0f;
    int mBonusFadeButtonId = -1;
    Kestovar::Color mButtonTextColor{0, 0, 0, 255};
    std::vector<std::unique_ptr<SeaweedStrand>> mStrandsBack;
    std::vector<std::unique_ptr<SeaweedStrand>> mStrandsFront;
};

} // namespace Ondrel
