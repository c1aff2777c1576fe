#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/BootChain.h"

#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <ctime>
#include <map>
#include <set>
#include <string>

namespace Kestovar
{
class ParticleEmitter;
class SkeletonActor;
class SoundEffectInstance;
class Sprite;
class Widget;
} // namespace Kestovar

namespace Zorrit
{

// The sibling game's main menu (screen 518). Pushed with "FirstLoad" it boots
// the game: one load step per frame behind the progress bar (widget 60), while
// the screen is on top; then it sets the audio up from the shared Settings
// rows, starts its scene and hands over to the first pack. Pushed without
// "FirstLoad" it shows the menu at once.
//
// The scene: the hero stands on widget 300, a gnome pops in and out at three
// spots (widget 410 follows it), the faucet (310) squirts and jiggles, the
// leaves (330) throw particles under the finger. Play slides the buttons out
// while the hero plays his Play animation; its end opens the first level of
// "LP_ONE" or the world select.
class Screen_MainMenu : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_MainMenu.xml";
    static constexpr int HERO_ACTOR = 1000;
    static constexpr const char* FIRST_PACK = "LP_QJX_AMORINE";
    static constexpr const char* PLAY_PACK = "LP_ONE";

    // Widgets.
    static constexpr int W_OFFSET_A = 10;
    static constexpr int W_OFFSET_B = 20;
    static constexpr int W_PROGRESS = 60;
    static constexpr int W_LOGO = 100;
    static constexpr int W_PLAY = 200;
    static constexpr int W_MORE_GAMES = 201;
    static constexpr int W_SETTINGS = 202;
    static constexpr int W_SOCIAL_A = 210;
    static constexpr int W_SOCIAL_B = 211;
    static constexpr int W_TEST_ANIMATION = 220;
    static constexpr int W_TEST_ACHIEVEMENTS = 221;
    static constexpr int W_HERO = 300;
    static constexpr int W_FAUCET = 310;
    static constexpr int W_DECORATION = 320;
    static constexpr int W_LEAVES = 330;
    static constexpr int W_GNOME = 410;

    // The quit question's dialogue "ID".
    static constexpr int QUIT_DIALOGUE = 7;
    // Devices above this much memory (megabytes) fetch voices.
    static constexpr int VOICE_MEMORY = 128;
    static constexpr float SLIDE_OUT_TIME = 0.5f;
    static constexpr float GNOME_SHOW_DELAY = 0.1f;
    static constexpr float GNOME_HIDDEN_TIME = 1.5f;
    static constexpr float LEAF_SOUND_GAP = 0.5f;

    // Sound groups.
    static constexpr int SOUND_AMBIENT = 370;
    static constexpr int SOUND_PLAY = 132;
    static constexpr int SOUND_LEAVES = 371;
    static constexpr int MUSIC_MENU = 0;

    struct AtlasEntry
    {
        const char* path;
        bool preloadTexture;
    };
    static const AtlasEntry mAtlasesToLoad[];
    static const int mAtlasesToLoadCount;
    static int mCurrentAtlas;
    static int mLoadingAlpha;
    // The three gnome spots as (relative, offset) pairs.
    static const Kestovar::Vector2 mGnomePositions[6];

    struct SlideEntry
    {
        float homeX, homeY, awayX, awayY;
    };

    Screen_MainMenu();
    ~Screen_MainMenu() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The clock Play reads the weekday from; tests fix it.
    static std::time_t (*sClock)();
    // The abbreviated weekday of the local date ("Mon"), as strftime's "%a"
    // gives it in the C locale.
    static std::string weekdayName(std::time_t when);
    // The hero's Play animation at that time: "t" on a Monday, else "s".
    static const char* playAnimationFor(std::time_t when) { return weekdayName(when) == "Mon" ? "t" : "s"; }
    // Spot i's position on the current screen.
    static Kestovar::Vector2 gnomeSpot(int spot);
    // The spot a gnome at `position` moves to, from one rand() draw.
    static Kestovar::Vector2 nextGnomeSpot(const Kestovar::Vector2& position, int draw);

    // Read access for tests.
    bool isFirstLoad() const { return mFirstLoad; }
    bool isLoaded() const { return mLoaded; }
    bool isInputLocked() const { return mInputLocked; }
    const GameKit::BootChain& getBoot() const { return mBoot; }
    Kestovar::SkeletonActor* getHero() const { return mHero; }
    Kestovar::Sprite* getGnome() const { return mGnome; }
    Kestovar::ParticleEmitter* getFaucetEmitter() const { return mFaucetEmitter; }
    Kestovar::ParticleEmitter* getLeafEmitter() const { return mLeafEmitter; }
    float getSlideOutTimer() const { return mSlideOutTimer; }
    float getJiggle(int id) const;
    float getFirstLoadOffset() const { return mFirstLoadOffset; }
    float getMenuOffset() const { return mMenuOffset; }
    const std::map<Kestovar::Widget*, SlideEntry>& getSlideOut() const { return mSlideOut; }
    int getLeafSounds() const { return mLeafSounds; }
    // The hero's Play animation ended: music, then the first unplayed level
    // of "LP_ONE" or the world select.
    void heroPlayAnimationEnded();
    // A gnome's hiding animation ended: it vanishes and moves on.
    void gnomeHidden();

private:
    // Boot steps; `data` is a GameKit::LoadStepParams*.
    void _loadAtlases(void* data);
    void _loadZorrit(void* data);
    void _loadAchievements(void* data);
    void _loadFonts(void* data);
    void _loadFluidTextures(void* data);
    void _loadSounds(void* data);
    void _loadOutro(void* data);
    void _atlasLoaded(void* data);
    void _runBoot();
    void _finishBoot();

    void _restoreLanguage();
    void _buildUI();
    void _goEnter();
    void _readAudioSettings();
    void _voiceCheck();
    void _offsetWidgets(const Kestovar::Vector2& offset);
    void _initZorrit();
    void _placeHero();
    void _stopAmbient();
    void _openVersionDialogue(const Kestovar::PropertyList& reply);
    void _deviceModel(const Kestovar::PropertyList& reply);

    // Layout and scene.
    void _finishedLoadingWidgets(void* data);
    void _loadLogo();
    void _fileExistsCallback(void* data);
    void _createGnome();
    void _buildSlideOut();
    void _updateScene(float dt);
    void _updateGnome(float dt);
    void _updateSlideOut(float dt);
    void _updateJiggles(float dt);
    void _curveLoadCallback(void* data);
    void _gotSE(void* data);
    void _gnomeAnimCallback(void* data);
    void _animationEventCallback(void* data);

    void _play();
    void _tapFaucet(const Kestovar::Widget::WidgetActionRet& result);
    void _touchLeaves(const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget);
    void _tapGnome();
    void _pushTestScreen(unsigned int id, const Kestovar::PropertyList& properties);
    void _sendAnalytics(const char* button);

    bool mFirstLoad = false;
    bool mLoaded = false;
    bool mStartupMessagesSent = false;
    bool mWidgetsLoaded = false;
    bool mInputLocked = false;
    bool mResumeLoop = false;
    int mQuitToken = -1;
    GameKit::BootChain mBoot;

    Kestovar::SkeletonActor* mHero = nullptr;
    bool mListening = false;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mAmbientLoop;
    Kestovar::ParticleEmitter* mFaucetEmitter = nullptr;
    Kestovar::ParticleEmitter* mLeafEmitter = nullptr;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;

    std::map<Kestovar::Widget*, Kestovar::Vector2> mHomePositions;
    float mFirstLoadOffset = 0.0f;
    float mMenuOffset = 0.0f;
    std::map<Kestovar::Widget*, SlideEntry> mSlideOut;
    float mSlideOutTimer = 0.0f;

    Kestovar::Sprite* mGnome = nullptr;
    Kestovar::Widget* mGnomeWidget = nullptr;
    float mGnomeTimer = 0.0f;

    Kestovar::Vector2 mLastLeafPosition;
    float mLeafSoundTimer = 0.0f;
    std::set<int> mLeafFingers;
    int mLeafSounds = 0;
    std::map<int, float> mJiggles;
};

} // namespace Zorrit
