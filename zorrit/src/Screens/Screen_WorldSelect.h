#pragma once

#include "Screens/Screen_TubeScreen.h"

#include "Messages/MessageReceiver.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar
{
class Curve;
class DatabaseIterator;
class SkeletonActor;
class Widget_Group;
class Widget_ScrollableSet;
} // namespace Kestovar

namespace Zorrit
{

// The world select (screen 531): the sibling packs as tiles of a sideways
// scrolling list in the tube. An open pack's tile opens the door and then
// its level select; a locked one explains what it needs and squashes; a
// special tile squashes ("TOBBEL_DEMO" asks to hand over to the main game).
// On entry every locked pack whose stars are reached is written open, the
// list moves to it, its locksmith plays the unlock and the lock fades out.
// It also asks now and then for a rating.
//
// Layout "/Zorrit/Data/SN_WorldSelect.xml" (with the tube's ids): 100 the
// pack list, 110 its scroll bar, 200 back, 210 collectibles, 211
// achievements, 220 debug menu, 300 the star counter, and the tile
// templates 1000 (button), 2000 (title), 3000 (subtitle), 4000 (locked
// text), 5000 (missing stars), 6000 (lock button), 7000 (ornament), 8000
// (locksmith anchor), 9000 (frame). The tile in row r of the pack list has
// the key k = r + 1 (1 to 999, whatever ID its pack row carries, so that no
// tile widget ever takes a template's or another tile's id): its widgets
// are the template's id + k, its tile group k + 11000, its locked look
// k + 12000 and its fading-in texts k + 13000.
class Screen_WorldSelect : public Screen_TubeScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_WorldSelect.xml";
    static constexpr int W_LIST = 100;
    static constexpr int W_SLIDER = 110;
    static constexpr int W_BACK = 200;
    static constexpr int W_COLLECTIBLES = 210;
    static constexpr int W_ACHIEVEMENTS = 211;
    static constexpr int W_DEBUG = 220;
    static constexpr int W_STARS = 300;
    static constexpr int T_BUTTON = 1000;
    static constexpr int T_TITLE = 2000;
    static constexpr int T_SUBTITLE = 3000;
    static constexpr int T_LOCKED_TEXT = 4000;
    static constexpr int T_MISSING = 5000;
    static constexpr int T_LOCK = 6000;
    static constexpr int T_ORNAMENT = 7000;
    static constexpr int T_ANCHOR = 8000;
    static constexpr int T_FRAME = 9000;
    static constexpr int T_LOCKED_BUTTON = 10000;
    static constexpr int G_TILE = 11000;
    static constexpr int G_LOCKED = 12000;
    static constexpr int G_FRESH = 13000;
    // Tile keys run from 1 to this; further pack rows get no tile.
    static constexpr int MAX_TILES = 999;
    static constexpr int RATE_DIALOGUE = 4;
    static constexpr int SOUND_UNLOCKED = 131;
    static constexpr float UNLOCK_FADE = 1.5f;
    static constexpr float SLOW_MOVE = 2.0f;
    static constexpr float FAST_MOVE = 0.001f;
    static constexpr float SETTLE_STEP = 0.002f;
    static constexpr float SPIN_SPEED = 0.34906584f;
    static constexpr const char* DEMO_TILE = "TOBBEL_DEMO";
    static const Kestovar::Vector2 LOCKED_TILE_SPEED;
    // The locksmith's skeleton file; tests point it elsewhere.
    static std::string sLocksmithSkeleton;

    struct ButtonInfo
    {
        int pack = -1; // the pack row's ID
        std::string packName;
        int index = -1;
        bool unlocked = true;
        int starsRequired = 0;
        bool isLevelPack = true;
    };

    Screen_WorldSelect();
    ~Screen_WorldSelect() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // "ReloadFonts" and "DollyToPackIndex".
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The locksmiths' animation callback: the end of an unlock starts the
    // fade.
    void _animationEventCallback(void* data);

    // By tile key.
    const std::map<int, ButtonInfo>& getButtonInfos() const { return mButtonInfo; }
    // The key of the pack row with that ID's tile; 0 without one.
    int tileKeyOfPack(int pack) const;
    // Pairs (row, tile key), sorted once the unlock starts.
    const std::vector<std::pair<int, int>>& getUnlockList() const { return mUnlockList; }
    bool isInputBlocked() const { return mInputBlocked; }
    float getUnlockWait() const { return mUnlockWait; }
    float getUnlockFade() const { return mUnlockFade; }
    Kestovar::SkeletonActor* getLocksmith(int key) const;
    Kestovar::Widget_ScrollableSet* getPackList() const { return mPackList; }
    int getTileCount() const { return static_cast<int>(mButtonInfo.size()); }
    float getJiggle(int key) const;

protected:
    void _nextScreen() override;

private:
    void _curveLoaded(void*) {}
    void _finishedLoadingWidgets(void* data);
    void _buildTile(int key, const Kestovar::DatabaseIterator& it, bool builtLocked, bool fresh, int stars);
    void _uniformText();
    void _startPosition(int lastPlayed);
    void _tapPack(int key);
    // A locksmith's unlock has ended: sound, input free, the 1.5 s fade.
    void _unlockEnded();
    void _ratePrompt();
    void _answerRate(bool yes);
    void _send(int id, Kestovar::PropertyList properties = Kestovar::PropertyList());
    void _sendConnectionQuery();
    bool _inUnlockList(int key) const;

    Kestovar::Widget_ScrollableSet* mPackList = nullptr;
    std::map<int, ButtonInfo> mButtonInfo;
    std::map<int, std::unique_ptr<Kestovar::SkeletonActor>> mLocksmiths;
    bool mConnectionCheckSent = false;
    std::vector<std::pair<int, int>> mUnlockList;
    float mUnlockWait = 0.0f;
    float mUnlockFade = 0.0f;
    int mDollyTarget = -1;
    Kestovar::SharedPtr<Kestovar::Curve> mBounceCurve;
    std::map<std::pair<Kestovar::Widget*, int>, float> mJiggles;
    std::vector<Kestovar::Widget*> mSpinners;
    bool mInputBlocked = false;
    Kestovar::Vector2 mLocksmithBaseScale;
    std::vector<int> mTitleIds;
    std::vector<int> mSmallTextIds;
};

} // namespace Zorrit
