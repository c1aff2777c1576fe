#pragma once

#include "Screens/MenuScreen.h"

#include "Containers/RingBuffer.h"
#include "Graphics/Textures/Texture.h"

#include <vector>

namespace Kestovar
{
class ParticleSet;
}

namespace Ondrel
{

// The main menu (screen 4), where the player comes back to from a level's
// pause overlay, the storyline hub, the pack select and the result popup. The
// lead character stands in the scene and reacts to taps; a music note bobs
// and sends notes drifting up while the music is on, and a tap bursts notes
// from it; a water drop squirts drops when tapped. The completion badges and
// the birthday-level button work as on the title menu. From here the player
// goes to the pack select, back to the title screen or to the achievements
// sheet.
//
// Pushed with "FirstLoad" it boots the game first with a shorter chain of
// its own, behind the maker's logo and a progress bar built in code.
class Screen_MainMenu : public MenuScreen
{
public:
    static constexpr int ATLAS_COUNT = 20;
    static const AtlasEntry mAtlasesToLoad[ATLAS_COUNT];
    // The boot record of the main menu, for the whole process.
    static BootStatics sStatics;

    // Widget ids less 1000 of the events that, oldest first, show the build
    // information; the last is always the tap on widget 202 that checks them.
    static constexpr int DEBUG_ORDER_LENGTH = 10;
    static constexpr int DEBUG_ORDER[DEBUG_ORDER_LENGTH] = {-331, -724, -639, -82, -373, -748, -588, -680, -414, -798};

    static constexpr int PARTICLE_CAPACITY = 50;
    static constexpr int MUSIC_MAIN_MENU = 1;
    // The pops of the music note and the water drop, and the character's
    // tap lock, in seconds.
    static constexpr float POP_TIME = 0.75f;
    static constexpr float CHARACTER_TAP_LOCK = 2.5f;

    enum WidgetIds
    {
        W_PLAY = 0,
        W_ACHIEVEMENTS = 1,
        W_ANIMATION_TEST = 2,
        W_ACHIEVEMENTS_TEST = 3,
        W_CHARACTER = 4,
        W_MUSIC_NOTE = 50,
        W_MUSIC_NOTE_SIDE = 51,
        W_WATER = 52,
        W_TITLE = 77,
        W_HIDE_DEVELOPER = 100,
        W_LOGO = 201,
        W_DEBUG_ORDER = 202,
        W_PROGRESS = 9998,
    };

    Screen_MainMenu();
    ~Screen_MainMenu() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // Read access for tests.
    Kestovar::SkeletonActor* getCharacter() const { return mCharacter; }
    const Kestovar::ParticleSet* getParticles() const { return mParticles; }
    int liveParticles() const;
    const Kestovar::RingBuffer<int>& getTapHistory() const { return mTapHistory; }
    float getMusicNotePopTime() const { return mMusicNotePopTime; }
    float getWaterPopTime() const { return mWaterPopTime; }
    float getCharacterTouchTime() const { return mCharacterTouchTime; }
    Kestovar::Vector2 getMusicNoteBasePos() const { return mMusicNoteBasePos; }
    Kestovar::Vector2 getMusicNoteSize() const { return mMusicNoteSize; }
    const std::vector<Kestovar::SharedPtr<Kestovar::Texture>>& getParticleTextures() const { return mParticleTextures; }

private:
    void registerLoadSteps();
    void finishBoot();
    void addProgressBar();

    // Menu entry and layout.
    void _goEnter();
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _fileExistsCallback(void* data);
    void bindCharacter();
    void loadParticleTextures();

    // Menu update.
    void updateMenu(float dt);
    void updateMusicNote(float dt);
    void popWidget(int id, float& popTime, const Kestovar::Vector2& size, float dt);

    // Input.
    bool isSilentButton(int id) const override;
    bool ratePromptCountsSibling() const override { return false; }
    bool rateEventsHaveTargetUrl() const override { return false; }
    void checkDebugOrder();
    void addDriftingNote();
    void burstNotes();
    void squirtDrops();

    Kestovar::Vector2 mMusicNoteBasePos;
    Kestovar::Vector2 mMusicNoteSize;
    Kestovar::Vector2 mWaterButtonSize;
    Kestovar::SkeletonActor* mCharacter = nullptr;
    Kestovar::SharedPtr<Kestovar::Texture> mLogoTexture;
    Kestovar::ParticleSet* mParticles = nullptr;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mParticleTextures;
    float mNoteTimer = 0.0f;
    float mMusicNotePopTime = 0.0f;
    float mWaterPopTime = 0.0f;
    float mMenuTime = 0.0f;
    float mThemeCooldown = 0.0f;
    float mCharacterTouchTime = 0.0f;
    Kestovar::RingBuffer<int> mTapHistory;
};

} // namespace Ondrel
