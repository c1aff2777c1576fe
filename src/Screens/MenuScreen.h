#pragma once

#include "Drawing/ShowerCurtain.h"
#include "GameKit/BootChain.h"
#include "Messages/MessageReceiver.h"
#include "Screens/HiddenSequence.h"
#include "Screens/OndrelScreen.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{
class SkeletonActor;
class Widget_Label;
class Widget_ProgressBar;
class Widget_PushButton;
} // namespace Kestovar

namespace Ondrel
{

// What one step of a menu's boot chain receives (shared with the sibling
// game's menu).
using LoadStepParams = GameKit::LoadStepParams;

// The base of the game's two menus, the title screen and the main menu. Both
// can boot the game: a chain of load steps runs one step per frame behind a
// progress bar while a cloth curtain hangs closed; then the menu is entered,
// the curtain opens and the menu takes input. The menus share the steps that
// load the game's content, the completion badges of the packs (which hide two
// tap sequences leading to secret levels), the birthday-level button, the
// rate prompt, the version label and the build information, and the
// messages of the shell they answer.
//
// A menu kind keeps its own boot record (BootStatics), alive for the whole
// process, and lists its own load steps.
class MenuScreen : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    struct AtlasEntry
    {
        const char* path;
        // After the atlas has loaded, its page texture is asked for once more
        // by file name.
        bool requestPage;
    };

    // The part of a boot that outlives the screen: one record per menu kind.
    struct BootStatics
    {
        const AtlasEntry* atlases = nullptr;
        int atlasCount = 0;
        int currentAtlas = 0;
        int loadingAlpha = 255;
        int numUpdateSteps = 0;
        bool gotNumUpdateSteps = false;
        // The developer jump runs once per process.
        bool jumpedToLevel = false;
    };

    // Seconds the database step waits for the shell's count of update steps
    // before it goes on as if none were needed.
    static constexpr float DATABASE_STEPS_TIMEOUT = 10.0f;
    // The curtain advances by this much every frame, whatever the frame time.
    static constexpr float CURTAIN_TICK = 0.033333f;
    // Sound groups of this part of the game.
    static constexpr int MUSIC_TITLE = 0;
    // "RateMePromptNumToPrompt" moves on by this many finished levels after
    // each prompt.
    static constexpr int COMPLETION_RATE_PROMPT_INCREMENT = 6;
    // Widgets: the first completion badge (badge i is 1000 + i), the
    // birthday-level button and the version label.
    static constexpr int W_BADGE_FIRST = 1000;
    static constexpr int W_BIRTHDAY = 600;
    static constexpr int W_VERSION = 99;

    MenuScreen(unsigned int screenId, BootStatics& statics);
    ~MenuScreen() override;

    bool messageRx(const Kestovar::Message& message) override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;

    // Read access for tests and the shell's tools.
    bool isLoadingDone() const { return mLoadingDone; }
    int getLoadProgress() const { return mLoadProgress; }
    int getLoadTotal() const { return mLoadTotal; }
    int getCurrentStep() const { return mCurrentStep; }
    int getStepCount() const { return static_cast<int>(mLoadSteps.size()); }
    int getPackCount() const { return mPackCount; }
    int getSecretLevelCountdown() const { return mSecretLevelCountdown; }
    int getSecretLevelKind() const { return mSecretLevelKind; }
    const HiddenSequence& getSequence() const { return mSequence; }
    float getCurtainProgress() const { return mCurtainProgress; }
    int getCurtainDirection() const { return mCurtainDirection; }
    const BootStatics& getBootStatics() const { return mStatics; }
    // The fill the progress bar shows: progress / total, within 0 and 1.
    float getLoadFraction() const;

protected:
    // --- The boot chain --------------------------------------------------------

    template <class T>
    void addLoadStep(void (T::*step)(void*))
    {
        mLoadSteps.push_back(guarded(step));
    }
    // Starts a boot: progress 0 of `total`, the first step next.
    void startBoot(int total);
    // Calls the current step once; true when the last step has just
    // finished (mLoadingDone is then set).
    bool runBootStep(float dt);
    // The bar shows the chain's progress in the loading art's fade.
    void updateProgressBar(Kestovar::Widget_ProgressBar* bar) const;

    // Load steps shared by the menus; `data` is a LoadStepParams*.
    void _updateDatabase(void* data);
    void _loadAtlases(void* data);
    void _loadTobbel(void* data);
    void _loadAchievementsFromDB(void* data);
    void _loadAchievements(void* data);
    void _loadFonts(void* data);
    void _loadFluidTextures(void* data);
    void _loadSounds(void* data);
    void _loadOutro(void* data);
    void _atlasLoaded(void* data);

    // Reloads the atlases of the menu kind (entry with "ReloadAtlases").
    void reloadAtlases();

    // --- Entering ------------------------------------------------------------------

    // Promotion and theme suffixes from the player data, when set there.
    static void readSuffixes();
    // The old language setting moves into the player data; the stored
    // language becomes current (message 78 and new fonts when it changes).
    static void restoreLanguage();
    // Ordinary packs of the first storyline: the badge indexes that take taps.
    static int countPacks();
    // Hangs the curtain, closed when booting, open otherwise.
    void setUpCurtain(const std::string& texturePath, float textureRepeat);
    void openCurtain();
    void _updateCurtain(float dt);

    // Menu entry, shared parts.
    static void reportPlayTime();
    static void retrofitFood();
    static void applyAudioSettings();
    // Badge i shows when every level of pack i has three stars.
    void showCompletionBadges();
    // The birthday button shows while its level's date window is open.
    void showBirthdayButtonInWindow();
    // Wraps a label's text into its box at the game's text size.
    static void _wrapTextInLabel(Kestovar::Widget_Label* label);
    static void _fitLabelInButton(Kestovar::Widget_PushButton* button, Kestovar::Widget_Label* label,
                                  float marginPercent);
    void rememberBadgeAndBirthdayGeometry();
    // The curve of the badge pops.
    void requestBadgePopCurve();

    // Menu update, shared parts.
    void updateSecretLevel();
    void sendConnectionQueryOnce();
    void updateBirthdayButton(float dt);
    void updateBadgePops(float dt);
    void sendStartupRequests(bool allowed);
    void developerJump();
    // Shows the developer buttons when the game runs with them
    // (GameSettings::developerButtons); the layouts keep them hidden.
    void showDeveloperButtons(std::initializer_list<int> ids);
    // The fade every move to another full screen commits with.
    static void commitStandardFade();

    // --- Input ------------------------------------------------------------------------

    // A tap on badge i (0 <= i < mPackCount): its pop and the hidden
    // sequences. Other indexes only go through the sequences.
    void badgeTapped(int index, bool isBadge);
    // Whether a push button stays silent on this menu.
    virtual bool isSilentButton(int id) const;
    bool isBadge(int id) const { return id >= W_BADGE_FIRST && id - W_BADGE_FIRST <= mPackCount - 1; }
    bool isBadgeWidget(int id) const { return id >= W_BADGE_FIRST; }

    // --- Messages ----------------------------------------------------------------------

    // A dialogue of this screen was answered with message 12, 13 or 14.
    virtual void onDialogueAnswer(int answer, int dialogueId);
    // Message 33: the connection state.
    virtual void onConnectionState(bool connected);
    void checkRatePrompt();
    // Whether the rate prompt counts the sibling game's finished levels too.
    virtual bool ratePromptCountsSibling() const { return true; }
    // Whether the rate prompt's analytics events carry "target_url".
    virtual bool rateEventsHaveTargetUrl() const { return true; }
    void showBuildInformation(const Kestovar::PropertyList& reply);
    // Pushes a dialogue of this screen: its "ID", type, header and body
    // (text keys; empty for none).
    void askDialogue(int dialogueId, int type, const std::string& headerKey, const std::string& bodyKey,
                     Kestovar::PropertyList extra = Kestovar::PropertyList());

    BootStatics& mStatics;

    bool mStartupRequestsSent = false;
    bool mFirstLoad = false;
    int mPackCount = 0;
    Kestovar::Vector2 mPackBadgeSize;
    std::map<int, float> mBadgePopTimers;
    Kestovar::SharedPtr<Kestovar::Curve> mBadgePopCurve;
    bool mBadgePopCurveReady = false;
    float mWishShakeTime = 1.0f;
    float mWishShakeClock = 0.0f;
    Kestovar::Vector2 mWishButtonPos;

    ShowerCurtain mCurtain;
    float mCurtainProgress = 0.0f;
    float mCurtainSpeed = 0.0f;
    Kestovar::Vector2 mCurtainOpenPos;
    Kestovar::Vector2 mCurtainClosedPos;
    int mCurtainDirection = 0;

    std::vector<Kestovar::SharedPtr<Kestovar::Callback>> mLoadSteps;
    int mCurrentStep = 0;
    int mLoadProgress = 0;
    int mLoadTotal = 0;
    bool mLoadingDone = false;
    // Seconds the database step has waited for its count.
    float mStepWaitTime = 0.0f;
    float mLastFrameTime = 0.0f;
    bool mOnlineCheckSent = false;

    HiddenSequence mSequence;
    int mSecretLevelCountdown = 0;
    int mSecretLevelKind = 0;

private:
    void _curveLoadCallback(void* data);
    void secretSequenceCompleted(int kind);
    void answerRatePrompt(bool yes);

    bool mCurveRequested = false;
};

} // namespace Ondrel
