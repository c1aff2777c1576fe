#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

#include "Graphics/Sprite.h"
#include "Utilities/Color.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class Widget_Label;
class Widget_PushButton;
} // namespace Kestovar

namespace Ondrel
{

// The pack select (screen 5): the visible packs of the current storyline as a
// sideways-scrolling row of tiles. An open pack shows its icon and title; a
// locked one a tinted face, a lock and the stars it still needs; special tiles
// (storyline switches, coming soon, merchandise, the calendar, the sibling
// game) are recognised by name. Each visit applies the unlock rules (the next
// pack by stars, dated tiles by date, the bonus pack after the mystery pack)
// and then plays an arrival: it scrolls to the pack in question and turns its
// lock, unwraps a present over a dated tile, or explains why a pack is
// locked. A tap on an open pack opens it (its first level on the first
// visit).
//
// Tiles are built from the layout's templates (1 button, 101 title, 201 and
// 301 stars icon and text, 401 and 501 lock top and body, 601 frame, 701
// locked icon). Every widget of a tile has an id of its own private range,
// TILE_WIDGET_BASE + tile index x TILE_WIDGET_STRIDE + the template's id, so
// no pack ID can meet a layout widget or another tile's widget.
class Screen_WorldSelect : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    // The pack type of a dated tile: locked until its start date.
    static constexpr int PACK_TYPE_DATED = 2;
    static constexpr int TILE_WIDGET_BASE = 100000;
    static constexpr int TILE_WIDGET_STRIDE = 2000;
    // Roles inside a tile's range.
    static constexpr int ROLE_BUTTON = 0;
    static constexpr int ROLE_TITLE = 101;
    static constexpr int ROLE_STARS_TEXT = 201;
    static constexpr int ROLE_STARS_ICON = 301;
    static constexpr int ROLE_LOCK_TOP = 401;
    static constexpr int ROLE_LOCK_BODY = 501;
    static constexpr int ROLE_FRAME = 601;
    static constexpr int ROLE_LOCKED_ICON = 701;
    static constexpr int ROLE_BANNER_BACK = 1124;
    static constexpr int ROLE_BANNER_FRONT = 1125;
    static constexpr int ROLE_GROUP = 1901;
    // Stars of the first storyline that draw attention to the second's tile.
    static constexpr int VEXLEY_HIGHLIGHT_STARS = 31;

    // Arrival steps.
    enum ArrivalStep
    {
        AS_IDLE = 0,
        AS_UNLOCK_START = 1,
        AS_UNLOCK_TURN = 2,
        AS_UNLOCK_FADE = 3,
        AS_LOCKED_ARRIVAL = 4,
        AS_OPEN_ARRIVAL = 5,
    };

    // One row of the storyline's visible packs, in tile order.
    struct Tile
    {
        int id = 0;
        std::string name;
        int type = 0;
        bool unlocked = false;
        int starsRequired = 0;
        long startDate = 0;
        std::string icon;
        Kestovar::Color lockColor;
        std::string displayName;
        // Position among the level packs (types 0 and 3); -1 for other tiles.
        int pack = -1;
    };

    Screen_WorldSelect();
    ~Screen_WorldSelect() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void touchDown(int touchId, Kestovar::Vector2 position) override;
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void touchUp(int touchId, Kestovar::Vector2 position) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The id of a tile's widget of that role.
    static int tileWidgetId(int tile, int role) { return TILE_WIDGET_BASE + tile * TILE_WIDGET_STRIDE + role; }

    // Read access for tests.
    const std::vector<Tile>& getTiles() const { return mTiles; }
    const std::vector<std::string>& getPackNames() const { return mPackNames; }
    const std::vector<bool>& getPackOpen() const { return mPackOpen; }
    const std::vector<int>& getStarsNeeded() const { return mStarsNeeded; }
    int getArrivalStep() const { return mArrivalStep; }
    float getStepTimer() const { return mStepTimer; }
    int getMoveToIndex() const { return mMoveToIndex; }
    bool packJustUnlocked() const { return mPackJustUnlocked; }
    bool presentPending() const { return mPresentTile != -1; }
    // The tile index of a pack's button widget, -1 for any other widget.
    int tileOfButton(int widgetId) const;

private:
    // Widgets of the layouts ("SN_WorldSelect*.xml").
    static constexpr int W_BACK = 0;
    static constexpr int W_STAR_COUNTER = 1003;
    static constexpr int W_COLLECTIBLES = 1004;
    static constexpr int W_SCROLLER = 1005;
    static constexpr int W_ACHIEVEMENTS = 1006;
    static constexpr int W_CHALLENGES = 1100;
    static constexpr int W_FOOD = 1101;
    static constexpr int W_BACKDROP_FAR = 1120;
    static constexpr int W_BACKDROP_NEAR = 1121;
    static constexpr int W_UNLOCK_OVERLAY = 1122;
    static constexpr int W_NEW_BADGE = 1123;
    static constexpr int W_PAGE_MARKER = 1200;
    static constexpr int W_STARS_BACKDROP = 1510;
    static constexpr int W_PLANETS = 2001;

    // Pack list (entry).
    std::vector<Tile> _queryTiles() const;
    void _revealBonusPack();
    void _readTiles();
    void _chooseCurrentPack();
    void _unlockByStars();
    void _checkVexleyHighlight();
    void _restoreSoundAfterSibling();

    // Screen (tiles).
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _curveLoaded(void*) {}
    void _buildTile(int t, const Tile& tile);
    void _addBanners(int t, const Tile& tile);
    void _fitTitles();
    void _prepareArrival();
    void _fillStarCounter();

    // Animation and input.
    void _bounce(int tile);
    void _updateBounce(float dt);
    void _runArrivalStep();
    void _updateArrivalFades();
    void _updateButtonSlide(float dt);
    void _setButtonsEnabled(bool enabled);
    void _openPresent();
    void _spriteAnimationEventCallback(void* data);
    void _tapPack(int tile);
    void _tapLockedPack(int tile);
    void _tapCalendar(int tile);
    // A dated tile that holds levels (a seasonal pack) opens them once its
    // present has opened; false for any other tile.
    bool _tapDatedPack(int tile);
    void _switchStoryline(int storyline, bool fromRight);
    void _lockedPackDialogue(int pack);
    void _fadeTo(unsigned int screen, const Kestovar::PropertyList& properties = Kestovar::PropertyList());

    Kestovar::Widget* tileWidget(int tile, int role) const { return widget(tileWidgetId(tile, role)); }
    bool _packHasLevels(int pack) const;

    int mMoveToIndex = -1;
    int mSpecialsBeforeFirstPack = 0;
    // Tile index of the pack being unlocked or revealed; -1 for none.
    int mRevealTile = -1;
    int mRevealPackId = -1;
    bool mPackJustUnlocked = false;
    bool mPicksRevealPending = false;
    float mStepTimer = -1.0f;
    int mArrivalStep = AS_IDLE;
    Kestovar::Color mSavedTextColor{0, 0, 0, 255};
    Kestovar::Color mLockColor{0, 0, 0, 255};
    Kestovar::Vector2 mLockBodySize;
    Kestovar::Vector2 mLockTopSize;
    std::vector<Tile> mTiles;
    std::vector<std::string> mPackNames;
    std::vector<bool> mPackOpen;
    std::vector<int> mStarsNeeded;
    // Per level pack, its tile index.
    std::vector<int> mPackTiles;
    // Button widget id -> tile index.
    std::map<int, int> mTileByButton;
    Kestovar::Vector2 mTileSize;
    Kestovar::Vector2 mFrameSize;
    Kestovar::Vector2 mLockedIconSize;
    float mBounceTimer = 0.0f;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    int mBounceTile = -1;
    float mMusicFadeTimer = 0.0f;
    std::unique_ptr<Kestovar::Sprite> mPresentSprite;
    // The present whose unwrap has ended, freed at the next update.
    std::unique_ptr<Kestovar::Sprite> mFinishedPresent;
    // Tile index of the dated tile under the present; -1 for none.
    int mPresentTile = -1;
    bool mUnlockPresent = false;
    bool mPicksRevealed = false;
    bool mCalendarOpen = false;
    bool mVexleyHighlight = false;
    int mStorylineStars = 0;
    bool mNewVexleyContent = false;
    // Tile indices of the special tiles; -1 when the storyline has none.
    int mMoreComingSoonTile = -1;
    int mVexleyTile = -1;
    int mMerchTile = -1;
    int mCalendarTile = -1;
    int mZorritTile = -1;
    int mTobbelTile = -1;
    float mElapsed = 0.0f;
    bool mReturningFromZorritGame = false;
    Kestovar::SharedPtr<Kestovar::Curve> mEaseCurve;
    Kestovar::Vector2 mAchievementsButtonHome;
    Kestovar::Vector2 mCollectiblesButtonHome;
    float mButtonSlideElapsed = 0.0f;
    bool mButtonSlideDone = true;
    int mLastScrollIndex = 0;
    bool mButtonsSlideIn = true;
};

} // namespace Ondrel
