#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kestovar
{
class ParticleSet;
class Widget_Label;
class Widget_PushButton;
class Widget_ScrollableGroup;
} // namespace Kestovar

namespace GameKit
{
struct HubRow;
} // namespace GameKit

namespace Ondrel
{

// The storyline hub (screen 29): one tile per HubInfo row in a vertically
// scrolling list. A tile shows a title picture, a main picture in a frame, up
// to two lines of text, a duck counter and an item counter read through SQL
// stored in the row, a play button and, when the row has a what's-new text,
// an alert button. While the first storyline has no star, the tiles of the
// other storylines are locked. Tapping a tile opens its storyline's packs
// (or the very first pack for a new player), or, for the sibling game's tile,
// asks the platform whether the sibling game's content is there and goes to
// the hand-over or to the download screen. Two swaying backdrops, a bobbing
// secret button and drifting particles decorate it.
//
// Every tile widget is a copy of a prototype of the layout with the id
// prototype + row ID.
class Screen_Hub : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    // Tile actions, named after the prototype whose copies carry them.
    enum HubAction
    {
        HA_TILE = 2000,
        HA_PLAY = 3000,
        HA_ALERT = 3300,
    };
    // Widgets of the layout.
    enum WidgetName
    {
        WN_BACK = 0,
        WN_CONTENT = 100,
        WN_SCROLLER = 101,
        WN_CONTENT_TOP = 102,
        WN_SWAY_BACK = 1020,
        WN_SWAY_FRONT = 1021,
        WN_TITLE_BAR = 1030,
        WN_TITLE_LEFT = 1031,
        WN_TITLE_RIGHT = 1032,
        WN_CONTENT_FIRST = 1999,
        WN_TILE_BUTTON = 2000,
        WN_PANEL = 2100,
        WN_LINE_1 = 2200,
        WN_LINE_2 = 2300,
        WN_DUCK_COUNT = 2400,
        WN_DUCK_ICON = 2500,
        WN_ITEM_COUNT = 2600,
        WN_ITEM_ICON = 2700,
        WN_FRAME = 2800,
        WN_TITLE = 2900,
        WN_PLAY_BUTTON = 3000,
        WN_ALERT_BUTTON = 3300,
        WN_LOCK = 3400,
        WN_CONTENT_LAST = 3500,
        WN_SECRET = 3600,
    };
    // Which prototype's copies carry each tile action.
    static const std::map<int, int> HUB_ACTION_TO_WIDGET_REF_MAP;

    struct ButtonInfo
    {
        int mStoryline = 0;
        std::string mAlertText;
    };

    // The HubInfo ID of the tile that leads to the sibling game.
    static constexpr int ZORRIT_TILE_ID = 85;
    // Levels a mystery pack adds to the what's-new count.
    static constexpr int LEVELS_PER_MYSTERY_PACK = 20;
    static constexpr unsigned int PARTICLE_COUNT = 50;

    Screen_Hub();
    ~Screen_Hub() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // Pops every screen and opens the sibling-content download screen.
    static void pushZorritDemoScreen();

    // For tests.
    const std::map<int, ButtonInfo>& getButtonInfo() const { return mButtonInfo; }
    const std::set<Kestovar::Widget*>& getLockedButtons() const { return mLockedButtons; }
    Kestovar::Widget_ScrollableGroup* getScroller() const;
    Kestovar::ParticleSet* getParticles() const { return mParticles.get(); }
    bool awaitsSiblingAnswer() const { return mAwaitingSibling; }
    bool isReturningFromZorritGame() const { return mReturningFromZorritGame; }
    // The level count the what's-new dialogue announces.
    static int mysteryLevelCount();

    // How line 2 of a tile is moved and grown when lines or counters are
    // missing: the position offset and the scale growth.
    struct LineTwoLayout
    {
        Kestovar::Vector2 move;
        Kestovar::Vector2 grow;
    };
    // p2200, p2300 and p2400 are the local positions of the prototypes of
    // line 1, line 2 and the duck count.
    static LineTwoLayout lineTwoLayout(bool hasLine1, bool hasDuckCount, bool hasItemCount, Kestovar::Vector2 p2200,
                                       Kestovar::Vector2 p2300, Kestovar::Vector2 p2400);

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    // One HubInfo row as the hub reads it.
    void _buildTile(int index, const Kestovar::Vector2& pitch, int firstStorylineStars, GameKit::HubRow& row);
    void _placeContent();
    void _restoreSound();
    Kestovar::Widget_Label* _copyAndFormatLabel(int prototype, int rowId, int index, const Kestovar::Vector2& pitch,
                                                const std::string& text, const std::string& texture,
                                                bool dropWithoutText, bool dropWithoutTexture, bool localise);
    Kestovar::Widget_PushButton* _copyAndFormatButton(int prototype, int rowId, int index,
                                                      const Kestovar::Vector2& pitch, const std::string& text,
                                                      const std::string& normalTexture,
                                                      const std::string& highlightTexture, bool dropWithoutText,
                                                      bool localise);
    void _wrapTextInLabel(Kestovar::Widget_Label* label);
    void _tapTile(int rowId, int widgetId);
    void _tapAlert(int rowId);
    void _emitParticle();
    // Pops every screen, queues one and commits behind the standard fade.
    void _leaveFor(unsigned int screen, const Kestovar::PropertyList& properties);

    int mZorritTileId = ZORRIT_TILE_ID;
    std::unique_ptr<Kestovar::ParticleSet> mParticles;
    std::vector<Kestovar::SharedPtr<Kestovar::Texture>> mParticleTextures;
    bool mReturningFromZorritGame = false;
    bool mFocusOnStoryline = false;
    int mFocusStoryline = 0;
    std::map<int, ButtonInfo> mButtonInfo;
    float mTime = 0.0f;
    std::set<Kestovar::Widget*> mLockedButtons;
    Kestovar::Vector2 mSecretButtonBase;

    // A tile has been chosen and the hub is leaving for it: the storyline it
    // set stays.
    bool mTileChosen = false;
    // Message 53 went out and its answer (54, or 115 after a size check) is
    // still to come.
    bool mAwaitingSibling = false;
};

} // namespace Ondrel
