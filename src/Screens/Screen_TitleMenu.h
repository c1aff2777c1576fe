#pragma once

#include "Screens/MenuScreen.h"

#include <map>
#include <string>

namespace Kestovar
{
class Sprite;
}

namespace Ondrel
{

// The first screen of the game (screen 3). Pushed with "FirstLoad" it boots
// the game: the title art in the middle of the screen, a closed curtain and
// a progress bar while fourteen load steps run, one per frame (file
// redirects, the database upgrade, atlases, characters, achievements and
// notifications, fonts, fluid textures, sounds, the age gate, the boot
// interstitial, the fade of the loading art). Then the curtain opens, the
// title music starts and the layout slides up into the title menu: the lead
// character starts the seasonal pack when tapped, the sibling character
// hands over to the sibling game; buttons lead to the settings, the
// achievements, the show video and outside pages. Pushed without
// "FirstLoad" it is the title menu at once.
class Screen_TitleMenu : public MenuScreen
{
public:
    // The menu characters: actors 4 and 5 of the character manager.
    static constexpr int TOBBEL_ACTOR = 4;
    static constexpr int ZORRIT_ACTOR = 5;
    static constexpr int ATLAS_COUNT = 18;
    static const AtlasEntry mAtlasesToLoad[ATLAS_COUNT];
    // The boot record of the title screen, for the whole process.
    static BootStatics sStatics;

    // Layout widgets.
    enum WidgetIds
    {
        W_TOBBEL = 0,
        W_SETTINGS = 1,
        W_SOCIAL = 2,
        W_MORE_GAMES = 3,
        W_ACHIEVEMENTS = 4,
        W_ANIMATION_TEST = 5,
        W_ACHIEVEMENTS_TEST = 6,
        W_SILENT = 7,
        W_MICRO_BLOG = 8,
        W_ZORRIT = 10,
        W_MENU_BOTTOM = 11,
        W_SHOW = 13,
        W_SHOW_TV = 14,
        W_TIP = 51,
        W_PROGRESS = 60,
        W_HIDE_DEVELOPER = 100,
        W_TITLE_ART = 199,
        W_MENU_TOP = 200,
        W_LOGO = 201,
        W_SILENT_2 = 202,
        W_LAST_OFFSET = 502,
    };

    Screen_TitleMenu();
    ~Screen_TitleMenu() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // Read access for tests and tools.
    float getLoadingOffsetY() const { return mLoadingOffsetY; }
    float getMenuOffsetY() const { return mMenuOffsetY; }
    float getMusicDelay() const { return mMusicDelay; }
    float getSlideDuration() const { return mSlideDuration; }
    bool isEntered() const { return mEntered; }
    bool isShowLinkPending() const { return mPendingShowLink; }
    Kestovar::SkeletonActor* getTobbelActor() const { return mTobbelActor; }
    Kestovar::SkeletonActor* getZorritActor() const { return mZorritActor; }
    Kestovar::Vector2 getWidgetBasePosition(int id) const;

    // The hand-over and seasonal-pack moves, run when a character's
    // "Selected" animation ends.
    static void startSeasonalPack();
    static void handOverToSibling();

private:
    // Boot steps of the title screen alone; `data` is a LoadStepParams*.
    void _loadRedirectFile(void* data);
    void _loadRedirectFileCallback(void* data);
    void _loadTobbel_MM(void* data);
    void _loadZorrit_MM(void* data);
    void _showAgeSelectPopup(void* data);
    void _showBootInterstitial(void* data);
    void registerLoadSteps();
    void finishBoot();

    // Layout (Screen_TitleMenuMenu.cpp).
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _fileExistsCallback(void* data);
    void _tvSpriteEventCallback(void* data);
    void _offsetWidgets(const Kestovar::Vector2& offset);
    void _handleAgeGateWigets();
    void bindCharacters();
    void placeTvSprite();
    void computeOffsets();
    void fitLogo();

    // Menu (Screen_TitleMenuMenu.cpp).
    void _goEnter();
    void updateMenu(float dt);
    void updateCharacters(float dt);
    void updateTv(float dt);
    void updateSlide(float dt);
    void checkPendingScreenAd();
    void _tobbelAnimationEventCallback(void* data);
    void _zorritAnimationEventCallback(void* data);
    static void playRandomAnimFrom(Kestovar::SkeletonActor* actor, const std::string* names, int count, bool loop,
                                   bool force);
    void listenToActor(Kestovar::SkeletonActor* actor, void (Screen_TitleMenu::*method)(void*));
    void stopListening(Kestovar::SkeletonActor* actor);

    // Input (Screen_TitleMenuInput.cpp).
    bool isSilentButton(int id) const override;
    void onDialogueAnswer(int answer, int dialogueId) override;
    void onConnectionState(bool connected) override;
    void openShowLink();
    void navigationEvent(const std::string& button, const std::string& from, const Kestovar::Property& target);
    void askShowVideo();

    bool mReturningFromZorrit = false;
    bool mEntered = false;
    Kestovar::Sprite* mTVSprite = nullptr;
    bool mTVAnimationDone = false;
    float mTVWaitTime = 0.0f;
    Kestovar::Vector2 mTVOffset;

    float mMusicDelay = 0.0f;
    float mSlideDelay = 0.0f;
    std::map<Kestovar::Widget*, Kestovar::Vector2> mWidgetBasePositions;
    Kestovar::Vector2 mSlideFrom;
    Kestovar::Vector2 mSlideTo;
    float mSlideElapsed = 0.0f;
    float mSlideDuration = 0.0f;
    float mLoadingOffsetY = 0.0f;
    float mMenuOffsetY = 0.0f;
    bool mLayoutLoaded = false;

    Kestovar::RingBuffer<int> mTapHistory;
    bool mPendingScreenAd = false;
    bool mPendingShowLink = false;
    bool mMoreGamesCheckPending = false;
    // The age gate was put up in this boot; if it goes without an age, the
    // boot goes on without one.
    bool mAgeGateShown = false;

    Kestovar::SkeletonActor* mTobbelActor = nullptr;
    Kestovar::SkeletonActor* mZorritActor = nullptr;
    Kestovar::Widget* mTobbelAnchor = nullptr;
    Kestovar::Widget* mZorritAnchor = nullptr;
    Kestovar::Vector2 mTobbelOffset;
    Kestovar::Vector2 mZorritOffset;
    float mTobbelIdleTimer = 7.0f;
    float mZorritIdleTimer = 13.0f;
    bool mIdleVariations = true;
};

} // namespace Ondrel
